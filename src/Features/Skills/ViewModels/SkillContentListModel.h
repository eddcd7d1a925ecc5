#pragma once

#include "Features/CatalogKit/ViewModels/CatalogContentListModel.h"
#include "Features/Skills/State/SkillContentRow.h"

using SkillContentListModel = CatalogRowListModel<SkillContentRow>;
