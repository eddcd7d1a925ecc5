#include "PendingEvents.h"
#include "QmlWarningGuard.h"
#include "StandInGateway.h"
#include "TestHome.h"
#include "TestOwnedProcess.h"

#include "App/AppServices.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/Services/InFlightRunStore.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Chat/State/ChatComposerState.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <memory>

// The real app objects through the failures of a reply: its gateway killed
// and started again, and the app itself killed and started again.
class tst_ChatFailuresEndToEnd : public QObject
{
    Q_OBJECT

private:
    // transcriptReply() spells this name out again in its folder path, so the two have to change
    // together.
    static inline const QString agent = QStringLiteral("main");

    // A reply that takes a few seconds: time to kill something in the middle.
    static QString slowReply()
    {
        // The fenced block is the script for the reply. The second step has 12 chunks against 3 in
        // the first, so a test that waits for "First part" still has most of the reply ahead of
        // it. The leading space in the second step keeps the two sentences apart once they are
        // joined.
        return QStringLiteral("Write it slowly.\n```standin\n"
                              R"({"steps":[{"say":"First part of the answer.","chunks":3,"delayMs":80},)"
                              R"({"say":" Second part, streamed on.","chunks":12,"delayMs":150}]})"
                              "\n```");
    }

    // standIn is built from home, so home has to be declared first. Destruction runs the other
    // way: the services go first, then the gateway, and the folder last.
    struct Home
    {
        TestHome home;
        StandInGateway standIn{home};
        std::unique_ptr<AppServices> services;

        // Set in the constructor so that the token is in place before every start(), including the
        // restart after the kill.
        Home() { standIn.setToken(QStringLiteral("gw-secret")); }

        // Needs a running gateway. The services are built here and not together with Home, so that
        // another process can use the home folder first. Returns false if the queued calls do not
        // get through or the client is not connected within 15 seconds.
        bool startApp()
        {
            services = std::make_unique<AppServices>();
            parts().composer->setActiveComposerModel(QString());
            // The dashboard's first look at the service comes queued and
            // disconnects the client; let it pass before connecting.
            if (!PendingEvents::waitForQueuedCalls(dashboard()))
                return false;
            // Set before connect() so that the scale already applies to the first connection
            // attempt.
            parts().gateway->setClockScale(0.05);
            parts().gateway->connect();
            return QTest::qWaitFor([this] { return parts().gateway->isConnected(); }, 15000);
        }

        // This and the accessors below dereference services, which is null until startApp() has
        // created it.
        DashboardViewModel *dashboard() const { return services->dashboardViewModel(); }
        const DashboardWindow &parts() const { return services->dashboardWindow(); }
        QList<ChatMessage> live() const { return parts().chat->runtimeState()->messages(agent); }
        // Also true before a run has begun, so on its own it does not prove that a reply has
        // finished.
        bool runsEnded() const { return parts().chat->taskState()->inflightSessionIds().isEmpty(); }

        // The assistant's text in the core's transcript of the chat (the last reply).
        QString transcriptReply(const QUuid &sessionId) const
        {
            // Works in two steps: sessions.json maps the chat's session key to an entry, and that
            // entry's sessionFile names the transcript. The result is an empty string if either
            // file cannot be opened.
            const QDir folder(home.filePath(QStringLiteral(".orvane/agents/main/sessions")));
            QFile indexFile(folder.filePath(QStringLiteral("sessions.json")));
            if (!indexFile.open(QIODevice::ReadOnly))
                return {};
            const QJsonObject index = QJsonDocument::fromJson(indexFile.readAll()).object();
            const QString key = parts().chat->sessionKeyForAgent(agent, sessionId);
            // A key missing from the index gives an empty file name here; open() then fails and
            // the result is empty.
            QFile file(index.value(key).toObject().value(QStringLiteral("sessionFile")).toString());
            if (!file.open(QIODevice::ReadOnly))
                return {};
            QString reply;
            // The piece after the last newline is empty. It parses to an empty object without a
            // role and is skipped like a user line.
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QJsonObject message = QJsonDocument::fromJson(line).object().value(QStringLiteral("message")).toObject();
                if (message.value(QStringLiteral("role")).toString() != QLatin1String("assistant"))
                    continue;
                // Starting again at each assistant message is what makes the last one win.
                reply.clear();
                const QJsonValue content = message.value(QStringLiteral("content"));
                // Content is either plain text or a list of parts. toArray() on a string gives an
                // empty array, so the loop below adds nothing in that case.
                if (content.isString())
                    reply = content.toString();
                for (const QJsonValue &part : content.toArray())
                    reply += part.toObject().value(QStringLiteral("text")).toString();
            }
            return reply;
        }

        // Lets the running app's store finish its writes before a newly built store loads the
        // chat; otherwise the load could come ahead of the reply's last save. Empty both when the
        // chat cannot be loaded and when it holds no message with this id.
        std::optional<ChatMessage> savedReply(const QUuid &sessionId, const QUuid &replyId) const
        {
            parts().navigation->chatSessionStore()->waitForPendingWrites();
            const auto saved = ChatSessionStore().loadSession(sessionId);
            if (!saved)
                return std::nullopt;
            const qsizetype index = ChatMessage::indexOf(saved->messages, replyId);
            return index < 0 ? std::nullopt : std::optional(saved->messages[index]);
        }

        // Every JSON file below the home folder (the core's transcripts line by line).
        QStringList unreadableJsonFiles() const
        {
            QStringList unreadable;
            // QDir::Hidden is needed for the iterator to enter folders that start with a dot, such
            // as .orvane.
            QDirIterator files(home.path(), {QStringLiteral("*.json"), QStringLiteral("*.jsonl")}, QDir::Files | QDir::Hidden,
                               QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                QFile file(path);
                if (!file.open(QIODevice::ReadOnly)) {
                    unreadable.append(path);
                    continue;
                }
                const QByteArray content = file.readAll();
                // A .json file is one document, a .jsonl file one document per line. A transcript
                // cut off in the middle of its last line is therefore reported, while its blank
                // lines are passed over. An empty .json file counts as unreadable.
                const QList<QByteArray> documents = path.endsWith(QLatin1String(".jsonl")) ? content.split('\n') : QList{content};
                for (const QByteArray &document : documents) {
                    QJsonParseError error;
                    if (path.endsWith(QLatin1String(".jsonl")) && document.trimmed().isEmpty())
                        continue;
                    QJsonDocument::fromJson(document, &error);
                    if (error.error != QJsonParseError::NoError) {
                        unreadable.append(path + QStringLiteral(": ") + error.errorString());
                        // One entry per file is enough; the remaining lines are not parsed.
                        break;
                    }
                }
            }
            return unreadable;
        }
    };

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    void init()
    {
        // QtTest calls init() before each test function, and a skip in here skips the function
        // that was about to run.
        if (!QFile::exists(QStringLiteral(ZORVATH_SOURCE_DIR "/tools/orvane-core/orvane.mjs")))
            QSKIP("the stand-in core is not in this checkout");
    }

    // The gateway dies while the reply streams and comes back: the run ends
    // with the transcript's text, in the window and in the chat's file.
    void gatewayKilledDuringAReplyIsReconciled()
    {
        Home h;
        QVERIFY2(h.standIn.start(), h.standIn.output().constData());
        QVERIFY(h.startApp());
        h.parts().chat->sendChatMessage(slowReply(), {});
        // The two messages are the question and its reply. Waiting for text from the first step
        // puts the kill inside the stream, when the reply already has its id.
        QTRY_VERIFY_WITH_TIMEOUT(h.live().size() == 2 && h.live().last().content.contains(QStringLiteral("First part")), 15000);
        const QUuid session = h.parts().sessions->selectedSessionId(agent).value_or(QUuid());
        const QUuid replyId = h.live().last().id;

        ::kill(pid_t(h.standIn.pid()), SIGKILL);
        // SIGKILL cannot be caught, so the core had no chance to finish its files or close the
        // connection in order. stop() comes before the same object is started again.
        h.standIn.stop();
        // Seeing the client disconnected first makes sure that the run's end below comes after a
        // real loss of the connection.
        QTRY_VERIFY_WITH_TIMEOUT(!h.parts().gateway->isConnected(), 10000);
        // The test does not call connect() again: whatever ends the run has to come from the app
        // itself.
        QVERIFY2(h.standIn.start(), h.standIn.output().constData());

        QTRY_VERIFY_WITH_TIMEOUT(h.runsEnded(), 30000);
        const QString transcript = h.transcriptReply(session);
        // Checked before the comparison below, because any text starts with an empty one and a
        // missing transcript would pass there.
        QVERIFY(transcript.startsWith(QStringLiteral("First part")));
        const ChatMessage shown = h.live().last();
        // The same id shows that the streaming message itself was completed and not replaced by a
        // second one.
        QCOMPARE(shown.id, replyId);
        // The window may hold more than the transcript, but not less: "First part of the answer.
        // Second" passes against "First part of the answer.", the reverse does not.
        QVERIFY2(shown.content.startsWith(transcript), qPrintable(shown.content + QStringLiteral(" / ") + transcript));
        QCOMPARE(shown.taskStatus, ChatMessage::TaskStatus::completed);
        QTRY_VERIFY_WITH_TIMEOUT(h.savedReply(session, replyId) && h.savedReply(session, replyId)->content == shown.content, 5000);
        // The stored record must be gone too, as a later start reads it to find unfinished runs.
        QVERIFY(h.parts().chat->inFlightRuns()->read().isEmpty());
    }

    // The app is killed while the reply streams; started again it finds the
    // run, reconciles it with the transcript, and every file still reads.
    void appKilledDuringAReplyRecoversTheRun()
    {
        Home h;
        QVERIFY2(h.standIn.start(), h.standIn.output().constData());
        QProcess host;
        host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithThisTest(host);
        host.start(QStringLiteral(CHAT_APP_HOST), {h.home.path(), slowReply()});
        QVERIFY(host.waitForStarted());
        // A failed QVERIFY returns from the function at once. The guard is declared after host and
        // h, so it ends the process before either of them is destroyed.
        const auto killHost = qScopeGuard([&host] {
            host.kill();
            host.waitForFinished();
        });
        // The app's console lines go to standard output too.
        QByteArray output;
        QByteArray line;
        QVERIFY2(QTest::qWaitFor([&] {
                     output += host.readAllStandardOutput();
                     for (const QByteArray &printed : output.split('\n')) {
                         // A line counts only once its newline has arrived. Output can come in
                         // pieces, and "streaming 3f2a" without the newline may be half of an id.
                         if (printed.startsWith("streaming ") && output.contains(printed + '\n'))
                             line = printed;
                     }
                     // A host that has ended also stops the wait. The line is then empty and the
                     // comparison below fails, instead of the test waiting out the 30 seconds.
                     return !line.isEmpty() || host.state() == QProcess::NotRunning;
                 }, 30000),
                 output.right(3000).constData());
        // The line reads "streaming", session id, reply id. value() gives an empty array for a
        // missing field, where an index would go out of range.
        const QList<QByteArray> fields = line.trimmed().split(' ');
        QCOMPARE(fields.value(0), QByteArray("streaming"));
        const QUuid session(QString::fromLatin1(fields.value(1)));
        const QUuid replyId(QString::fromLatin1(fields.value(2)));
        ::kill(pid_t(host.processId()), SIGKILL);
        QVERIFY(host.waitForFinished(10000));
        // Proves that the signal ended the host. Had it finished by itself before the kill, this
        // would be NormalExit and the test would not have covered a crash.
        QCOMPARE(host.exitStatus(), QProcess::CrashExit);

        QVERIFY(h.startApp());
        // Waited for before runsEnded(), which could be true before the new app has taken up the
        // run.
        QTRY_VERIFY_WITH_TIMEOUT(h.parts().chat->inFlightRuns()->read().isEmpty(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(h.runsEnded(), 30000);
        const QString transcript = h.transcriptReply(session);
        // Only the app was killed, not the core, so the transcript is expected to reach the second
        // sentence.
        QVERIFY2(transcript.contains(QStringLiteral("Second part, streamed on.")), qPrintable(transcript));
        QTRY_VERIFY_WITH_TIMEOUT(h.savedReply(session, replyId) && h.savedReply(session, replyId)->content == transcript, 10000);
        // Dereferenced without a check because the wait above has just found the reply.
        QCOMPARE(h.savedReply(session, replyId)->taskStatus, ChatMessage::TaskStatus::completed);
        QVERIFY(h.parts().navigation->chatSessionStore()->sessions(agent, true).size() >= 1);
        // Comes after savedReply() has waited for the app's writes, so that a chat file still
        // being written is not taken for a broken one.
        const QStringList unreadable = h.unreadableJsonFiles();
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(tst_ChatFailuresEndToEnd)
#include "tst_ChatFailuresEndToEnd.moc"
