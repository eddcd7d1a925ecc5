#pragma once

#include "Features/Plugins/Models/PluginInfo.h"

#include <QList>
#include <QString>

#include <optional>

// Reads the core's `plugins list` output: the JSON form when the output holds
// a readable listing, else the box-drawn table. Nothing it cannot read fails;
// it gives no records.
namespace PluginListParser {

QList<PluginInfo> parse(const std::optional<QString> &output);

// The installed list's order: enabled first, then by listed name,
// case-insensitively in the app's language; ties keep the output's order.
QList<PluginInfo> sortedForDisplay(QList<PluginInfo> plugins);

} // namespace PluginListParser
