#pragma once

#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Models/ChatSessionMetadata.h"
#include "Features/Sessions/Services/ChatSessionIndexScan.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>

#include <expected>
#include <optional>

// The store's one writer: a single worker thread that encodes and writes the
// chat files and indexes strictly in the order they are handed in, so the
// main thread never waits for a write and the last save of a chat always
// lands last. Every job also owns the set of files found undecodable, which is
// therefore only ever touched on that thread.
class ChatSessionWriter
{
public:
    struct IndexFile
    {
        QString path;
        QString agentId; // empty for the legacy index, which is not created here
        // The whole index, shared: an agent's file takes that agent's entries, on the writer's thread.
        QList<ChatSessionMetadata> entries;
    };

    struct SaveResult
    {
        bool chatWritten = false;
        // Why the chat or its index did not land; empty when both did.
        QString error;
    };

    ChatSessionWriter();
    // Waits for every queued job.
    ~ChatSessionWriter();
    ChatSessionWriter(const ChatSessionWriter &) = delete;
    ChatSessionWriter &operator=(const ChatSessionWriter &) = delete;

    // The chat file first, then its agent's index, so the index never lists a
    // chat before its file is whole.
    // `onDisk` is what the file holds once the writes before this one land:
    // when only keys around the messages changed, the file's own bytes are reused.
    QFuture<SaveResult> save(QString sessionPath, ChatSession session, IndexFile index,
                       std::optional<ChatSession> onDisk = std::nullopt);
    // Removes the files, then writes the indexes.
    QFuture<void> remove(QStringList paths, QList<IndexFile> indexes);
    // `chatsListed` is called on the writer's thread; see ChatSessionIndexScan::run.
    QFuture<ChatSessionIndexScan> scanIndex(QString legacyBaseDir, QString orvaneBaseDir,
                                            ChatSessionIndexScan::ChatsListed chatsListed = {});
    // The file is moved aside before the next write replaces it.
    void markCorrupt(QString path);

    // Resolves once every job queued before it is done.
    QFuture<void> drained();
    void waitForDone();

private:
    std::expected<void, QString> writeFile(const QString &path, const QByteArray &bytes, const QString &failurePhase,
                                           const QString &subjectKey, const QString &subject);
    std::expected<void, QString> writeIndexFile(const IndexFile &index);
    // Reuses the file's bytes of the messages when only the keys around them changed.
    std::expected<void, QString> writeSession(const QString &path, const ChatSession &session, const std::optional<ChatSession> &onDisk);

    QSet<QString> m_corruptFiles;
    // Files whose last write failed: what they hold is not known.
    QSet<QString> m_failedFiles;
    // Last, so it is torn down (and drained) before anything its jobs use.
    QThreadPool m_pool;
};
