#pragma once

#include "Features/Attachments/ImageReviewRun/ImageReviewChunkAnswer.h"
#include "Features/Attachments/ImageReviewRun/LocalImageReviewChunkResult.h"
#include "Features/Attachments/Models/ImageReviewBatch.h"
#include "Features/Attachments/Models/ImageReviewBatchConfiguration.h"
#include "Features/Attachments/Models/ImageReviewFileError.h"
#include "Features/Attachments/Models/ImageReviewManifestEntry.h"

#include "Features/Chat/Models/ChatRunTerminalOutcome.h"
#include "Features/Chat/Services/LocalImageReviewBatchRunner.h"

#include <QPointer>

#include <expected>
#include <functional>

class ChatViewModel;
class ImageReviewBatchStore;

// A turn run as a local image review batch: the images are copied into a
// batch folder on a worker thread, then reviewed chunk by chunk, one chat run
// each, while the turn's reply shows the progress. Only a fully successful
// batch gets its report and trims the image cache. Every text here is fixed
// English.
class LocalImageReviewBatchRun : public LocalImageReviewBatchRunner
{
public:
    using ChunkRunner = std::function<QCoro::Task<ImageReviewChunkAnswer>(QString sessionKey, QString prompt,
                                                                          QUuid msgId, QString modelOverride)>;

    // Without a chunk runner each chunk is an ImageReviewChunkRun of the chat.
    explicit LocalImageReviewBatchRun(ChatViewModel &chat, ChunkRunner chunkRunner = {});

    QCoro::Task<> runLocalImageReviewBatch(QString userText, QList<QUrl> attachments, QUuid msgId, QString agentId,
                                           std::optional<QString> agentEmoji) override;

    static QString localImageReviewProgressMessage(const ImageReviewBatch &batch, int completedChunks);
    static QString localImageReviewFinalMessage(const ImageReviewBatch &batch,
                                                const QList<LocalImageReviewChunkResult> &chunkResults, bool failed);
    static QString localImageReviewReport(const ImageReviewBatch &batch, const QString &userText,
                                          const QList<LocalImageReviewChunkResult> &chunkResults);
    // Chunks of 8, copies kept 30 days, a cache of at most 10 GiB, under the home folder.
    static ImageReviewBatchConfiguration configuration();

private:
    struct Turn
    {
        QString userText;
        QUuid msgId;
        QString agentId;
        std::optional<QString> agentEmoji;
        ImageReviewBatch batch;
        QList<LocalImageReviewChunkResult> results;
    };
    // How a chunk left the batch: go on, or the outcome the run ends with.
    using ChunkEnding = std::optional<ChatRunTerminalOutcome>;

    QCoro::Task<ChunkEnding> runChunks(Turn &turn, const QList<ImageReviewManifestEntry> &manifest);
    ChunkEnding recordChunk(Turn &turn, int chunkIndex, const ImageReviewChunkAnswer &answer);
    ChatRunTerminalOutcome succeed(const Turn &turn);
    QCoro::Task<ImageReviewChunkAnswer> runChunk(QString sessionKey, QString prompt, QUuid msgId,
                                                 QString modelOverride);
    void showProgress(const Turn &turn, int completedChunks);
    bool isStopRequested(const QUuid &msgId) const;
    QDateTime now() const;

    static ChatRunTerminalOutcome failure(const ImageReviewFileError &error);

    QPointer<ChatViewModel> m_chat;
    ChunkRunner m_chunkRunner;
};
