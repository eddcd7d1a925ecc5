#pragma once

#include "Features/Plugins/Models/PluginDetailPresentationItem.h"
#include "Features/Plugins/Models/PluginLookupIndex.h"

#include <optional>

// The installed record an open detail card shows, found again in the current
// lists on every pass: a catalog plugin by its catalog item (none once it is
// uninstalled); an installed-only plugin by its id, then its listed name,
// else the record it was opened with.
std::optional<PluginInfo> resolvedPluginDetailInstalledPlugin(const PluginDetailPresentationItem &item,
                                                              const PluginLookupIndex &index);
