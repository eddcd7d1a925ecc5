#pragma once

#include "Features/Plugins/Models/PluginOrigin.h"

#include <QString>
#include <QStringList>
#include <QUuid>

// One plugin the core lists as installed. The id is new for every listing.
struct PluginInfo
{
    QUuid id;
    // The listed name, else the plugin id.
    QString channel;
    // What every command on this plugin names.
    QString pluginId;
    bool installed = true;
    bool enabled = false;
    // As the core prints it: "stock:…" or "global:<folder>/…"; "" when not reported.
    QString source;
    QString version;
    PluginOrigin origin = PluginOrigin::Unknown;
    // Channels the plugin provides; the table form never reports them.
    QStringList channelIds;

    bool operator==(const PluginInfo &) const = default;
};
