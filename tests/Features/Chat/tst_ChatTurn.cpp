/*
 * Drives chat turns from the sent message to the stored reply, and checks the key, transcript and
 * text helpers used around them. A turn test queues the gateway's answers, sends a message through
 * the chat object, broadcasts gateway events and then compares the message list, the table of
 * active runs and the log of gateway calls. Events reach a turn by run id and session key, so the
 * fixture has to predict the key the chat object will use. Answers must be queued before the send,
 * and the event loop must run before results are read, since a turn continues asynchronously after
 * the send call returns.
 */
#include "ChatHarness.h"

#include "Features/Chat/Models/ChatReplyAssembly.h"
#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Chat/State/ChatComposerState.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <QCoro/QCoroTask>

namespace {

// A fixed id lets the expected keys be written out in full. QUuid prints lower-case digits
// whatever case it was parsed from, so the keys contain 0a1b2c3d.
const QUuid fixedChat = QUuid::fromString(QStringLiteral("{0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D}"));

// A turn of agent "main" in one open chat, driven by scripted gateway answers and events.
struct TurnFixture : ChatHarness
{
    // Created anew for each fixture, so two fixtures in one test have different session keys.
    QUuid sessionId = QUuid::createUuid();

    // The session is registered before any send, so the turn runs under an id that key() already
    // knows.
    TurnFixture() { dashboard.openSessions.insert(QStringLiteral("main"), sessionId); }

    // Holds only for agent "main" without an open project. A test that switches the agent has to
    // build its key itself.
    QString key() const { return QStringLiteral("agent:main:") + sessionId.toString(QUuid::WithoutBraces); }
    // Needs a non-empty message list. After a send the reply placeholder is the last message,
    // behind the question; keep the id in a local if later steps could change the list.
    QUuid replyId() { return runtime().messages(QStringLiteral("main")).last().id; }
    ChatMessage reply() { return runtime().messages(QStringLiteral("main")).last(); }
    // Broadcasts one event and lets its handlers run before returning. A test that needs several
    // events to arrive back to back must call the hub directly instead.
    void emitEvent(const GatewayChatEvent &event)
    {
        gateway->hub->broadcast(event);
        settle();
    }
    // Sends and waits until the turn has either subscribed or ended. Queue the gateway answers
    // first; tests that must act earlier in the turn call sendChatMessage themselves.
    void send(const QString &text = QStringLiteral("hello"))
    {
        // Counted before the send, so a second send in the same fixture waits for its own
        // subscription and is not satisfied by an earlier one.
        const int subscriptions = gateway->count(QStringLiteral("subscribe "));
        chat.sendChatMessage(text, {});
        // An accepted send subscribes before the test emits events; a rejected
        // one ends its turn without.
        const auto decided = [&] {
            // The emptiness check has to come before constLast(), which requires at least one
            // message.
            const QList<ChatMessage> messages = runtime().messages(dashboard.agent);
            return gateway->count(QStringLiteral("subscribe ")) > subscriptions || messages.isEmpty()
                || !tasks().run(messages.constLast().id);
        };
        // QVERIFY would only return from this helper and let the test run on with a half-started
        // turn; qFatal ends the whole run.
        if (!QTest::qWaitFor(decided))
            qFatal("the sent turn neither subscribed nor ended");
        // The wait stops at the first sign of a decision, so the work that follows it still needs
        // a chance to run before the test looks at results.
        settle();
    }
};

// The dedupe key tells a repeated delivery from a new action: the same key twice counts once,
// while two keys with the same kind count as two.
GatewayActivityEvent activity(ActivityEventKind kind, const QString &detail, const QString &key)
{
    GatewayActivityEvent event;
    event.kind = kind;
    event.detail = detail;
    event.dedupeKey = key;
    return event;
}

} // namespace

// The class has no fields, so tests share no state through it and set up what they need locally.
// Qt Test runs a slot once per row of the slot with the same name plus "_data".
class tst_ChatTurn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionKey_data()
    {
        QTest::addColumn<QString>("agent");
        // A QVariant column keeps "no project" (invalid) apart from a project whose id is an empty
        // string (valid).
        QTest::addColumn<QVariant>("project");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no project") << "Main" << QVariant() << "agent:main:0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
        QTest::newRow("project lower-cased") << "Coder" << QVariant("ProjX")
                                             << "agent:coder:project:projx:0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
        // An empty id still adds the project segment, which leaves two colons in a row:
        // "project::".
        QTest::newRow("empty project id") << "main" << QVariant("")
                                          << "agent:main:project::0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
        // Because agent "a:b" yields "agent:a:b:...", the agent cannot be recovered from a key by
        // splitting it at colons.
        QTest::newRow("colon not escaped") << "a:b" << QVariant() << "agent:a:b:0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
    }
    void sessionKey()
    {
        QFETCH(QString, agent);
        QFETCH(QVariant, project);
        QFETCH(QString, expected);
        // QVariant("") is valid and becomes an optional holding an empty string; only the invalid
        // variant becomes nullopt.
        const auto projectId = project.isValid() ? std::optional(project.toString()) : std::nullopt;
        QCOMPARE(ChatSessionKeys::sessionKey(agent, projectId, fixedChat), expected);
    }

    // The key takes the project id from openChatProjects alone, while activeProject also needs a
    // record in projects. The steps cover an id with a record, an id without one and an entry that
    // holds no project.
    void projectOfKeyIsTheNavigationsOpenChatProject()
    {
        ChatHarness h;
        h.dashboard.openChatProjects.insert(QStringLiteral("main"), QStringLiteral("p1"));
        h.dashboard.projects.insert(QStringLiteral("p1"), {QStringLiteral("p1"), QStringLiteral("P"), QStringLiteral("/r")});
        QVERIFY(h.chat.sessionKeyForAgent("main", fixedChat).contains(":project:p1:"));
        QCOMPARE(h.chat.activeProject("main")->rootPath, QStringLiteral("/r"));
        // A project without a record still names the key, but gives no folder.
        h.dashboard.openChatProjects.insert(QStringLiteral("main"), QStringLiteral("gone"));
        QVERIFY(h.chat.sessionKeyForAgent("main", fixedChat).contains(":project:gone:"));
        QVERIFY(!h.chat.activeProject("main"));
        // The insert replaces the earlier entry, so the agent is still listed but with nullopt,
        // which must give a key without a project segment.
        h.dashboard.openChatProjects.insert(QStringLiteral("main"), std::nullopt);
        QVERIFY(!h.chat.sessionKeyForAgent("main", fixedChat).contains(":project:"));
        QVERIFY(!h.chat.activeProject("main"));
    }

    void transcriptTurnsSkipBlankMessages()
    {
        // Index 1 is only spaces and index 2 keeps its default empty content, so four messages
        // yield two turns. Index 0 keeps the default role and timestamp, which come out as "user"
        // and as no timestamp.
        QList<ChatMessage> messages(4);
        messages[0].content = QStringLiteral("word");
        messages[1].content = QStringLiteral("   ");
        messages[3].content = QStringLiteral("\nreply\n");
        messages[3].role = ChatMessage::ChatRole::assistant;
        messages[3].timestamp = QDateTime::currentDateTimeUtc();
        const auto turns = ChatSessionKeys::transcriptLocalTurns(messages);
        QCOMPARE(turns.size(), 2);
        QCOMPARE(turns[0].role, QStringLiteral("user"));
        QVERIFY(!turns[0].timestamp);
        QCOMPARE(turns[1].role, QStringLiteral("assistant"));
        // Trimming decides only whether a message is blank; the text of a kept turn retains its
        // outer line breaks.
        QCOMPARE(turns[1].text, QStringLiteral("\nreply\n"));
    }

    void filterAgentOutput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // empty: absent
        QTest::newRow("colours") << "\x1b[1;32mword\x1b[0m" << "word";
        // When the noise lines go and only blank lines remain, the result is absent, although
        // blank lines between kept text survive, as the last row shows.
        QTest::newRow("only noise") << "[plugins] x\n\nGateway target: y\n" << "";
        QTest::newRow("indented noise") << "   [plugins] loaded\nkept" << "kept";
        // A "Config:" line is dropped only when it names the core's own file; this row and the
        // next one form the pair.
        QTest::newRow("config other file") << "Config: other.json" << "Config: other.json";
        QTest::newRow("config core file") << "Config: ~/.orvane/orvane.json\nok" << "ok";
        // Of the three lines only "- plugin y" stays: the first ends in "detected", and the third
        // contains the plugins.allow phrase, which counts even in the middle of a line.
        QTest::newRow("plugin detected") << "- plugin x detected\n- plugin y\nmid plugins.allow is empty here"
                                         << "- plugin y";
        QTest::newRow("blank lines and indent kept") << "a\n\n  b" << "a\n\n  b";
    }
    void filterAgentOutput()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // value_or maps an absent result to an empty string, which is why the expected column
        // writes absent as empty.
        QCOMPARE(ChatSessionKeys::filterAgentOutput(input).value_or(QString()), expected);
        QVERIFY(!ChatSessionKeys::filterAgentOutput(std::nullopt));
    }

    void replyAssembly()
    {
        using namespace ChatReplyAssembly;
        // Carriage returns are normalised to plain line feeds and the blank lines around the text
        // are removed, while the break between the two lines stays.
        QCOMPARE(uncommittedWorkingProgressText("\r\n\r\nLine one\r\nLine two\r\n\r\n", ""),
                 QStringLiteral("Line one\nLine two"));
        QCOMPARE(uncommittedWorkingProgressText("abc", "abc"), QString());
        // The part shared with the committed text is cut off, even if the two then diverge: "abXY"
        // and "abc" share "ab", leaving "XY". With nothing shared, as in the next check, the whole
        // text comes back.
        QCOMPARE(uncommittedWorkingProgressText("abXY", "abc"), QStringLiteral("XY"));
        QCOMPARE(uncommittedWorkingProgressText("zzz", "abc"), QStringLiteral("zzz"));
        // Text that does not start with the committed progress is returned untouched, spaces
        // included. Only when a prefix is really removed, as with "Working..." below, is the rest
        // trimmed.
        QCOMPARE(visibleAssistantText("  other  ", "abc"), QStringLiteral("  other  "));
        QCOMPARE(visibleAssistantText("  x ", ""), QStringLiteral("  x "));
        QCOMPARE(visibleAssistantText("Working...\n Answer ", "Working..."), QStringLiteral("Answer"));

        QList<ChatActivityEvent> events;
        mergeActivityEvent(activity(ActivityEventKind::readFiles, "a", "1"), events);
        mergeActivityEvent(activity(ActivityEventKind::ranCommands, "ls", "2"), events);
        // Merging goes by kind across the whole list, not just with the last entry: this read
        // joins the first entry although a command lies between them, giving count 2 and details
        // a, b.
        mergeActivityEvent(activity(ActivityEventKind::readFiles, "b", "3"), events);
        // An event without detail or key still raises the count of its kind, but adds nothing to
        // the details.
        GatewayActivityEvent bare;
        bare.kind = ActivityEventKind::ranCommands;
        mergeActivityEvent(bare, events);
        QCOMPARE(events.size(), 2);
        QCOMPARE(events[0].count, 2);
        QCOMPARE(events[0].details, QStringList({"a", "b"}));
        QCOMPARE(events[1].count, 2);
        QCOMPARE(events[1].details, QStringList({"ls"}));

        appendProgressActivityText("step", events);
        // Progress text equal to the entry just before it is dropped, so the list grows from 2 to
        // 3, not 4.
        appendProgressActivityText("step", events);
        QCOMPARE(events.size(), 3);
        appendProgressActivityText("other", events);
        // The same text counts again once another entry stands in between: "other" makes 4 entries
        // and this "step" makes 5.
        appendProgressActivityText("step", events);
        QCOMPARE(events.size(), 5);
    }

    // A whole turn: ids, subscription, deltas, tool activity and the final reply.
    void turnStreamsAndCompletes()
    {
        TurnFixture t;
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.send();
        const QList<ChatMessage> messages = t.runtime().messages("main");
        QCOMPARE(messages.size(), 2);
        const ChatMessage question = messages[0];
        const QUuid replyId = t.replyId();
        // The idempotency key is upper case, unlike the session key, and the question shares it
        // with its reply.
        QCOMPARE(*question.idempotencyKey, question.idempotencyKey->toUpper());
        QCOMPARE(question.idempotencyKey, messages[1].idempotencyKey);
        // The subscription names the reply and the idempotency key rather than the run id.
        QVERIFY(t.gateway->calls.contains(QStringLiteral("subscribe %1 %2")
                                              .arg(ChatMessage::uuidText(replyId), *question.idempotencyKey)));
        QCOMPARE(t.tasks().run(replyId)->gatewayBinding.runId, QStringLiteral("run-1"));

        t.emitEvent(GatewayChatEvent::delta("run-1", t.key(), "Let me look."));
        QCOMPARE(t.runtime().activeStreamStatesByMessageId().value(replyId).visibleDraftText, QStringLiteral("Let me look."));
        // An event without a session key is accepted on its run id. The next line delivers the
        // same action again with the key set, and the shared "k1" keeps its count at 1.
        t.emitEvent(GatewayChatEvent::activity("run-1", std::nullopt, activity(ActivityEventKind::readFiles, "a.txt", "k1")));
        t.emitEvent(GatewayChatEvent::activity("run-1", t.key(), activity(ActivityEventKind::readFiles, "a.txt", "k1")));
        // A matching run id is not enough when the event names another session, so this text must
        // not reach the draft or the reply.
        t.emitEvent(GatewayChatEvent::delta("run-1", "agent:main:other", "ignored"));
        // The final repeats all text of the run. "Let me look." came before the tool call and has
        // become a progress entry, so only "The answer." is left as content, with two activity
        // entries: progress, then the read.
        t.emitEvent(GatewayChatEvent::final_("run-1", t.key(), "Let me look.\nThe answer."));

        // Completion is asynchronous, and the run leaving the table is the sign that the reply has
        // its final state.
        QTRY_VERIFY(!t.tasks().run(replyId));
        const ChatMessage reply = t.reply();
        QCOMPARE(reply.content, QStringLiteral("The answer."));
        QCOMPARE(reply.taskStatus, ChatMessage::TaskStatus::completed);
        QCOMPARE(reply.activityEvents.size(), 2);
        QCOMPARE(reply.activityEvents[0].kind, ActivityEventKind::progressUpdate);
        QCOMPARE(reply.activityEvents[1].count, 1);
        QVERIFY(t.gateway->calls.contains(QStringLiteral("unsubscribe %1").arg(ChatMessage::uuidText(replyId))));
    }

    void deltasAreThrottledAndEmptyFinalUsesAccumulatedText()
    {
        TurnFixture t;
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.send();
        const QUuid replyId = t.replyId();
        // Deltas carry the whole text so far, not just the new part. They are broadcast without
        // settling in between, so the burst falls into one throttle interval and the first visible
        // draft is "a".
        t.gateway->hub->broadcast(GatewayChatEvent::delta("run-1", t.key(), "a"));
        t.gateway->hub->broadcast(GatewayChatEvent::delta("run-1", t.key(), "ab"));
        t.gateway->hub->broadcast(GatewayChatEvent::delta("run-1", t.key(), "abc"));
        QTRY_VERIFY(!t.runtime().activeStreamStatesByMessageId().value(replyId).visibleDraftText.isEmpty());
        QCOMPARE(t.runtime().activeStreamStatesByMessageId().value(replyId).visibleDraftText, QStringLiteral("a"));
        // The empty final must fall back to the newest text received, "abc", and not to the older
        // draft "a" that was on display.
        t.emitEvent(GatewayChatEvent::final_("run-1", t.key(), ""));
        QTRY_COMPARE(t.reply().content, QStringLiteral("abc"));
    }

    void emptyFinalWithoutTextGoesToReconciliation()
    {
        TurnFixture t;
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.send();
        const QUuid replyId = t.replyId();
        // With neither final text nor earlier deltas there is nothing to store, so the run stays
        // active with an empty reply and the gateway is asked about run-1 through agent.wait.
        t.emitEvent(GatewayChatEvent::final_("run-1", t.key(), ""));
        QVERIFY(t.tasks().run(replyId));
        QVERIFY(t.reply().content.isEmpty());
        QTRY_VERIFY(t.gateway->count("agent.wait run-1") > 0);
    }

    void unconfirmedSendAdoptsAndBindsTheFirstRunOfItsSession()
    {
        TurnFixture t;
        // No answer is queued, so the send stays unconfirmed: the turn waits for a response
        // without a run id.
        t.send();
        const QUuid replyId = t.replyId();
        QCOMPARE(t.tasks().run(replyId)->phase.kind, ChatRunPhase::Case::waitingForResponse);
        QVERIFY(!t.tasks().run(replyId)->gatewayBinding.runId);
        // The session key alone ties this unknown run to the waiting turn. The id is bound both in
        // memory and in the stored record, and the later final is then matched as usual.
        t.emitEvent(GatewayChatEvent::delta("run-9", t.key(), "hi"));
        QCOMPARE(t.tasks().run(replyId)->gatewayBinding.runId, QStringLiteral("run-9"));
        QCOMPARE(t.store->read().value(0).runId, QStringLiteral("run-9"));
        t.emitEvent(GatewayChatEvent::final_("run-9", t.key(), "done"));
        QTRY_COMPARE(t.reply().content, QStringLiteral("done"));
    }

    void reconnectProbesAnUnboundRunAtMostTwice()
    {
        TurnFixture t;
        t.send();
        // Three reconnects test the limit of two probes: one original send plus two probes makes 3
        // entries, and the third reconnect adds none.
        for (int i = 0; i < 3; ++i)
            t.emitEvent(GatewayChatEvent::transport(GatewayConnectionState::connected()));
        QCOMPARE(t.gateway->sentModes.size(), 3);
        QVERIFY(t.gateway->sentModes[1].isProbe);
        QCOMPARE(t.gateway->sentModes[2].originatingEpoch, std::optional<quint64>(7));
    }

    // Only a refusal of the thinking level leads to a second send, and only if a level was chosen.
    // An empty replyText column means the run is still active afterwards.
    void sendOutcomes_data()
    {
        QTest::addColumn<int>("effort");
        QTest::addColumn<QStringList>("rejections"); // "<none>": no message
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("replyText");
        const QString thinkingRefusal = "thinking level high is not supported";
        QTest::newRow("thinking refused, resent without") << int(ThinkingEffort::high) << QStringList{thinkingRefusal} << 2 << "";
        QTest::newRow("both refused") << int(ThinkingEffort::high) << QStringList{thinkingRefusal, "busy"} << 2 << "busy";
        QTest::newRow("auto is never resent") << int(ThinkingEffort::auto_) << QStringList{thinkingRefusal} << 1 << thinkingRefusal;
        QTest::newRow("no message") << int(ThinkingEffort::auto_) << QStringList{"<none>"} << 1
                                    << "Failed to send message. Please try again.";
        QTest::newRow("client refusal") << int(ThinkingEffort::low) << QStringList{"Gateway is not connected"} << 1
                                        << "Gateway is not connected";
    }
    void sendOutcomes()
    {
        QFETCH(int, effort);
        QFETCH(QStringList, rejections);
        QFETCH(int, sends);
        QFETCH(QString, replyText);
        TurnFixture t;
        t.chat.setActiveComposerEffort(ThinkingEffort(effort));
        for (const QString &message : rejections)
            t.gateway->sends.push_back(GatewayChatSendResult::rejected(
                message == "<none>" ? std::nullopt : std::optional(message)));
        // Queued behind the rejections, this answer is used only if the turn sends again after the
        // last of them. In the first row it makes the second send succeed.
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.send();
        QCOMPARE(t.gateway->sentModes.size(), sends);
        // The second attempt must leave out the thinking level, or the gateway would refuse it for
        // the same reason.
        if (sends == 2)
            QVERIFY(!t.gateway->sentThinking[1]);
        if (replyText.isEmpty()) {
            QVERIFY(t.tasks().run(t.replyId()));
        } else {
            QVERIFY(!t.tasks().run(t.replyId()));
            QCOMPARE(t.reply().content, replyText);
            // A refused send still closes its reply as completed; the failure shows only in the
            // content.
            QCOMPARE(t.reply().taskStatus, ChatMessage::TaskStatus::completed);
        }
    }

    // A message is handed to the collaboration only if the agent is "commander", a collaboration
    // is running and the text is no slash command. The last three rows each break one of these
    // conditions and must reach the gateway instead.
    void commanderMessageDuringACollaboration_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("reply"); // invalid: the collaboration answers none
        QTest::addColumn<bool>("handedOff");
        QTest::addColumn<QString>("shown");
        QTest::newRow("reply shown") << "commander" << true << "How far along?" << QVariant("Half done.") << true
                                     << "Half done.";
        QTest::newRow("no reply") << "commander" << true << "How far along?" << QVariant() << true
                                  << "No response from AI.";
        QTest::newRow("empty reply stays empty") << "commander" << true << "skip 2" << QVariant("") << true << "";
        QTest::newRow("slash command goes to the core") << "commander" << true << "/status" << QVariant("x") << false
                                                        << "";
        QTest::newRow("no collaboration running") << "commander" << false << "hi" << QVariant("x") << false << "";
        QTest::newRow("another agent") << "main" << true << "hi" << QVariant("x") << false << "";
    }
    void commanderMessageDuringACollaboration()
    {
        QFETCH(QString, agent);
        QFETCH(bool, running);
        QFETCH(QString, text);
        QFETCH(QVariant, reply);
        QFETCH(bool, handedOff);
        QFETCH(QString, shown);
        TurnFixture t;
        FakeCollaboration collab;
        collab.running = running;
        // No reply and an empty reply differ: nullopt is shown as "No response from AI.", while an
        // empty string stays empty.
        collab.reply = reply.isValid() ? std::optional(reply.toString()) : std::nullopt;
        t.dashboard.collab = &collab;
        t.dashboard.agent = agent;
        t.dashboard.createsSessions = !handedOff;
        const QList<QUrl> attachments{QUrl::fromLocalFile(t.home.writeFile("note.txt", "x"))};

        if (!handedOff) {
            // The fixture opens a session only for "main", so the commander rows that go to the
            // gateway need theirs added here.
            t.dashboard.openSessions.insert(agent, t.sessionId);
            t.chat.sendChatMessage(text, attachments);
            QTRY_COMPARE(t.gateway->count("chat.send"), 1);
            QVERIFY(collab.handed.isEmpty());
            return;
        }
        t.chat.sendChatMessage(text, attachments);
        // The sending flag is checked before the event loop runs again, so it must be set within
        // the call itself and not when the collaboration answers.
        QVERIFY(t.tasks().isSendingMessage());
        QTRY_COMPARE(t.runtime().messages(agent).size(), 2);
        const QList<ChatMessage> messages = t.runtime().messages(agent);
        QCOMPARE(collab.handed, QStringList{text});
        QCOMPARE(messages[0].role, ChatMessage::ChatRole::user);
        QCOMPARE(messages[0].content, text);
        // The hand-over passes only the text, so the attached file does not appear on the stored
        // question. There is no idempotency key either, because nothing is sent to the gateway.
        QVERIFY(messages[0].attachments.isEmpty());
        QVERIFY(!messages[0].idempotencyKey);
        QCOMPARE(messages[1].role, ChatMessage::ChatRole::assistant);
        QCOMPARE(messages[1].content, shown);
        QCOMPARE(messages[1].agentId, std::optional<QString>(agent));
        QCOMPARE(messages[1].taskStatus, ChatMessage::TaskStatus::completed);
        QVERIFY(!t.tasks().isSendingMessage());
        QVERIFY(t.gateway->calls.isEmpty());
        QVERIFY(t.tasks().runsByMessageId().isEmpty());
        // A handed-over message leaves no trace of a gateway turn: no calls, no run and no newly
        // opened session.
        QVERIFY(!t.dashboard.openSessions.contains(agent));
    }

    void notConnectedFailsWithTheConnectError()
    {
        TurnFixture t;
        t.gateway->connected = false;
        // The error is added on a line of its own below the general text, as the code in brackets
        // followed by the message: "[AUTH] bad token".
        t.gateway->connectError = GatewayConnectError{"AUTH", std::nullopt, "bad token"};
        t.send();
        QCOMPARE(t.reply().content,
                 QStringLiteral("Gateway is not connected. Please check the service status.\n[AUTH] bad token"));
        QVERIFY(!t.tasks().run(t.replyId()));
        QCOMPARE(t.gateway->count("chat.send"), 0);
    }

    void sessionPatches()
    {
        TurnFixture t;
        t.dashboard.openSessions.insert("main", t.sessionId);
        // The spaces around the name are deliberate: the patch must carry the trimmed "gpt-x".
        t.chat.composerState()->setActiveComposerModel(QStringLiteral(" gpt-x "));
        t.chat.setActiveComposerEffort(ThinkingEffort::high);
        t.gateway->thinkingPatches = {false};
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.send();
        // A refused thinking patch falls back to the agent default, turns the composer to auto and still sends "high".
        QVERIFY(t.gateway->calls.contains(QStringLiteral("sessions.patch %1 model=gpt-x").arg(t.key())));
        QVERIFY(t.gateway->calls.contains(QStringLiteral("sessions.patch %1 thinkingLevel=null").arg(t.key())));
        QCOMPARE(t.chat.activeComposerEffort(), ThinkingEffort::auto_);
        QCOMPARE(t.gateway->sentThinking.value(0), std::optional<QString>("high"));
        // A refused level must not be recorded as applied to this session.
        QVERIFY(!t.chat.appliedSessionThinking().contains(t.key()));

        // The same model is not patched again; a refused model patch sends nothing.
        TurnFixture u;
        u.chat.composerState()->setActiveComposerModel(QStringLiteral("gpt-y"));
        u.gateway->modelPatches = {false};
        u.send();
        QCOMPARE(u.gateway->count("chat.send"), 0);
        QCOMPARE(u.gateway->count("sessions.patch " + u.key() + " thinking"), 0);
        // The expected reply is the message key itself. The refused switch also reports one error
        // to the dashboard and ends the run.
        QCOMPARE(u.reply().content, QStringLiteral("dashboard.chat.modelSwitchFailedNotSent"));
        QCOMPARE(u.dashboard.errors.size(), 1);
        QVERIFY(!u.tasks().run(u.replyId()));
    }

    // Stops at every stage of a turn.
    void stopBeforeTheSendCancelsWithoutAbort()
    {
        TurnFixture t;
        t.chat.composerState()->setActiveComposerModel(QStringLiteral("m"));
        t.gateway->modelPatches = {true};
        // The fixture's send() would wait for the subscription, by which time this stage has
        // passed. The reply already exists when the call returns, so its id can be used for the
        // stop at once.
        t.chat.sendChatMessage("hello", {});
        // Stop while the turn still prepares (before the patch answer is used).
        t.chat.cancelChat(t.replyId());
        t.settle();
        QCOMPARE(t.reply().taskStatus, ChatMessage::TaskStatus::cancelled);
        QCOMPARE(t.gateway->count("chat.send"), 0);
        QCOMPARE(t.gateway->count("chat.abort"), 0);
    }

    void stopDuringTheSendAbortsTheAcknowledgedRun()
    {
        TurnFixture t;
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.gateway->aborts.push_back(GatewayChatAbortResult::confirmed({"run-1"}));
        // The stop arrives from inside the send, when no run id is known yet. The abort therefore
        // has to wait for the acknowledgement, and the check below expects it to name run-1.
        t.gateway->onSend = [&](int) { t.chat.cancelChat(t.replyId()); };
        t.send();
        QVERIFY(t.gateway->calls.contains(QStringLiteral("chat.abort %1 run-1").arg(t.key())));
        t.emitEvent(GatewayChatEvent::aborted("run-1", t.key()));
        QTRY_COMPARE(t.reply().taskStatus, ChatMessage::TaskStatus::cancelled);
    }

    void stopDuringTheStreamKeepsTheDraft()
    {
        TurnFixture t;
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.gateway->aborts.push_back(GatewayChatAbortResult::confirmed({"run-1"}));
        QThread *isolatedOn = nullptr;
        // The isolator only notes the thread it runs on and reports success, so the test can show
        // that this work is kept off the calling thread.
        t.chat.setStoppedRunIsolator([&](QString, QString) {
            isolatedOn = QThread::currentThread();
            return StoppedRunIsolationOutcome::of(StoppedRunIsolationOutcome::Kind::isolated);
        });
        t.send();
        const QUuid replyId = t.replyId();
        t.emitEvent(GatewayChatEvent::delta("run-1", t.key(), "partial"));
        t.chat.cancelChat(replyId);
        t.settle();
        // No aborted event: the stop ends the run itself after its short wait.
        for (int i = 0; i < 25 && t.tasks().run(replyId); ++i)
            t.advance(0.1);
        QVERIFY(!t.tasks().run(replyId));
        QCOMPARE(t.reply().content, QStringLiteral("partial"));
        QCOMPARE(t.reply().taskStatus, ChatMessage::TaskStatus::cancelled);
        auto waiting = t.chat.awaitStopIsolation(replyId);
        // Waiting for a non-null pointer comes first, because a null pointer also differs from the
        // current thread and the next check would pass without the isolator having run.
        QTRY_VERIFY(isolatedOn);
        QVERIFY(isolatedOn != QThread::currentThread());
    }

    void stopAfterTheFinalChangesNothing()
    {
        TurnFixture t;
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.send();
        const QUuid replyId = t.replyId();
        t.emitEvent(GatewayChatEvent::final_("run-1", t.key(), "answer"));
        QTRY_VERIFY(!t.tasks().run(replyId));
        // A stop for a finished run must neither send an abort nor turn the completed reply into a
        // cancelled one.
        t.chat.cancelChat(replyId);
        t.settle();
        QCOMPARE(t.gateway->count("chat.abort"), 0);
        QCOMPARE(t.reply().content, QStringLiteral("answer"));
        QCOMPARE(t.reply().taskStatus, ChatMessage::TaskStatus::completed);
    }

    void stopNotConfirmedHandsTheRunToReconciliation()
    {
        TurnFixture t;
        t.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        t.send();
        const QUuid replyId = t.replyId();
        // No abort answer is queued here, so the stop stays unconfirmed. The abort is still sent,
        // but the outcome is then sought through agent.wait.
        t.chat.cancelChat(replyId);
        QTRY_VERIFY(t.gateway->count("agent.wait run-1") > 0);
        QVERIFY(t.gateway->calls.contains(QStringLiteral("chat.abort %1 run-1").arg(t.key())));
    }

    // The reset of a chat on the core's files.
    void resetMovesTheTranscriptAndDropsTheKey()
    {
        TurnFixture t;
        const QString folder = QDir::homePath() + "/.orvane/agents/main/sessions";
        QVERIFY(QDir().mkpath(folder));
        // The key is stored in upper case to show that the lookup ignores case. Its session id
        // "s1" leads to the transcript s1.jsonl, and the second entry with its extra field x must
        // survive the rewrite unchanged.
        QJsonObject index{{t.key().toUpper(), QJsonObject{{"sessionId", "s1"}}},
                          {"agent:main:other", QJsonObject{{"sessionId", "s2"}, {"x", 1}}}};
        // The file object closes at the end of the lambda, so the data is on disk before clearChat
        // reads it.
        const auto writeIndex = [&] {
            QFile file(folder + "/sessions.json");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QJsonDocument(index).toJson());
        };
        const auto writeTranscript = [&] {
            QFile file(folder + "/s1.jsonl");
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("{}\n");
        };
        writeIndex();
        writeTranscript();
        t.runtime().setMessages("main", {ChatMessage{}});
        t.chat.clearChat();
        QVERIFY(t.runtime().messages("main").isEmpty());
        QVERIFY(!QFile::exists(folder + "/s1.jsonl"));
        QFile reread(folder + "/sessions.json");
        QVERIFY(reread.open(QIODevice::ReadOnly));
        const QJsonObject after = QJsonDocument::fromJson(reread.readAll()).object();
        QCOMPARE(after.keys(), QStringList{"agent:main:other"});
        QCOMPARE(after.value("agent:main:other").toObject().value("x").toInt(), 1);

        // A second reset in the same second keeps the first moved transcript.
        writeIndex();
        writeTranscript();
        t.chat.clearChat();
        const QStringList moved = QDir(folder).entryList({"s1.jsonl.reset.*"}, QDir::Files);
        QCOMPARE(moved.size(), 2);
    }

    void resetWithAnUnsafeAgentIdTouchesNothing()
    {
        TurnFixture t;
        t.dashboard.agent = QStringLiteral("..");
        t.dashboard.openSessions.insert("..", t.sessionId);
        const QString index = QDir::homePath() + "/.orvane/agents/sessions.json";
        QVERIFY(QDir().mkpath(QDir::homePath() + "/.orvane/agents"));
        QFile file(index);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The key is built by hand because key() is fixed to agent "main".
        file.write(QJsonDocument(QJsonObject{{"agent:..:" + t.sessionId.toString(QUuid::WithoutBraces),
                                              QJsonObject{{"sessionId", "s"}}}}).toJson());
        // Closing flushes the buffered write; otherwise the bytes read for the comparison could be
        // incomplete.
        file.close();
        const QByteArray before = [&] { QFile f(index); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        t.chat.clearChat();
        QFile again(index);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), before);
    }

    void resetCommandClearsOnlyAfterACompletedTurn()
    {
        TurnFixture failed;
        failed.gateway->sends.push_back(GatewayChatSendResult::rejected(QStringLiteral("no")));
        auto refused = failed.chat.sendResetCommand(QStringLiteral("/reset"));
        failed.settle();
        // After a refused command the question and its reply stay, so the user can still read why
        // it failed.
        QCOMPARE(failed.runtime().messages("main").size(), 2);

        TurnFixture done;
        done.gateway->sends.push_back(GatewayChatSendResult::acknowledged("run-1"));
        auto reset = done.chat.sendResetCommand(QStringLiteral("/new"));
        done.settle();
        // The acknowledgement alone must not clear the chat, or the messages would be gone while
        // the run is still active. Only the final event below empties the list.
        QCOMPARE(done.runtime().messages("main").size(), 2);
        done.emitEvent(GatewayChatEvent::final_("run-1", done.key(), "Session reset."));
        QTRY_VERIFY(done.runtime().messages("main").isEmpty());
    }
};

// Provides a QCoreApplication, whose event loop the waits rely on, without needing a display. The
// moc include below is required because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(tst_ChatTurn)
#include "tst_ChatTurn.moc"
