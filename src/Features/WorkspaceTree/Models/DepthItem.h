#pragma once

#include "Features/WorkspaceTree/Models/FileItem.h"

#include <QString>

// One line of the flattened tree: an entry and its indentation level, or the
// marker where the new-item field of a folder stands.
struct DepthItem
{
    // A name no listed entry has: the marker never exists on disk.
    static inline const QString newItemMarkerName = QStringLiteral("__new_item__");

    FileItem item;
    int depth = 0;

    static DepthItem newItemMarker(const QString &parentPath, int depth)
    {
        return {{newItemMarkerName, parentPath + QStringLiteral("/") + newItemMarkerName, false}, depth};
    }
    bool isNewItemMarker() const { return item.name == newItemMarkerName; }

    bool operator==(const DepthItem &) const = default;
};
