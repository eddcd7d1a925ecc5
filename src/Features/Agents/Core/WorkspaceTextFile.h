#pragma once

#include <QString>

#include <expected>

// One Markdown file directly in an agent's workspace folder, read and written whole.
namespace WorkspaceTextFile {

// The file's text; a missing file, one that cannot be read or one that is not
// valid UTF-8 reads as the empty text.
QString read(const QString &folder, const QString &name);

// Writes the text as UTF-8 the way our JSON files are written: a complete new
// file replaces the old one, readable by the owner only. The folder must
// exist: a workspace that is gone is not made again by a save.
std::expected<void, QString> write(const QString &folder, const QString &name, const QString &content);

} // namespace WorkspaceTextFile
