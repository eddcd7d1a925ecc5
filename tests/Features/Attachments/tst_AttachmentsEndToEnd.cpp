#include "ChatTestDoubles.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include "Core/Gateway/GatewayClient.h"
#include "Features/Attachments/Services/AttachmentProcessor.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

// The contents of every user message the stand-in wrote into its transcripts.
QStringList userMessagesInTranscripts(const TestHome &home)
{
    QStringList contents;
    // Without a sessions folder the iterator has no entries, so the result is an empty list.
    // Subfolders are not entered.
    QDirIterator files(home.filePath(".orvane/agents/main/sessions"), {"*.jsonl"}, QDir::Files);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The newline at the end of a file yields an empty last piece. It parses to an empty
        // object without a role, so blank or malformed lines drop out here without a check of
        // their own.
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QJsonObject message = QJsonDocument::fromJson(line).object().value("message").toObject();
            if (message.value("role").toString() == QLatin1String("user"))
                contents << message.value("content").toString();
        }
    }
    return contents;
}

} // namespace

// An ordinary turn's attachments through the real gateway client to the stand-in core.
class tst_AttachmentsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imagesTravelInlineAndTheManifestFollowsTheText()
    {
        TestHome home;
        StandInGateway standIn(home);
        QVERIFY2(standIn.start(), standIn.output().constData());
        GatewayClient client(standIn.port(), standIn.token());
        client.setClockScale(0.05);
        FakeDashboard dashboard;
        ChatViewModel chat(dashboard.links());
        chat.setInjectedGateway(&client);
        client.connect();
        QTRY_VERIFY_WITH_TIMEOUT(client.isConnected(), 10000);

        QImage picture(16, 9, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(home.filePath("first.png")));
        QVERIFY(picture.save(home.filePath("second.png")));
        home.writeFile("spec.pdf", "%PDF-1.4\n");
        const QList<QUrl> attachments{QUrl::fromLocalFile(home.filePath("first.png")),
                                      QUrl::fromLocalFile(home.filePath("second.png")),
                                      QUrl::fromLocalFile(home.filePath("spec.pdf"))};
        // The fenced block travels inside the message text. The reply must come back with
        // inline=2, since the two PNGs count as inline and the PDF does not.
        const QString text =
            QStringLiteral("Have a look.\n```standin\n{\"steps\":[{\"say\":\"inline={{attachments}}\"}]}\n```");

        chat.sendChatMessage(text, attachments);
        QTRY_VERIFY_WITH_TIMEOUT(chat.runtimeState()->messages("main").size() == 2, 5000);
        const QUuid replyId = chat.runtimeState()->messages("main").last().id;
        // The run leaves the task state when the turn is over, and the reply is fetched again
        // after that so its status and content are final.
        QTRY_VERIFY_WITH_TIMEOUT(!chat.taskState()->run(replyId), 20000);

        const ChatMessage reply = chat.runtimeState()->messages("main").last();
        QCOMPARE(reply.taskStatus, ChatMessage::TaskStatus::completed);
        QVERIFY2(reply.content.contains("inline=2"), qPrintable(reply.content));
        const QString manifest = AttachmentProcessor().process(attachments).manifestText;
        QVERIFY(manifest.startsWith("\n\nAttachment manifest:"));
        QVERIFY(manifest.contains("  filename: spec.pdf\n"));
        // A list of one also proves that the message was written once, with the manifest directly
        // behind the text.
        QCOMPARE(userMessagesInTranscripts(home), QStringList{text + manifest});
    }
};

QTEST_GUILESS_MAIN(tst_AttachmentsEndToEnd)
#include "tst_AttachmentsEndToEnd.moc"
