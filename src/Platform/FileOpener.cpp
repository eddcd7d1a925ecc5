/*
 * Sorts a path into opening, showing in its folder or doing nothing, and passes it to a
 * FileLauncher as a file URL. open() follows actionFor(), which looks at the file afresh on each
 * call. Each FileOpener holds its own reference to a launcher, so swapping the shared one leaves
 * existing openers as they were.
 */
#include "Platform/FileOpener.h"

#include "Platform/DesktopFileLauncher.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMutex>

namespace {

// Kinds a desktop starts instead of showing, also under another name. A
// program or script without its run bit is shown, not run, so its kind does
// not count.
bool isLaunchableType(const QMimeType &type)
{
    for (const char *name : {"application/x-desktop", "application/vnd.appimage", "application/x-iso9660-appimage"}) {
        // inherits() also matches kinds derived from the named one.
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

QMutex sharedLock;

// Callers hold sharedLock for as long as they use the reference, since it may be reassigned.
std::shared_ptr<FileLauncher> &sharedLauncher()
{
    static std::shared_ptr<FileLauncher> launcher = std::make_shared<DesktopFileLauncher>();
    return launcher;
}

} // namespace

FileOpener::FileOpener(std::shared_ptr<FileLauncher> launcher)
    : m_launcher(std::move(launcher))
{
}

FileOpener::Action FileOpener::actionFor(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return Action::Nothing;
    if (info.isDir())
        return Action::OpenFolder;
    return wouldRun(path) ? Action::Reveal : Action::OpenFile;
}

bool FileOpener::wouldRun(const QString &path)
{
    const QFileInfo info(path);
    // A folder's execute bit only lets it be entered; without this test isExecutable() would make
    // it count as a program.
    if (info.isDir())
        return false;
    const QString suffix = info.suffix().toLower();
    // The suffix decides in any case and even for a missing file: Tool.AppImage gives true before
    // its content is looked at.
    if (suffix == QLatin1String("desktop") || suffix == QLatin1String("appimage") || info.isExecutable())
        return true;
    return info.exists() && isLaunchableType(QMimeDatabase().mimeTypeForFile(info));
}

bool FileOpener::open(const QString &path) const
{
    switch (actionFor(path)) {
    case Action::OpenFile:
    case Action::OpenFolder:
        return m_launcher->openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    case Action::Reveal:
        return reveal(path);
    case Action::Nothing:
        break;
    }
    return false;
}

bool FileOpener::reveal(const QString &path) const
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return false;
    // The fallback opens the containing folder, not the file, so a file that would run is not
    // started here.
    if (m_launcher->showItems({QUrl::fromLocalFile(info.absoluteFilePath())}))
        return true;
    return m_launcher->openUrl(QUrl::fromLocalFile(info.absolutePath()));
}

FileOpener FileOpener::shared()
{
    const QMutexLocker locked(&sharedLock);
    return FileOpener(sharedLauncher());
}

void FileOpener::setSharedLauncher(std::shared_ptr<FileLauncher> launcher)
{
    const QMutexLocker locked(&sharedLock);
    // Null puts the desktop's launcher back, so shared() has one to hand out.
    sharedLauncher() = launcher ? std::move(launcher) : std::make_shared<DesktopFileLauncher>();
}
