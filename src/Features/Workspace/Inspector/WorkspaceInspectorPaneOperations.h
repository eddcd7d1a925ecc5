#pragma once

#include <QString>

#include <chrono>
#include <functional>

// What the inspector pane needs from the main window and the platform.
struct WorkspaceInspectorPaneOperations
{
    // The settled width of the editor or preview column (0: none).
    std::function<void(double width)> detailWidthChanged = [](double) {};
    // Asks the split view for this total sidebar width; does nothing outside it.
    std::function<void(double width)> animateSidebarWidth = [](double) {};
    std::function<void()> openFolder = [] {};
    // Closes the whole inspector; empty when the host offers none.
    std::function<void()> closeInspector;
    // Anything at the path, a folder too.
    std::function<bool(const QString &path)> exists;
    // Runs `action` once after `delay`; tests run it when they choose.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> action)> after;
};
