/*
 * Keeps the display and search texts of the catalog and the installed skills, so that they are
 * made again only when a list or the locale changes. update compares the new input with what it
 * kept, stores it, then rebuilds what is out of date. The catalog's entries come first, because
 * the installed ones look up their partners there.
 */
#include "Features/Skills/State/SkillTextIndex.h"

#include "Features/Skills/State/SkillSearch.h"
#include "Localization/I18n.h"

namespace {

// The position of the first item of each name.
template <typename Item>
QHash<QString, qsizetype> firstPositionByName(const QList<Item> &items)
{
    QHash<QString, qsizetype> positions;
    positions.reserve(items.size());
    // Where a name repeats, the first item wins.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!positions.contains(items.at(i).name))
            positions.insert(items.at(i).name, i);
    return positions;
}

// A list read again with the same content keeps its texts too: comparing
// costs far less than looking every text up again.
template <typename Item>
bool isSame(const QList<Item> &list, const QList<Item> &kept)
{
    // Lists that share their data are known equal without a look at the elements.
    return list.isSharedWith(kept) || list == kept;
}

} // namespace

void SkillTextIndex::update(const QList<SkillCatalogItem> &catalog, const QList<SkillInfo> &skills,
                            const QString &locale)
{
    const bool catalogChanged = locale != m_locale || !isSame(catalog, m_catalog);
    // Installed entries take texts from their catalog items, so a changed catalog or locale makes
    // them stale even when the skills are the same.
    const bool skillsChanged = catalogChanged || !isSame(skills, m_skills);
    // The members are set before the rebuild because both makers read them, not the arguments.
    m_catalog = catalog;
    m_skills = skills;
    m_locale = locale;
    if (catalogChanged)
        makeCatalogEntries();
    if (skillsChanged)
        makeInstalledEntries();
}

const SkillInfo *SkillTextIndex::installedSkill(const QString &name) const
{
    const auto found = m_installedPositionByName.constFind(name);
    // The pointer leads into m_skills and must not be kept across an update.
    return found == m_installedPositionByName.cend() ? nullptr : &m_skills.at(*found);
}

void SkillTextIndex::makeCatalogEntries()
{
    m_catalogEntries.clear();
    m_catalogEntries.reserve(m_catalog.size());
    // Reading through as_const keeps the loop from detaching a list that shares its data with the
    // caller's.
    for (const SkillCatalogItem &item : std::as_const(m_catalog)) {
        const I18nSkillDisplay display = I18n::skillDisplay(I18n::skillFields(item), *m_locale);
        m_catalogEntries.append({std::make_shared<const SkillCatalogItem>(item), display,
                                 SkillSearch::foldedText(SkillSearch::catalogFields(item, display)),
                                 QStringLiteral("catalog-") + item.id});
    }
    m_catalogPositionByName = firstPositionByName(m_catalog);
}

void SkillTextIndex::makeInstalledEntries()
{
    m_installedEntries.clear();
    m_installedEntries.reserve(m_skills.size());
    for (const SkillInfo &skill : std::as_const(m_skills)) {
        const auto found = m_catalogPositionByName.constFind(skill.name);
        // Entries were appended in the order of m_catalog, so a position found by name fits them
        // too. The item is shared with the catalog entry, not copied.
        const std::shared_ptr<const SkillCatalogItem> catalogItem =
            found == m_catalogPositionByName.cend() ? nullptr : m_catalogEntries.at(*found).item;
        const std::optional<I18n::SkillFields> catalogFields =
            catalogItem ? std::optional(I18n::skillFields(*catalogItem)) : std::nullopt;
        const I18nSkillDisplay display =
            I18n::installedSkillDisplay({skill.name, skill.description}, catalogFields, *m_locale);
        m_installedEntries.append(
            {catalogItem, display, SkillSearch::foldedText(SkillSearch::installedFields(skill, catalogItem.get(), display))});
    }
    m_installedPositionByName = firstPositionByName(m_skills);
}
