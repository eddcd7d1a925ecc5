/*
 * Compares the user turns the app holds with those in the core's transcript and, when one is
 * missing, points the index at an older transcript, copies a reset archive back or writes a new
 * transcript. ensurePriorTurnsPresent drives this: it reads the index, collects the identities in
 * the current transcript, finds the first missing turn, searches the related transcripts for it
 * and rebuilds only as a last step. Identities are "id:" and "text:" strings, and both sides must
 * pass through the same normalising functions to meet. A transcript is put in place before the
 * index entry that names it.
 */
#include "Features/Sessions/Transcripts/GatewayTranscriptRehydrate.h"

#include "Features/Sessions/Transcripts/CoreSessionIndex.h"
#include "Platform/AtomicJsonFile.h"
#include "Platform/FreedMemory.h"
#include "Platform/IsoDateText.h"
#include "Platform/PrivateFiles.h"

#include <QCoro/QCoroFuture>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QStringDecoder>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace GatewayTranscriptRehydrate {

namespace {

constexpr int maxSessionKeyLength = 1024;
// Both sides of a comparison are cut to this length, so two messages that share their first 160
// characters have the same text identity.
constexpr int compactTextLength = 160;

// A transcript that holds the missing turn. sessionId is the file name up to its first dot, and
// isResetArchive tells the caller that the bytes must be copied back to the live name.
struct TranscriptMatch
{
    QString path;
    QString sessionId;
    QDateTime modified;
    bool isResetArchive = false;
};

// The default Result already has the outcome skipped and no session id; the reason goes to the log
// only.
Result skipped(const QString &reason)
{
    qInfo().noquote() << QStringLiteral("[Chat] transcript rehydrate skipped: %1").arg(reason);
    return {};
}

enum class Walk { goOn, stop };

// Each line of the file decoded as UTF-8 as it is read, so a long chat's
// transcript is never held whole: one decoder for the file gives the lines the
// whole file decoded at once would. False when the file cannot be read or
// holds bytes that are not UTF-8 before the visit stops.
template <typename Visit>
bool forEachFileLine(const QString &path, Visit &&visit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8);
    while (!file.atEnd()) {
        const QByteArray bytes = file.readLine();
        // atEnd() was false, so no bytes means that the read failed; a blank line would still
        // carry its line break.
        if (bytes.isEmpty())
            return false;
        // decode() works lazily: the conversion to QString does the decoding, so hasError() has to
        // be asked after this line.
        const QString line = decoder.decode(bytes);
        if (decoder.hasError())
            return false;
        if (visit(line) == Walk::stop)
            return true;
    }
    return true;
}

// Tells a missing or non-string member (nullopt) from an empty string, which is returned as a
// value.
std::optional<QString> stringMember(const QJsonObject &object, const QString &name)
{
    const QJsonValue value = object.value(name);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Content is either a plain string or an array of parts. Text parts are joined with nothing
// between them, parts without a string "text" are passed over, and any other kind of value gives
// an empty string.
QString contentText(const QJsonValue &content)
{
    if (content.isString())
        return content.toString();
    QString joined;
    for (const QJsonValue &part : content.toArray()) {
        const QJsonValue text = part.toObject().value(QStringLiteral("text"));
        if (part.isObject() && text.isString())
            joined += text.toString();
    }
    return joined;
}

// Gives up to two identities for a message. Callers test with intersects(), so a match on either
// the id or the text is enough.
QSet<QString> userMessageKeys(const QJsonObject &message)
{
    QSet<QString> keys;
    // The nested key is read only when the top-level one is missing or not a string; a blank
    // top-level key still counts as found and yields no id.
    std::optional<QString> key = stringMember(message, QStringLiteral("idempotencyKey"));
    if (!key)
        key = stringMember(message.value(QStringLiteral("__orvane")).toObject(), QStringLiteral("idempotencyKey"));
    // The prefixes keep a message whose text happens to equal some id from matching that id.
    if (const auto normalized = normalizedIdempotencyKey(key))
        keys.insert(QStringLiteral("id:") + *normalized);
    const QString text = compactUserText(contentText(message.value(QStringLiteral("content"))));
    if (!text.isEmpty())
        keys.insert(QStringLiteral("text:") + text);
    return keys;
}

// Finds the file an index entry means: sessionFile first, taken as it is when absolute and
// otherwise under the sessions folder, then the name made from sessionId, then session.jsonl. The
// file need not exist.
QString transcriptPath(const QJsonObject &entry, const QString &sessionsDir)
{
    const QString sessionFile = entry.value(QStringLiteral("sessionFile")).toString().trimmed();
    if (!sessionFile.isEmpty())
        return sessionFile.startsWith(u'/') ? sessionFile : QDir(sessionsDir).filePath(sessionFile);
    if (const auto id = stringMember(entry, QStringLiteral("sessionId")))
        return QDir(sessionsDir).filePath(*id + QStringLiteral(".jsonl"));
    return QDir(sessionsDir).filePath(QStringLiteral("session.jsonl"));
}

// Finds the most recently modified transcript or reset copy that belongs to one of the session ids
// and holds at least one of the required identities.
std::optional<TranscriptMatch> newestMatchingTranscript(const QString &sessionsDir, const QStringList &sessionIds,
                                                        const QSet<QString> &requiredIdentities)
{
    if (requiredIdentities.isEmpty())
        return std::nullopt;
    QSet<QString> allowed;
    for (const QString &id : sessionIds) {
        // Ids that do not pass sanitizing are dropped, so a file can match only by a well-formed
        // id.
        if (const auto sanitized = CoreSessionIndex::sanitizedSessionId(id))
            allowed.insert(*sanitized);
    }
    std::optional<TranscriptMatch> best;
    const QDir dir(sessionsDir);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Unsorted)) {
        const auto kind = CoreSessionIndex::classify(name);
        // "abc.jsonl" and "abc.jsonl.reset.x" both give "abc". Testing the name first avoids
        // reading every file in the folder.
        if (kind == CoreSessionIndex::TranscriptName::other || !allowed.contains(name.section(u'.', 0, 0)))
            continue;
        const QString path = dir.filePath(name);
        // A transcript that cannot be read gives an empty set and so drops out here.
        if (!transcriptUserKeys(path).intersects(requiredIdentities))
            continue;
        const QDateTime modified = QFileInfo(path).lastModified();
        if (!best || modified > best->modified)
            best = TranscriptMatch{path, name.section(u'.', 0, 0), modified,
                                   kind == CoreSessionIndex::TranscriptName::resetCopy};
    }
    return best;
}

// Lines that are blank or hold only the session header can go; anything else
// (unreadable bytes, foreign lines, messages) is kept by moving the file aside.
bool holdsNothingToKeep(const QString &path)
{
    bool onlyHeaders = true;
    const bool read = forEachFileLine(path, [&onlyHeaders](const QString &line) {
        if (line.trimmed().isEmpty())
            return Walk::goOn;
        const QJsonObject entry = QJsonDocument::fromJson(line.toUtf8()).object();
        // This overwrites the flag for each non-blank line, which works because the walk stops at
        // the first false. A line that is not JSON becomes an empty object with no type, so it
        // counts as something to keep.
        onlyHeaders = entry.value(QStringLiteral("type")).toString() == u"session";
        return onlyHeaders ? Walk::goOn : Walk::stop;
    });
    // A failed read must not count as nothing to keep, or the file would be replaced unseen.
    return read && onlyHeaders;
}

// Makes way for a new transcript at the target. A file with nothing to keep stays where it is,
// since the write that follows replaces it.
std::expected<void, QString> clearRebuildTarget(const QString &target)
{
    if (!QFileInfo::exists(target) || holdsNothingToKeep(target))
        return {};
    // "abc.jsonl.aside.<stamp>" is classified as other, so later searches pass over it.
    // QFile::rename does not overwrite, so a second file set aside within the same second ends in
    // the error below.
    const QString aside = target + QStringLiteral(".aside.") + CoreSessionIndex::stamp(QDateTime::currentDateTimeUtc());
    if (!QFile::rename(target, aside))
        return std::unexpected(QStringLiteral("cannot move %1 aside").arg(QFileInfo(target).fileName()));
    return {};
}

// Carries what writeIndexEntry needs to apply to a freshly read index. fallbackKey is used only
// when none of the lookupKeys is stored there.
struct IndexUpdate
{
    QString indexPath;
    QStringList lookupKeys;
    QString fallbackKey;
    QStringList familyIds;
    QString sessionId;
    QString target;
};

// The core writes the index too: read it again just before replacing it, so
// its changes since the first read survive, and apply ours to the fresh entry.
std::expected<void, QString> writeIndexEntry(const IndexUpdate &update)
{
    auto index = CoreSessionIndex::readIndex(update.indexPath, true);
    if (!index)
        return std::unexpected(index.error());
    // The key is matched again because the entry may have been added or removed since the first
    // read.
    const QString key = CoreSessionIndex::matchingKey(*index, update.lookupKeys).value_or(update.fallbackKey);
    // A missing entry reads as an empty object and is created. In an existing one, members not set
    // below stay as they are.
    QJsonObject entry = index->value(key).toObject();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    entry.insert(QStringLiteral("sessionId"), update.sessionId);
    entry.insert(QStringLiteral("sessionFile"), QFileInfo(update.target).absoluteFilePath());
    entry.insert(QStringLiteral("updatedAt"), now);
    entry.insert(QStringLiteral("lastInteractionAt"), now);
    QStringList family;
    for (const QJsonValue &id : entry.value(QStringLiteral("usageFamilySessionIds")).toArray()) {
        if (id.isString())
            family.append(id.toString());
    }
    // Stored ids keep their order and new ones are added once: stored [a, b] with family ids [a,
    // c] and session d gives [a, b, c, d].
    for (const QString &id : update.familyIds + QStringList{update.sessionId}) {
        if (!family.contains(id))
            family.append(id);
    }
    entry.insert(QStringLiteral("usageFamilySessionIds"), QJsonArray::fromStringList(family));
    // An entry that already has an origin keeps its channel details; only one without is marked as
    // a direct web chat.
    if (!entry.contains(QStringLiteral("origin"))) {
        entry.insert(QStringLiteral("origin"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("webchat")},
                                                           {QStringLiteral("surface"), QStringLiteral("webchat")},
                                                           {QStringLiteral("chatType"), QStringLiteral("direct")}});
        entry.insert(QStringLiteral("chatType"), QStringLiteral("direct"));
        entry.insert(QStringLiteral("lastChannel"), QStringLiteral("webchat"));
    }
    index->insert(key, entry);
    return AtomicJsonFile::write(update.indexPath, *index, AtomicJsonFile::Mode::FollowLinks);
}

QString agentWorkingFolder(const QString &orvaneHome, const QString &agentId)
{
    const QString relative = agentId == u"main" ? QStringLiteral("workspace/main") : QStringLiteral("workspace-") + agentId;
    return QDir(orvaneHome).filePath(relative);
}

QByteArray compactLine(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

bool isLineBreak(QChar c)
{
    // "\r\n" counts as two breaks with an empty line between them, which forEachLine leaves out.
    return c == u'\n' || c == u'\r' || c == u'\x0B' || c == u'\x0C' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

// Each non-empty line of `text`, as a view into it; a file's line may hold
// other line breaks than its last.
template <typename Visit>
void forEachLine(QStringView text, Visit &&visit)
{
    qsizetype start = 0;
    // Runs one step past the end so that a last line without a break is visited too: "a\n\nb"
    // gives "a" and "b".
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isLineBreak(text[i]))
            continue;
        if (i > start)
            visit(text.sliced(start, i - start));
        start = i + 1;
    }
}

} // namespace

// Reduces a key to the form in which both sides are compared: " ABC:User " becomes "abc". A blank
// key, or one that is only ":user", gives nullopt and so no identity.
std::optional<QString> normalizedIdempotencyKey(const std::optional<QString> &key)
{
    if (!key)
        return std::nullopt;
    QString normalized = key->trimmed().toLower();
    if (normalized.endsWith(QStringLiteral(":user")))
        normalized.chop(5);
    if (normalized.isEmpty())
        return std::nullopt;
    return normalized;
}

// Gives the text identity of a user message. "Hi\n\nAttachment manifest: x" becomes "hi", so a
// message matches with or without its manifest.
QString compactUserText(const QString &text)
{
    QString compact = text.trimmed();
    for (const QString &marker : {QStringLiteral("\n\nAttachment manifest:"), QStringLiteral("\nAttachment manifest:")}) {
        const qsizetype at = compact.indexOf(marker, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            compact.truncate(at);
            break;
        }
    }
    // Trimming again removes blanks left before the cut marker. The length limit applies before
    // lower-casing, in the same way for both sides.
    return compact.trimmed().left(compactTextLength).toLower();
}

// The app-side counterpart of userMessageKeys: prefixes and normalising must stay the same in
// both, or present turns would look missing.
QSet<QString> turnIdentities(const LocalTurn &turn)
{
    QSet<QString> keys;
    if (const auto key = normalizedIdempotencyKey(turn.idempotencyKey))
        keys.insert(QStringLiteral("id:") + *key);
    const QString text = compactUserText(turn.text);
    if (!text.isEmpty())
        keys.insert(QStringLiteral("text:") + text);
    return keys;
}

// Collects the identities of all user messages in a transcript. A file that is missing, unreadable
// or not UTF-8 gives an empty set, even if some lines were read, so callers see it as holding no
// user message.
QSet<QString> transcriptUserKeys(const QString &path)
{
    QSet<QString> keys;
    const bool read = forEachFileLine(path, [&keys](const QString &fileLine) {
        forEachLine(fileLine, [&keys](QStringView line) {
            const QJsonObject entry = QJsonDocument::fromJson(line.toUtf8()).object();
            const QJsonObject message = entry.value(QStringLiteral("message")).toObject();
            if (entry.value(QStringLiteral("type")).toString() == u"message"
                && message.value(QStringLiteral("role")).toString() == u"user")
                keys.unite(userMessageKeys(message));
        });
        return Walk::goOn;
    });
    return read ? keys : QSet<QString>();
}

QByteArray rebuiltTranscript(const QString &sessionId, const QString &agentId, const QString &orvaneHome,
                             const QList<LocalTurn> &turns)
{
    // Filtered first because the header takes its timestamp from the first turn that is really
    // written, and because no turns must give no bytes at all, not a lone header.
    QList<LocalTurn> written;
    for (const LocalTurn &turn : turns) {
        if ((turn.role == u"user" || turn.role == u"assistant") && !turn.text.trimmed().isEmpty())
            written.append(turn);
    }
    if (written.isEmpty())
        return {};
    // Taken once, so all turns without a timestamp share the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QByteArray data = compactLine({{QStringLiteral("type"), QStringLiteral("session")},
                                   {QStringLiteral("version"), 3},
                                   {QStringLiteral("id"), sessionId},
                                   {QStringLiteral("timestamp"), IsoDateText::milliseconds(written.first().timestamp.value_or(now))},
                                   {QStringLiteral("cwd"), agentWorkingFolder(orvaneHome, agentId)}})
                      + '\n';
    // Chains the entries: the first has a null parent, and each later one names the id of the
    // entry written before it.
    QJsonValue parentId = QJsonValue::Null;
    for (const LocalTurn &turn : written) {
        const QDateTime time = turn.timestamp.value_or(now);
        QJsonObject message{{QStringLiteral("role"), turn.role},
                            {QStringLiteral("timestamp"), time.toMSecsSinceEpoch()}};
        // User text is written as a plain string and assistant text as an array with one text
        // part; contentText reads both forms.
        if (turn.role == u"user") {
            message.insert(QStringLiteral("content"), turn.text);
            message.insert(QStringLiteral("__orvane"), QJsonObject{{QStringLiteral("senderIsOwner"), true}});
        } else {
            message.insert(QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                                             {QStringLiteral("text"), turn.text}}});
        }
        // Written trimmed but otherwise unchanged; lower-casing and dropping ":user" happen when
        // the key is read back for comparison.
        const QString key = turn.idempotencyKey.value_or(QString()).trimmed();
        if (!key.isEmpty())
            message.insert(QStringLiteral("idempotencyKey"), key);
        const QString entryId = CoreSessionIndex::newEntryId();
        data += compactLine({{QStringLiteral("type"), QStringLiteral("message")},
                             {QStringLiteral("id"), entryId},
                             {QStringLiteral("parentId"), parentId},
                             {QStringLiteral("timestamp"), IsoDateText::milliseconds(time)},
                             {QStringLiteral("message"), message}})
                + '\n';
        parentId = entryId;
    }
    return data;
}

// Checks in order of cost and changes files only once a user turn proves to be missing, apart from
// creating the sessions folder. Input with nothing to check returns the default skipped result
// without a log line.
Result ensurePriorTurnsPresent(const QString &orvaneHome, const QString &sessionKey, const QList<LocalTurn> &localTurns,
                               const std::optional<QString> &knownGatewaySessionId)
{
    const auto isUserTurn = [](const LocalTurn &turn) { return turn.role == u"user" && !turn.text.trimmed().isEmpty(); };
    const QString key = sessionKey.trimmed();
    if (std::none_of(localTurns.cbegin(), localTurns.cend(), isUserTurn) || key.isEmpty() || key.size() > maxSessionKeyLength)
        return {};
    const std::optional<QString> knownId = CoreSessionIndex::sanitizedSessionId(knownGatewaySessionId);
    const auto lookup = CoreSessionIndex::sessionLookup(key, false);
    if (!lookup)
        return skipped(QStringLiteral("malformed session key"));

    const QString sessionsDir = CoreSessionIndex::sessionsDirectory(orvaneHome, lookup->agentId);
    if (!PrivateFiles::ensureFolder(sessionsDir))
        return skipped(QStringLiteral("cannot create %1").arg(sessionsDir));
    const QString indexPath = CoreSessionIndex::indexPath(sessionsDir);
    const auto index = CoreSessionIndex::readIndex(indexPath, true);
    if (!index)
        return skipped(index.error());
    // For a new entry the first lookup key is used: the plain key "x" has the lookup keys "x" and
    // "agent:main:x" and is stored as "x".
    const QString indexKey = CoreSessionIndex::matchingKey(*index, lookup->lookupKeys).value_or(lookup->lookupKeys.first());
    const QJsonObject entry = index->value(indexKey).toObject();

    // If the entry or its file does not exist this is empty, which later permits a rebuild.
    const QSet<QString> currentKeys = transcriptUserKeys(transcriptPath(entry, sessionsDir));
    // Only the first user turn the transcript lacks decides what happens next.
    const auto firstMissing = std::find_if(localTurns.cbegin(), localTurns.cend(), [&](const LocalTurn &turn) {
        return isUserTurn(turn) && !turnIdentities(turn).intersects(currentKeys);
    });
    const std::optional<QString> entryId = stringMember(entry, QStringLiteral("sessionId"));
    // Made ahead because two paths return it. The id may still be empty when neither the entry nor
    // the caller has a usable one.
    const Result intact{Outcome::intact, CoreSessionIndex::sanitizedSessionId(entryId).or_else([&] { return knownId; })};
    if (firstMissing == localTurns.cend())
        return intact;

    QStringList familyIds;
    for (const QJsonValue &id : entry.value(QStringLiteral("usageFamilySessionIds")).toArray()) {
        if (id.isString())
            familyIds.append(id.toString());
    }
    // This may repeat an id already in the list; the search uses a set and writeIndexEntry skips
    // duplicates.
    if (entryId)
        familyIds.append(*entryId);
    if (knownId && !familyIds.contains(*knownId))
        familyIds.append(*knownId);
    // sessionId and target stay empty here; the restore and rebuild paths fill them before
    // writeIndexEntry runs.
    IndexUpdate update{indexPath, lookup->lookupKeys, indexKey, familyIds, {}, {}};

    if (const auto match = newestMatchingTranscript(sessionsDir, familyIds, turnIdentities(*firstMissing))) {
        update.sessionId = match->sessionId;
        update.target = QDir(sessionsDir).filePath(match->sessionId + QStringLiteral(".jsonl"));
        // A live transcript only needs the index to point at it. A reset copy is first written out
        // under the live name, and the archive itself stays.
        if (match->isResetArchive) {
            QFile copy(match->path);
            if (!copy.open(QIODevice::ReadOnly))
                return skipped(QStringLiteral("cannot read %1").arg(QFileInfo(match->path).fileName()));
            if (const auto written = AtomicJsonFile::writeBytes(update.target, copy.readAll(), AtomicJsonFile::Mode::FollowLinks);
                !written)
                return skipped(written.error());
        }
        // Comes after the copy, so a failed copy leaves the index entry as it was.
        if (const auto written = writeIndexEntry(update); !written)
            return skipped(written.error());
        return {Outcome::restored, match->sessionId};
    }
    // The transcript holds other user messages and no file has the missing one. Rebuilding would
    // put the app's turns in place of that history, so it is left alone.
    if (!currentKeys.isEmpty())
        return intact;

    // Prefers the id the entry already has, then the one the caller knows, and makes a new one
    // only when neither is usable.
    update.sessionId = CoreSessionIndex::sanitizedSessionId(entryId)
                           .or_else([&] { return knownId; })
                           .value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    update.target = QDir(sessionsDir).filePath(update.sessionId + QStringLiteral(".jsonl"));
    const QByteArray data = rebuiltTranscript(update.sessionId, lookup->agentId, orvaneHome, localTurns);
    if (data.isEmpty())
        return {};
    // Has to come before the write, which would otherwise replace a file that still holds
    // something to keep.
    if (const auto cleared = clearRebuildTarget(update.target); !cleared)
        return skipped(cleared.error());
    if (const auto written = AtomicJsonFile::writeBytes(update.target, data, AtomicJsonFile::Mode::FollowLinks); !written)
        return skipped(written.error());
    // If this fails the new transcript is already on disk, but the index does not name it yet and
    // the result is skipped.
    if (const auto written = writeIndexEntry(update); !written)
        return skipped(written.error());
    return {Outcome::rebuilt, update.sessionId};
}

QCoro::Task<Result> ensurePriorTurnsPresentAsync(QString orvaneHome, QString sessionKey, QList<LocalTurn> localTurns,
                                                 std::optional<QString> knownGatewaySessionId)
{
    // Showing a chat and sending in it may check the same transcript at once:
    // one check at a time, so neither writes over what the other just read.
    static QMutex oneCheckAtATime;
    // The closure owns its copies, so the worker does not depend on the caller's objects. It is
    // mutable so that the turns can be dropped before it returns.
    auto check = [orvaneHome, sessionKey, turns = std::move(localTurns), knownGatewaySessionId]() mutable {
        const QMutexLocker locker(&oneCheckAtATime);
        const Result result = ensurePriorTurnsPresent(orvaneHome, sessionKey, turns, knownGatewaySessionId);
        // A chat's load and this check of it held much for a moment: once the
        // turns are dropped too, the allocator gives the free pages back, in a
        // task of its own so a send waiting for this answer does not wait for it.
        turns = {};
        QThreadPool::globalInstance()->start([] { FreedMemory::giveBack(); });
        return result;
    };
    QFuture<Result> checking = QtConcurrent::run(std::move(check));
    // Awaiting the future suspends this coroutine while the worker runs, so the calling thread is
    // not blocked.
    co_return co_await std::move(checking);
}

} // namespace GatewayTranscriptRehydrate
