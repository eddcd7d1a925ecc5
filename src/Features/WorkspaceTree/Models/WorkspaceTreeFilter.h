#pragma once

#include "Features/WorkspaceTree/Models/FileItem.h"

#include <QString>

#include <functional>

// Which entries a tree leaves out of its listing and its search. Both tests
// run on the listing's worker thread, so they read nothing that changes.
struct WorkspaceTreeFilter
{
    std::function<bool(const QString &name)> isHiddenItemName = [](const QString &) { return false; };
    std::function<bool(const FileItem &item)> shouldShowItem = [](const FileItem &) { return true; };
};
