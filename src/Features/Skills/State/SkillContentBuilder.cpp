#include "Features/Skills/State/SkillContentBuilder.h"

#include "Features/Skills/State/SkillSearch.h"
#include "Features/Skills/State/SkillTextIndex.h"
#include "Localization/I18n.h"

namespace {

using Row = SkillContentRow;
using Positions = QList<qsizetype>;

// What every row of one pass shares: the input and the skills' texts.
struct ContentPass
{
    const SkillContentBuilder::Input &input;
    const SkillTextIndex &index;
};

QString pageText(const char *key)
{
    return I18n::t(QString::fromLatin1(key));
}

SkillPageContent loadingContent(const char *textKey)
{
    return {SkillPageContent::State::Loading, pageText(textKey), QString(), QString(), {}};
}

SkillPageContent emptyContent(const char *symbol, const char *titleKey, const QString &detail = QString())
{
    return {SkillPageContent::State::Empty, pageText(titleKey), QString::fromLatin1(symbol), detail, {}};
}

SkillPageContent listContent(QList<Row> rows)
{
    return {SkillPageContent::State::List, QString(), QString(), QString(), std::move(rows)};
}

bool isCatalogLoadingWithNothingShown(const ContentPass &pass)
{
    return pass.input.isLoadingSkillCatalog && pass.input.catalog.isEmpty();
}

bool hasCatalogFailedWithNothingShown(const ContentPass &pass)
{
    return pass.input.skillCatalogError.has_value() && pass.input.catalog.isEmpty();
}

SkillPageContent catalogFailedContent(const ContentPass &pass)
{
    return emptyContent("exclamationmark.triangle", "skills.empty.catalogLoadFailed",
                        pass.input.skillCatalogError.value_or(QString()));
}

Row::Control statusMark(const SkillInfo &skill)
{
    return skill.status == SkillStatus::Ready ? Row::Control::ReadyMark : Row::Control::MissingMark;
}

Row sectionHeaderRow(const char *titleKey, int count)
{
    Row row;
    row.kind = Row::Kind::SectionHeader;
    row.key = QStringLiteral("section");
    row.title = pageText(titleKey);
    row.count = count;
    return row;
}

Row catalogSkillRow(const ContentPass &pass, const SkillTextIndex::CatalogEntry &entry)
{
    Row row;
    row.kind = Row::Kind::CatalogSkill;
    row.key = entry.rowKey;
    row.displayName = entry.display.displayName;
    row.description = entry.display.description;
    row.iconURL = entry.item->iconURL;
    row.catalogItem = entry.item;
    if (const SkillInfo *installed = pass.index.installedSkill(entry.item->name)) {
        row.installedSkill = *installed;
        row.control = statusMark(*installed);
    } else {
        row.control = Row::Control::Install;
    }
    row.isInstalling = pass.input.installingCatalogSkillName == entry.item->name;
    return row;
}

// A custom row (no catalog item) in the All mode, else the skill with its catalog entry.
Row installedSkillRow(const ContentPass &pass, qsizetype position)
{
    const SkillInfo &skill = pass.index.skills().at(position);
    const SkillTextIndex::InstalledEntry &entry = pass.index.installedEntries().at(position);
    Row row;
    row.kind = Row::Kind::InstalledSkill;
    row.key = (entry.catalogItem ? QStringLiteral("installed-") : QStringLiteral("custom-")) + skill.name;
    row.displayName = entry.display.displayName;
    row.description = entry.display.description;
    row.iconURL = entry.catalogItem ? entry.catalogItem->iconURL : std::nullopt;
    row.control = statusMark(skill);
    row.catalogItem = entry.catalogItem;
    row.installedSkill = skill;
    return row;
}

// A header over its rows, a divider between neighbouring rows, and keys made
// unique where names repeat.
QList<Row> section(Row header, QList<Row> rows)
{
    QHash<QString, int> seen;
    seen.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i].showsDivider = i + 1 < rows.size();
        if (const int repeats = seen[rows[i].key]++; repeats > 0)
            rows[i].key += QLatin1Char('#') + QString::number(repeats);
    }
    rows.prepend(std::move(header));
    return rows;
}

QList<Row> catalogRows(const ContentPass &pass, const Positions &positions)
{
    QList<Row> rows;
    rows.reserve(positions.size() + 1);
    for (const qsizetype position : positions)
        rows.append(catalogSkillRow(pass, pass.index.catalogEntries().at(position)));
    return rows;
}

Positions recommendedPositions(const ContentPass &pass, Positions positions)
{
    positions.removeIf([&pass](qsizetype position) { return !pass.index.catalog().at(position).isRecommended; });
    return positions;
}

// The skills no item of the whole catalog names, in their order.
Positions customPositions(const ContentPass &pass, Positions positions)
{
    positions.removeIf([&pass](qsizetype position) { return bool(pass.index.installedEntries().at(position).catalogItem); });
    return positions;
}

SkillPageContent recommendedSkillsContent(const ContentPass &pass, const Positions &filteredCatalog)
{
    if (isCatalogLoadingWithNothingShown(pass))
        return loadingContent("skills.loading.catalog");
    if (hasCatalogFailedWithNothingShown(pass))
        return catalogFailedContent(pass);
    const Positions recommended = recommendedPositions(pass, filteredCatalog);
    if (!recommended.isEmpty())
        return listContent(section(sectionHeaderRow("catalog.section.recommend", int(recommended.size())),
                                   catalogRows(pass, recommended)));
    return emptyContent("bolt", pass.input.catalog.isEmpty() ? "skills.empty.noRecommended"
                                                             : "skills.empty.noMatchingRecommended");
}

SkillPageContent allSkillsContent(const ContentPass &pass, const Positions &filteredCatalog,
                                  const Positions &customSkills)
{
    if (isCatalogLoadingWithNothingShown(pass))
        return loadingContent("skills.loading.catalog");
    if (hasCatalogFailedWithNothingShown(pass))
        return catalogFailedContent(pass);
    if (filteredCatalog.isEmpty() && customSkills.isEmpty())
        return emptyContent("bolt.slash", pass.input.catalog.isEmpty() ? "skills.empty.noSkills"
                                                                       : "skills.empty.noMatchingSkills");
    QList<Row> rows = catalogRows(pass, filteredCatalog);
    for (const qsizetype position : customSkills)
        rows.append(installedSkillRow(pass, position));
    Row header = sectionHeaderRow("catalog.section.all", int(rows.size()));
    return listContent(section(std::move(header), std::move(rows)));
}

SkillPageContent installedSkillsContent(const ContentPass &pass, const Positions &filteredSkills)
{
    if (pass.input.isLoadingSkills && pass.input.skills.isEmpty())
        return loadingContent("skills.loading.installed");
    if (filteredSkills.isEmpty())
        return emptyContent("checkmark.circle", pass.input.skills.isEmpty() ? "skills.empty.noInstalled"
                                                                            : "skills.empty.noMatchingInstalled");
    QList<Row> rows;
    rows.reserve(filteredSkills.size() + 1);
    for (const qsizetype position : filteredSkills)
        rows.append(installedSkillRow(pass, position));
    Row header = sectionHeaderRow("catalog.section.installed", int(rows.size()));
    return listContent(section(std::move(header), std::move(rows)));
}

template <typename Entry>
Positions matchingPositions(const QList<Entry> &entries, const SkillSearch &search)
{
    Positions kept;
    kept.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (search.matches(entries.at(i).searchText))
            kept.append(i);
    }
    return kept;
}

} // namespace

SkillPageContent SkillContentBuilder::build(const Input &input, SkillTextIndex &index)
{
    index.update(input.catalog, input.skills, I18n::currentLocaleIdentifier());
    const ContentPass pass{input, index};
    const SkillSearch search(input.searchText);
    switch (input.mode) {
    case SkillDisplayMode::Recommend:
        return recommendedSkillsContent(pass, matchingCatalogPositions(index, search));
    case SkillDisplayMode::All:
        return allSkillsContent(pass, matchingCatalogPositions(index, search),
                                customPositions(pass, matchingInstalledPositions(index, search)));
    case SkillDisplayMode::Installed:
        break;
    }
    return installedSkillsContent(pass, matchingInstalledPositions(index, search));
}

Positions SkillContentBuilder::matchingCatalogPositions(const SkillTextIndex &index, const SkillSearch &search)
{
    return matchingPositions(index.catalogEntries(), search);
}

Positions SkillContentBuilder::matchingInstalledPositions(const SkillTextIndex &index, const SkillSearch &search)
{
    return matchingPositions(index.installedEntries(), search);
}
