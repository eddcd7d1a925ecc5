/*
 * Creates, renames, moves, copies and deletes tree entries, returning a WorkspaceFileError when an
 * edit is refused. Typed names go through childPath first, which keeps them below their folder;
 * rename and move then share renameWithoutReplacing, while copy looks for a free name instead of
 * failing on a taken one. Paths are encoded to the file system's bytes for the system and
 * std::filesystem calls, and the latter report failures through an error_code rather than
 * exceptions.
 */
#include "Features/WorkspaceTree/Services/WorkspaceFileOperations.h"

#include "Features/WorkspaceTree/Models/WorkspacePathRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>

namespace WorkspaceFileOperations {

namespace {

// Also true for a link whose target is gone.
bool entryExists(const QString &path)
{
    std::error_code error;
    // Anything but a clear "not found", such as a folder that may not be searched, counts as
    // existing, so an unclear answer never frees a name.
    return std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error).type()
        != std::filesystem::file_type::not_found;
}

std::expected<QString, WorkspaceFileError> renameWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray destination = QFile::encodeName(to);
    // The kernel checks and moves in one step, so an entry that appears at the last moment is not
    // overwritten.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, destination.constData(), RENAME_NOREPLACE) == 0)
        return to;
    if (errno == EEXIST || errno == ENOTEMPTY)
        return std::unexpected(WorkspaceFileError::NameTaken);
    if (errno != EINVAL && errno != ENOSYS)
        return std::unexpected(WorkspaceFileError::Failed);
    // A file system without the no-replace flag: check, then move.
    if (entryExists(to))
        return std::unexpected(WorkspaceFileError::NameTaken);
    // std::rename replaces an existing file on this platform, hence the check before it.
    if (std::rename(source.constData(), destination.constData()) != 0)
        return std::unexpected(WorkspaceFileError::Failed);
    return to;
}

// The name's extension as file names have it: after the last dot, never a
// leading one ("data.v2" → "v2", ".env" and "Makefile" → none).
std::pair<QString, QString> baseAndExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == name.size() - 1)
        return {name, {}};
    return {name.left(dot), name.mid(dot + 1)};
}

} // namespace

std::expected<QString, WorkspaceFileError> createItem(const QString &parent, const QString &name, bool isFolder)
{
    const std::optional<QString> path = WorkspacePathRules::childPath(parent, name);
    if (!path)
        return std::unexpected(WorkspaceFileError::InvalidName);
    if (isFolder) {
        // isDir follows links, so a link to a folder also counts as made; a file with the name
        // does not and is reported as taken.
        if (QFileInfo(*path).isDir())
            return *path;
        if (entryExists(*path))
            return std::unexpected(WorkspaceFileError::NameTaken);
        if (!QDir().mkpath(*path))
            return std::unexpected(WorkspaceFileError::Failed);
        return *path;
    }
    if (entryExists(*path))
        return std::unexpected(WorkspaceFileError::NameTaken);
    QFile file(*path);
    // NewOnly makes the open fail if the file appeared after the check, and the second look tells
    // that from other failures. A missing folder above the file is not made: "new/a.txt" without
    // "new" gives Failed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return std::unexpected(entryExists(*path) ? WorkspaceFileError::NameTaken : WorkspaceFileError::Failed);
    return *path;
}

std::expected<QString, WorkspaceFileError> rename(const QString &path, const QString &name)
{
    const std::optional<QString> target = WorkspacePathRules::childPath(WorkspacePathRules::parentPath(path), name);
    if (!target)
        return std::unexpected(WorkspaceFileError::InvalidName);
    // Renaming "/ws/a" to "a/b" would put the folder into itself. The unchanged name stops here as
    // well.
    if (WorkspacePathRules::isSameOrInside(*target, path))
        return std::unexpected(WorkspaceFileError::IntoItself);
    return renameWithoutReplacing(path, *target);
}

std::expected<QString, WorkspaceFileError> move(const QString &path, const QString &folder)
{
    if (WorkspacePathRules::isSameOrInside(folder, path))
        return std::unexpected(WorkspaceFileError::IntoItself);
    // Moving an entry into the folder it is already in gives its own path, which exists, so the
    // answer is NameTaken.
    return renameWithoutReplacing(path, WorkspacePathRules::joined(folder, WorkspacePathRules::lastComponent(path)));
}

std::expected<QString, WorkspaceFileError> copy(const QString &path, const QString &folder)
{
    if (WorkspacePathRules::isSameOrInside(folder, path))
        return std::unexpected(WorkspaceFileError::IntoItself);
    if (!entryExists(path))
        return std::unexpected(WorkspaceFileError::Failed);
    const QString destination =
        WorkspacePathRules::joined(folder, freeCopyName(folder, WorkspacePathRules::lastComponent(path)));
    std::error_code error;
    std::filesystem::copy(QFile::encodeName(path).toStdString(), QFile::encodeName(destination).toStdString(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          error);
    if (error)
        return std::unexpected(WorkspaceFileError::Failed);
    return destination;
}

QString freeCopyName(const QString &folder, const QString &name)
{
    if (!entryExists(WorkspacePathRules::joined(folder, name)))
        return name;
    const auto [base, extension] = baseAndExtension(name);
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? QStringLiteral(" copy") : QStringLiteral(" copy %1").arg(n);
        // "data.tar.gz" tries "data.tar copy.gz", then "data.tar copy 2.gz"; ".env" has no
        // extension here and becomes ".env copy".
        const QString candidate = base + suffix + (extension.isEmpty() ? QString() : QLatin1Char('.') + extension);
        if (!entryExists(WorkspacePathRules::joined(folder, candidate)))
            return candidate;
    }
}

std::expected<void, WorkspaceFileError> remove(const QString &path)
{
    std::error_code error;
    // Removes a link itself, never what it points to.
    std::filesystem::remove_all(QFile::encodeName(path).toStdString(), error);
    // A path that was already gone counts as removed, since remove_all reports no error for it.
    if (error || entryExists(path))
        return std::unexpected(WorkspaceFileError::Failed);
    return {};
}

} // namespace WorkspaceFileOperations
