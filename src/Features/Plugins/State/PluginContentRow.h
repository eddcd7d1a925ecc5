#pragma once

#include "Features/Plugins/Models/PluginCatalogItem.h"
#include "Features/Plugins/Models/PluginInfo.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace PluginContentRowType {
Q_NAMESPACE
QML_NAMED_ELEMENT(PluginContentRow)

// What a row of the page's list draws.
enum class Kind { SectionHeader, CatalogPlugin, InstalledPlugin };
Q_ENUM_NS(Kind)

// The control at a plugin row's trailing edge.
enum class Control { LoadedMark, DisabledMark, Install, Unavailable };
Q_ENUM_NS(Control)
} // namespace PluginContentRowType

// One row of the plugins page's list, with the partner the lookup index
// found for it when the list was built.
struct PluginContentRow
{
    using Kind = PluginContentRowType::Kind;
    using Control = PluginContentRowType::Control;

    Kind kind = Kind::SectionHeader;
    // "section-…", "catalog-<catalog id>" or "installed-<listing id>".
    QString key;

    // A section header's title and count; the first group shown has no gap above.
    QString title;
    int count = 0;
    bool isFirstGroup = false;

    QString displayName;
    QString description;
    std::optional<QString> systemIconName;
    std::optional<QUrl> iconURL;
    Control control = Control::LoadedMark;
    // Only the row of the catalog item whose install runs.
    bool isInstalling = false;
    // Every row of a group but its last.
    bool showsDivider = false;
    std::optional<PluginCatalogItem> catalogItem;
    std::optional<PluginInfo> installedPlugin;

    bool operator==(const PluginContentRow &) const = default;
};
