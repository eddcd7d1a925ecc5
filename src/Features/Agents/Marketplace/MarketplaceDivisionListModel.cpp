/*
 * Lists the divisions that have entries matching the search text, with the number of matches in
 * each. A new search text makes groups() query the catalogue again, and the difference is applied
 * to the rows by division key. Rows hold only the key and the count, while title and emoji are
 * looked up when a view reads them.
 */
#include "Features/Agents/Marketplace/MarketplaceDivisionListModel.h"

#include "Features/Agents/Marketplace/MarketplaceCatalog.h"
#include "Localization/I18n.h"
#include "Shared/ListModels/KeyedRowsUpdate.h"

#include <QHash>

// The catalogue is held by reference and must outlive the model. groups() already reads m_catalog
// and m_searchText here, so both must stay declared before m_groups.
MarketplaceDivisionListModel::MarketplaceDivisionListModel(const MarketplaceCatalog &catalog, QObject *parent)
    : QAbstractListModel(parent)
    , m_catalog(catalog)
    , m_groups(groups())
{
}

// Keys are the catalogue's untranslated division names and must match exactly, including case.
QString MarketplaceDivisionListModel::divisionEmoji(const QString &division)
{
    static const QHash<QString, QString> symbols = {
        {QStringLiteral("Academic"), QStringLiteral("🎓")},
        {QStringLiteral("Design"), QStringLiteral("🎨")},
        {QStringLiteral("Engineering"), QStringLiteral("⚙️")},
        {QStringLiteral("Game Development"), QStringLiteral("🎮")},
        {QStringLiteral("Marketing"), QStringLiteral("📣")},
        {QStringLiteral("Paid Media"), QStringLiteral("💰")},
        {QStringLiteral("Product"), QStringLiteral("📦")},
        {QStringLiteral("Project Management"), QStringLiteral("📋")},
        {QStringLiteral("Sales"), QStringLiteral("🤝")},
        {QStringLiteral("Spatial Computing"), QStringLiteral("🥽")},
        {QStringLiteral("Specialized"), QStringLiteral("⭐")},
        {QStringLiteral("Support"), QStringLiteral("🛟")},
        {QStringLiteral("Testing"), QStringLiteral("🧪")},
    };
    return symbols.value(division, QStringLiteral("📁"));
}

void MarketplaceDivisionListModel::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    // Must be stored before groups() runs, as that reads the member rather than a parameter.
    m_searchText = text;
    // Taken before the update, which changes m_groups. Going from three divisions to three others
    // changes rows but not the count.
    const int previousCount = count();
    KeyedRowsUpdate::apply(*this, m_groups, groups(), [](const Group &group) { return group.division; });
    Q_EMIT searchTextChanged();
    if (previousCount != count())
        Q_EMIT countChanged();
}

QList<MarketplaceDivisionListModel::Group> MarketplaceDivisionListModel::groups() const
{
    // One search over all divisions (the empty argument) serves the counts below, instead of one
    // search per division.
    const QList<MarketplaceAgent> found = m_catalog.search(m_searchText, QString(), I18n::currentLocaleIdentifier());
    QList<Group> result;
    for (const QString &division : m_catalog.divisions()) {
        const auto inDivision = std::count_if(found.begin(), found.end(),
                                              [&](const MarketplaceAgent &agent) { return agent.division == division; });
        // With three matches in Design and two in Sales, the result is those two groups with
        // counts 3 and 2; divisions without a match get no row.
        if (inDivision > 0)
            result.append({division, int(inDivision)});
    }
    return result;
}

int MarketplaceDivisionListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children, so a valid parent yields 0.
    return parent.isValid() ? 0 : count();
}

QVariant MarketplaceDivisionListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Group &group = m_groups.at(index.row());
    switch (role) {
    case DivisionRole:
        // The raw key, suited to comparing and filtering; the title is the translated form for
        // display.
        return group.division;
    case TitleRole:
    case Qt::DisplayRole:
        // Looked up on each read, so it follows the locale current at that moment.
        return m_catalog.localizedDivisionName(group.division, I18n::currentLocaleIdentifier());
    case EmojiRole:
        return divisionEmoji(group.division);
    case AgentCountRole:
        return group.agentCount;
    default:
        return {};
    }
}

QHash<int, QByteArray> MarketplaceDivisionListModel::roleNames() const
{
    return {{DivisionRole, "division"}, {TitleRole, "title"}, {EmojiRole, "emoji"}, {AgentCountRole, "agentCount"}};
}
