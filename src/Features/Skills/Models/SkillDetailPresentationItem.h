#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"

#include <QString>
#include <QUrl>

#include <optional>

// What the detail card shows of one skill, taken when its row was clicked;
// the same skill opened from the catalog and from the installed list gives
// two items with different ids.
struct SkillDetailPresentationItem
{
    // "catalog-<catalog id>" or "installed-<name>".
    QString id;
    QString name;
    QString displayName;
    QString description;
    QString documentationMarkdown;
    // The text of "catalog.section.recommend", ".catalog" or ".custom".
    QString sourceTitle;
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
