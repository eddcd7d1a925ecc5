/*
 * Chats live here in three layers: a small cache in memory, a queue of copies handed to a serial
 * writer, and the files on disk. A load asks them in that order, so a copy still on its way to
 * disk is preferred to its older file. A save passes through writeSession, which holds it while
 * the same chat is loading, and then commitSession, which changes cache and index at once and
 * leaves the disk to the writer. The first index read runs in the background, and code that
 * touches m_index must settle that read first, because applying it replaces the whole list.
 * Revisions and tickets let late results from the reader or the writer recognise that a newer save
 * or deletion has overtaken them.
 */
#include "Features/Sessions/Services/ChatSessionStore.h"

#include "Features/Sessions/Models/ChatSessionCoding.h"
#include "Features/Sessions/Models/ChatSessionSearch.h"
#include "Features/Sessions/Services/ChatSessionDisk.h"
#include "Features/Sessions/Services/ChatSessionWriter.h"
#include "Features/Sessions/Services/SaveDebounceScheduler.h"
#include "Platform/HomeDirectory.h"
#include "Platform/PhaseLog.h"
#include "Platform/PrivateFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QLoggingCategory>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QSignalBlocker>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The first answer stands: a chat listed with messages is not taken back.
void tellOnce(QPromise<bool> &promise, bool value)
{
    if (promise.future().isFinished())
        return;
    // The result has to go in before finish(), since a finished promise takes no more results.
    promise.addResult(value);
    promise.finish();
}

// Answered false when the read ends with no answer (a dropped continuation):
// an awaited future without a result has no value to give.
struct FirstReadAnswer
{
    QPromise<bool> promise;
    ~FirstReadAnswer() { tellOnce(promise, false); }
};

const PhaseLog &storeLog()
{
    static const PhaseLog log("ChatSessionStore");
    return log;
}

const QLoggingCategory &perfLog()
{
    return PhaseLog::categoryFor("SessionSwitchPerformance");
}

QString elapsedText(const QElapsedTimer &clock)
{
    // Nanoseconds become milliseconds with one decimal: 1234567 ns gives "1.2".
    return QString::asprintf("%.1f", static_cast<double>(clock.nsecsElapsed()) / 1.0e6);
}

void logDecodeFailure(const QUuid &id, const QString &error)
{
    storeLog().warning(QStringLiteral("session_decode_failed"),
                       {{QStringLiteral("session"), ChatSessionCoding::uuidText(id)}, {QStringLiteral("error"), error}});
}

// A direct save wins on every field it changed; a pending debounced copy
// keeps what only it changed (typically newer messages under a rename or pin).
ChatSession absorbPendingChanges(ChatSession direct, const ChatSession &pending, const ChatSession &base)
{
    // A three-way merge per field, with `base` as the last version both copies started from. If
    // base has title "A" and 4 messages, direct has title "B" and the same 4, and pending has
    // title "A" and 5, the result has title "B" and 5 messages. Where both changed a field, direct
    // keeps its own value.
    auto take = [&](auto member) {
        if (direct.*member == base.*member && pending.*member != base.*member)
            direct.*member = pending.*member;
    };
    take(&ChatSession::agentId);
    take(&ChatSession::title);
    take(&ChatSession::createdAt);
    take(&ChatSession::updatedAt);
    take(&ChatSession::messages);
    take(&ChatSession::isPinned);
    take(&ChatSession::isArchived);
    take(&ChatSession::projectId);
    take(&ChatSession::projectRoot);
    take(&ChatSession::projectDisplayName);
    take(&ChatSession::gatewaySessionId);
    return direct;
}

// A save made while the chat was still loading knows only the messages it
// saw: every message read from disk stays, in its place, replaced by the
// save's version when the save has it; the save's other messages follow.
QList<ChatMessage> layOverLoaded(const QList<ChatMessage> &loaded, const QList<ChatMessage> &saved)
{
    // With loaded messages 1, 2, 3 and saved messages 2', 4 the result is 1, 2', 3, 4. When an id
    // occurs twice in the save, the later position replaces the loaded message.
    QHash<QUuid, qsizetype> savedPositions;
    for (qsizetype position = 0; position < saved.size(); ++position)
        savedPositions.insert(saved[position].id, position);
    QSet<QUuid> loadedIds;
    QList<ChatMessage> merged;
    merged.reserve(loaded.size() + saved.size());
    for (const ChatMessage &message : loaded) {
        loadedIds.insert(message.id);
        const auto found = savedPositions.constFind(message.id);
        merged.append(found != savedPositions.cend() ? saved[*found] : message);
    }
    for (const ChatMessage &message : saved) {
        if (!loadedIds.contains(message.id))
            merged.append(message);
    }
    return merged;
}

} // namespace

ChatSessionStore::ChatSessionStore(QObject *parent)
    : ChatSessionStore(std::make_unique<TimerSaveDebounceScheduler>(), parent)
{
}

ChatSessionStore::ChatSessionStore(std::unique_ptr<SaveDebounceScheduler> scheduler, QObject *parent)
    : QObject(parent)
    , m_legacyBaseDir(QDir(HomeDirectory::appDataDirectory()).filePath(QStringLiteral("chat-sessions")))
    , m_legacyIndexURL(QDir(m_legacyBaseDir).filePath(ChatSessionDisk::indexFileName))
    , m_orvaneBaseDir(HomeDirectory::orvaneDirectory())
    , m_scheduler(std::move(scheduler))
    , m_writer(std::make_unique<ChatSessionWriter>())
{
    // One thread makes the reads queue up behind each other instead of running side by side.
    m_readers.setMaxThreadCount(1);
    // A failure shows later as a failed write.
    (void)PrivateFiles::ensureFolder(m_legacyBaseDir);
    // Comes last because the scan needs the writer and both base folders set up.
    startIndexLoad();
}

// Quitting must not lose the last half second of changes, often a just-finished reply.
ChatSessionStore::~ChatSessionStore()
{
    // Nobody should react to a store that is going away.
    const QSignalBlocker quiet(this);
    // The scan's callback holds a plain pointer to this store, so the read has to end before the
    // members go.
    settleIndexLoad();
    // Saves held for a load that will not finish now are laid over the file read here instead.
    m_loadsInFlight.clear();
    // With no load marked as in flight any more, writeSession commits instead of holding, so it
    // does not insert into the map this loop walks. Held saves go before the debounced ones: a
    // chat that has both was debounced later, and its newer copy is written last.
    for (auto held = m_savesHeldForLoad.begin(); held != m_savesHeldForLoad.end(); held = m_savesHeldForLoad.erase(held)) {
        ChatSession session = std::move(held.value());
        if (const auto path = sessionURL(session.id)) {
            if (const auto loaded = ChatSessionDisk::readSession(*path).session)
                session.messages = layOverLoaded(loaded->messages, session.messages);
        }
        writeSession(std::move(session));
    }
    // Each entry is taken out before it is written, and the loop starts again from begin(), so no
    // iterator is kept across writeSession.
    while (!m_saveDebouncers.empty()) {
        auto pending = m_saveDebouncers.begin();
        ChatSession session = std::move(pending->second.session);
        m_saveDebouncers.erase(pending);
        writeSession(std::move(session));
    }
    // writeSession only queues work; without this wait the last copies might not reach the disk.
    m_writer->waitForDone();
}

bool ChatSessionStore::isSafeAgentId(const QString &agentId)
{
    // Only the verdict on the id counts here, so the base folder can stay blank.
    return ChatSessionDisk::sessionsDirectory(QString(), agentId).has_value();
}

std::optional<QString> ChatSessionStore::sessionsDirectory(const QString &agentId) const
{
    return ChatSessionDisk::sessionsDirectory(m_orvaneBaseDir, agentId);
}

void ChatSessionStore::setIndex(const ChatSessionIndexScan &scan)
{
    // A reread that finds the same entries keeps the current list and its views and sends no
    // signal.
    if (m_index == scan.entries())
        return;
    m_index = scan.entries();
    m_indexViews = scan.views();
    announceIndex();
}

void ChatSessionStore::announceIndex()
{
    // Set before the signal, so that a slot calling publishIndexIfRead() does not announce the
    // same index a second time.
    m_indexAnnounced = true;
    emit indexChanged();
}

// ---- Index ----

void ChatSessionStore::startIndexLoad()
{
    // Answered by one of the two callbacks below, both on the writer's thread.
    const auto answer = std::make_shared<FirstReadAnswer>();
    // Both callbacks share the answer. Once the last of them is gone, the destructor of
    // FirstReadAnswer closes a future that is still open with false.
    answer->promise.start();
    m_firstReadHoldsChatWithMessages = answer->promise.future();
    // Told from the writer's thread; this store waits for the read before it goes.
    const auto listed = [this, answer](bool withMessages) {
        // Only a yes is final at this point. A list without messages leaves the future open for
        // the complete scan to answer, while chatsListed goes out either way.
        if (withMessages)
            tellOnce(answer->promise, true);
        // Queued, so the signal is emitted on the store's own thread and not on the writer's.
        QMetaObject::invokeMethod(this, &ChatSessionStore::chatsListed, Qt::QueuedConnection);
    };
    // Without a listed chat with messages the whole read answers, chat files included.
    QFuture<ChatSessionIndexScan> load = m_writer->scanIndex(m_legacyBaseDir, m_orvaneBaseDir, listed)
                                             .then(QtFuture::Launch::Sync, [answer](ChatSessionIndexScan scan) {
                                                 // Launch::Sync needs no event loop to run this step,
                                                 // so code that blocks on the future, such as
                                                 // settleIndexLoad(), still gets its answer.
                                                 tellOnce(answer->promise, scan.holdsChatWithMessages());
                                                 return scan;
                                             });
    m_indexLoad = load;
    // Runs on the store's thread. A synchronous reader may have settled the scan before, which
    // makes the settle here a no-op; the flag then tells whether listeners still have to hear of
    // the index.
    load.then(this, [this](const ChatSessionIndexScan &) {
        settleIndexLoad();
        if (!m_indexAnnounced)
            announceIndex();
    });
}

// Takes the first scan over into m_index, blocking until it is there; later calls return at once.
// It is const because the plain getters need it too, which is why the index members are mutable.
// It sends no signal: announcing is left to the callers. It must run before any change to m_index,
// or the scan would overwrite that change.
void ChatSessionStore::settleIndexLoad() const
{
    if (!m_indexLoad)
        return;
    QFuture<ChatSessionIndexScan> load = std::move(*m_indexLoad);
    // Cleared before the result is applied, so the scan is taken over once only.
    m_indexLoad.reset();
    load.waitForFinished();
    applyIndexScan(load.result());
}

void ChatSessionStore::applyIndexScan(const ChatSessionIndexScan &scan) const
{
    m_index = scan.entries();
    m_indexViews = scan.views();
}

const QList<ChatSessionMetadata> &ChatSessionStore::index() const
{
    settleIndexLoad();
    return m_index;
}

const ChatSessionIndexViews &ChatSessionStore::indexViews() const
{
    settleIndexLoad();
    // Saves and deletions change m_index without touching the views, so a stale set is noticed and
    // rebuilt here, at the next request.
    if (!m_indexViews.describes(m_index))
        m_indexViews = ChatSessionIndexViews::of(m_index);
    return m_indexViews;
}

void ChatSessionStore::loadIndex()
{
    // The first read is settled beforehand, otherwise its older result could later replace the one
    // fetched here.
    settleIndexLoad();
    QFuture<ChatSessionIndexScan> load = m_writer->scanIndex(m_legacyBaseDir, m_orvaneBaseDir);
    load.waitForFinished();
    setIndex(load.result());
}

bool ChatSessionStore::publishIndexIfRead()
{
    // Asking isFinished() first is what keeps the settle from blocking.
    if (m_indexLoad && m_indexLoad->isFinished())
        settleIndexLoad();
    if (m_indexLoad)
        return false;
    if (!m_indexAnnounced)
        announceIndex();
    return true;
}

QCoro::Task<> ChatSessionStore::waitUntilIndexLoaded()
{
    if (!m_indexLoad)
        co_return;
    // The store may be destroyed while this coroutine is suspended, and a synchronous reader may
    // clear m_indexLoad meanwhile. Hence the guarded pointer and the separate copy of the future.
    QPointer<ChatSessionStore> self(this);
    QFuture<ChatSessionIndexScan> load = *m_indexLoad;
    co_await load;
    if (self)
        settleIndexLoad();
}

// ---- Loading ----

std::optional<QString> ChatSessionStore::sessionURL(const QUuid &id) const
{
    // The order is: an existing workspace file, then an existing legacy file, then the workspace
    // path even though no file is there. A chat the index does not list can still be found in the
    // legacy folder; if it is not there either, the result is nothing.
    settleIndexLoad();
    const auto entry = std::find_if(m_index.cbegin(), m_index.cend(),
                                    [&](const ChatSessionMetadata &candidate) { return candidate.id == id; });
    std::optional<QString> workspacePath;
    if (entry != m_index.cend()) {
        if (const auto folder = sessionsDirectory(entry->agentId)) {
            workspacePath = QDir(*folder).filePath(ChatSessionDisk::sessionFileName(id));
            if (QFile::exists(*workspacePath))
                return workspacePath;
        }
    }
    const QString legacyPath = QDir(m_legacyBaseDir).filePath(ChatSessionDisk::sessionFileName(id));
    if (QFile::exists(legacyPath))
        return legacyPath;
    return workspacePath;
}

// Newer than the file until the writer is done with it; nothing for a chat being deleted.
std::optional<ChatSession> ChatSessionStore::unwrittenCopy(const QUuid &id) const
{
    if (auto queued = m_queuedFiles.constFind(id); queued != m_queuedFiles.cend())
        return queued->session;
    return std::nullopt;
}

// Tries the cache, then the queued copy, then the disk, and caches what it finds. This blocks on
// the file read, and also on the first index read if that is still running.
std::optional<ChatSession> ChatSessionStore::loadSession(const QUuid &id)
{
    if (auto cached = m_sessionCache.constFind(id); cached != m_sessionCache.cend()) {
        touchCache(id);
        return *cached;
    }
    // A queued deletion is an entry without a copy. It must end the search here, because the file
    // may still exist until the writer gets to it.
    if (m_queuedFiles.contains(id)) {
        auto copy = unwrittenCopy(id);
        if (copy)
            insertCache(id, *copy);
        return copy;
    }
    const auto path = sessionURL(id);
    if (!path)
        return std::nullopt;
    ChatSessionDisk::SessionRead read = ChatSessionDisk::readSession(*path);
    // Only a file that was read but could not be decoded is marked; after other failures it is
    // left as it is.
    if (read.failure == ChatSessionDisk::ReadFailure::Undecodable) {
        logDecodeFailure(id, read.error);
        m_writer->markCorrupt(*path);
    }
    if (read.session) {
        // The cache comes first, since noteDiskCopy ignores a chat that is not cached.
        insertCache(id, *read.session);
        noteDiskCopy(id, *path, *read.session);
    }
    return std::move(read.session);
}

// Follows the same order as loadSession but reads the file on the reader thread. The store can
// change or vanish at each co_await, so `self` is checked after each one and the revision after
// the read.
QCoro::Task<std::optional<ChatSession>> ChatSessionStore::loadSessionAsync(QUuid id)
{
    QElapsedTimer clock;
    clock.start();
    QPointer<ChatSessionStore> self(this);
    co_await waitUntilIndexLoaded();
    if (!self)
        co_return std::nullopt;
    const QString idText = ChatSessionCoding::uuidText(id);
    if (auto cached = m_sessionCache.constFind(id); cached != m_sessionCache.cend()) {
        touchCache(id);
        qCInfo(perfLog(), "loadSessionAsync finish source=cache session=%s messages=%lld elapsed_ms=%s",
               qPrintable(idText), static_cast<long long>(cached->messages.size()), qPrintable(elapsedText(clock)));
        co_return *cached;
    }
    // Does not reach the disk: loadSession answers from the cache or the queue for such a chat.
    if (m_queuedFiles.contains(id))
        co_return loadSession(id);
    const auto path = sessionURL(id);
    if (!path) {
        qCInfo(perfLog(), "loadSessionAsync finish source=missing_url session=%s elapsed_ms=%s", qPrintable(idText),
               qPrintable(elapsedText(clock)));
        co_return std::nullopt;
    }
    qCInfo(perfLog(), "loadSessionAsync start session=%s", qPrintable(idText));

    // A chat without a revision counts as 0. If the read starts at revision 3 and the chat is
    // deleted meanwhile, the revision is 4 on return and the content read is dropped.
    const quint64 revisionAtStart = m_revisions.value(id);
    // A count and not a flag, as two loads of one chat may overlap. From here on, writeSession
    // holds saves of this chat.
    ++m_loadsInFlight[id];
    QFuture<ChatSessionDisk::SessionRead> reading = QtConcurrent::run(&m_readers, ChatSessionDisk::readSession, *path);
    // Resume from the event loop even when the read is already done, so the
    // caller always returns with the load still in flight, whatever the timing.
    QFutureWatcher<ChatSessionDisk::SessionRead> watcher;
    auto finished = qCoro(&watcher, &QFutureWatcherBase::finished);
    watcher.setFuture(reading);
    co_await std::move(finished);
    if (!self)
        co_return std::nullopt;
    ChatSessionDisk::SessionRead read = reading.result();

    std::optional<ChatSession> result;
    if (m_revisions.value(id) != revisionAtStart) {
        // Deleted meanwhile, or saved by another load's held save: what is in memory now is newer.
        result = cachedSession(id);
    } else if (read.session) {
        insertCache(id, *read.session);
        noteDiskCopy(id, *path, *read.session);
        result = std::move(read.session);
    } else if (read.failure == ChatSessionDisk::ReadFailure::Undecodable) {
        logDecodeFailure(id, read.error);
        m_writer->markCorrupt(*path);
    }
    // Also called when the read gave nothing, so that held saves are still written and waiters
    // wake up. It may commit a held save, which is why the result is fetched from the cache again
    // afterwards.
    finishLoad(id, result);
    if (result)
        result = cachedSession(id); // with the saves held meanwhile laid over it
    qCInfo(perfLog(), "loadSessionAsync finish source=disk session=%s messages=%lld elapsed_ms=%s", qPrintable(idText),
           static_cast<long long>(result ? result->messages.size() : 0), qPrintable(elapsedText(clock)));
    co_return result;
}

void ChatSessionStore::finishLoad(const QUuid &id, const std::optional<ChatSession> &loaded)
{
    // With two loads running the first one to end leaves 1 and returns; the second reaches 0 and
    // releases the held save.
    if (--m_loadsInFlight[id] > 0)
        return;
    // Has to go before writeSession below, which would otherwise hold the same save again.
    m_loadsInFlight.remove(id);
    if (auto held = m_savesHeldForLoad.find(id); held != m_savesHeldForLoad.end()) {
        ChatSession session = std::move(held.value());
        m_savesHeldForLoad.erase(held);
        if (loaded)
            session.messages = layOverLoaded(loaded->messages, session.messages);
        writeSession(std::move(session));
    }
    // Emitted last, so a waiter that resumes finds the held save already in memory.
    emit sessionLoadSettled(id);
}

QCoro::Task<> ChatSessionStore::waitUntilLoaded(QUuid id)
{
    QPointer<ChatSessionStore> self(this);
    // The signal is sent for whichever chat has settled, and a new load of this one may have
    // begun, so the condition is tested again after each wake-up.
    while (self && m_loadsInFlight.contains(id))
        co_await qCoro(this, &ChatSessionStore::sessionLoadSettled);
}

std::optional<ChatSession> ChatSessionStore::cachedSession(const QUuid &id) const
{
    if (auto cached = m_sessionCache.constFind(id); cached != m_sessionCache.cend())
        return *cached;
    return std::nullopt;
}

// ---- Cache ----

void ChatSessionStore::touchCache(const QUuid &id)
{
    // The list runs from least to most recently used. Removing the id first keeps it from
    // appearing twice.
    m_cacheOrder.removeOne(id);
    m_cacheOrder.append(id);
}

void ChatSessionStore::insertCache(const QUuid &id, const ChatSession &session)
{
    m_sessionCache.insert(id, session);
    touchCache(id);
    // With a capacity of 12, the thirteenth chat pushes out the first in the order. Its disk copy
    // goes with it; a write still queued keeps its own copy in m_queuedFiles.
    while (m_cacheOrder.size() > cacheCapacity) {
        const QUuid evicted = m_cacheOrder.takeFirst();
        m_sessionCache.remove(evicted);
        m_diskCopies.remove(evicted);
    }
}

void ChatSessionStore::removeFromCache(const QUuid &id)
{
    m_sessionCache.remove(id);
    m_cacheOrder.removeOne(id);
    m_diskCopies.remove(id);
}

void ChatSessionStore::noteDiskCopy(const QUuid &id, const QString &path, const ChatSession &session)
{
    if (m_sessionCache.contains(id))
        m_diskCopies.insert(id, {path, session});
}

// Nothing to write: the file holds this very chat, with no write of it still
// queued that could fail, and the index already lists it as it is.
bool ChatSessionStore::isOnDiskAlready(const ChatSession &session, const QString &path) const
{
    const auto copy = m_diskCopies.constFind(session.id);
    if (copy == m_diskCopies.cend() || copy->path != path || m_queuedFiles.contains(session.id))
        return false;
    if (!(copy->session == session))
        return false;
    const auto entry = std::find_if(m_index.cbegin(), m_index.cend(),
                                    [&](const ChatSessionMetadata &candidate) { return candidate.id == session.id; });
    // A file removed behind the store's back is written again.
    return entry != m_index.cend() && *entry == ChatSessionMetadata::from(session) && QFile::exists(path);
}

// ---- Saving ----

void ChatSessionStore::saveSession(const ChatSession &session)
{
    auto pending = m_saveDebouncers.find(session.id);
    if (pending == m_saveDebouncers.end()) {
        writeSession(session);
        return;
    }
    // The pending copy must not undo this save when its delay ends.
    const ChatSession pendingCopy = std::move(pending->second.session);
    // Dropping the entry destroys its timer handle, and a firePendingSave that still arrived would
    // find nothing to write.
    m_saveDebouncers.erase(pending);
    // Fetched before writeSession replaces the cached version. Without a cached base there is no
    // telling which side changed a field, so the direct save is taken whole.
    const auto base = cachedSession(session.id);
    writeSession(base ? absorbPendingChanges(session, pendingCopy, *base) : session);
}

void ChatSessionStore::writeSession(ChatSession session)
{
    // A copy made before the gateway id was recorded would erase it, so the remembered id is
    // filled in. An id that is set but empty is neither replaced nor remembered.
    if (!session.gatewaySessionId) {
        if (auto remembered = m_pendingGatewaySessionIds.constFind(session.id); remembered != m_pendingGatewaySessionIds.cend())
            session.gatewaySessionId = *remembered;
    }
    if (session.gatewaySessionId && !session.gatewaySessionId->isEmpty())
        m_pendingGatewaySessionIds.insert(session.id, *session.gatewaySessionId);

    const auto folder = sessionsDirectory(session.agentId);
    if (!folder) {
        storeLog().warning(QStringLiteral("session_save_failed"),
                           {{QStringLiteral("session"), ChatSessionCoding::uuidText(session.id)},
                            {QStringLiteral("error"), QStringLiteral("unsafe agent id")}});
        return;
    }
    if (m_loadsInFlight.contains(session.id)) {
        // Only one save is held per chat, and a later one replaces it; finishLoad then lays it
        // over what was read.
        m_savesHeldForLoad.insert(session.id, std::move(session));
        return;
    }
    commitSession(session, *folder);
}

// Memory changes at once; the writer puts the file and then the index on disk.
// A write that fails is logged there, and the next save of the chat writes it again.
void ChatSessionStore::commitSession(const ChatSession &session, const QString &folder)
{
    settleIndexLoad();
    const QString path = QDir(folder).filePath(ChatSessionDisk::sessionFileName(session.id));
    if (isOnDiskAlready(session, path)) {
        // A disk copy exists for cached chats only, so this moves an id already in the order and
        // does not add one the cache lacks.
        touchCache(session.id);
        return;
    }
    ++m_revisions[session.id];
    // What the file held before this save, picked up for the writer before noteDiskCopy below
    // overwrites the record.
    std::optional<ChatSession> onDisk;
    if (const auto copy = m_diskCopies.constFind(session.id); copy != m_diskCopies.cend() && copy->path == path)
        onDisk = copy->session;
    insertCache(session.id, session);
    noteDiskCopy(session.id, path, session);
    const bool entryChanged = placeInIndex(ChatSessionMetadata::from(session));

    const quint64 ticket = ++m_nextTicket;
    m_queuedFiles.insert(session.id, {ticket, session});
    // Built after placeInIndex, so the index file already lists this version of the chat.
    ChatSessionWriter::IndexFile index{QDir(folder).filePath(ChatSessionDisk::indexFileName), session.agentId,
                                       m_index};
    m_writer->save(path, session, std::move(index), std::move(onDisk))
        .then(this, [this, id = session.id, ticket](const ChatSessionWriter::SaveResult &result) {
            // Reported even when a newer save has overtaken this one; the ticket check below only
            // guards the bookkeeping. If saves with tickets 5 and 6 are queued, the end of 5
            // leaves the entry alone and the end of 6 removes it. A chat with no entry yields
            // ticket 0, which is never handed out.
            reportSave(result);
            if (m_queuedFiles.value(id).ticket != ticket)
                return;
            m_queuedFiles.remove(id);
            // Without this, isOnDiskAlready would take the failed copy for written and skip the
            // next identical save.
            if (!result.chatWritten)
                m_diskCopies.remove(id);
        });
    if (entryChanged || !m_indexAnnounced)
        announceIndex();
}

void ChatSessionStore::reportSave(const ChatSessionWriter::SaveResult &result)
{
    if (result.error.isEmpty())
        Q_EMIT saved();
    else
        Q_EMIT saveFailed(result.error);
}

// Whether the index changed. An entry that stays as it was leaves the list
// untouched, so the lists sharing it keep sharing it.
bool ChatSessionStore::placeInIndex(const ChatSessionMetadata &entry)
{
    const auto existing = std::find_if(m_index.cbegin(), m_index.cend(),
                                       [&](const ChatSessionMetadata &candidate) { return candidate.id == entry.id; });
    if (existing == m_index.cend()) {
        m_index.append(entry);
        return true;
    }
    if (*existing == entry)
        return false;
    // The position is worked out from const iterators before the non-const access, which may
    // detach the shared list and leave `existing` pointing into the old one.
    m_index[existing - m_index.cbegin()] = entry;
    return true;
}

void ChatSessionStore::saveSessionDebounced(const ChatSession &session, double delaySeconds)
{
    // Replacing the pending entry restarts the delay, so a steady stream of calls postpones the
    // write until it pauses.
    cancelPendingSave(session.id);
    // NaN, infinite, negative and zero delays all become 0. Otherwise 0.5 seconds gives 500 ms.
    const double seconds = std::isfinite(delaySeconds) && delaySeconds > 0 ? delaySeconds : 0.0;
    const auto delay = std::chrono::milliseconds(std::llround(seconds * 1000.0));
    PendingSave pending;
    pending.session = session;
    pending.handle = m_scheduler->schedule(delay, [this, id = session.id] { firePendingSave(id); });
    m_saveDebouncers[session.id] = std::move(pending);
}

void ChatSessionStore::firePendingSave(const QUuid &id)
{
    auto pending = m_saveDebouncers.find(id);
    if (pending == m_saveDebouncers.end())
        return;
    ChatSession session = std::move(pending->second.session);
    // The handle may be the timer whose signal is running right now.
    pending->second.handle.release()->deleteLater();
    // Gone before the write, because writeSession can emit signals whose slots may schedule a new
    // copy of this chat, and that entry must survive.
    m_saveDebouncers.erase(pending);
    writeSession(std::move(session));
}

void ChatSessionStore::cancelPendingSave(const QUuid &id)
{
    m_saveDebouncers.erase(id);
}

void ChatSessionStore::flush(const QUuid &id, const std::optional<ChatSession> &current)
{
    // Unlike saveSession, this merges nothing: changes found only in the pending copy are lost,
    // and without `current` nothing is written at all.
    cancelPendingSave(id);
    if (current)
        writeSession(*current);
}

void ChatSessionStore::waitForPendingWrites()
{
    // Covers only what the writer already has. Debounced copies and saves held for a load are not
    // waited for.
    m_writer->waitForDone();
}

// ---- Deleting ----

// Both possible files go, whichever was in use, also when a queued write has not created one yet.
QStringList ChatSessionStore::forgetSession(const QUuid &id)
{
    // Clears each place a copy could come back from: the debounce map, the held saves and the
    // cache. The caller must remove the chat from m_index only afterwards, since the workspace
    // paths are found through its entries.
    cancelPendingSave(id);
    m_pendingGatewaySessionIds.remove(id);
    m_savesHeldForLoad.remove(id);
    removeFromCache(id);
    // Makes a load that is still running throw away what it read.
    ++m_revisions[id];
    // The new ticket keeps an earlier save that finishes late from removing this deletion mark.
    m_queuedFiles.insert(id, {++m_nextTicket, std::nullopt});
    QStringList paths;
    for (const ChatSessionMetadata &entry : std::as_const(m_index)) {
        if (entry.id != id)
            continue;
        if (const auto folder = sessionsDirectory(entry.agentId))
            paths.append(QDir(*folder).filePath(ChatSessionDisk::sessionFileName(id)));
    }
    paths.append(QDir(m_legacyBaseDir).filePath(ChatSessionDisk::sessionFileName(id)));
    return paths;
}

void ChatSessionStore::writeIndexesAfterDeletion(QStringList removedFiles, const QStringList &agents)
{
    QList<ChatSessionWriter::IndexFile> indexes;
    // m_index must no longer contain the deleted chats when this runs, as its current content is
    // what goes into the files.
    for (const QString &agentId : agents) {
        const auto folder = sessionsDirectory(agentId);
        if (!folder) {
            storeLog().warning(QStringLiteral("index_write_failed"),
                               {{QStringLiteral("agent"), agentId}, {QStringLiteral("error"), QStringLiteral("unsafe agent id")}});
            continue;
        }
        indexes.append({QDir(*folder).filePath(ChatSessionDisk::indexFileName), agentId, m_index});
    }
    indexes.append({m_legacyIndexURL, QString(), m_index});
    // Collects the marks of earlier deletions as well. That is sound because the serial writer has
    // finished those by the time this removal ends. A chat saved again in between has a newer
    // ticket and keeps its entry.
    QHash<QUuid, quint64> tickets;
    for (auto queued = m_queuedFiles.cbegin(); queued != m_queuedFiles.cend(); ++queued) {
        if (!queued->session)
            tickets.insert(queued.key(), queued->ticket);
    }
    m_writer->remove(std::move(removedFiles), std::move(indexes)).then(this, [this, tickets] {
        for (auto ticket = tickets.cbegin(); ticket != tickets.cend(); ++ticket) {
            if (m_queuedFiles.value(ticket.key()).ticket == ticket.value())
                m_queuedFiles.remove(ticket.key());
        }
    });
    // Lists update right away, without waiting for the files to go.
    announceIndex();
}

void ChatSessionStore::deleteSession(const QUuid &id)
{
    settleIndexLoad();
    // Gathered before the entries vanish, to know which agents' index files need rewriting. An
    // unknown id leaves this empty; the legacy paths are still handled and the index is still
    // announced.
    QStringList agents;
    for (const ChatSessionMetadata &entry : std::as_const(m_index)) {
        if (entry.id == id && !agents.contains(entry.agentId))
            agents.append(entry.agentId);
    }
    QStringList files = forgetSession(id);
    m_index.removeIf([&](const ChatSessionMetadata &entry) { return entry.id == id; });
    writeIndexesAfterDeletion(std::move(files), agents);
}

QList<QUuid> ChatSessionStore::deleteSessions(const QString &agentId, const QString &projectId)
{
    settleIndexLoad();
    QList<QUuid> ids;
    for (const ChatSessionMetadata &entry : std::as_const(m_index)) {
        if (entry.agentId == agentId && entry.projectId == projectId && !ids.contains(entry.id))
            ids.append(entry.id);
    }
    // Without a match no file is rewritten and no signal is sent.
    if (ids.isEmpty())
        return ids;
    QStringList files;
    // All chats are forgotten first and then removed in one batch, so listeners get a single
    // indexChanged however many go.
    for (const QUuid &id : std::as_const(ids))
        files += forgetSession(id);
    m_index.removeIf([&](const ChatSessionMetadata &entry) { return ids.contains(entry.id); });
    writeIndexesAfterDeletion(std::move(files), {agentId});
    return ids;
}

// ---- Queries ----

QList<ChatSessionMetadata> ChatSessionStore::sessions(const QString &agentId, bool includeArchived) const
{
    settleIndexLoad();
    return ChatSessionSearch::search(ChatSessionDisk::agentEntries(m_index, agentId), QString(), includeArchived, ChatSessionListFilter::Active);
}

std::optional<QString> ChatSessionStore::gatewaySessionId(const QUuid &id)
{
    // A remembered id answers without loading the chat, which could mean a disk read and would
    // count as a use in the cache.
    if (auto remembered = m_pendingGatewaySessionIds.constFind(id);
        remembered != m_pendingGatewaySessionIds.cend() && !remembered->isEmpty())
        return *remembered;
    if (auto session = loadSession(id))
        return session->gatewaySessionId;
    return std::nullopt;
}

void ChatSessionStore::recordGatewaySessionId(const QString &gatewaySessionId, const QUuid &id)
{
    const QString trimmed = gatewaySessionId.trimmed();
    // After trimming, 128 characters are accepted and 129 are ignored.
    if (trimmed.isEmpty() || trimmed.size() > maxGatewaySessionIdLength)
        return;
    // Remembered before the chat is looked up: if it cannot be loaded yet, writeSession adds the
    // id to its next save.
    m_pendingGatewaySessionIds.insert(id, trimmed);
    auto session = loadSession(id);
    if (!session || session->gatewaySessionId == trimmed)
        return;
    session->gatewaySessionId = trimmed;
    // Goes through saveSession, so newer messages in a pending debounced copy are merged in and
    // not overwritten by the version loaded here.
    saveSession(*session);
}
