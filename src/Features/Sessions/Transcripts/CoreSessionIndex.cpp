/*
 * Turns a chat's session key into an agent id and the index keys to look for, and names, reads and
 * classifies the files in that agent's sessions folder. A caller goes from sessionLookup to
 * sessionsDirectory and indexPath, loads the index with readIndex and picks the entry with
 * matchingKey. No state is kept between calls, and failures come back as values: an empty
 * optional, an error or false.
 */
#include "Features/Sessions/Transcripts/CoreSessionIndex.h"

#include "Platform/IsoDateText.h"
#include "Platform/TextBoundaries.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUuid>

namespace CoreSessionIndex {

namespace {
const QString agentPrefix = QStringLiteral("agent:");
constexpr int maxComponentLength = 128;

} // namespace

std::expected<Lookup, SessionKeyError> sessionLookup(const QString &key, bool requireRest)
{
    if (!key.startsWith(agentPrefix))
        return Lookup{QStringLiteral("main"), {key, QStringLiteral("agent:main:") + key}};
    // Only the first colon after the prefix splits: "agent:bob:a:b" gives the id "bob" and the
    // rest "a:b".
    const QString rest = key.mid(agentPrefix.size());
    const qsizetype colon = rest.indexOf(u':');
    if (colon < 0)
        return std::unexpected(SessionKeyError::malformed);
    const QString agentId = rest.left(colon);
    // The id becomes a folder name in sessionsDirectory, so a slash or ".." has to be refused
    // here.
    if (!isSafePathComponent(agentId))
        return std::unexpected(SessionKeyError::unsafe);
    if (requireRest && trimmedOfSpacesAndTabs(rest.mid(colon + 1)).isEmpty())
        return std::unexpected(SessionKeyError::unsafe);
    return Lookup{agentId, {key}};
}

bool isSafePathComponent(const QString &text)
{
    if (text.isEmpty() || text == u"." || text == u"..")
        return false;
    // Whole code points are counted and tested, so a letter that takes two QChars counts once and
    // is not judged by its halves.
    const QList<uint> scalars = text.toUcs4();
    if (scalars.size() > maxComponentLength)
        return false;
    for (const uint scalar : scalars) {
        const char32_t c = scalar;
        if (c == U'-' || c == U'.' || c == U'_')
            continue;
        if (!QChar::isLetterOrNumber(c) && !QChar::isMark(c))
            return false;
    }
    return true;
}

std::optional<QString> sanitizedSessionId(const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    const QString trimmed = id->trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxComponentLength)
        return std::nullopt;
    for (const QChar c : trimmed) {
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')
                             || c == u'-' || c == u'_';
        if (!allowed)
            return std::nullopt;
    }
    return trimmed;
}

QString sessionsDirectory(const QString &orvaneHome, const QString &agentId)
{
    return QDir(orvaneHome).filePath(QStringLiteral("agents/%1/sessions").arg(agentId));
}

QString indexPath(const QString &sessionsDirectory)
{
    return QDir(sessionsDirectory).filePath(QStringLiteral("sessions.json"));
}

std::optional<QString> matchingKey(const QJsonObject &index, const QStringList &lookupKeys)
{
    QStringList lowered;
    for (const QString &key : lookupKeys)
        lowered.append(key.toLower());
    // QJsonObject iterates in key order, so of stored keys that differ only in case the first in
    // that order wins. The stored spelling is returned so that a caller updates that entry and
    // does not add a second one.
    for (auto it = index.begin(); it != index.end(); ++it) {
        if (lowered.contains(it.key().toLower()))
            return it.key();
    }
    return std::nullopt;
}

TranscriptName classify(const QString &fileName)
{
    if (fileName.contains(QStringLiteral(".jsonl.reset.")))
        return TranscriptName::resetCopy;
    if (fileName.endsWith(QStringLiteral(".jsonl"))) {
        // "abc.jsonl" leaves "abc" and is live; "a.b.jsonl" and a bare ".jsonl" fall through to
        // other.
        const QString stem = fileName.chopped(6);
        if (!stem.isEmpty() && !stem.contains(u'.'))
            return TranscriptName::live;
    }
    return TranscriptName::other;
}

QString stamp(const QDateTime &moment)
{
    return IsoDateText::seconds(moment).replace(u':', u'-');
}

QString newEntryId()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(8).toLower();
}

bool liesInside(const QString &root, const QString &path)
{
    // canonicalFilePath resolves links and ".." and is empty for a path that does not exist, hence
    // the check below.
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (canonicalRoot.isEmpty() || canonicalPath.isEmpty())
        return false;
    // The closing slash keeps root "/a/b" from matching "/a/bc"; root "/" already ends in one.
    const QString prefix = canonicalRoot.endsWith(u'/') ? canonicalRoot : canonicalRoot + u'/';
    return canonicalPath == canonicalRoot || canonicalPath.startsWith(prefix);
}

std::expected<QJsonObject, QString> readIndex(const QString &path, bool missingIsEmpty)
{
    QFile file(path);
    // Without missingIsEmpty a missing file goes on to open(), whose failure is reported as an
    // error.
    if (!file.exists() && missingIsEmpty)
        return QJsonObject{};
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(QStringLiteral("cannot read %1: %2").arg(QFileInfo(path).fileName(), file.errorString()));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // An empty file is a parse error too, so it is not taken for an empty index.
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(QStringLiteral("sessions.json is not JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        return std::unexpected(QStringLiteral("sessions.json is not an object"));
    return document.object();
}

} // namespace CoreSessionIndex
