#pragma once

#include "Features/WorkspaceTree/Models/WorkspaceTreeFilter.h"

#include <QLocale>
#include <QSet>
#include <QString>

#include <optional>

// Everything one listing of a tree reads, copied so it can run off the main thread.
struct WorkspaceTreeSnapshot
{
    QString rootPath;
    QSet<QString> expandedFolders;
    // The folder that receives a new item, empty when none is being made.
    QString newItemParent;
    // Trimmed and lower-cased; a search is active while it is not empty.
    QString query;
    std::optional<int> searchDepthLimit;
    WorkspaceTreeFilter filter;
    QLocale locale;
};
