#pragma once

#include "Features/CatalogKit/State/CatalogPageContent.h"
#include "Features/Skills/State/SkillContentRow.h"

using SkillPageContent = CatalogPageContent<SkillContentRow>;
