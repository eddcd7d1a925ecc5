#include "PendingEvents.h"
#include "QmlWarningGuard.h"
#include "StandInGateway.h"
#include "TestHome.h"

#include "App/AppServices.h"
#include "Core/Gateway/GatewayClient.h"
#include "Features/Chat/State/ChatRuntimeState.h"
#include "Features/Chat/State/TaskActivityState.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Dashboard/DashboardViewModel.h"
#include "Features/Sessions/Models/ChatSession.h"
#include "Features/Sessions/Services/ChatSessionStore.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "Features/Sessions/Transcripts/ChatRewind.h"
#include "Features/Sessions/ViewModels/SessionNavigationViewModel.h"
#include "Features/Chat/State/ChatComposerState.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <memory>

// Chats of the app as the service container wires them, against the stand-in
// core: a run left in the background, a stopped run and a rewound message.
class tst_ChatSessionsEndToEnd : public QObject
{
    Q_OBJECT

private:
    static inline const QString agent = QStringLiteral("main");

    // home comes first because standIn is built from it. Members are destroyed in reverse, so the
    // services end while the core and its folder still exist.
    struct App
    {
        TestHome home;
        StandInGateway standIn{home};
        std::unique_ptr<AppServices> services;

        bool start()
        {
            // The token has to be set before the core starts and before the services are built.
            standIn.setToken(QStringLiteral("gw-secret"));
            if (!standIn.start()) {
                // The caller sees only false, so the core's own output is printed here to show why
                // it did not start.
                qWarning() << standIn.output();
                return false;
            }
            services = std::make_unique<AppServices>();
            // This core has no hosted provider configured: follow its default model.
            parts().composer->setActiveComposerModel(QString());
            // The dashboard's first look at the service (not watched here) comes
            // queued and disconnects the client; let it pass before connecting.
            if (!PendingEvents::waitForQueuedCalls(dashboard()))
                return false;
            // Comes before connect() so that the first attempt already uses this scale.
            parts().gateway->setClockScale(0.05);
            parts().gateway->connect();
            // qWaitFor keeps the event loop running; a plain sleep would keep the connection from
            // being made.
            return QTest::qWaitFor([this] { return parts().gateway->isConnected(); }, 10000);
        }

        DashboardViewModel *dashboard() const { return services->dashboardViewModel(); }
        const DashboardWindow &parts() const { return services->dashboardWindow(); }
        ChatViewModel *chat() const { return parts().chat; }
        // Looked up by agent and not by chat, so after a switch it returns the messages of the
        // chat now open.
        QList<ChatMessage> live() const { return parts().chat->runtimeState()->messages(agent); }
        // Covers the runs of background chats too, not just the open one. It is also true before a
        // run has started, so the tests first wait for the reply to appear.
        bool runsEnded() const { return parts().chat->taskState()->inflightSessionIds().isEmpty(); }
        // What the newest reply has streamed so far.
        QString streamedText() const
        {
            // Stream states are kept by message id, and a reply without one gives an empty string.
            // live() must not be empty, as last() needs an element; callers wait for two messages
            // first.
            const auto &streams = parts().chat->runtimeState()->activeStreamStatesByMessageId();
            const auto stream = streams.constFind(live().last().id);
            return stream == streams.constEnd() ? QString() : stream->visibleDraftText;
        }

        // A null id stands for no selected chat.
        QUuid openSession() const { return parts().sessions->selectedSessionId(agent).value_or(QUuid()); }

        // The core's transcript of one of the agent's chats, one JSON object a line.
        QList<QJsonObject> transcript(const QUuid &sessionId) const
        {
            // sessions.json maps the chat's session key to an entry whose sessionFile is the
            // transcript. A missing index, key or file gives an empty list, which callers cannot
            // tell from an empty transcript.
            const QString folder = home.filePath(QStringLiteral(".orvane/agents/main/sessions"));
            QFile indexFile(QDir(folder).filePath(QStringLiteral("sessions.json")));
            if (!indexFile.open(QIODevice::ReadOnly))
                return {};
            const QJsonObject index = QJsonDocument::fromJson(indexFile.readAll()).object();
            const QJsonObject entry = index.value(chat()->sessionKeyForAgent(agent, sessionId)).toObject();
            QFile file(entry.value(QStringLiteral("sessionFile")).toString());
            if (!file.open(QIODevice::ReadOnly))
                return {};
            QList<QJsonObject> lines;
            for (const QByteArray &line : file.readAll().split('\n')) {
                // Leaving out blank lines, such as the piece after the final newline, makes last()
                // the newest entry and not an empty object.
                if (!line.trimmed().isEmpty())
                    lines.append(QJsonDocument::fromJson(line).object());
            }
            return lines;
        }

        // Takes content as plain text or as a list of parts, whose texts are joined without a
        // separator. A line without a message gives an empty string.
        static QString messageText(const QJsonObject &line)
        {
            const QJsonValue content = line.value(QStringLiteral("message")).toObject().value(QStringLiteral("content"));
            if (content.isString())
                return content.toString();
            QString text;
            for (const QJsonValue &part : content.toArray())
                text += part.toObject().value(QStringLiteral("text")).toString();
            return text;
        }

        // Looks at each line by itself, whatever its role, so text spread over two entries is not
        // found.
        bool transcriptHas(const QUuid &sessionId, const QString &text) const
        {
            const QList<QJsonObject> lines = transcript(sessionId);
            return std::any_of(lines.begin(), lines.end(),
                               [&](const QJsonObject &line) { return messageText(line).contains(text); });
        }
    };

    static QString scripted(const QString &prompt, const QString &script)
    {
        // The two-argument arg() fills both places in one pass. With two chained calls, a "%2"
        // inside the prompt would be replaced by the script.
        return QStringLiteral("%1\n```standin\n%2\n```").arg(prompt, script);
    }

private Q_SLOTS:
    void initTestCase() { QmlWarningGuard::install(); }

    // The chat is left while its reply streams: the reply keeps arriving in
    // that chat, not in the one now open, and ends in its file and transcript.
    void backgroundRunFinishesInItsOwnChat()
    {
        App app;
        QVERIFY(app.start());
        app.chat()->sendChatMessage(
            scripted(QStringLiteral("Plan the trip."),
                     QStringLiteral(R"({"steps":[{"say":"Day one: the lake.","chunks":2,"delayMs":150},)"
                                    R"({"say":" Day two: the hills.","chunks":6,"delayMs":150}]})")),
            {});
        // By now the first step has arrived and the longer second one is still to come, so the
        // switch below happens during the stream.
        QTRY_VERIFY_WITH_TIMEOUT(app.live().size() == 2 && app.live().last().content.contains(QStringLiteral("Day one")), 10000);
        // Taken before the new chat is created, since openSession() follows the selection.
        const QUuid first = app.openSession();
        QVERIFY(!first.isNull());
        const QUuid replyId = app.live().last().id;

        const QUuid second(app.parts().sessions->createNewSession(agent));
        QTRY_COMPARE_WITH_TIMEOUT(app.openSession(), second, 5000);
        // The new chat starts empty, which gives the leak check below its starting point.
        QVERIFY(app.live().isEmpty());

        QTRY_VERIFY_WITH_TIMEOUT(app.runsEnded(), 20000);
        // Asked again after the run has ended, because a late chunk could reach the wrong chat
        // after the first check.
        QVERIFY2(app.live().isEmpty(), "the background reply leaked into the open chat");

        QTRY_VERIFY_WITH_TIMEOUT(app.transcriptHas(first, QStringLiteral("Day two: the hills.")), 5000);
        // The lambda is called inside the macro's expression, so each poll waits for the writes
        // and loads the chat again.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                app.parts().navigation->chatSessionStore()->waitForPendingWrites();
                const auto saved = ChatSessionStore().loadSession(first);
                // The size is checked before last() is used, and it also rules out a second copy
                // of the reply.
                if (!saved || saved->messages.size() != 2)
                    return false;
                const ChatMessage &reply = saved->messages.last();
                // The text must be the exact sum of both steps, with the space that begins the
                // second one. The id shows that it is still the message that was streaming when
                // the chat was left.
                return reply.id == replyId && reply.taskStatus == ChatMessage::TaskStatus::completed
                    && reply.content == QStringLiteral("Day one: the lake. Day two: the hills.");
            }(),
            5000);

        // toString() puts braces around the id by default; the chat is asked for by the bare form.
        app.parts().sessions->switchSessionGlobally(first.toString(QUuid::WithoutBraces));
        QTRY_VERIFY_WITH_TIMEOUT(app.live().size() == 2, 5000);
        QCOMPARE(app.live().last().content, QStringLiteral("Day one: the lake. Day two: the hills."));
    }

    // A stopped run is cut off the core's transcript by a leaf entry that
    // points back at its user message.
    void stoppedRunLeavesALeafInTheTranscript()
    {
        App app;
        QVERIFY(app.start());
        // The hang step keeps the reply open after "Thinking", so the run is still going when it
        // is cancelled.
        app.chat()->sendChatMessage(
            scripted(QStringLiteral("Think long."),
                     QStringLiteral(R"({"steps":[{"say":"Thinking","delayMs":20},{"hang":true}]})")),
            {});
        QTRY_VERIFY_WITH_TIMEOUT(app.live().size() == 2, 10000);
        const QUuid session = app.openSession();
        // The core took the turn and started its reply.
        QTRY_VERIFY_WITH_TIMEOUT(app.transcriptHas(session, QStringLiteral("Think long.")), 10000);
        // Waits for streamed text, so that the cancel meets a reply already under way and not one
        // still being set up.
        QTRY_VERIFY_WITH_TIMEOUT(app.streamedText().contains(QStringLiteral("Thinking")), 10000);
        app.chat()->cancelChat(app.live().last().id);
        QTRY_VERIFY_WITH_TIMEOUT(app.runsEnded(), 10000);

        // The leaf may be written after the run has ended in the app, hence the polling. isEmpty()
        // comes first because last() needs an element.
        QTRY_VERIFY_WITH_TIMEOUT(!app.transcript(session).isEmpty()
                                     && app.transcript(session).last().value(QStringLiteral("type")).toString() == QLatin1String("leaf"),
                                 5000);
        // One copy is kept for the rest of the test: the iterators below have to come from the
        // same list.
        const QList<QJsonObject> lines = app.transcript(session);
        const QString target = lines.last().value(QStringLiteral("targetId")).toString();
        // For example, a user line with id "a", a reply, and then a leaf with targetId "a": the
        // search ends at the user line, which shows that the stopped reply is no longer on the
        // branch.
        const auto user = std::find_if(lines.begin(), lines.end(), [&](const QJsonObject &line) {
            return line.value(QStringLiteral("id")).toString() == target;
        });
        // Has to come before the next line, which dereferences the iterator.
        QVERIFY(user != lines.end());
        QCOMPARE(user->value(QStringLiteral("message")).toObject().value(QStringLiteral("role")).toString(), QStringLiteral("user"));
    }

    // Rewinding to a message with new text cuts the chat before it and sends
    // the new text as the next turn.
    void rewindWithNewTextSendsIt()
    {
        App app;
        QVERIFY(app.start());
        app.chat()->sendChatMessage(QStringLiteral("What is the capital of France?"), {});
        QTRY_VERIFY_WITH_TIMEOUT(app.live().size() == 2, 10000);
        // The first turn is finished before the rewind, so the rewind meets a chat without a
        // running reply.
        QTRY_VERIFY_WITH_TIMEOUT(app.runsEnded(), 10000);
        const QUuid session = app.openSession();
        const QString question = ChatMessage::uuidText(app.live().first().id);

        app.parts().rewind->rewindToMessage(question, QStringLiteral("What is the capital of Italy?"));
        // The size was already 2 before the rewind, so only the first message's new text shows
        // that the old turn is gone and the new one has begun.
        QTRY_VERIFY_WITH_TIMEOUT(app.live().size() == 2
                                     && app.live().first().content == QStringLiteral("What is the capital of Italy?"),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.runsEnded(), 10000);
        QCOMPARE(app.parts().rewind->error(), QString());
        QCOMPARE(app.live().last().taskStatus, ChatMessage::TaskStatus::completed);
        // Has to be seen before the check for "France": transcript() returns nothing for a file it
        // cannot read, and the absence of a word would then prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(app.transcriptHas(session, QStringLiteral("Italy")), 5000);
        QVERIFY(!app.transcriptHas(session, QStringLiteral("France")));
    }
};

QTEST_MAIN(tst_ChatSessionsEndToEnd)
#include "tst_ChatSessionsEndToEnd.moc"
