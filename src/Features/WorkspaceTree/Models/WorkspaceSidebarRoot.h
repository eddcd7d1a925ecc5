#pragma once

#include <QString>

// The folder the inspector shows: an agent's workspace or a bound project.
struct WorkspaceSidebarRoot
{
    QString displayName;
    QString path;
    bool isProjectBound = false;

    bool operator==(const WorkspaceSidebarRoot &) const = default;
};
