#include "ChatTestDoubles.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include "Core/Gateway/GatewayClient.h"
#include "Features/Attachments/ImageReviewRun/LocalImageReviewBatchRun.h"
#include "Features/Attachments/Services/ImageReviewBatchStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// A batch turn through the real gateway client, chunk by chunk, against the stand-in core.
class tst_ImageReviewEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderOfSeventeenImages_data()
    {
        QTest::addColumn<bool>("secondChunkFails");
        QTest::newRow("every chunk reviewed") << false;
        QTest::newRow("the second chunk fails") << true;
    }
    void folderOfSeventeenImages()
    {
        QFETCH(bool, secondChunkFails);
        TestHome home;
        if (secondChunkFails)
            home.writeFile(".orvane/standin/rules.json",
                           R"({"rules":[{"match":{"contains":"Chunk: 2/3"},"reply":{"steps":[],"end":{"error":"Chunk refused"}}}]})");
        StandInGateway standIn(home);
        QVERIFY2(standIn.start(), standIn.output().constData());
        GatewayClient client(standIn.port(), standIn.token());
        client.setClockScale(0.05);
        FakeDashboard dashboard;
        ChatViewModel chat(dashboard.links());
        // The chat is given a plain pointer, so the client is declared before it and outlives it.
        chat.setInjectedGateway(&client);
        chat.setLocalImageReviewBatchRunner(std::make_shared<LocalImageReviewBatchRun>(chat));
        client.connect();
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 10000);
        // Each file holds just its number, not picture data, so the names alone make these images.
        // With i % 3 they spread over Person0, Person1 and Person2 as 6, 6 and 5 files.
        for (int i = 0; i < 17; ++i)
            home.writeFile(QStringLiteral("Photos/Person%1/%2.png").arg(i % 3).arg(i), QByteArray::number(i));

        chat.sendChatMessage(QStringLiteral("Please review these photos"), {QUrl::fromLocalFile(home.filePath("Photos"))});
        // The two messages are the user's own and the reply, whose id is also the key of the run
        // in the task state.
        QTRY_VERIFY_WITH_TIMEOUT(chat.runtimeState()->messages("main").size() == 2, 5000);
        const QUuid replyId = chat.runtimeState()->messages("main").last().id;
        QTRY_VERIFY_WITH_TIMEOUT(!chat.taskState()->run(replyId), 30000);

        const QDir batches(ImageReviewBatchStore::defaultRootDirectory());
        const QStringList folders = batches.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(folders.size(), 1);
        const QDir batch(batches.filePath(folders.first()));
        QFile metadata(batch.filePath("batch.json"));
        QVERIFY(metadata.open(QIODevice::ReadOnly));
        const QString status = QJsonDocument::fromJson(metadata.readAll()).object().value("status").toString();
        QFile results(batch.filePath("results.jsonl"));
        QVERIFY(results.open(QIODevice::ReadOnly));
        const ChatMessage reply = chat.runtimeState()->messages("main").last();
        if (secondChunkFails) {
            QCOMPARE(status, QStringLiteral("failed"));
            QVERIFY2(reply.content.contains("stopped before all chunks completed"), qPrintable(reply.content));
            QVERIFY(!batch.exists("report.md"));
            // The failed chunk is recorded as well as the first one, and the third is not started.
            QCOMPARE(results.readAll().count('\n'), 2);
            return;
        }
        QCOMPARE(status, QStringLiteral("completed"));
        QVERIFY2(reply.content.startsWith("Local image review batch completed."), qPrintable(reply.content));
        QVERIFY(reply.content.contains("Completed chunks: 3/3"));
        QCOMPARE(results.readAll().count('\n'), 3);
        QFile report(batch.filePath("report.md"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        // The answer received over the gateway stands directly below the chunk's status line.
        QVERIFY(text.contains("## Chunk 3\n\nStatus: completed\n\n{\"results\":"));
        QVERIFY(text.contains("Stand-in review: no issues found."));
    }
};

QTEST_GUILESS_MAIN(tst_ImageReviewEndToEnd)
#include "tst_ImageReviewEndToEnd.moc"
