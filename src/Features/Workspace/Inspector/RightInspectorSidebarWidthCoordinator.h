#pragma once

#include <functional>

// How the inspector pane asks the split view for a new total sidebar width.
// The default does nothing, so a pane shown outside the split view can call it.
struct RightInspectorSidebarWidthCoordinator
{
    std::function<void(double width)> animateSidebarWidth = [](double) {};
};
