#pragma once

#include <QString>

#include <optional>

// Path texts of the tree. A path is inside a folder when it is the folder or
// continues it after a "/": "/ws/report.md" is not inside "/ws/rep".
namespace WorkspacePathRules {

QString joined(const QString &folder, const QString &name);
QString parentPath(const QString &path);
QString lastComponent(const QString &path);
bool isSameOrInside(const QString &path, const QString &folder);
// `path` with its leading `from` replaced by `to`; unchanged when not inside `from`.
QString remapped(const QString &path, const QString &from, const QString &to);
// `path` below `root` ("docs/api/README.md"); unchanged when not inside it.
QString relativePath(const QString &path, const QString &root);
// The path a typed name gives below `parent`. "a/b" names a nested path;
// nothing for a blank name, a ".." part, or one that resolves outside `parent`
// through a linked folder.
std::optional<QString> childPath(const QString &parent, const QString &name);

} // namespace WorkspacePathRules
