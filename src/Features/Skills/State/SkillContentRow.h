#pragma once

#include "Features/CatalogKit/State/CatalogContentRow.h"
#include "Features/Skills/Models/SkillCatalogItem.h"
#include "Features/Skills/Models/SkillInfo.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace SkillContentRowType {
Q_NAMESPACE
QML_NAMED_ELEMENT(SkillContentRow)

// The mark or button at a skill row's trailing edge.
enum class Control { ReadyMark, MissingMark, Install };
Q_ENUM_NS(Control)
} // namespace SkillContentRowType

// One row of the skills page's list, with the partner found for it by name
// when the list was built.
struct SkillContentRow : CatalogRowFace
{
    using Control = SkillContentRowType::Control;

    Control control = Control::ReadyMark;
    // Shared with the other rows of the same catalog, not copied per row.
    std::shared_ptr<const SkillCatalogItem> catalogItem;
    std::optional<SkillInfo> installedSkill;

    // Catalog items compare by value, so a catalog read again unchanged changes no row.
    bool operator==(const SkillContentRow &other) const;
};
