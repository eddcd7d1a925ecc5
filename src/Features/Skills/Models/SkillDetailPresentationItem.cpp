/*
 * Builds the detail card's item from a catalog skill or an installed one, and prepares its
 * documentation for display. Both factories take the shown texts from I18n for the current locale,
 * keep the raw name beside them, and attach the catalog item and its icon where there is one.
 */
#include "Features/Skills/Models/SkillDetailPresentationItem.h"

#include "Localization/I18n.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// No catalog item means a custom skill; otherwise the recommended flag picks between the two
// catalog titles.
QString sourceTitleOf(const std::optional<SkillCatalogItem> &catalogItem)
{
    if (!catalogItem)
        return I18n::t(QStringLiteral("catalog.section.custom"));
    return I18n::t(catalogItem->isRecommended ? QStringLiteral("catalog.section.recommend")
                                              : QStringLiteral("catalog.section.catalog"));
}

} // namespace

SkillDetailPresentationItem SkillDetailPresentationItem::fromCatalog(const SkillCatalogItem &item)
{
    const I18nSkillDisplay display = I18n::skillDisplay(I18n::skillFields(item), I18n::currentLocaleIdentifier());
    return {{QStringLiteral("catalog-") + item.id, item.name, display.displayName, display.description, display.content,
             sourceTitleOf(item)},
            item,
            item.iconURL};
}

SkillDetailPresentationItem SkillDetailPresentationItem::fromInstalled(const SkillInfo &skill,
                                                                       const std::optional<SkillCatalogItem> &catalogItem)
{
    // Without a catalog item, the listing's name and description are all that the display lookup
    // gets.
    const std::optional<I18n::SkillFields> catalogFields =
        catalogItem ? std::optional(I18n::skillFields(*catalogItem)) : std::nullopt;
    const I18nSkillDisplay display = I18n::installedSkillDisplay({skill.name, skill.description}, catalogFields,
                                                                 I18n::currentLocaleIdentifier());
    return {{QStringLiteral("installed-") + skill.name, skill.name, display.displayName, display.description,
             display.content, sourceTitleOf(catalogItem)},
            catalogItem,
            catalogItem ? catalogItem->iconURL : std::nullopt};
}

QString SkillDetailPresentationItem::detailMarkdown() const
{
    // CR LF stands first in the pattern, so it counts as one break and not as two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    const QStringList lines = documentationMarkdown.split(lineBreak);
    qsizetype first = 0;
    bool removedHeading = false;
    // Skips blank lines and lines starting with "#" up to the first other line: "# Title", "",
    // "Text", "## More" keeps "Text" and "## More".
    for (; first < lines.size(); ++first) {
        const QString trimmed = lines.at(first).trimmed();
        if (trimmed.startsWith(QLatin1Char('#')))
            removedHeading = true;
        else if (!trimmed.isEmpty())
            break;
    }
    const QString kept = lines.mid(first).join(QLatin1Char('\n')).trimmed();
    // Blank documentation that had no heading stays empty and does not fall back to the
    // description.
    return removedHeading && kept.isEmpty() ? description : kept;
}
