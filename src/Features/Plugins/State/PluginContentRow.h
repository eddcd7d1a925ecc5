#pragma once

#include "Features/CatalogKit/State/CatalogContentRow.h"
#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace PluginContentRowType {
Q_NAMESPACE
QML_NAMED_ELEMENT(PluginContentRow)

// The control at a plugin row's trailing edge.
enum class Control { LoadedMark, DisabledMark, Install, Unavailable };
Q_ENUM_NS(Control)
} // namespace PluginContentRowType

// One row of the plugins page's list, with the partner the lookup index
// found for it when the list was built.
struct PluginContentRow : CatalogRowFace
{
    using Control = PluginContentRowType::Control;

    Control control = Control::LoadedMark;
    std::optional<PluginCatalogItem> catalogItem;
    std::optional<PluginInfo> installedPlugin;

    bool operator==(const PluginContentRow &) const = default;
};
