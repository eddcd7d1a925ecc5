#include "Features/Skills/State/SkillContentBuilder.h"

#include "Features/Skills/Models/SkillNameIndex.h"
#include "Features/Skills/State/SkillSearch.h"
#include "Localization/I18n.h"

#include <algorithm>

namespace {

using Row = SkillContentRow;

// What every row of one pass shares: the input, its name indexes and its language.
struct ContentPass
{
    const SkillContentBuilder::Input &input;
    QHash<QString, SkillCatalogItem> catalogByName;
    QHash<QString, SkillInfo> installedByName;
    QString locale;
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

Row catalogSkillRow(const ContentPass &pass, const SkillCatalogItem &item)
{
    const I18nSkillDisplay display = I18n::skillDisplay(I18n::skillFields(item), pass.locale);
    Row row;
    row.kind = Row::Kind::CatalogSkill;
    row.key = QStringLiteral("catalog-") + item.id;
    row.displayName = display.displayName;
    row.description = display.description;
    row.iconURL = item.iconURL;
    row.catalogItem = item;
    const auto installed = pass.installedByName.constFind(item.name);
    if (installed != pass.installedByName.cend()) {
        row.installedSkill = *installed;
        row.control = statusMark(*installed);
    } else {
        row.control = Row::Control::Install;
    }
    row.isInstalling = pass.input.installingCatalogSkillName == item.name;
    return row;
}

Row installedSkillRow(const ContentPass &pass, const SkillInfo &skill, const std::optional<SkillCatalogItem> &catalogItem)
{
    const std::optional<I18n::SkillFields> catalogFields =
        catalogItem ? std::optional(I18n::skillFields(*catalogItem)) : std::nullopt;
    const I18nSkillDisplay display = I18n::installedSkillDisplay({skill.name, skill.description}, catalogFields, pass.locale);
    Row row;
    row.kind = Row::Kind::InstalledSkill;
    row.key = (catalogItem ? QStringLiteral("installed-") : QStringLiteral("custom-")) + skill.name;
    row.displayName = display.displayName;
    row.description = display.description;
    row.iconURL = catalogItem ? catalogItem->iconURL : std::nullopt;
    row.control = statusMark(skill);
    row.catalogItem = catalogItem;
    row.installedSkill = skill;
    return row;
}

std::optional<SkillCatalogItem> catalogEntry(const ContentPass &pass, const SkillInfo &skill)
{
    const auto found = pass.catalogByName.constFind(skill.name);
    return found == pass.catalogByName.cend() ? std::nullopt : std::optional(*found);
}

// A header over its rows, a divider between neighbouring rows, and keys made
// unique where names repeat.
QList<Row> section(Row header, QList<Row> rows)
{
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        rows[i].showsDivider = i + 1 < rows.size();
        if (const int repeats = seen[rows[i].key]++; repeats > 0)
            rows[i].key += QLatin1Char('#') + QString::number(repeats);
    }
    rows.prepend(std::move(header));
    return rows;
}

QList<Row> catalogRows(const ContentPass &pass, const QList<SkillCatalogItem> &items)
{
    QList<Row> rows;
    rows.reserve(items.size());
    for (const SkillCatalogItem &item : items)
        rows.append(catalogSkillRow(pass, item));
    return rows;
}

SkillPageContent recommendedSkillsContent(const ContentPass &pass, const QList<SkillCatalogItem> &filteredCatalog)
{
    if (isCatalogLoadingWithNothingShown(pass))
        return loadingContent("skills.loading.catalog");
    if (hasCatalogFailedWithNothingShown(pass))
        return catalogFailedContent(pass);
    QList<SkillCatalogItem> recommended;
    std::copy_if(filteredCatalog.cbegin(), filteredCatalog.cend(), std::back_inserter(recommended),
                 [](const SkillCatalogItem &item) { return item.isRecommended; });
    if (!recommended.isEmpty())
        return listContent(section(sectionHeaderRow("catalog.section.recommend", int(recommended.size())),
                                   catalogRows(pass, recommended)));
    return emptyContent("bolt", pass.input.catalog.isEmpty() ? "skills.empty.noRecommended"
                                                             : "skills.empty.noMatchingRecommended");
}

SkillPageContent allSkillsContent(const ContentPass &pass, const QList<SkillCatalogItem> &filteredCatalog,
                                  const QList<SkillInfo> &customSkills)
{
    if (isCatalogLoadingWithNothingShown(pass))
        return loadingContent("skills.loading.catalog");
    if (hasCatalogFailedWithNothingShown(pass))
        return catalogFailedContent(pass);
    if (filteredCatalog.isEmpty() && customSkills.isEmpty())
        return emptyContent("bolt.slash", pass.input.catalog.isEmpty() ? "skills.empty.noSkills"
                                                                       : "skills.empty.noMatchingSkills");
    QList<Row> rows = catalogRows(pass, filteredCatalog);
    for (const SkillInfo &skill : customSkills)
        rows.append(installedSkillRow(pass, skill, std::nullopt));
    Row header = sectionHeaderRow("catalog.section.all", int(rows.size()));
    return listContent(section(std::move(header), std::move(rows)));
}

SkillPageContent installedSkillsContent(const ContentPass &pass, const QList<SkillInfo> &filteredSkills)
{
    if (pass.input.isLoadingSkills && pass.input.skills.isEmpty())
        return loadingContent("skills.loading.installed");
    if (filteredSkills.isEmpty())
        return emptyContent("checkmark.circle", pass.input.skills.isEmpty() ? "skills.empty.noInstalled"
                                                                            : "skills.empty.noMatchingInstalled");
    QList<Row> rows;
    rows.reserve(filteredSkills.size());
    for (const SkillInfo &skill : filteredSkills)
        rows.append(installedSkillRow(pass, skill, catalogEntry(pass, skill)));
    Row header = sectionHeaderRow("catalog.section.installed", int(rows.size()));
    return listContent(section(std::move(header), std::move(rows)));
}

} // namespace

SkillPageContent SkillContentBuilder::build(const Input &input)
{
    const ContentPass pass{input,
                           SkillNameIndex::firstByName(input.catalog, [](const SkillCatalogItem &item) { return item.name; }),
                           SkillNameIndex::firstByName(input.skills, [](const SkillInfo &skill) { return skill.name; }),
                           I18n::currentLocaleIdentifier()};
    const SkillSearch search(input.searchText);
    switch (input.mode) {
    case SkillDisplayMode::Recommend:
        return recommendedSkillsContent(pass, filteredCatalogItems(input.catalog, search, pass.locale));
    case SkillDisplayMode::All:
        return allSkillsContent(
            pass, filteredCatalogItems(input.catalog, search, pass.locale),
            customInstalledSkills(filteredInstalledSkills(input.skills, pass.catalogByName, search, pass.locale),
                                  pass.catalogByName));
    case SkillDisplayMode::Installed:
        break;
    }
    return installedSkillsContent(pass, filteredInstalledSkills(input.skills, pass.catalogByName, search, pass.locale));
}

QList<SkillCatalogItem> SkillContentBuilder::filteredCatalogItems(const QList<SkillCatalogItem> &catalog,
                                                                 const SkillSearch &search, const QString &locale)
{
    if (search.isBlank())
        return catalog;
    QList<SkillCatalogItem> kept;
    for (const SkillCatalogItem &item : catalog) {
        const I18nSkillDisplay display = I18n::skillDisplay(I18n::skillFields(item), locale);
        if (search.matches(SkillSearch::catalogFields(item, display)))
            kept.append(item);
    }
    return kept;
}

QList<SkillInfo> SkillContentBuilder::filteredInstalledSkills(const QList<SkillInfo> &skills,
                                                             const QHash<QString, SkillCatalogItem> &catalogByName,
                                                             const SkillSearch &search, const QString &locale)
{
    if (search.isBlank())
        return skills;
    QList<SkillInfo> kept;
    for (const SkillInfo &skill : skills) {
        const auto found = catalogByName.constFind(skill.name);
        const std::optional<SkillCatalogItem> catalogItem =
            found == catalogByName.cend() ? std::nullopt : std::optional(*found);
        const std::optional<I18n::SkillFields> catalogFields =
            catalogItem ? std::optional(I18n::skillFields(*catalogItem)) : std::nullopt;
        const I18nSkillDisplay display = I18n::installedSkillDisplay({skill.name, skill.description}, catalogFields, locale);
        if (search.matches(SkillSearch::installedFields(skill, catalogItem, display)))
            kept.append(skill);
    }
    return kept;
}

QList<SkillInfo> SkillContentBuilder::customInstalledSkills(const QList<SkillInfo> &skills,
                                                           const QHash<QString, SkillCatalogItem> &catalogByName)
{
    QList<SkillInfo> custom;
    std::copy_if(skills.cbegin(), skills.cend(), std::back_inserter(custom),
                 [&catalogByName](const SkillInfo &skill) { return !catalogByName.contains(skill.name); });
    return custom;
}
