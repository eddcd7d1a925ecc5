/*
 * Holds a search query and looks for it in a skill's texts. catalogFields or installedFields
 * gathers the texts, foldedText makes one string of them, and matches searches that string. The
 * query and the texts must both be lower-cased, since the search itself is case-sensitive.
 */
#include "Features/Skills/State/SkillSearch.h"

#include "Localization/I18n.h"

SkillSearch::SkillSearch(const QString &searchText)
    : m_query(searchText.trimmed().toLower())
{
}

bool SkillSearch::matches(const QString &foldedFields) const
{
    return isBlank() || foldedFields.contains(m_query);
}

QString SkillSearch::foldedText(const QStringList &fields)
{
    // "Git Helper" and "Reads logs" become "git helper reads logs", which the query "helper reads"
    // finds.
    return fields.join(QLatin1Char(' ')).toLower();
}

QStringList SkillSearch::catalogFields(const SkillCatalogItem &item, const I18nSkillDisplay &display)
{
    const QStringList localized{display.displayName, display.description, display.content};
    const QStringList own{item.displayName,
                          item.description,
                          item.documentationMarkdown,
                          item.name,
                          item.isRecommended ? QStringLiteral("recommended") : QString(),
                          item.tags.join(QLatin1Char(' '))};
    return I18n::localizedSearchFields(localized, own);
}

QStringList SkillSearch::installedFields(const SkillInfo &skill, const SkillCatalogItem *catalogItem,
                                         const I18nSkillDisplay &display)
{
    const QStringList localized{display.displayName, display.description, display.content};
    // A skill without a catalog item falls back on its own name and description, with empty
    // strings for documentation, recommendation and tags.
    const QStringList own{catalogItem ? catalogItem->displayName : skill.name,
                          catalogItem ? catalogItem->description : skill.description,
                          catalogItem ? catalogItem->documentationMarkdown : QString(),
                          skill.name,
                          skill.source,
                          catalogItem && catalogItem->isRecommended ? QStringLiteral("recommended") : QString(),
                          catalogItem ? catalogItem->tags.join(QLatin1Char(' ')) : QString()};
    return I18n::localizedSearchFields(localized, own);
}
