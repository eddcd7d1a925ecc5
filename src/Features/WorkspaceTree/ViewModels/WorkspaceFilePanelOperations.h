#pragma once

#include <QString>

#include <functional>

// What the outputs panel asks of the inspector that hosts it.
struct WorkspaceFilePanelOperations
{
    // Show this file in the editor.
    std::function<void(const QString &path)> openFile;
    // The open file is gone: close its editor.
    std::function<void()> closeFile;
};
