#pragma once

#include "Features/CatalogKit/Models/CatalogDetailItem.h"
#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the detail card shows of one skill, taken when its row was clicked;
// the same skill opened from the catalog and from the installed list gives
// two items with different ids.
// Its id is "catalog-<catalog id>" or "installed-<name>"; its source title the
// text of "catalog.section.recommend", ".catalog" or ".custom".
struct SkillDetailPresentationItem : CatalogDetailItem
{
    std::optional<SkillCatalogItem> catalogItem;
    std::optional<QUrl> iconURL;

    static SkillDetailPresentationItem fromCatalog(const SkillCatalogItem &item);
    static SkillDetailPresentationItem fromInstalled(const SkillInfo &skill,
                                                     const std::optional<SkillCatalogItem> &catalogItem);

    // The documentation without its leading headings and blank lines; the
    // description when only headings were there.
    QString detailMarkdown() const;

    bool operator==(const SkillDetailPresentationItem &) const = default;
};
