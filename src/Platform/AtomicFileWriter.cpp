/*
 * Replaces a file in one step: the content goes into a new file in the same folder, is synced and
 * is then renamed over the target, so a reader finds the old content or the new, not a mix.
 * write() runs the sequence and the helpers each do one step of it. Those steps report errno
 * values, which become a sentence through reason() at the end.
 */
#include "AtomicFileWriter.h"

#include "PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFileWriter {

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// The file a write replaces: a followed link's last target, dangling or not.
QString targetPath(const QString &path, Links links)
{
    QFileInfo info(path);
    if (links == Links::Follow) {
        // Goes link by link for at most 40 steps, so links that point in a circle end the loop
        // too.
        for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
            info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

struct Temporary
{
    int descriptor = -1;
    QString path;
};

std::expected<Temporary, int> createTemporary(const QString &target, FileMode fileMode)
{
    const QFileInfo info(target);
    // An owner-only file is 0600 from its creation; a user's file starts with the
    // umask's default and takes the replaced file's mode before any byte.
    const mode_t createMode = fileMode == FileMode::OwnerOnly ? 0600 : 0666;
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Stands in the target's own folder, since rename() cannot cross file systems. "a.json"
        // may get ".a.json.tmp-0000beef".
        const QString candidate = QStringLiteral("%1/.%2.tmp-%3")
                                      .arg(info.absolutePath(), info.fileName())
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const int descriptor = ::open(encoded(candidate).constData(),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, createMode);
        if (descriptor >= 0)
            return Temporary{descriptor, candidate};
        // Only a name already taken is worth another draw.
        if (errno != EEXIST)
            return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

std::expected<void, int> applyMode(int descriptor, const QString &target, FileMode fileMode)
{
    mode_t mode = 0600;
    if (fileMode == FileMode::KeepExisting) {
        struct stat existing{};
        if (::stat(encoded(target).constData(), &existing) != 0)
            return {}; // a new file keeps the umask's default
        // Keeps the permission bits without the file type: 0100644 becomes 0644. fchmod() ignores
        // the umask, so they arrive whole.
        mode = existing.st_mode & 07777;
    }
    if (::fchmod(descriptor, mode) != 0)
        return std::unexpected(errno);
    return {};
}

std::expected<void, int> syncAndClose(int descriptor)
{
    int failure = 0;
    // A sync interrupted by a signal starts again; another error ends the loop, but the descriptor
    // is still closed below.
    while (::fsync(descriptor) != 0) {
        if (errno != EINTR) {
            failure = errno;
            break;
        }
    }
    // A close can report a write error the fsync did not; a failed close is not retried.
    if (::close(descriptor) != 0 && failure == 0 && errno != EINTR)
        failure = errno;
    if (failure != 0)
        return std::unexpected(failure);
    return {};
}

// A folder whose file system cannot sync folders (EINVAL) has nothing to sync.
std::expected<void, int> syncFolder(const QString &folder)
{
    const int descriptor = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return std::unexpected(errno);
    const bool synced = ::fsync(descriptor) == 0 || errno == EINVAL;
    // Saved before close(), which may change errno.
    const int failure = errno;
    ::close(descriptor);
    if (!synced)
        return std::unexpected(failure);
    return {};
}

QString failure(const QString &what, const QString &path, int error)
{
    return QStringLiteral("Could not %1 %2: %3").arg(what, path, reason(error));
}

} // namespace

QString reason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("the disk is full");
    case EFBIG:
        return QStringLiteral("the file is larger than this system allows");
    case EACCES:
    case EPERM:
        return QStringLiteral("permission denied");
    case EROFS:
        return QStringLiteral("the disk is read-only");
    default:
        return qt_error_string(error);
    }
}

std::expected<void, int> writeAll(int descriptor, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), size_t(bytes.size()));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return std::unexpected(errno);
        // No progress and no error code: reported as a full disk, so that the loop cannot spin
        // forever.
        if (written == 0)
            return std::unexpected(ENOSPC);
        // A write may take fewer bytes than asked: 4 of 10 leaves 6 for the next turn.
        bytes = bytes.sliced(written);
    }
    return {};
}

// writeContent gets the open descriptor, returns an errno value on failure and must leave the
// descriptor open, since both ways on from there close it here.
std::expected<void, QString> write(const QString &path, const ContentWriter &writeContent, Options options)
{
    if (options.links == Links::Refuse && PrivateFiles::isSymbolicLink(path))
        return std::unexpected(QStringLiteral("Refusing to write %1: it is a symbolic link").arg(path));
    if (options.folder == Folder::Create) {
        if (auto made = PrivateFiles::ensureFolder(QFileInfo(path).absolutePath()); !made)
            return made;
    }
    const QString target = targetPath(path, options.links);
    auto temporary = createTemporary(target, options.fileMode);
    if (!temporary)
        return std::unexpected(failure(QStringLiteral("create a file beside"), target, temporary.error()));

    // Called once the descriptor is closed. The error arrives by value, so the unlink cannot
    // overwrite it.
    const auto discard = [&temporary, &target](const QString &step, int error) -> std::expected<void, QString> {
        ::unlink(encoded(temporary->path).constData());
        return std::unexpected(failure(step, target, error));
    };
    // A failed mode change skips the content, as a file with the wrong permissions must not take
    // the target's place.
    auto filled = applyMode(temporary->descriptor, target, options.fileMode);
    if (filled)
        filled = writeContent(temporary->descriptor);
    if (!filled) {
        ::close(temporary->descriptor);
        return discard(QStringLiteral("write"), filled.error());
    }
    if (auto synced = syncAndClose(temporary->descriptor); !synced)
        return discard(QStringLiteral("write"), synced.error());
    // Up to here the old file is untouched. The bytes are synced first, so a crash does not leave
    // the target's name on content that never reached the disk.
    if (::rename(encoded(temporary->path).constData(), encoded(target).constData()) != 0)
        return discard(QStringLiteral("replace"), errno);
    // The new file already stands in place, so a failure is reported without discard(). This sync
    // is what makes the rename itself last through a power cut.
    if (auto synced = syncFolder(QFileInfo(target).absolutePath()); !synced)
        return std::unexpected(failure(QStringLiteral("sync the folder of"), target, synced.error()));
    return {};
}

std::expected<void, QString> writeBytes(const QString &path, QByteArrayView bytes, Options options)
{
    return write(path, [bytes](int descriptor) { return writeAll(descriptor, bytes); }, options);
}

} // namespace AtomicFileWriter
