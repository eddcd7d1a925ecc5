/*
 * Finds the user message of a stopped turn in a session's JSONL transcript and appends one entry
 * that points back at it. isolate checks the run key, then isolateTurn resolves the path, waits
 * for the message to appear and builds the new entry from that message and the last one in the
 * file. Helpers hand failures up as IsolationError, which isolate turns into an Outcome. The waits
 * for the file and for the message each get the policy's full number of attempts and block the
 * calling thread. isolateAsync does the same work on a pool thread.
 */
#include "Features/Sessions/Transcripts/StoppedRunTranscriptIsolation.h"

#include "Features/Sessions/Transcripts/CoreSessionIndex.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QStringDecoder>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <expected>

namespace StoppedRunTranscriptIsolation {

namespace {

// Both limits are applied after trimming and count UTF-16 units, so a key of exactly 256 still
// passes.
constexpr int maxIdempotencyKeyLength = 256;
constexpr int maxSessionKeyLength = 1024;

// Keeps a conversation that has moved on apart from a real failure: with sessionAdvanced set, the
// message stays empty and isolate reports a different kind.
struct IsolationError
{
    bool sessionAdvanced = false;
    QString message;
};

template <typename T>
using Expected = std::expected<T, IsolationError>;

std::unexpected<IsolationError> fail(const QString &message)
{
    return std::unexpected(IsolationError{false, message});
}

// The check also keeps a negative interval from becoming a huge unsigned sleep. An interval below
// one microsecond is cut to zero.
void pause(const Policy &policy)
{
    if (policy.interval.count() > 0)
        QThread::usleep(static_cast<unsigned long>(std::chrono::duration_cast<std::chrono::microseconds>(policy.interval).count()));
}

Expected<QString> canonicalizeWhenReady(const QString &path, const Policy &policy)
{
    for (int attempt = 0; attempt < policy.attempts; ++attempt) {
        if (QFileInfo::exists(path))
            return QFileInfo(path).canonicalFilePath();
        if (attempt + 1 < policy.attempts)
            pause(policy);
    }
    return fail(QStringLiteral("resolve ") + path);
}

Expected<QString> resolveTranscriptPath(const QString &orvaneHome, const QString &sessionKey, const Policy &policy)
{
    const QString key = sessionKey.trimmed();
    if (key.isEmpty() || key.size() > maxSessionKeyLength)
        return fail(QStringLiteral("invalid session key"));
    const auto lookup = CoreSessionIndex::sessionLookup(key, true);
    if (!lookup)
        return fail(lookup.error() == CoreSessionIndex::SessionKeyError::malformed
                        ? QStringLiteral("malformed agent session key")
                        : QStringLiteral("unsafe agent session key"));
    const QString sessionsDir = CoreSessionIndex::sessionsDirectory(orvaneHome, lookup->agentId);
    const auto index = CoreSessionIndex::readIndex(CoreSessionIndex::indexPath(sessionsDir), false);
    if (!index)
        return fail(index.error());
    const auto found = CoreSessionIndex::matchingKey(*index, lookup->lookupKeys);
    if (!found || !index->value(*found).isObject())
        return fail(QStringLiteral("gateway session was not found"));
    const QJsonObject entry = index->value(*found).toObject();

    QString candidate;
    const QString sessionFile = entry.value(QStringLiteral("sessionFile")).toString().trimmed();
    const QString sessionId = entry.value(QStringLiteral("sessionId")).toString();
    if (!sessionFile.isEmpty())
        candidate = sessionFile.startsWith(u'/') ? sessionFile : sessionsDir + u'/' + sessionFile;
    else if (CoreSessionIndex::isSafePathComponent(sessionId))
        candidate = QDir(sessionsDir).filePath(sessionId + QStringLiteral(".jsonl"));
    else
        return fail(QStringLiteral("gateway session has no session id"));

    // The containment and suffix checks below work on the canonical path, with links resolved,
    // which requires the file to exist already.
    const auto canonical = canonicalizeWhenReady(candidate, policy);
    if (!canonical)
        return canonical;
    if (!CoreSessionIndex::liesInside(sessionsDir, *canonical) || QFileInfo(*canonical).suffix().toLower() != u"jsonl")
        return fail(QStringLiteral("session transcript is outside the managed state directory"));
    return canonical;
}

// Strict, unlike a reader that skips bad lines: one line that is not a JSON object fails the whole
// read. The first entry must be of type "session", so an empty file is refused as well.
Expected<QList<QJsonObject>> readTranscriptEntries(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Converting to QString is what runs the decoder, so hasError() has an answer only after this
    // line.
    const QString text = decoder.decode(file.readAll());
    if (decoder.hasError())
        return fail(QStringLiteral("%1 is not UTF-8").arg(QFileInfo(path).fileName()));
    QList<QJsonObject> entries;
    const QStringList pieces = text.split(u'\n');
    // Blank lines are skipped but still counted, so the number in the error text is the line's
    // place in the file, starting at 1.
    for (qsizetype number = 1; number <= pieces.size(); ++number) {
        const QString piece = pieces.at(number - 1).trimmed();
        if (piece.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(piece.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError)
            return fail(error.errorString());
        if (!document.isObject())
            return fail(QStringLiteral("parse %1 line %2").arg(QFileInfo(path).fileName()).arg(number));
        entries.append(document.object());
    }
    if (entries.isEmpty() || entries.first().value(QStringLiteral("type")).toString() != u"session")
        return fail(QStringLiteral("session transcript has no valid header"));
    return entries;
}

std::optional<QString> messageRole(const QJsonObject &entry)
{
    const QJsonValue role = entry.value(QStringLiteral("message")).toObject().value(QStringLiteral("role"));
    if (entry.value(QStringLiteral("type")).toString() != u"message" || !role.isString())
        return std::nullopt;
    return role.toString();
}

// The message's own key wins over the one under "__orvane". The role is not looked at here, so the
// caller has to pair this with messageRole.
std::optional<QString> userIdempotencyKey(const QJsonObject &entry)
{
    const QJsonObject message = entry.value(QStringLiteral("message")).toObject();
    for (const QJsonObject &holder : {message, message.value(QStringLiteral("__orvane")).toObject()}) {
        const QString key = holder.value(QStringLiteral("idempotencyKey")).toString();
        if (!key.isEmpty())
            return key;
    }
    return std::nullopt;
}

struct StoppedTurn
{
    QList<QJsonObject> entries;
    qsizetype index = 0;
};

// Only a message that is not there yet is waited for, with the whole file read again on each
// attempt. A read or parse error ends the wait at once.
Expected<StoppedTurn> readStoppedTurnWhenReady(const QString &path, const QString &key, const Policy &policy)
{
    const QString userForm = key + QStringLiteral(":user");
    for (int attempt = 0; attempt < policy.attempts; ++attempt) {
        auto entries = readTranscriptEntries(path);
        if (!entries)
            return std::unexpected(entries.error());
        // Searching from the end picks the latest message when the key occurs more than once.
        for (qsizetype i = entries->size() - 1; i >= 0; --i) {
            const auto entryKey = userIdempotencyKey(entries->at(i));
            if (messageRole(entries->at(i)) != u"user" || (entryKey != key && entryKey != userForm))
                continue;
            // A later user message means the conversation has gone on, and pointing back would
            // drop that newer turn from the branch. With session, user k1, assistant, user k2, the
            // key k1 is found at 1 and the scan stops at 3 with sessionAdvanced.
            for (qsizetype later = i + 1; later < entries->size(); ++later) {
                if (messageRole(entries->at(later)) == u"user")
                    return std::unexpected(IsolationError{true, {}});
            }
            return StoppedTurn{*entries, i};
        }
        if (attempt + 1 < policy.attempts)
            pause(policy);
    }
    return fail(QStringLiteral("stopped user message was not found"));
}

// A missing or non-string value also comes back empty, so one isEmpty() check in the caller covers
// these cases.
QString nonEmptyString(const QJsonObject &entry, const QString &name)
{
    return entry.value(name).toString();
}

// One write on an append-mode file: lines the core adds meanwhile stay whole.
Expected<void> appendLine(const QString &path, const QByteArray &line)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return fail(file.errorString());
    QByteArray bytes;
    // If the last line has no line feed, one is put in front; otherwise the new entry would run
    // into that line and both would stop parsing. An empty file needs none. The seek serves only
    // the read, since append mode writes at the end.
    if (file.size() > 0) {
        file.seek(file.size() - 1);
        if (file.read(1) != "\n")
            bytes += '\n';
    }
    bytes += line + '\n';
    // flush() is part of the check because QFile buffers writes, and a full disk may show up only
    // when the buffer is passed on.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(file.errorString());
    return {};
}

Expected<Outcome> isolateTurn(const QString &orvaneHome, const QString &sessionKey, const QString &key,
                              const Policy &policy)
{
    const auto path = resolveTranscriptPath(orvaneHome, sessionKey, policy);
    if (!path)
        return std::unexpected(path.error());
    const auto turn = readStoppedTurnWhenReady(*path, key, policy);
    if (!turn)
        return std::unexpected(turn.error());
    const QString stoppedId = nonEmptyString(turn->entries.at(turn->index), QStringLiteral("id"));
    if (stoppedId.isEmpty())
        return Outcome{Outcome::Kind::failed, QStringLiteral("stopped user message has no entry id")};
    // Makes a repeated call harmless: when the last entry is already a leaf for this message, no
    // second one is added. Only the last entry counts, so a leaf followed by other entries does
    // not.
    const QJsonObject &last = turn->entries.last();
    if (last.value(QStringLiteral("type")).toString() == u"leaf" && last.value(QStringLiteral("targetId")).toString() == stoppedId)
        return Outcome{Outcome::Kind::alreadyIsolated, {}};
    const QString lastId = nonEmptyString(last, QStringLiteral("id"));
    if (lastId.isEmpty())
        return Outcome{Outcome::Kind::failed, QStringLiteral("last session entry has no id")};
    // The leaf takes over the last entry's timestamp instead of reading the clock, so a last entry
    // without one cannot be followed.
    const QString lastTimestamp = nonEmptyString(last, QStringLiteral("timestamp"));
    if (lastTimestamp.isEmpty())
        return Outcome{Outcome::Kind::failed, QStringLiteral("last session entry has no timestamp")};
    // The parent is the end of the file and the target is the stopped message: if the user message
    // is "u1" and the last entry "a2", the leaf gets parentId "a2" and targetId "u1".
    const QJsonObject leaf{{QStringLiteral("type"), QStringLiteral("leaf")},
                           {QStringLiteral("id"), CoreSessionIndex::newEntryId()},
                           {QStringLiteral("parentId"), lastId},
                           {QStringLiteral("timestamp"), lastTimestamp},
                           {QStringLiteral("targetId"), stoppedId}};
    if (const auto appended = appendLine(*path, QJsonDocument(leaf).toJson(QJsonDocument::Compact)); !appended)
        return std::unexpected(appended.error());
    return Outcome{Outcome::Kind::isolated, {}};
}

} // namespace

Outcome isolate(const QString &orvaneHome, const QString &sessionKey, const QString &idempotencyKey,
                const Policy &policy)
{
    const QString key = idempotencyKey.trimmed();
    if (key.isEmpty() || key.size() > maxIdempotencyKeyLength)
        return {Outcome::Kind::failed, QStringLiteral("invalid run idempotency key")};
    const auto outcome = isolateTurn(orvaneHome, sessionKey, key, policy);
    if (outcome)
        return *outcome;
    if (outcome.error().sessionAdvanced)
        return {Outcome::Kind::sessionAdvanced, {}};
    return {Outcome::Kind::failed, outcome.error().message};
}

// The parameters are taken by value because the coroutine can outlive the caller's strings.
QCoro::Task<Outcome> isolateAsync(QString orvaneHome, QString sessionKey, QString idempotencyKey, Policy policy)
{
    co_return co_await QtConcurrent::run(isolate, orvaneHome, sessionKey, idempotencyKey, policy);
}

} // namespace StoppedRunTranscriptIsolation
