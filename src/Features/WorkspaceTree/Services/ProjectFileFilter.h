#pragma once

#include "Features/WorkspaceTree/Models/WorkspaceTreeFilter.h"

#include <QString>

// What the project files panel leaves out: dot-names and the usual tool and
// build folders, compared whole and case-sensitively.
namespace ProjectFileFilter {

bool isHiddenItemName(const QString &name);
WorkspaceTreeFilter treeFilter();

} // namespace ProjectFileFilter
