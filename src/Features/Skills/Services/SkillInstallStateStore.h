#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

// ~/.orvane/quorvax-skill-install-state.json: which skills the app installed
// from its catalog, with the content and catalog revisions of that install,
// so the catalog can offer an update when a skill's content changes. Every
// operation reads the file; every change rewrites it whole. Nothing is
// reported: an unreadable file reads as empty, a failed write is dropped.
namespace SkillInstallStateStore {

struct Entry
{
    QString skillName;
    QString skillRevision;
    QString catalogRevision;
    QString relativePath;
    QString repositoryIdentifier;
    QDateTime installedAt;

    bool operator==(const Entry &) const = default;
};

inline constexpr int currentVersion = 1;

QString filePath();

// The usable entries of a version-1 file by skill name; an entry with a
// missing, mistyped or blank field is left out, the others stay. Another
// version, or a file that is no such object, reads as empty.
QHash<QString, Entry> load();
// Replaces the file. A file this version cannot read (another version, not
// JSON) is moved aside first, so its content survives.
void write(const QHash<QString, Entry> &entries);
// Stores the entry stamped now, only when all four values are non-blank.
void record(const QString &skillName, const std::optional<QString> &skillRevision,
            const std::optional<QString> &catalogRevision, const QString &relativePath);
void remove(const QString &skillName);

// Whether the catalog now holds other content for a skill installed from it.
bool hasUpdate(const QString &skillName, const std::optional<QString> &currentSkillRevision,
               const std::optional<QString> &currentCatalogRevision, const QHash<QString, Entry> &states);

} // namespace SkillInstallStateStore
