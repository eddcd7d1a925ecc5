/*
 * Supplies what is particular to skills: pairing catalog items with installed skills by name,
 * choosing display texts for a locale, and gathering the texts to search. Partners builds its two
 * name tables once, at construction, so a lookup scans no list. The field functions take a display
 * made beforehand, so the display functions come first.
 */
#include "Features/Skills/State/SkillCatalogKind.h"

#include "Localization/I18n.h"

namespace {

// The position of the first item of each name.
template <typename Item>
QHash<QString, qsizetype> firstPositionByName(const QList<Item> &items)
{
    QHash<QString, qsizetype> positions;
    positions.reserve(items.size());
    // The test keeps the first position, since insert would overwrite it: the names a, b, a give a
    // at 0 and b at 1.
    for (qsizetype i = 0; i < items.size(); ++i)
        if (!positions.contains(items.at(i).name))
            positions.insert(items.at(i).name, i);
    return positions;
}

} // namespace

// The installed list is kept because installedSkill points into it. Of the catalog only positions
// are kept, so they hold only for the list passed in here.
SkillCatalogKind::Partners::Partners(const QList<SkillCatalogItem> &catalog, const QList<SkillInfo> &installed)
    : m_installed(installed)
    , m_catalogPositionByName(firstPositionByName(catalog))
    , m_installedPositionByName(firstPositionByName(installed))
{
}

std::optional<qsizetype> SkillCatalogKind::Partners::catalogPosition(const SkillInfo &skill) const
{
    const auto found = m_catalogPositionByName.constFind(skill.name);
    return found == m_catalogPositionByName.cend() ? std::nullopt : std::optional(*found);
}

const SkillInfo *SkillCatalogKind::Partners::installedSkill(const QString &name) const
{
    const auto found = m_installedPositionByName.constFind(name);
    // The pointer leads into this object's own list and must not outlive it.
    return found == m_installedPositionByName.cend() ? nullptr : &m_installed.at(*found);
}

I18nSkillDisplay SkillCatalogKind::catalogDisplay(const SkillCatalogItem &item, const QString &locale)
{
    return I18n::skillDisplay(I18n::skillFields(item), locale);
}

I18nSkillDisplay SkillCatalogKind::installedDisplay(const SkillInfo &skill, const SkillCatalogItem *catalogItem,
                                                    const QString &locale)
{
    // Without a catalog partner the display is made from the skill's own name and description.
    const std::optional<I18n::SkillFields> catalogFields =
        catalogItem ? std::optional(I18n::skillFields(*catalogItem)) : std::nullopt;
    return I18n::installedSkillDisplay({skill.name, skill.description}, catalogFields, locale);
}

QStringList SkillCatalogKind::catalogFields(const SkillCatalogItem &item, const I18nSkillDisplay &display)
{
    const QStringList localized{display.displayName, display.description, display.content};
    // The literal word goes in beside the localized texts, so "recommended" is among the fields in
    // any language.
    const QStringList own{item.displayName,
                          item.description,
                          item.documentationMarkdown,
                          item.name,
                          item.isRecommended ? QStringLiteral("recommended") : QString(),
                          item.tags.join(QLatin1Char(' '))};
    return I18n::localizedSearchFields(localized, own);
}

QStringList SkillCatalogKind::installedFields(const SkillInfo &skill, const SkillCatalogItem *catalogItem,
                                              const I18nSkillDisplay &display)
{
    const QStringList localized{display.displayName, display.description, display.content};
    // A catalog partner's texts take the place of the skill's own description. The skill's name is
    // added in either case, so without a partner it stands in this list twice.
    const QStringList own{catalogItem ? catalogItem->displayName : skill.name,
                          catalogItem ? catalogItem->description : skill.description,
                          catalogItem ? catalogItem->documentationMarkdown : QString(),
                          skill.name,
                          skill.source,
                          catalogItem && catalogItem->isRecommended ? QStringLiteral("recommended") : QString(),
                          catalogItem ? catalogItem->tags.join(QLatin1Char(' ')) : QString()};
    return I18n::localizedSearchFields(localized, own);
}
