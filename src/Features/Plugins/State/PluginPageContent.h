#pragma once

#include "Features/CatalogKit/State/CatalogPageContent.h"
#include "Features/Plugins/State/PluginContentRow.h"

using PluginPageContent = CatalogPageContent<PluginContentRow>;
