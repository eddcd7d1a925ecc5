#pragma once

#include <QString>

#include <expected>

// One Markdown file directly in an agent's workspace folder, read and written whole.
namespace WorkspaceTextFile {

// The file's text; a missing file, one that cannot be read or one that is not
// valid UTF-8 reads as the empty text.
QString read(const QString &folder, const QString &name);

// Writes the text as UTF-8, replacing the file only by a complete new one,
// owner-only. The folder must exist: a workspace that is gone is not made
// again by a save.
std::expected<void, QString> write(const QString &folder, const QString &name, const QString &content);

} // namespace WorkspaceTextFile
