/*
 * Lists, stamps and tidies a sub-task's folder through open directory descriptors. A folder is
 * opened once, and its entries are then examined, renamed or removed relative to that descriptor,
 * so a later change to the path does not redirect the work. System calls get the raw byte names,
 * while filters and results use decoded ones. The rescue step moves stray entries into the
 * artifacts folder, and two snapshots taken at different times tell whether something under it is
 * new or changed.
 */
#include "Features/Collab/Services/TaskFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TaskFolder {

namespace {

// A folder opened without following a link in its last component.
class FolderHandle
{
public:
    // The open fails on a plain file as well as on a link, leaving -1 in m_fd and the reason in
    // errno. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    FolderHandle(int parent, const QByteArray &path)
        : m_fd(::openat(parent, path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }
    ~FolderHandle()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same descriptor a second time.
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;

    int fd() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Gathers the names before returning, so a caller can rename or remove entries while it walks the
// list. A failure gives an empty list, just like an empty folder.
QList<QByteArray> rawEntryNames(int folderFd)
{
    QList<QByteArray> names;
    // fdopendir takes the descriptor over and closedir closes it, so it gets a duplicate and the
    // caller's stays open. Both share one read position: a second listing through the same handle
    // would begin where the first ended, so list a handle once.
    const int listingFd = ::dup(folderFd);
    if (listingFd < 0)
        return names;
    DIR *listing = ::fdopendir(listingFd);
    if (!listing) {
        ::close(listingFd);
        return names;
    }
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(listing);
    return names;
}

// `prefix` is empty at the top and ends in "/" below it. A file "a.txt" in the folder "docs" gives
// the keys "docs" and "docs/a.txt".
void stampTree(int folderFd, const QString &prefix, ArtifactSnapshot &snapshot)
{
    for (const QByteArray &raw : rawEntryNames(folderFd)) {
        struct stat info {};
        // An entry that vanished since the listing is passed over.
        if (::fstatat(folderFd, raw.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const QString name = QFile::decodeName(raw);
        // Hidden products do not count, as in the listing.
        if (prefix.isEmpty() && name.startsWith(u'.'))
            continue;
        const QString relative = prefix + name;
        // Seconds and nanoseconds become one number: 2 s and 5 ns give 2,000,000,005. The inode
        // reveals a replacement that kept both time and size.
        snapshot.insert(relative, {qint64(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec,
                                   qint64(info.st_size), quint64(info.st_ino)});
        if (S_ISDIR(info.st_mode)) {
            const FolderHandle child(folderFd, raw);
            if (child.isOpen())
                stampTree(child.fd(), relative + u'/', snapshot);
        }
    }
}

// Removes an entry and, for a real folder, everything in it; a link is
// removed as the link. The error number of the first failure, else 0.
int removeEntry(int parentFd, const QByteArray &name)
{
    struct stat info {};
    if (::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0 ? 0 : errno;
    {
        const FolderHandle folder(parentFd, name);
        if (!folder.isOpen())
            return errno;
        for (const QByteArray &child : rawEntryNames(folder.fd())) {
            // Stops at the first failure; entries removed before it stay removed.
            if (const int error = removeEntry(folder.fd(), child))
                return error;
        }
    }
    // AT_REMOVEDIR takes an empty folder only, hence the children go first.
    return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

// A rename replaces a file or an empty folder by one of its kind; anything
// else of the same name is removed first.
int moveReplacing(int fromFd, int toFd, const QByteArray &name)
{
    if (::renameat(fromFd, name.constData(), toFd, name.constData()) == 0)
        return 0;
    // Kept at once, since later calls may overwrite errno. These four mean that the item at the
    // target is in the way, such as a file meeting a folder (EISDIR) or a folder meeting a file
    // (ENOTDIR). Removing the target would not cure another error, so it is left alone then.
    const int error = errno;
    if (error != EEXIST && error != ENOTEMPTY && error != EISDIR && error != ENOTDIR)
        return error;
    if (const int removal = removeEntry(toFd, name))
        return removal;
    return ::renameat(fromFd, name.constData(), toFd, name.constData()) == 0 ? 0 : errno;
}

} // namespace

bool isReservedName(const QString &name)
{
    return name.startsWith(u'.') || name == progressName || name == progressHistoryName || name == outputName
           || name == artifactsName;
}

QStringList entryNames(const QString &folder)
{
    const FolderHandle handle(AT_FDCWD, QFile::encodeName(folder));
    QStringList names;
    if (!handle.isOpen())
        return names;
    for (const QByteArray &raw : rawEntryNames(handle.fd()))
        names.append(QFile::decodeName(raw));
    return names;
}

QStringList artifactNames(const QString &taskFolder)
{
    QStringList names = entryNames(QDir(taskFolder).filePath(artifactsName));
    names.removeIf([](const QString &name) { return name.startsWith(u'.'); });
    return names;
}

QStringList strayNames(const QString &taskFolder)
{
    QStringList names = entryNames(taskFolder);
    names.removeIf(isReservedName);
    return names;
}

QList<RescueFailure> rescueStrayFiles(const QString &taskFolder)
{
    QList<RescueFailure> failures;
    const FolderHandle folder(AT_FDCWD, QFile::encodeName(taskFolder));
    if (!folder.isOpen())
        return failures;
    const FolderHandle artifacts(folder.fd(), QFile::encodeName(artifactsName));
    // Read before the listing below can overwrite errno. When "artifacts" cannot be opened, each
    // stray is reported with this one reason.
    const int artifactsError = artifacts.isOpen() ? 0 : errno;
    for (const QByteArray &raw : rawEntryNames(folder.fd())) {
        const QString name = QFile::decodeName(raw);
        if (isReservedName(name))
            continue;
        if (const int error = artifacts.isOpen() ? moveReplacing(folder.fd(), artifacts.fd(), raw) : artifactsError)
            failures.append({name, QString::fromLocal8Bit(std::strerror(error))});
    }
    return failures;
}

// An "artifacts" folder that cannot be opened gives an empty snapshot, against which whatever
// appears later counts as new.
ArtifactSnapshot artifactSnapshot(const QString &taskFolder)
{
    ArtifactSnapshot snapshot;
    const FolderHandle artifacts(AT_FDCWD, QFile::encodeName(QDir(taskFolder).filePath(artifactsName)));
    if (artifacts.isOpen())
        stampTree(artifacts.fd(), QString(), snapshot);
    return snapshot;
}

// Walks `after` alone, so a top-level entry that merely disappeared is no change: "a" and "b"
// before, an untouched "a" after, gives false.
bool hasNewOrChangedEntries(const ArtifactSnapshot &before, const ArtifactSnapshot &after)
{
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const auto earlier = before.constFind(it.key());
        if (earlier == before.cend() || *earlier != it.value())
            return true;
    }
    return false;
}

} // namespace TaskFolder
