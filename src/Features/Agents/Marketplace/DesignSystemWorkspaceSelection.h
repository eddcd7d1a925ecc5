#pragma once

#include "Features/Agents/Marketplace/DesignSystemIndexEntry.h"

#include <QList>
#include <QString>

// What one workspace preparation chose, and for which folder.
struct DesignSystemWorkspaceSelection
{
    QList<DesignSystemIndexEntry> selected;
    QString workspacePath;
};
