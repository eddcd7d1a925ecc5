#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <expected>
#include <optional>

// The core's per-agent session index ("sessions.json") and the names of the
// transcripts beside it, as every transcript operation of the app reads them.
namespace CoreSessionIndex {

struct Lookup
{
    QString agentId;
    QStringList lookupKeys;
};

enum class SessionKeyError { malformed, unsafe };

enum class TranscriptName { live, resetCopy, other };

// "agent:<id>:<rest>" belongs to <id>; any other key to "main", also found
// under "agent:main:" + key. `requireRest` refuses a blank <rest>.
std::expected<Lookup, SessionKeyError> sessionLookup(const QString &key, bool requireRest);

// One path component: 1..128 alphanumerics, "-", "." or "_", never "." or "..".
bool isSafePathComponent(const QString &text);
// A session id as the app accepts it: trimmed, 1..128 ASCII letters, digits, "-" or "_".
std::optional<QString> sanitizedSessionId(const std::optional<QString> &id);

QString sessionsDirectory(const QString &orvaneHome, const QString &agentId);
QString indexPath(const QString &sessionsDirectory);

// The stored key that equals one of the lookup keys, ignoring case.
std::optional<QString> matchingKey(const QJsonObject &index, const QStringList &lookupKeys);

TranscriptName classify(const QString &fileName);

// "2026-03-01T09-30-00Z": the moment in UTC, whole seconds, ":" replaced.
QString stamp(const QDateTime &moment);
// 8 lower-case hex characters from a new random UUID.
QString newEntryId();

// True when `path` (resolved) lies inside `root` (resolved); both must exist.
bool liesInside(const QString &root, const QString &path);

// Reads `sessions.json` as an object: a missing file reads as an empty index
// when `missingIsEmpty`; anything unreadable, not JSON or not an object is an error.
std::expected<QJsonObject, QString> readIndex(const QString &path, bool missingIsEmpty);

} // namespace CoreSessionIndex
