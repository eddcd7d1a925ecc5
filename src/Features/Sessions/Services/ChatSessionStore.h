#pragma once

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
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
    // Writes every pending debounced copy first.
    ~ChatSessionStore() override;

    const QList<ChatSessionMetadata> &index() const { return m_index; }
    void loadIndex();

    std::optional<ChatSession> loadSession(const QUuid &id);
    // Reads and decodes off the main thread on a cache miss.
    QCoro::Task<std::optional<ChatSession>> loadSessionAsync(QUuid id);
    // Never reads the disk and does not count as a use.
    std::optional<ChatSession> cachedSession(const QUuid &id) const;

    // Writes at once into the agent's workspace. A pending debounced copy of
    // the same chat is dropped, keeping only the fields that it changed and
    // this save left alone, so an older copy never undoes this one.
    void saveSession(const ChatSession &session);
    // Writes the last copy handed in once `delaySeconds` pass without another.
    void saveSessionDebounced(const ChatSession &session, double delaySeconds);
    // Drops the pending debounced copy, then writes `current` when given.
    void flush(const QUuid &id, const std::optional<ChatSession> &current);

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

private:
    struct PendingSave
    {
        std::unique_ptr<QObject> handle;
        ChatSession session;
    };
    struct IndexFileRead
    {
        QList<ChatSessionMetadata> entries;
        bool damaged = false;
    };

    IndexFileRead readIndex(const QString &path) const;
    QList<ChatSessionMetadata> readRepairedIndex(const QString &folder);
    QSet<QString> discoverAgentIdsFromWorkspaces() const;
    void writeIndex(const QString &agentId);
    void writeLegacyIndex();
    std::optional<QString> writeFile(const QString &path, const QByteArray &bytes);
    std::optional<QString> sessionURL(const QUuid &id) const;
    std::optional<ChatSession> decodeSessionFile(const QUuid &id, const QString &path);
    void writeSession(ChatSession session);
    void firePendingSave(const QUuid &id);
    void cancelPendingSave(const QUuid &id);
    void touchCache(const QUuid &id);
    void insertCache(const QUuid &id, const ChatSession &session);
    void removeFromCache(const QUuid &id);
    void deleteSessionFilesAndCache(const QUuid &id);
    void setIndex(QList<ChatSessionMetadata> index);

    QString m_legacyBaseDir;
    QString m_legacyIndexURL;
    QString m_orvaneBaseDir;
    QList<ChatSessionMetadata> m_index;
    std::unique_ptr<SaveDebounceScheduler> m_scheduler;
    std::map<QUuid, PendingSave> m_saveDebouncers;
    QHash<QUuid, ChatSession> m_sessionCache;
    QList<QUuid> m_cacheOrder;
    QHash<QUuid, QString> m_pendingGatewaySessionIds;
    // Bumped by every save and deletion, so a slow read does not put back an older copy.
    QHash<QUuid, quint64> m_revisions;
    // Files found undecodable; each is moved aside before anything overwrites it.
    QSet<QString> m_corruptFiles;
};
