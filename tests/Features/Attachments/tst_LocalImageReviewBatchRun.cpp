/*
 * Drives the batch runner without a gateway: a harness hands it scripted chunk answers and records
 * what the runner asked for. A test seeds files and answers, calls run(), waits for the finished
 * flag, and then compares the reply, the task state and the batch folder on disk. The chunk
 * callback gives a test a point in the middle of a chunk from which it can ask for a stop. One
 * test needs no harness and checks only the final text in both languages.
 */
#include "ImageReviewRunHarness.h"

#include "Features/Attachments/ImageReviewRun/LocalImageReviewBatchRun.h"
#include "Features/Attachments/Services/ImageReviewBatchStore.h"
#include "Features/Markdown/MarkdownRichText.h"
#include "Localization/LanguageManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// A batch turn of agent "Main" whose chunks answer as scripted.
struct BatchHarness : ChatHarness
{
    Turn turn;
    // Taken by chunk index; a chunk beyond the end of the list gets a completed answer, so a test
    // scripts only as far as it matters.
    QList<ImageReviewChunkAnswer> answers;
    // Called while the chunk counts as running, before its answer is returned.
    std::function<void(int chunk)> duringChunk;
    // Its size is also the index of the next chunk, so nothing else may append to it.
    QStringList sessionKeys;
    QStringList progressSeen; // the reply's chunk count when each chunk starts
    bool finished = false;
    // Declared last because its callback uses the members above, which must exist before it and
    // outlive it.
    LocalImageReviewBatchRun batchRun{chat, [this](QString sessionKey, QString, QUuid msgId, QString) {
                                          return answer(sessionKey, msgId);
                                      }};

    // startTurn registers an ordinary run. Its state is copied, marked as a batch and registered
    // again under the same reply id, so the old entry is removed first.
    BatchHarness()
    {
        turn = startTurn(ChatRunPhase::of(ChatRunPhase::Case::preparing), ChatRunPlacement::foreground,
                         QStringLiteral("Main"));
        ChatRunState run = turn.run;
        run.executionKind = ChatRunExecutionKind::localImageReviewBatch;
        tasks().removeRun(turn.reply.id);
        tasks().registerRun(run);
    }

    // Stands in for one chunk's trip to the agent. The index is read before the key is appended,
    // so the first call is chunk 0 and answers "chunk 1 ok" by default. The parameters are taken
    // by value so that the coroutine owns them.
    QCoro::Task<ImageReviewChunkAnswer> answer(QString sessionKey, QUuid msgId)
    {
        const int chunk = int(sessionKeys.size());
        sessionKeys << sessionKey;
        // Cuts the count out of the live reply: from "\nChunks: 1/3  \n" it keeps "1/3". Trimming
        // drops the two spaces that make the Markdown line break.
        progressSeen << liveMessage(msgId).content.section(QStringLiteral("\nChunks: "), 1).section(u'\n', 0, 0).trimmed();
        if (duringChunk)
            duringChunk(chunk);
        co_return answers.value(chunk, ImageReviewChunkAnswer::completed(QStringLiteral("chunk %1 ok").arg(chunk + 1)));
    }

    // Two-digit names such as 07.png make name order equal number order for up to a hundred files.
    // Returns the folder to attach.
    QString images(int count)
    {
        for (int i = 0; i < count; ++i)
            home.writeFile(QStringLiteral("Shots/%1.png").arg(i, 2, 10, QLatin1Char('0')), QByteArray::number(i));
        return home.filePath(QStringLiteral("Shots"));
    }
    // Returns without waiting for the batch to end, so the caller must wait for finished before it
    // looks at results. It may also act in between, as the test that stops during copying does.
    void run(const QString &folder, const QString &text = QStringLiteral("Please review these photos"))
    {
        batchRun.runLocalImageReviewBatch(text, {QUrl::fromLocalFile(folder)}, turn.reply.id, QStringLiteral("Main"),
                                          std::nullopt)
            .then([this] { finished = true; });
    }
    QString root() const { return ImageReviewBatchStore::defaultRootDirectory(); }
    // The batch folder this run made (not the seeded old one).
    QDir batchFolder() const
    {
        for (const QString &name : QDir(root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (name != QLatin1String("old"))
                return QDir(QDir(root()).filePath(name));
        return QDir();
    }
    // Empty when batch.json cannot be opened, so a missing file fails a comparison instead of
    // passing as some status.
    QString status() const
    {
        QFile file(batchFolder().filePath("batch.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object().value("status").toString()
                                              : QString();
    }
    // Counts line ends, one for each recorded chunk; a missing file counts as 0.
    int resultLines() const
    {
        QFile file(batchFolder().filePath("results.jsonl"));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    // A completed batch from 40 days ago whose copies the cleanup takes.
    QString seedOldBatch()
    {
        // Aged by the harness clock rather than the system's, so the 40 days hold whatever the
        // real date is.
        const QDateTime old = clock.now().addDays(-40);
        ImageReviewBatchMetadata metadata;
        metadata.id = QStringLiteral("old");
        metadata.status = ImageReviewBatchStatus::completed;
        metadata.createdAt = old;
        metadata.completedAt = old;
        // This spells out the folder that root() returns. If the two drifted apart, the runner's
        // cleanup would not find the old batch.
        home.writeFile(".local/share/Quorvax/ImageReviewBatches/old/batch.json",
                       QJsonDocument(metadata.toJson()).toJson());
        return home.writeFile(".local/share/Quorvax/ImageReviewBatches/old/input/0-x/a.png", "old");
    }
};

} // namespace

// A whole batch turn with scripted chunk answers.
class tst_LocalImageReviewBatchRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The reply's texts come from the string tables, and its lines stay lines
    // once it shows as Markdown.
    void theFinalReplyKeepsItsLinesInEitherLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("chunks");
        QTest::newRow("English") << "en" << "Local image review batch completed." << "Completed chunks: 2/2";
        QTest::newRow("Chinese") << "zh-Hans" << "本地图片批量审阅已完成。" << "已完成分块：2/2";
    }

    void theFinalReplyKeepsItsLinesInEitherLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, headline);
        QFETCH(QString, chunks);
        ImageReviewBatch batch;
        batch.id = "b1";
        batch.imageCount = 12;
        batch.chunkCount = 2;
        batch.manifestPath = "/home/me/.orvane/media/image-review/b1/manifest.jsonl";
        batch.resultsPath = "/home/me/.orvane/media/image-review/b1/results.jsonl";
        batch.reportPath = "/home/me/.orvane/media/image-review/b1/report.md";
        LanguageManager::shared()->setSelectedLanguage(language);
        const QString text = LocalImageReviewBatchRun::localImageReviewFinalMessage(
            batch, {{0, "completed", "a"}, {1, "completed", "b"}}, false);
        // The language is shared by the whole process and a failing check returns at once, so it
        // is set back before the first check. Otherwise later tests would see Chinese texts.
        LanguageManager::shared()->setSelectedLanguage("en");
        QVERIFY2(text.startsWith(headline + "\n\n"), qPrintable(text));
        QVERIFY2(text.contains(chunks), qPrintable(text));
        QVERIFY(language == "en" || !text.contains("Completed"));
        const QString html = MarkdownRichText::toHtml(text);
        // Five breaks join the six detail lines below the headline. A line without its two
        // trailing spaces would run into the next one and lower the count.
        QCOMPARE(html.count("<br />"), 5);
        QVERIFY2(html.contains(batch.reportPath), qPrintable(html));
    }

    void twentyImagesComplete()
    {
        BatchHarness h;
        const QString oldCopy = h.seedOldBatch();
        h.run(h.images(20));
        QTRY_VERIFY(h.finished);

        // Each value is read as a chunk starts, so it counts the chunks already finished: none
        // before the first, two before the third.
        QCOMPARE(h.progressSeen, (QStringList{"0/3", "1/3", "2/3"}));
        QCOMPARE(h.sessionKeys.size(), 3);
        const QString id = h.batchFolder().dirName();
        // The agent's name is lower-cased in the key, and the chunk suffix is zero-based, so the
        // third chunk ends in 0002.
        QCOMPARE(h.sessionKeys.last(), "agent:main:image-review-" + id + "-0002");
        const ChatMessage reply = h.liveMessage(h.turn.reply.id);
        QCOMPARE(reply.taskStatus, ChatMessage::TaskStatus::completed);
        // Each line ends in a Markdown line break, so the finished reply keeps its lines.
        QVERIFY2(reply.content.startsWith("Local image review batch completed.\n\nBatch ID: " + id + "  \nImages: 20  \n"
                                          "Completed chunks: 3/3  \n"),
                 qPrintable(reply.content));
        // The last line carries no trailing break, and the path is that of the report actually
        // written.
        QVERIFY(reply.content.endsWith("  \nReport: " + h.batchFolder().filePath("report.md")));
        QVERIFY(!h.tasks().run(h.turn.reply.id));
        QCOMPARE(h.status(), QStringLiteral("completed"));
        QCOMPARE(h.resultLines(), 3);

        QFile report(h.batchFolder().filePath("report.md"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        // The exact text fixes the layout: a header block, then one section per chunk, numbered
        // from one and parted by blank lines, with no newline at the end.
        QCOMPARE(QString::fromUtf8(report.readAll()),
                 "# Local Image Review Batch\n\nBatch ID: " + id
                     + "\nImages: 20\nChunks: 3\nRequest: Please review these photos\n\n"
                       "## Chunk 1\n\nStatus: completed\n\nchunk 1 ok\n\n"
                       "## Chunk 2\n\nStatus: completed\n\nchunk 2 ok\n\n"
                       "## Chunk 3\n\nStatus: completed\n\nchunk 3 ok");
        // The cleanup ran: the old batch lost its copies and kept its files.
        QVERIFY(!QFileInfo::exists(oldCopy));
        QVERIFY(QFileInfo::exists(h.root() + "/old/batch.json"));
        // The batch that set off the cleanup must keep its own copies.
        QVERIFY(QFileInfo::exists(h.batchFolder().filePath("input")));
    }

    // The second of three chunks fails, so the third is never asked for and two session keys are
    // seen.
    void failedChunkStopsTheBatch()
    {
        BatchHarness h;
        const QString oldCopy = h.seedOldBatch();
        h.answers = {ImageReviewChunkAnswer::completed("one"), ImageReviewChunkAnswer::failed("model refused")};
        h.run(h.images(17));
        QTRY_VERIFY(h.finished);

        QCOMPARE(h.sessionKeys.size(), 2);
        const ChatMessage reply = h.liveMessage(h.turn.reply.id);
        // The turn itself still ends as completed; the failure shows in the warning text and in
        // the status in batch.json.
        QCOMPARE(reply.taskStatus, ChatMessage::TaskStatus::completed);
        QVERIFY2(reply.content.startsWith("⚠️ Local image review batch stopped before all chunks completed."),
                 qPrintable(reply.content));
        // Counts successes only, which gives 1, while the results file below holds 2 lines because
        // the failed chunk is recorded too.
        QVERIFY(reply.content.contains("\nCompleted chunks: 1/3  \n"));
        QCOMPARE(h.status(), QStringLiteral("failed"));
        QVERIFY(!h.batchFolder().exists("report.md"));
        QCOMPARE(h.resultLines(), 2);
        // Old copies are left alone after a failed batch; the cleanup follows a completed one.
        QVERIFY(QFileInfo::exists(oldCopy));
    }

    void stopDuringAChunkTakesEffectAtTheBoundary()
    {
        BatchHarness h;
        // Asks for the stop inside the second chunk. That chunk still delivers its answer and is
        // recorded, and the request is honoured before the third would start, hence 2/3 and two
        // result lines.
        h.duringChunk = [&h](int chunk) {
            if (chunk == 1)
                h.tasks().applyRunEvent(h.turn.reply.id, ChatRunEvent::of(ChatRunEvent::Case::cancellationRequested));
        };
        h.run(h.images(17));
        QTRY_VERIFY(h.finished);

        QCOMPARE(h.sessionKeys.size(), 2);
        const ChatMessage reply = h.liveMessage(h.turn.reply.id);
        QCOMPARE(reply.taskStatus, ChatMessage::TaskStatus::cancelled);
        QVERIFY2(reply.content.contains("\nChunks: 2/3  \n"), qPrintable(reply.content));
        QCOMPARE(h.status(), QStringLiteral("cancelled"));
        QVERIFY(!h.batchFolder().exists("report.md"));
        QCOMPARE(h.resultLines(), 2);
    }

    // Here nobody asks the task state to stop: the chunk's own answer says cancelled, and that
    // alone ends the batch. Its result is still written, which gives one line.
    void cancelledChunkEndsTheBatchAndIsRecorded()
    {
        BatchHarness h;
        h.answers = {ImageReviewChunkAnswer::cancelled("partial")};
        h.run(h.images(9));
        QTRY_VERIFY(h.finished);
        QCOMPARE(h.sessionKeys.size(), 1);
        QCOMPARE(h.liveMessage(h.turn.reply.id).taskStatus, ChatMessage::TaskStatus::cancelled);
        QCOMPARE(h.status(), QStringLiteral("cancelled"));
        QCOMPARE(h.resultLines(), 1);
    }

    void noImagesFailsWithoutAFolder()
    {
        BatchHarness h;
        h.home.writeFile("Docs/a.pdf", "pdf");
        h.run(h.home.filePath("Docs"));
        QTRY_VERIFY(h.finished);
        QCOMPARE(h.liveMessage(h.turn.reply.id).content,
                 QStringLiteral("⚠️ No supported image files were found in the uploaded attachments."));
        // The check for images comes before anything is created, so not even the root folder of
        // the batches may appear.
        QVERIFY(!QFileInfo::exists(h.root()));
        QVERIFY(h.sessionKeys.isEmpty());
    }

    void stopWhileCopyingLeavesThePendingBatch()
    {
        BatchHarness h;
        h.run(h.images(3));
        // Cancelled right after run() returns, before the event loop has had a chance to finish
        // the copying. No chunk is started, and batch.json keeps the pending status it was first
        // written with.
        h.chat.cancelChat(h.turn.reply.id);
        QTRY_VERIFY(h.finished);
        QCOMPARE(h.liveMessage(h.turn.reply.id).taskStatus, ChatMessage::TaskStatus::cancelled);
        QVERIFY(h.sessionKeys.isEmpty());
        QCOMPARE(h.status(), QStringLiteral("pending"));
    }
};

// A core application is enough: the waits need an event loop but no display.
QTEST_GUILESS_MAIN(tst_LocalImageReviewBatchRun)
#include "tst_LocalImageReviewBatchRun.moc"
