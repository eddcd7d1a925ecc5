#pragma once

#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace SkillContentRowType {
Q_NAMESPACE
QML_NAMED_ELEMENT(SkillContentRow)

// What a row of the page's list draws.
enum class Kind { SectionHeader, CatalogSkill, InstalledSkill };
Q_ENUM_NS(Kind)

// The mark or button at a skill row's trailing edge.
enum class Control { ReadyMark, MissingMark, Install };
Q_ENUM_NS(Control)
} // namespace SkillContentRowType

// One row of the skills page's list, with the partner found for it by name
// when the list was built.
struct SkillContentRow
{
    using Kind = SkillContentRowType::Kind;
    using Control = SkillContentRowType::Control;

    Kind kind = Kind::SectionHeader;
    // "section-…", "catalog-<position>", "catalog-<id>", "installed-<position>" or "custom-<name>".
    QString key;

    QString title;
    int count = 0;

    QString displayName;
    QString description;
    std::optional<QUrl> iconURL;
    Control control = Control::ReadyMark;
    // Only the row of the catalog item whose install runs.
    bool isInstalling = false;
    // Every row of a section but its last.
    bool showsDivider = false;
    // Shared with the other rows of the same catalog, not copied per row.
    std::shared_ptr<const SkillCatalogItem> catalogItem;
    std::optional<SkillInfo> installedSkill;

    // Catalog items compare by value, so a catalog read again unchanged changes no row.
    bool operator==(const SkillContentRow &other) const;
};
