#pragma once

#include <QString>

#include <functional>

// What the project files panel asks of the inspector that hosts it.
struct ProjectFilesPanelOperations
{
    // Show this file in the editor.
    std::function<void(const QString &path)> openFile;
};
