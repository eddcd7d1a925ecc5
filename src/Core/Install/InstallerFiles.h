#pragma once

#include <QFuture>
#include <QString>

namespace InstallerFiles {

// Removes a file, link or folder; a link is removed itself, never what it points at.
void removePath(const QString &path);

// The same on a worker thread, for trees large enough to stall the window.
QFuture<void> removePathInBackground(const QString &path);

} // namespace InstallerFiles
