#pragma once

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Services/ChatSessionIndexScan.h"
#include "Features/Sessions/Services/ChatSessionWriter.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <map>
#include <memory>
#include <optional>

class SaveDebounceScheduler;

// The one reader and writer of the app's chat session files: one folder
// ".sessions" per agent workspace below ~/.orvane, plus the legacy
// "chat-sessions" folder in the app's data folder, which is read but only
// rewritten by deletions. Publishes the index of every chat of every agent,
// keeps the twelve most recently used chats in memory and debounces saves.
//
// Disk work stays off the main thread: the index is read on a worker from
// construction on, chats are encoded and written by one serial writer, and
// loadSessionAsync reads on a worker. The synchronous calls stay available;
// one that needs the index before it is read waits for it. A view that should
// not wait reads the index once isIndexLoaded(), or on the indexChanged that
// follows the first read.
class ChatSessionStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the session navigation view model")
    // The index reaches QML as ChatSessionListModel, not as a property.

public:
    static constexpr int cacheCapacity = 12;
    static constexpr int maxGatewaySessionIdLength = 128;

    explicit ChatSessionStore(QObject *parent = nullptr);
    explicit ChatSessionStore(std::unique_ptr<SaveDebounceScheduler> scheduler, QObject *parent = nullptr);
    // Writes every pending debounced copy and waits until all writes are on disk.
    ~ChatSessionStore() override;

    const QList<ChatSessionMetadata> &index() const;
    // The lists' orders of index(): those of the last read while the index is
    // as read, else worked out afresh once per change.
    const ChatSessionIndexViews &indexViews() const;
    // The first read is in: index() returns without waiting.
    bool isIndexLoaded() const { return !m_indexLoad; }
    // Takes the first read when the worker has finished it and announces it at
    // once, ahead of the event loop, which a window still loading does not run.
    // Never waits; returns isIndexLoaded().
    bool publishIndexIfRead();
    // Reads the index again, after every write handed in so far.
    void loadIndex();
    QCoro::Task<> waitUntilIndexLoaded();
    // Whether the first read of the index holds a chat with messages, told
    // from the writer's thread as soon as an index file lists one (ahead of
    // the chat files' listing), else once the read has ended.
    QFuture<bool> firstReadHoldsChatWithMessages() const { return m_firstReadHoldsChatWithMessages; }

    std::optional<ChatSession> loadSession(const QUuid &id);
    // Reads and decodes off the main thread on a cache miss.
    QCoro::Task<std::optional<ChatSession>> loadSessionAsync(QUuid id);
    // Never reads the disk and does not count as a use.
    std::optional<ChatSession> cachedSession(const QUuid &id) const;
    // Returns once no loadSessionAsync of the chat is in flight. While one is,
    // saves of that chat are held and then laid over what was read, so a chat
    // shown empty while it loads is never written back empty.
    QCoro::Task<> waitUntilLoaded(QUuid id);

    // Writes at once into the agent's workspace. A pending debounced copy of
    // the same chat is dropped, keeping only the fields that it changed and
    // this save left alone, so an older copy never undoes this one.
    void saveSession(const ChatSession &session);
    // Writes the last copy handed in once `delaySeconds` pass without another.
    void saveSessionDebounced(const ChatSession &session, double delaySeconds);
    // Drops the pending debounced copy, then writes `current` when given.
    void flush(const QUuid &id, const std::optional<ChatSession> &current);
    // Blocks until every write handed in so far is on disk.
    void waitForPendingWrites();

    void deleteSession(const QUuid &id);
    QList<QUuid> deleteSessions(const QString &agentId, const QString &projectId);

    // Pinned first, then the most recently updated; archived ones only when asked.
    QList<ChatSessionMetadata> sessions(const QString &agentId, bool includeArchived) const;

    std::optional<QString> gatewaySessionId(const QUuid &id);
    void recordGatewaySessionId(const QString &gatewaySessionId, const QUuid &id);

    QString legacyBaseDir() const { return m_legacyBaseDir; }
    QString orvaneBaseDir() const { return m_orvaneBaseDir; }
    // Agent ids become folder names; one that could leave its folder gets none.
    static bool isSafeAgentId(const QString &agentId);
    // The agent's ".sessions" folder, or nothing for an unsafe agent id.
    std::optional<QString> sessionsDirectory(const QString &agentId) const;

Q_SIGNALS:
    void indexChanged();
    // The first read found a chat in an index file, before it lists the
    // chat files: the index it announces later will not be empty.
    void chatsListed();
    // A loadSessionAsync of the chat finished and none other is in flight.
    void sessionLoadSettled(const QUuid &id);
    // A chat or its index could not be written; the chat stays in memory and its next save writes both again.
    void saveFailed(const QString &error);
    void saved();

private:
    struct PendingSave
    {
        std::unique_ptr<QObject> handle;
        ChatSession session;
    };
    // What a chat's file holds, read from it or handed to the writer for it.
    struct DiskCopy
    {
        QString path;
        ChatSession session;
    };
    // A copy handed to the writer and not yet known to be on disk; no copy means a deletion.
    struct QueuedFile
    {
        quint64 ticket = 0;
        std::optional<ChatSession> session;
    };

    void startIndexLoad();
    void settleIndexLoad() const;
    void applyIndexScan(const ChatSessionIndexScan &scan) const;
    std::optional<QString> sessionURL(const QUuid &id) const;
    std::optional<ChatSession> unwrittenCopy(const QUuid &id) const;
    void writeSession(ChatSession session);
    void commitSession(const ChatSession &session, const QString &folder);
    bool placeInIndex(const ChatSessionMetadata &entry);
    void reportSave(const ChatSessionWriter::SaveResult &result);
    bool isOnDiskAlready(const ChatSession &session, const QString &path) const;
    void noteDiskCopy(const QUuid &id, const QString &path, const ChatSession &session);
    void trackQueuedFile(const QUuid &id, std::optional<ChatSession> session, const QFuture<void> &written);
    void finishLoad(const QUuid &id, const std::optional<ChatSession> &loaded);
    void firePendingSave(const QUuid &id);
    void cancelPendingSave(const QUuid &id);
    void touchCache(const QUuid &id);
    void insertCache(const QUuid &id, const ChatSession &session);
    void removeFromCache(const QUuid &id);
    QStringList forgetSession(const QUuid &id);
    void writeIndexesAfterDeletion(QStringList removedFiles, const QStringList &agents);
    void setIndex(const ChatSessionIndexScan &scan);
    void announceIndex();

    QString m_legacyBaseDir;
    QString m_legacyIndexURL;
    QString m_orvaneBaseDir;
    // Filled by the first index read; every reader settles that read first.
    mutable QList<ChatSessionMetadata> m_index;
    mutable ChatSessionIndexViews m_indexViews;
    mutable std::optional<QFuture<ChatSessionIndexScan>> m_indexLoad;
    QFuture<bool> m_firstReadHoldsChatWithMessages;
    // Whether indexChanged went out since the first read: a view waiting for
    // that read must hear of it even when a synchronous reader took it first.
    bool m_indexAnnounced = false;
    std::unique_ptr<SaveDebounceScheduler> m_scheduler;
    std::unique_ptr<ChatSessionWriter> m_writer;
    std::map<QUuid, PendingSave> m_saveDebouncers;
    QHash<QUuid, ChatSession> m_sessionCache;
    QList<QUuid> m_cacheOrder;
    QHash<QUuid, QString> m_pendingGatewaySessionIds;
    // Bumped by every save and deletion, so a slow read does not put back an older copy.
    QHash<QUuid, quint64> m_revisions;
    QHash<QUuid, QueuedFile> m_queuedFiles;
    // Kept for cached chats only, so it holds no conversation the cache let go.
    QHash<QUuid, DiskCopy> m_diskCopies;
    quint64 m_nextTicket = 0;
    QHash<QUuid, int> m_loadsInFlight;
    QHash<QUuid, ChatSession> m_savesHeldForLoad;
    // Chat files are read one at a time on a thread of the store's own: each
    // read then finds the memory the last one freed still mapped, where a
    // read on whichever shared worker was free faulted in fresh pages.
    // Last, so a read still running is waited for before anything else goes.
    QThreadPool m_readers;
};
