#pragma once

#include "Features/Sessions/Models/ChatSessionIndexViews.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

// Builds the index of every chat from the index files and reconciles it with
// the chat files beside them, so a chat written just before a crash (file
// saved, index not yet) is never hidden: unlisted chat files are adopted and
// entries older than their file are refreshed from it. Only chat files newer
// than their folder's index are opened, which keeps a start with a thousand
// chats at one listing and a stat per file. Pure file work: it runs on the
// store's writer thread, ordered with every write.
class ChatSessionIndexScan
{
public:
    ChatSessionIndexScan(QString legacyBaseDir, QString orvaneBaseDir);

    // `chatsListed` is called once, here, as soon as an index file has
    // listed a chat, before the chat files' listing is awaited; it is told
    // whether a chat listed so far has messages.
    using ChatsListed = std::function<void(bool withMessages)>;
    void run(ChatsListed chatsListed = {});

    const QList<ChatSessionMetadata> &entries() const { return m_entries; }
    // Whether a chat listed so far has messages.
    bool holdsChatWithMessages() const;
    // The lists' orders of entries(), worked out here rather than on the window's thread.
    const ChatSessionIndexViews &views() const { return m_views; }
    // Files that did not decode and stay where they are: each must be moved
    // aside before anything overwrites it.
    const QStringList &corruptFiles() const { return m_corruptFiles; }

private:
    void put(const ChatSessionMetadata &entry);
    void tellIfChatsListed();
    bool knows(const QUuid &id) const { return m_positions.contains(id); }
    QStringList agentIds() const;
    void readLegacyIndex();
    void reconcileAgentFolder(const QString &agentId, const QString &folder);
    // Returns false when the damaged index has to stay as it is.
    bool setDamagedIndexAside(const QString &path);
    void adoptOrRefresh(const QString &folder, const QString &path, const QUuid &id);
    void rewriteIndex(const QString &path, const QString &agentId);

    QString m_legacyBaseDir;
    QString m_orvaneBaseDir;
    QList<ChatSessionMetadata> m_entries;
    ChatSessionIndexViews m_views;
    QHash<QUuid, qsizetype> m_positions;
    QStringList m_corruptFiles;
    ChatsListed m_chatsListed;
};
