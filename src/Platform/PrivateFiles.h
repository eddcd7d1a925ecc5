#pragma once

#include <QFile>
#include <QString>
#include <expected>
#include <optional>

// Folders and files of the user's own data: folders we create are 0700, and
// files that hold keys or tokens are never reached through a symbolic link.
namespace PrivateFiles {

// Creates every missing level of `folder` as 0700. Folders that already exist,
// links to folders included, are left as they are.
std::expected<void, QString> ensureFolder(const QString &folder);

// True when the last component of `path` is itself a symbolic link (dangling or not).
bool isSymbolicLink(const QString &path);

// Sets 0600 on a file or 0700 on a folder, refusing a symbolic link so the
// change never lands on whatever the link points at.
std::expected<void, QString> restrictToOwner(const QString &path);

// Opens a file the app streams into (a download, a trace, lines appended)
// for writing as `mode` says, 0600 from its first byte also when it was
// there before, never through a symbolic link. The folder must exist.
std::expected<void, QString> openOwnerOnly(QFile &file, QIODevice::OpenMode mode);

// Makes the file the app's QSettings live in (the billing snapshot among
// them) private before anything is stored: its folder 0700 and the file
// created or set 0600, a mode QSettings keeps when it rewrites the file. A
// symbolic link in its place is moved aside, never written through; the new
// name of the link comes back.
std::expected<std::optional<QString>, QString> prepareSettingsFile(const QString &path);

} // namespace PrivateFiles
