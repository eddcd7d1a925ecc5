#pragma once

#include <QString>

// One directory entry of the workspace tree, identified by its path.
struct FileItem
{
    QString name;
    QString path;
    // After following symbolic links.
    bool isDirectory = false;

    bool operator==(const FileItem &) const = default;
};
