/*
 * Recovers what the assistant had written for one turn by scanning a session's JSONL transcript
 * from start to end. The session key leads through the session index to a transcript path, and
 * each line is then reduced to its message object. User messages open or close the wanted turn,
 * and assistant messages inside it, or carrying the key themselves, replace the reply found so
 * far. A failed lookup or open gives an empty optional with no reason attached.
 */
#include "Features/Sessions/Transcripts/InterruptedReplyTranscript.h"

#include "Features/Sessions/Transcripts/CoreSessionIndex.h"
#include "Features/Sessions/Transcripts/TranscriptRewind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace InterruptedReplyTranscript {

namespace {

// The transcript named by the session's index entry, only when it resolves
// to a ".jsonl" file inside the agent's sessions folder.
std::optional<QString> transcriptPath(const QString &orvaneHome, const QString &sessionKey)
{
    const auto lookup = CoreSessionIndex::sessionLookup(sessionKey.trimmed(), true);
    if (!lookup)
        return std::nullopt;
    const QString sessionsDir = CoreSessionIndex::sessionsDirectory(orvaneHome, lookup->agentId);
    const auto index = CoreSessionIndex::readIndex(CoreSessionIndex::indexPath(sessionsDir), false);
    if (!index)
        return std::nullopt;
    const auto key = CoreSessionIndex::matchingKey(*index, lookup->lookupKeys);
    if (!key)
        return std::nullopt;
    const QJsonObject entry = index->value(*key).toObject();
    const QString sessionFile = entry.value(QStringLiteral("sessionFile")).toString().trimmed();
    const QString sessionId = entry.value(QStringLiteral("sessionId")).toString();
    QString path;
    if (!sessionFile.isEmpty())
        path = sessionFile.startsWith(u'/') ? sessionFile : QDir(sessionsDir).filePath(sessionFile);
    else if (CoreSessionIndex::isSafePathComponent(sessionId))
        path = QDir(sessionsDir).filePath(sessionId + QStringLiteral(".jsonl"));
    // Existence comes first because canonicalFilePath() returns an empty string for a missing
    // file. The suffix is tested on the canonical path, so a link named ".jsonl" to another kind
    // of file is refused.
    if (path.isEmpty() || !QFileInfo::exists(path) || !CoreSessionIndex::liesInside(sessionsDir, path))
        return std::nullopt;
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (QFileInfo(canonical).suffix().toLower() != u"jsonl")
        return std::nullopt;
    return canonical;
}

// Broken JSON, a non-object or another entry type gives an empty object. Its empty role matches
// neither branch in partialReply, so such a line changes nothing.
QJsonObject messageOf(const QByteArray &line)
{
    const QJsonObject entry = QJsonDocument::fromJson(line.trimmed()).object();
    if (entry.value(QStringLiteral("type")).toString() != u"message")
        return {};
    return entry.value(QStringLiteral("message")).toObject();
}

// The key may sit on the message or under "__orvane", bare or suffixed: for "k1", both "k1" and
// "k1:user" match.
bool isUserTurn(const QJsonObject &message, const QString &key)
{
    const QString userForm = key + QStringLiteral(":user");
    for (const QJsonObject &holder : {message, message.value(QStringLiteral("__orvane")).toObject()}) {
        const QString found = holder.value(QStringLiteral("idempotencyKey")).toString();
        if (found == key || found == userForm)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> partialReply(const QString &orvaneHome, const QString &sessionKey, const QString &idempotencyKey)
{
    const QString key = idempotencyKey.trimmed();
    // A blank key must stop here: a missing "idempotencyKey" also reads as an empty string, so
    // messages without a key would match it.
    const auto path = key.isEmpty() ? std::nullopt : transcriptPath(orvaneHome, sessionKey);
    if (!path)
        return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;

    // Lines that do not parse are skipped, as the core itself does.
    bool inTurn = false;
    std::optional<QString> reply;
    while (!file.atEnd()) {
        const QJsonObject message = messageOf(file.readLine());
        const QString role = message.value(QStringLiteral("role")).toString();
        if (role == u"user") {
            inTurn = isUserTurn(message, key);
            // A second user message with the same key starts the turn afresh and drops the reply
            // collected before it.
            if (inTurn)
                reply.reset();
        } else if (role == u"assistant" && (inTurn || message.value(QStringLiteral("idempotencyKey")).toString() == key)) {
            // A message without visible text does not erase the text of an earlier one in the
            // turn.
            if (const QString text = TranscriptRewind::messageText(message).trimmed(); !text.isEmpty())
                reply = text;
        }
    }
    return reply;
}

} // namespace InterruptedReplyTranscript
