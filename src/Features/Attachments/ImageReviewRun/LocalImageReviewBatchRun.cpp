/*
 * Reviews the images of one turn in chunks, one after another, and ends the turn's chat run with
 * the result. The batch is first created on disk, marked as running and read back as a manifest;
 * then each chunk's answer is stored before the next chunk starts. The first chunk that fails or
 * is cancelled ends the batch, and the report is written only when all of them completed. File
 * errors become failed outcomes. Since the chat may vanish during an await, the steps that follow
 * one test m_chat before touching it.
 */
#include "Features/Attachments/ImageReviewRun/LocalImageReviewBatchRun.h"

#include "Features/Attachments/ImageReviewRun/ImageReviewChunkRun.h"
#include "Features/Attachments/Services/ImageReviewBatchStore.h"

#include "Features/Chat/State/ChatRunClock.h"
#include "Features/Chat/State/ChatRunLifecycleCoordinator.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Localization/I18n.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace {

using CreatedBatch = std::expected<std::optional<ImageReviewBatch>, ImageReviewFileError>;

// These must match the words ImageReviewChunkAnswer uses letter for letter, because chunk results
// are judged by comparing strings.
const QString completedStatus = QStringLiteral("completed");
const QString cancelledStatus = QStringLiteral("cancelled");

// The values take the places of the %@ marks in order: "Chunks: %@/%@" with 2 and 5 reads "Chunks:
// 2/5".
QString line(const char *key, const char *fallback, const QVariantList &values)
{
    return I18n::format(QString::fromLatin1(key), QString::fromUtf8(fallback), values);
}

// A reply shows as Markdown once complete, where a lone line feed would run
// the lines together; two blanks before it keep each on its own line.
QString replyText(const QString &headline, const QStringList &lines)
{
    return headline + QStringLiteral("\n\n") + lines.join(QStringLiteral("  \n"));
}

} // namespace

// An empty chunkRunner means that chunks go through the gateway; a given one takes over every
// chunk.
LocalImageReviewBatchRun::LocalImageReviewBatchRun(ChatViewModel &chat, ChunkRunner chunkRunner)
    : m_chat(&chat)
    , m_chunkRunner(std::move(chunkRunner))
{
}

// Several methods build their own store from this, and they work on the same batch files only
// because each gets the same root directory.
ImageReviewBatchConfiguration LocalImageReviewBatchRun::configuration()
{
    ImageReviewBatchConfiguration configuration;
    configuration.rootDirectory = ImageReviewBatchStore::defaultRootDirectory();
    return configuration;
}

// Carries the turn from the attachments to the end of its chat run. Each path on which the chat
// and the run still exist finishes the run once; the others just return.
QCoro::Task<> LocalImageReviewBatchRun::runLocalImageReviewBatch(QString userText, QList<QUrl> attachments,
                                                                 QUuid msgId, QString agentId,
                                                                 std::optional<QString> agentEmoji)
{
    const ImageReviewBatchConfiguration configuration = LocalImageReviewBatchRun::configuration();
    // Taken before the worker starts, since now() reads the chat's clock and the worker must not
    // touch the chat.
    const QDateTime createdAt = now();
    // Reading, hashing and copying the images stays off the main thread.
    QFuture<CreatedBatch> creating = QtConcurrent::run([configuration, attachments, createdAt] {
        // Works only on captured copies, so it can finish even if this object or the chat is gone
        // by then.
        return ImageReviewBatchStore(configuration).createBatch(attachments, createdAt);
    });
    const CreatedBatch created = co_await std::move(creating);
    if (!m_chat)
        co_return;
    if (!created) {
        m_chat->finishChatRun(msgId, failure(created.error()));
        co_return;
    }
    // A stop while the images were copied has ended the run already.
    if (!m_chat->taskState()->run(msgId))
        co_return;
    // Two layers: the outer one holds a file error, handled above, and the inner one is empty when
    // no attachment was a supported image.
    if (!*created) {
        m_chat->finishChatRun(msgId, ChatRunTerminalOutcome::failed(I18n::t(
                                         QStringLiteral("imageReview.noImages"),
                                         QStringLiteral("No supported image files were found in the uploaded attachments."))));
        co_return;
    }

    Turn turn{userText, msgId, agentId, agentEmoji, **created, {}};
    const ImageReviewBatchStore store(configuration);
    // The third argument stays empty while the batch is running; the calls that end a batch pass a
    // time there.
    const auto running = store.writeMetadata(turn.batch, ImageReviewBatchStatus::running, std::nullopt, now());
    // The manifest is loaded only after the metadata was written. Otherwise that error is carried
    // over in the manifest's type, so the single test below covers both steps.
    const auto manifest = running ? store.loadManifest(turn.batch)
                                  : std::expected<QList<ImageReviewManifestEntry>, ImageReviewFileError>(
                                        std::unexpected(running.error()));
    if (!manifest) {
        m_chat->finishChatRun(msgId, failure(manifest.error()));
        co_return;
    }
    // Shows the batch with no chunk done yet, so the user sees its id and paths before the first
    // answer arrives.
    showProgress(turn, 0);
    auto chunks = runChunks(turn, *manifest);
    const ChunkEnding ending = co_await std::move(chunks);
    if (!m_chat)
        co_return;
    // An empty ending means that no chunk stopped the batch, and only then is the report written.
    m_chat->finishChatRun(msgId, ending ? *ending : succeed(turn));
}

// Runs the chunks strictly in order, each awaited before the next begins. Returns nothing when all
// completed, or else the outcome that ends the turn.
auto LocalImageReviewBatchRun::runChunks(Turn &turn, const QList<ImageReviewManifestEntry> &manifest)
    -> QCoro::Task<ChunkEnding>
{
    const ImageReviewBatchStore store(configuration());
    for (int index = 0; index < turn.batch.chunkCount; ++index) {
        // Looked at before each chunk, so a stop that comes between two chunks keeps the next
        // prompt from being sent.
        if (isStopRequested(turn.msgId)) {
            // A failed write is ignored here, as the turn ends as cancelled either way.
            std::ignore = store.writeMetadata(turn.batch, ImageReviewBatchStatus::cancelled, now(), now());
            co_return ChatRunTerminalOutcome::cancelled();
        }
        QList<ImageReviewManifestEntry> entries;
        std::copy_if(manifest.cbegin(), manifest.cend(), std::back_inserter(entries),
                     [index](const ImageReviewManifestEntry &entry) { return entry.chunkIndex == index; });
        const QString prompt = ImageReviewBatchStore::buildChunkReviewPrompt(turn.batch, index, entries, turn.userText);
        // The session key is built from agent, batch and chunk index, so a chunk does not share
        // the turn's own session. Lower-casing applies to the whole key: agent "Main" gives a key
        // that starts with "agent:main:".
        const QString sessionKey =
            (QStringLiteral("agent:") + turn.agentId + u':' + ImageReviewBatchStore::chunkSessionId(turn.batch.id, index))
                .toLower();
        // The model is read again for each chunk, so a change in the composer takes effect from
        // the next chunk on. An empty name leaves the session's model as it is.
        auto chunk = runChunk(sessionKey, prompt, turn.msgId, m_chat->activeComposerModel().trimmed());
        const ImageReviewChunkAnswer answer = co_await std::move(chunk);
        // Without the chat the answer is dropped unrecorded, because recordChunk needs the chat to
        // show progress.
        if (!m_chat)
            co_return ChatRunTerminalOutcome::cancelled();
        if (const ChunkEnding ending = recordChunk(turn, index, answer))
            co_return ending;
    }
    co_return std::nullopt;
}

// Stores the answer and decides whether the batch goes on. An empty result means go on; an outcome
// ends the turn.
auto LocalImageReviewBatchRun::recordChunk(Turn &turn, int chunkIndex, const ImageReviewChunkAnswer &answer)
    -> ChunkEnding
{
    const ImageReviewBatchStore store(configuration());
    turn.results << LocalImageReviewChunkResult{chunkIndex, answer.status, answer.text};
    // Appended before the status is judged, so the results file also holds the chunk that failed
    // or was cancelled.
    if (auto recorded = store.appendChunkResult(turn.batch, chunkIndex, answer.status, answer.text, now()); !recorded)
        return failure(recorded.error());
    if (answer.status == completedStatus) {
        // The index counts from 0 and the display counts finished chunks: after chunk 0 of 5 it
        // shows 1/5.
        showProgress(turn, chunkIndex + 1);
        return std::nullopt;
    }
    const bool cancelled = answer.status == cancelledStatus;
    // Any status other than completed or cancelled is treated as a failure.
    const auto status = cancelled ? ImageReviewBatchStatus::cancelled : ImageReviewBatchStatus::failed;
    // A failed write takes precedence over the chunk's own ending, so even a cancelled batch then
    // ends as failed with the file error.
    if (auto written = store.writeMetadata(turn.batch, status, now(), now()); !written)
        return failure(written.error());
    if (cancelled)
        return ChatRunTerminalOutcome::cancelled();
    return ChatRunTerminalOutcome::failed(localImageReviewFinalMessage(turn.batch, turn.results, true));
}

// The report is written before the metadata, so a batch marked as completed already has its
// report. If either write fails, the turn fails although all chunks completed.
ChatRunTerminalOutcome LocalImageReviewBatchRun::succeed(const Turn &turn)
{
    const ImageReviewBatchStore store(configuration());
    if (auto report = store.writeReport(turn.batch, localImageReviewReport(turn.batch, turn.userText, turn.results));
        !report)
        return failure(report.error());
    if (auto written = store.writeMetadata(turn.batch, ImageReviewBatchStatus::completed, now(), now()); !written)
        return failure(written.error());
    // The cleanup's own failure changes nothing about this batch.
    std::ignore = store.cleanupImageCache(now());
    return ChatRunTerminalOutcome::completed(localImageReviewFinalMessage(turn.batch, turn.results, false));
}

// The caller must have tested m_chat, because the gateway path dereferences it at once.
QCoro::Task<ImageReviewChunkAnswer> LocalImageReviewBatchRun::runChunk(QString sessionKey, QString prompt, QUuid msgId,
                                                                       QString modelOverride)
{
    if (m_chunkRunner) {
        auto scripted = m_chunkRunner(sessionKey, prompt, msgId, modelOverride);
        co_return co_await std::move(scripted);
    }
    // The object lives in this coroutine's frame and so outlasts the run it is awaited for. With
    // the null token it makes its own, and a stop reaches it through the run record.
    ImageReviewChunkRun chunk(*m_chat, nullptr);
    auto running = chunk.run(sessionKey, prompt, msgId, modelOverride);
    co_return co_await std::move(running);
}

// Rewrites the turn's message in place and keeps it in the loading state, as the run is still
// going.
void LocalImageReviewBatchRun::showProgress(const Turn &turn, int completedChunks)
{
    m_chat->updateMessage(turn.msgId, localImageReviewProgressMessage(turn.batch, completedChunks),
                          ChatMessage::TaskStatus::loading, turn.agentId, turn.agentEmoji, {});
}

// A missing run record reads as no stop. The chat must be present, which callers make sure of
// after each await.
bool LocalImageReviewBatchRun::isStopRequested(const QUuid &msgId) const
{
    const std::optional<ChatRunState> run = m_chat->taskState()->run(msgId);
    return run && run->cancellationRequested;
}

// Uses the chat's clock, so batch times agree with those of the chat run, and falls back to the
// system's UTC time when the chat is gone.
QDateTime LocalImageReviewBatchRun::now() const
{
    return m_chat ? m_chat->chatRunLifecycleCoordinator()->clock().now() : QDateTime::currentDateTimeUtc();
}

ChatRunTerminalOutcome LocalImageReviewBatchRun::failure(const ImageReviewFileError &error)
{
    return ChatRunTerminalOutcome::failed(
        line("imageReview.failed", "Local image review batch failed: %@", {error.localizedDescription()}));
}

QString LocalImageReviewBatchRun::localImageReviewProgressMessage(const ImageReviewBatch &batch, int completedChunks)
{
    return replyText(I18n::t(QStringLiteral("imageReview.running"), QStringLiteral("Local image review batch is running.")),
                     {line("imageReview.batchId", "Batch ID: %@", {batch.id}),
                      line("imageReview.images", "Images: %@", {batch.imageCount}),
                      line("imageReview.chunks", "Chunks: %@/%@", {completedChunks, batch.chunkCount}),
                      line("imageReview.manifest", "Manifest: %@", {batch.manifestPath}),
                      line("imageReview.results", "Results: %@", {batch.resultsPath})});
}

// The failed flag changes only the headline. Completed chunks are counted from the results: if the
// third of five fails, three results are present and the line reads 2/5.
QString LocalImageReviewBatchRun::localImageReviewFinalMessage(const ImageReviewBatch &batch,
                                                               const QList<LocalImageReviewChunkResult> &chunkResults,
                                                               bool failed)
{
    const auto completed = std::count_if(chunkResults.cbegin(), chunkResults.cend(),
                                         [](const LocalImageReviewChunkResult &r) { return r.status == completedStatus; });
    const QString headline = failed ? I18n::t(QStringLiteral("imageReview.stopped"),
                                              QStringLiteral("Local image review batch stopped before all chunks completed."))
                                    : I18n::t(QStringLiteral("imageReview.completed"),
                                              QStringLiteral("Local image review batch completed."));
    return replyText(headline, {line("imageReview.batchId", "Batch ID: %@", {batch.id}),
                                line("imageReview.images", "Images: %@", {batch.imageCount}),
                                line("imageReview.completedChunks", "Completed chunks: %@/%@",
                                     {qint64(completed), batch.chunkCount}),
                                line("imageReview.manifest", "Manifest: %@", {batch.manifestPath}),
                                line("imageReview.chunkResults", "Chunk results: %@", {batch.resultsPath}),
                                line("imageReview.report", "Report: %@", {batch.reportPath})});
}

// Builds the report's Markdown with one section per chunk, holding its status and its full text.
QString LocalImageReviewBatchRun::localImageReviewReport(const ImageReviewBatch &batch, const QString &userText,
                                                         const QList<LocalImageReviewChunkResult> &chunkResults)
{
    // Sorts a copy, as the caller's list is const; the order of the sections then depends on the
    // chunk index and not on the order of arrival.
    QList<LocalImageReviewChunkResult> sorted = chunkResults;
    std::stable_sort(sorted.begin(), sorted.end(), [](const LocalImageReviewChunkResult &a,
                                                      const LocalImageReviewChunkResult &b) {
        return a.chunkIndex < b.chunkIndex;
    });
    QStringList sections;
    // Headings count from 1, so chunk index 0 appears as "## Chunk 1".
    for (const LocalImageReviewChunkResult &result : sorted)
        sections << QStringLiteral("## Chunk ") + QString::number(result.chunkIndex + 1) + QStringLiteral("\n\nStatus: ")
                        + result.status + QStringLiteral("\n\n") + result.text;
    return QStringLiteral("# Local Image Review Batch\n\nBatch ID: ") + batch.id + QStringLiteral("\nImages: ")
         + QString::number(batch.imageCount) + QStringLiteral("\nChunks: ") + QString::number(batch.chunkCount)
         + QStringLiteral("\nRequest: ") + userText + QStringLiteral("\n\n") + sections.join(QStringLiteral("\n\n"));
}
