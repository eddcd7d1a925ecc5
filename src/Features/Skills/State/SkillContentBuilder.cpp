/*
 * Builds the skills page's list, or the loading or empty state shown instead of it. The pass calls
 * one of the functions in Modes, each of which first rules out the states without rows, then turns
 * positions into rows and hands them to section for the header, dividers and unique keys.
 * Positions count into the index's lists, so rows must be made from the same index that gave them.
 */
#include "Features/Skills/State/SkillContentBuilder.h"

#include "Localization/I18n.h"

namespace {

using Row = SkillContentRow;
using Content = SkillPageContent;
using Pass = CatalogContentPass<SkillCatalogKind>;
using Positions = QList<qsizetype>;

Row::Control statusMark(const SkillInfo &skill)
{
    return skill.status == SkillStatus::Ready ? Row::Control::ReadyMark : Row::Control::MissingMark;
}

Row sectionHeaderRow(const char *titleKey, int count)
{
    Row row;
    row.kind = Row::Kind::SectionHeader;
    // The key can be fixed because a list gets a single header.
    row.key = QStringLiteral("section");
    row.title = I18n::t(QString::fromLatin1(titleKey));
    row.count = count;
    row.isFirstGroup = true;
    return row;
}

Row catalogSkillRow(const Pass &pass, const SkillTextIndex::CatalogEntry &entry)
{
    Row row = pass.catalogRow<Row>(entry);
    row.iconURL = entry.item->iconURL;
    row.catalogItem = entry.item;
    if (const SkillInfo *installed = pass.index.partners().installedSkill(entry.item->name)) {
        // The skill is copied into the row, which therefore does not depend on the index's pointer
        // staying valid.
        row.installedSkill = *installed;
        row.control = statusMark(*installed);
    } else {
        row.control = Row::Control::Install;
    }
    // The comparison is by name, so catalog items that share a name all show as installing
    // together.
    row.isInstalling = pass.input.installingCatalogItemName == entry.item->name;
    return row;
}

// A custom row (no catalog item) in the All mode, else the skill with its catalog entry.
Row installedSkillRow(const Pass &pass, qsizetype position)
{
    // The installed list and its entries run in parallel: one position names the same skill in
    // both.
    const SkillInfo &skill = pass.index.installed().at(position);
    const SkillTextIndex::InstalledEntry &entry = pass.index.installedEntries().at(position);
    // The prefix tells apart skills with and without a catalog item; names that repeat under one
    // prefix are handled in section.
    Row row = pass.installedRow<Row>(entry, (entry.catalogItem ? QStringLiteral("installed-") : QStringLiteral("custom-"))
                                                + skill.name);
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
        // The header is not in the list yet, so this index counts skill rows only and the last of
        // them gets no divider.
        rows[i].showsDivider = i + 1 < rows.size();
        // The count is taken under the original key before the suffix is added: three rows keyed
        // "custom-a" become "custom-a", "custom-a#1" and "custom-a#2".
        if (const int repeats = seen[rows[i].key]++; repeats > 0)
            rows[i].key += QLatin1Char('#') + QString::number(repeats);
    }
    rows.prepend(std::move(header));
    return rows;
}

QList<Row> catalogRows(const Pass &pass, const Positions &positions)
{
    QList<Row> rows;
    // One more place is reserved for the header that section puts in front.
    rows.reserve(positions.size() + 1);
    for (const qsizetype position : positions)
        rows.append(catalogSkillRow(pass, pass.index.catalogEntries().at(position)));
    return rows;
}

// The three modes, as CatalogContentPass::build asks for them.
struct Modes
{
    static Content recommended(const Pass &pass, Positions catalog)
    {
        if (const auto state =
                pass.catalogStateWithNothingShown<Content>("skills.loading.catalog", "skills.empty.catalogLoadFailed"))
            return *state;
        // The positions come in by value because they are thinned out here. The header's count is
        // taken afterwards: of positions 0, 1 and 2 with only 1 recommended, it shows 1.
        catalog.removeIf([&pass](qsizetype position) { return !pass.index.catalog().at(position).isRecommended; });
        if (!catalog.isEmpty())
            return Content::list(section(sectionHeaderRow("catalog.section.recommend", int(catalog.size())),
                                         catalogRows(pass, catalog)));
        // The whole catalog, not the filtered positions, picks the text: an empty catalog has
        // nothing to recommend, while a filled one had nothing that fitted.
        return Content::empty("bolt", pass.input.catalog.isEmpty() ? "skills.empty.noRecommended"
                                                                   : "skills.empty.noMatchingRecommended");
    }

    static Content all(const Pass &pass, const Positions &catalog, const Positions &custom)
    {
        if (const auto state =
                pass.catalogStateWithNothingShown<Content>("skills.loading.catalog", "skills.empty.catalogLoadFailed"))
            return *state;
        if (catalog.isEmpty() && custom.isEmpty())
            return Content::empty("bolt.slash", pass.input.catalog.isEmpty() ? "skills.empty.noSkills"
                                                                             : "skills.empty.noMatchingSkills");
        // Custom skills follow the catalog's rows under the same header, so five catalog rows and
        // two custom ones count as 7.
        QList<Row> rows = catalogRows(pass, catalog);
        for (const qsizetype position : custom)
            rows.append(installedSkillRow(pass, position));
        // The header is made in a statement of its own because it reads the size of rows, which
        // the next call moves from; the order of arguments within one call is not fixed.
        Row header = sectionHeaderRow("catalog.section.all", int(rows.size()));
        return Content::list(section(std::move(header), std::move(rows)));
    }

    static Content installed(const Pass &pass, const Positions &skills)
    {
        // Loading shows only while there is no installed list at all, so a refresh leaves the rows
        // in place.
        if (pass.input.isLoadingInstalled && pass.input.installed.isEmpty())
            return Content::loading("skills.loading.installed");
        if (skills.isEmpty())
            return Content::empty("checkmark.circle", pass.input.installed.isEmpty() ? "skills.empty.noInstalled"
                                                                                     : "skills.empty.noMatchingInstalled");
        QList<Row> rows;
        rows.reserve(skills.size() + 1);
        for (const qsizetype position : skills)
            rows.append(installedSkillRow(pass, position));
        Row header = sectionHeaderRow("catalog.section.installed", int(rows.size()));
        return Content::list(section(std::move(header), std::move(rows)));
    }
};

} // namespace

SkillPageContent SkillContentBuilder::build(const Input &input, SkillTextIndex &index)
{
    return Pass::build<Modes>(input, index);
}
