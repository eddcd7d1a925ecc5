/*
 * Flattens the page groups into one list of rows, built once in the constructor and not changed
 * afterwards, so rows keep their index. Views read them through data(), which looks up titles and
 * symbols at each call.
 */
#include "Features/Settings/Views/SettingsSectionListModel.h"

#include "Localization/I18n.h"

SettingsSectionListModel::SettingsSectionListModel(QObject *parent) : QAbstractListModel(parent)
{
    for (const SettingsPageGroup &group : SettingsPageGroup::all()) {
        // A header row carries its group's first section, which needs a non-empty group; all()
        // adds a section to each group it opens. Groups of two and three pages put headers at rows
        // 0 and 3.
        m_rows.append({Header, group.key, group.sections.constFirst()});
        for (SettingsPageSection section : group.sections)
            m_rows.append({Page, group.key, section});
    }
}

int SettingsSectionListModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent has a count of zero.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SettingsSectionListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid, foreign or out-of-range index before at() uses its row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &entry = m_rows.at(index.row());
    switch (role) {
    case KindRole:
        return entry.kind;
    case GroupKeyRole:
        return entry.groupKey;
    case SectionRole:
        return int(entry.section);
    case TitleRole:
        // Group keys have no built-in English text: without an entry the key shows.
        return entry.kind == Header ? I18n::t(entry.groupKey) : SettingsPageSections::displayedTitle(entry.section);
    case SystemImageRole:
        return entry.kind == Header ? QString() : SettingsPageSections::systemImage(entry.section);
    default:
        return {};
    }
}

QHash<int, QByteArray> SettingsSectionListModel::roleNames() const
{
    return {{KindRole, "kind"},
            {GroupKeyRole, "groupKey"},
            {SectionRole, "section"},
            {TitleRole, "title"},
            {SystemImageRole, "systemImage"}};
}
