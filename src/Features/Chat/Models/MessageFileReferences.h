#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// Finds the files an assistant reply names, for file chips and "qvxfile"
// links. Names come from model output, so a name is resolved only to a regular
// file inside the agent's workspace: no "..", no symlink leading out. Names
// that point elsewhere stay plain text.
namespace MessageFileReferences {

inline constexpr const char *linkScheme = "qvxfile";

// Resolves candidate names against one workspace. It remembers the root's
// real path, its subfolders and every answer, so keep one only as long as the
// files may be taken as unchanged (one timeline build, one reply).
class Resolver
{
public:
    explicit Resolver(const std::optional<QString> &workspaceRoot);
    std::optional<QString> resolve(const QString &candidate);
    // Without a workspace folder nothing resolves: callers skip the search.
    bool canResolve() const;

private:
    std::optional<QString> lookUp(const QString &candidate);

    QString m_root;
    QString m_realRoot;
    std::optional<QStringList> m_subdirectories;
    QHash<QString, std::optional<QString>> m_resolved;
};

// Up to four resolved absolute paths, in the order found, without duplicates.
QStringList extract(const QString &text, const std::optional<QString> &workspaceRoot);
QStringList extract(const QString &text, Resolver &resolver);
// The reply's Markdown with resolvable file names turned into qvxfile links.
QString linkify(const QString &content, const std::optional<QString> &workspaceRoot);
// The file a qvxfile link points to, when it is a regular file inside the workspace.
std::optional<QString> path(const QString &linkUrl, const std::optional<QString> &workspaceRoot);

std::optional<QString> resolve(const QString &candidate, const std::optional<QString> &workspaceRoot);
QStringList immediateSubdirectories(const QString &folder);
QString linkTarget(const QString &resolvedPath);

} // namespace MessageFileReferences
