#pragma once

#include <QDateTime>
#include <QString>
#include <expected>

// File steps of the core upgrade. Moves are renames of whole items (a
// folder, a file or a link) and never replace what is at the destination.
namespace UpgradeFiles {

// Follows symbolic links: a dangling link counts as absent.
bool itemExists(const QString &path);
// A dangling link counts as present.
bool itemExistsIncludingSymlink(const QString &path);
std::expected<void, QString> moveItem(const QString &from, const QString &to);
// Removes a file, a link (never its target) or a folder with its content.
std::expected<void, QString> removeItem(const QString &path);
bool makeFolder(const QString &path);
// `folder/name`, or `folder/name-2`, `-3` … when that name is taken.
QString freeNameIn(const QString &folder, const QString &name);
// The time as 2026-07-01T08-15-30Z: ISO 8601 in UTC, colons made hyphens.
QString fileStamp(const QDateTime &time);
// The platform's default description of an instant: "2026-07-01 08:15:30 +0000".
QString dateDescription(const QDateTime &time);

}
