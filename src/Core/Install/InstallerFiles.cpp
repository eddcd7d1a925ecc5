/*
 * Deletes whatever sits at a path, either directly or on a thread of Qt's global pool.
 */
#include "InstallerFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace InstallerFiles {

void removePath(const QString &path)
{
    const QFileInfo info(path);
    // isDir() and exists() follow links, so isSymLink() is asked as well.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}

QFuture<void> removePathInBackground(const QString &path)
{
    return QtConcurrent::run([path] { removePath(path); });
}

} // namespace InstallerFiles
