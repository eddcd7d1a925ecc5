#pragma once

#include "Features/WorkspaceTree/Models/WorkspaceFileError.h"

#include <QString>

#include <expected>

// The tree's edits on disk. None of them replaces an existing entry, none
// leaves a folder it was given, and removing a link removes only the link.
namespace WorkspaceFileOperations {

// A folder (with any missing folders above it; one that exists counts as
// made) or an empty file that must not exist yet. Returns the new path.
std::expected<QString, WorkspaceFileError> createItem(const QString &parent, const QString &name, bool isFolder);
// Gives the entry a new name in its folder. Returns the new path.
std::expected<QString, WorkspaceFileError> rename(const QString &path, const QString &name);
// Moves the entry into `folder` under its own name. Returns the new path.
std::expected<QString, WorkspaceFileError> move(const QString &path, const QString &folder);
// Copies the entry (a folder with its content, links as links) into
// `folder` under its name, or the first free "copy" name. Returns the new path.
std::expected<QString, WorkspaceFileError> copy(const QString &path, const QString &folder);
// "notes copy.txt", "notes copy 2.txt", … : the first name not taken in `folder`.
QString freeCopyName(const QString &folder, const QString &name);
// A folder with all its content, permanently.
std::expected<void, WorkspaceFileError> remove(const QString &path);

} // namespace WorkspaceFileOperations
