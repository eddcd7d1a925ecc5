#pragma once

#include "Features/CatalogKit/ViewModels/CatalogContentListModel.h"
#include "Features/Plugins/State/PluginContentRow.h"

using PluginContentListModel = CatalogRowListModel<PluginContentRow>;
