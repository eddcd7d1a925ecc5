#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The files of one sub-task's folder as the completion protocol lays them
// out. Nothing here follows a symbolic link: a link is listed, moved or
// stamped as the link itself, and a folder that is a link is not entered.
namespace TaskFolder {

inline const QString artifactsName = QStringLiteral("artifacts");
inline const QString progressName = QStringLiteral("progress.md");
inline const QString progressHistoryName = QStringLiteral("progress-history.md");
inline const QString outputName = QStringLiteral("output.md");

// The protocol's own files, "artifacts" and hidden names: never products.
bool isReservedName(const QString &name);

// The names directly inside the folder, in the file system's order; empty
// when it cannot be read or is itself a symbolic link.
QStringList entryNames(const QString &folder);
// The visible names inside "artifacts".
QStringList artifactNames(const QString &taskFolder);
// Products the agent left beside "artifacts" instead of inside it.
QStringList strayNames(const QString &taskFolder);
// A stray product that stayed outside "artifacts", and why.
struct RescueFailure
{
    QString name;
    QString reason;

    friend bool operator==(const RescueFailure &, const RescueFailure &) = default;
};

// Moves each stray product into "artifacts", replacing any item of the same
// name there; the products it could not move.
QList<RescueFailure> rescueStrayFiles(const QString &taskFolder);

// What one entry under "artifacts" looked like: a new, rewritten or replaced
// entry stamps differently.
struct EntryStamp
{
    qint64 modifiedNs = 0;
    qint64 size = 0;
    quint64 inode = 0;

    friend bool operator==(const EntryStamp &, const EntryStamp &) = default;
};
using ArtifactSnapshot = QHash<QString, EntryStamp>;

// Every entry under "artifacts", at any depth, by its relative path.
ArtifactSnapshot artifactSnapshot(const QString &taskFolder);
// True when `after` has an entry that `before` lacks or stamped differently.
bool hasNewOrChangedEntries(const ArtifactSnapshot &before, const ArtifactSnapshot &after);

} // namespace TaskFolder
