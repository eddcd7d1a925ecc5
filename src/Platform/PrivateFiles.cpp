/*
 * Creates, opens and restricts files and folders for their owner alone, using POSIX calls for
 * modes and links. Failures come back as message text in std::expected. prepareSettingsFile()
 * builds on the other functions in a fixed order: the folder, then any link in the file's place,
 * then the file and its mode.
 */
#include "PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFiles {

namespace {
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
}

std::expected<void, QString> ensureFolder(const QString &folder)
{
    const QString target = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QStringList missing;
    // Collects the missing levels, outermost first: with only /a present, /a/b/c yields /a/b and
    // then /a/b/c, the order mkdir needs. The root is its own parent, which ends the walk.
    for (QString level = target; !QFileInfo::exists(level);) {
        missing.prepend(level);
        const QString parent = QFileInfo(level).path();
        if (parent == level)
            break;
        level = parent;
    }
    for (const QString &level : std::as_const(missing)) {
        // EEXIST is let through because another process may have made the level meanwhile. A
        // dangling link as the target gives it as well, and the isDir() check below turns that
        // down.
        if (::mkdir(QFile::encodeName(level).constData(), 0700) != 0 && errno != EEXIST)
            return std::unexpected(QStringLiteral("Could not create folder %1: %2").arg(level, systemError()));
    }
    if (!QFileInfo(target).isDir())
        return std::unexpected(QStringLiteral("Could not create folder %1: something else is in its place").arg(target));
    return {};
}

bool isSymbolicLink(const QString &path)
{
    struct stat info{};
    // lstat looks at the link itself, where stat would report on its target.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::expected<void, QString> restrictToOwner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info{};
    if (::lstat(name.constData(), &info) != 0)
        return std::unexpected(QStringLiteral("Could not inspect %1: %2").arg(path, systemError()));
    if (S_ISLNK(info.st_mode))
        return std::unexpected(QStringLiteral("Refusing to change permissions of %1: it is a symbolic link").arg(path));
    const mode_t mode = S_ISDIR(info.st_mode) ? 0700 : 0600;
    // Only the permission bits are compared: a file at 0644 is changed to 0600, one already at
    // 0600 is left untouched.
    if ((info.st_mode & 0777) != mode && ::chmod(name.constData(), mode) != 0)
        return std::unexpected(QStringLiteral("Could not restrict permissions of %1: %2").arg(path, systemError()));
    return {};
}

std::expected<void, QString> openOwnerOnly(QFile &file, QIODevice::OpenMode mode)
{
    const QString path = file.fileName();
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    // Append wins when both flags are given; with neither, old content stays and is overwritten
    // from the start.
    if (mode.testFlag(QIODevice::Append))
        flags |= O_APPEND;
    else if (mode.testFlag(QIODevice::Truncate))
        flags |= O_TRUNC;
    const int descriptor = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (descriptor < 0)
        return std::unexpected(QStringLiteral("Could not open %1 for writing: %2").arg(path, systemError()));
    // A file left by an earlier version may have been readable by others.
    if (::fchmod(descriptor, 0600) != 0 || !file.open(descriptor, mode | QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return std::unexpected(QStringLiteral("Could not open %1 for writing").arg(path));
    }
    return {};
}

std::expected<std::optional<QString>, QString> prepareSettingsFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (auto made = ensureFolder(folder); !made)
        return std::unexpected(made.error());
    // The folder is the app's own, also when an earlier version made it open to others.
    if (!isSymbolicLink(folder))
        (void)restrictToOwner(folder);
    std::optional<QString> movedLink;
    if (isSymbolicLink(path)) {
        const QString aside = QStringLiteral("%1.link-%2").arg(path).arg(QDateTime::currentSecsSinceEpoch());
        // rename moves the link itself and leaves its target alone, which frees the path for a
        // real file.
        if (::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) != 0)
            return std::unexpected(QStringLiteral("Could not move the link %1 aside: %2").arg(path, systemError()));
        movedLink = aside;
    }
    // There is no O_TRUNC, so existing settings survive. The 0600 applies only to a file this call
    // creates, which is why restrictToOwner() follows.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return std::unexpected(QStringLiteral("Could not create %1: %2").arg(path, systemError()));
    ::close(descriptor);
    if (auto restricted = restrictToOwner(path); !restricted)
        return std::unexpected(restricted.error());
    return movedLink;
}

} // namespace PrivateFiles
