/*
 * Drives ChatViewModel through a harness with a fake gateway, in-memory sessions and a clock the
 * tests move by hand. A typical test starts a turn, which registers a run under the id of its
 * reply message, then feeds in a connection state, a delay or an outcome. It then looks at the
 * run's phase, the coordinator's pending work, the message text and the calls the gateway counted.
 * Finishing a run is the common end point: it settles the message and drops the run from the task
 * state.
 */
#include "ChatHarness.h"

#include "Core/Gateway/GatewayConnectionState.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>

namespace {

using P = ChatRunPhase::Case;
using E = ChatRunEvent::Case;

// An unreadable or missing file gives an empty array, which differs from the "[]" of a store that
// exists but holds no runs.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each test builds its own harness, so runs and messages can't leak from one to the next. Settings
// do outlive a harness and need the cleanup below.
class tst_ChatViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QSettings objects built without arguments find their storage through these two names, so
    // they must be set before the first test touches a setting.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("ZorvathChatTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_ChatViewModel"));
    }
    // Runs after each data row too, so a value stored by one row can't reach the "unset" row.
    void cleanup() { QSettings().remove(QLatin1String(ChatViewModel::autoBackgroundKey)); }

    void connectionStatesReachLiveRuns_data()
    {
        // The attempt numbers have to survive the mapping: reconnecting(2, 5) shows as 2 of 5,
        // giving up keeps the 5, and a plain disconnect reports 0. Connecting leaves a streaming
        // run as it is.
        QTest::addColumn<GatewayConnectionState>("state");
        QTest::addColumn<ChatRunPhase>("expected");
        QTest::newRow("reconnecting") << GatewayConnectionState::reconnecting(2, 5) << ChatRunPhase::reconnecting(2, 5);
        QTest::newRow("gave up") << GatewayConnectionState::recoveryExhausted(5) << ChatRunPhase::connectionLost(5);
        QTest::newRow("disconnected") << GatewayConnectionState::disconnected() << ChatRunPhase::connectionLost(0);
        QTest::newRow("connecting") << GatewayConnectionState::connecting() << ChatRunPhase::of(P::streaming);
        QTest::newRow("connected") << GatewayConnectionState::connected() << ChatRunPhase::of(P::reconciling);
    }
    void connectionStatesReachLiveRuns()
    {
        QFETCH(GatewayConnectionState, state);
        QFETCH(ChatRunPhase, expected);
        ChatHarness h;
        const auto live = h.startTurn();
        // The completed run is the control: whatever the connection does, a terminal phase must
        // not change.
        const auto done = h.startTurn(ChatRunPhase::of(P::completed));
        h.gateway->subscribers.insert(ChatMessage::uuidText(live.run.identity.messageId));
        h.chat.handleGatewayConnectionState(state);
        QCOMPARE(h.tasks().run(live.run.identity.messageId)->phase, expected);
        QCOMPARE(h.tasks().run(done.run.identity.messageId)->phase, ChatRunPhase::of(P::completed));
    }

    void disconnectedWithoutLiveRunsChangesNothing()
    {
        ChatHarness h;
        h.startTurn(ChatRunPhase::of(P::failed));
        // The spy starts after the turn is set up, so only a publication caused by the state
        // change would be counted.
        QSignalSpy published(&h.tasks(), &TaskActivityState::runsByMessageIdChanged);
        h.chat.handleGatewayConnectionState(GatewayConnectionState::disconnected());
        QCOMPARE(published.count(), 0);
    }

    // Three live runs meet one reconnect. Only the one with neither a subscriber nor the review
    // kind gets a reconciliation scheduled, although the subscribed run and the review run also
    // show the reconciling phase.
    void reconnectionReconcilesOnlyRunsThatLostTheirStream()
    {
        ChatHarness h;
        const auto subscribed = h.startTurn();
        const auto restored = h.startTurn(ChatRunPhase::of(P::streaming), ChatRunPlacement::background);
        auto review = h.startTurn();
        // The harness has already registered this run and the test holds a copy, so a changed kind
        // takes effect only by removing the run and registering it again.
        h.tasks().removeRun(review.run.identity.messageId);
        review.run.executionKind = ChatRunExecutionKind::localImageReviewBatch;
        h.tasks().registerRun(review.run);
        h.gateway->subscribers.insert(ChatMessage::uuidText(subscribed.run.identity.messageId));

        h.chat.handleGatewayConnectionState(GatewayConnectionState::connected());
        using Kind = ChatRunLifecycleCoordinator::Kind;
        QVERIFY(!h.coordinator->isPending(Kind::reconciliation, subscribed.run.identity.messageId));
        QVERIFY(h.coordinator->isPending(Kind::reconciliation, restored.run.identity.messageId));
        QVERIFY(!h.coordinator->isPending(Kind::reconciliation, review.run.identity.messageId));
        QCOMPARE(h.tasks().run(subscribed.run.identity.messageId)->phase, ChatRunPhase::of(P::reconciling));
        QCOMPARE(h.tasks().run(review.run.identity.messageId)->phase, ChatRunPhase::of(P::reconciling));
    }

    // Retrying one lost run revives them all with a single connect call, while a retry on a run
    // that is still streaming does nothing to the connection.
    void retryReconnectsOnceForEveryLostRun()
    {
        ChatHarness h;
        QList<QUuid> lost;
        for (int i = 0; i < 3; ++i)
            lost << h.startTurn(ChatRunPhase::connectionLost(5)).run.identity.messageId;
        const QUuid streaming = h.startTurn().run.identity.messageId;

        h.chat.retryChatConnection(streaming);
        QCOMPARE(h.gateway->connectCalls, 0);
        h.chat.retryChatConnection(lost.first());
        QCOMPARE(h.gateway->connectCalls, 1);
        for (const QUuid &id : lost)
            QCOMPARE(h.tasks().run(id)->phase, ChatRunPhase::of(P::connecting));

        // This phase takes another path: the run goes to reconciling, with a check pending for it,
        // instead of to connecting.
        const QUuid unavailable = h.startTurn(ChatRunPhase::recoveryUnavailable(5)).run.identity.messageId;
        h.chat.retryChatConnection(unavailable);
        QCOMPARE(h.tasks().run(unavailable)->phase, ChatRunPhase::of(P::reconciling));
        QVERIFY(h.coordinator->isPending(ChatRunLifecycleCoordinator::Kind::reconciliation, unavailable));
    }

    // Numeric text works like a number. Zero, negative, unparsable and missing values all switch
    // the automatic move off.
    void automaticBackgroundCountsFromTheRunStart_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("moves");
        QTest::newRow("30 seconds") << QVariant(30) << true;
        QTest::newRow("as text") << QVariant(QStringLiteral("30")) << true;
        QTest::newRow("zero") << QVariant(0) << false;
        QTest::newRow("negative") << QVariant(-3) << false;
        QTest::newRow("word") << QVariant(QStringLiteral("soon")) << false;
        QTest::newRow("unset") << QVariant() << false;
    }
    void automaticBackgroundCountsFromTheRunStart()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, moves);
        // An invalid QVariant stands for "unset", so the key is not written at all.
        if (setting.isValid())
            QSettings().setValue(QLatin1String(ChatViewModel::autoBackgroundKey), setting);
        ChatHarness h;
        const auto turn = h.startTurn();
        // The delay runs from the start of the turn, not from the scheduling call. With 30 seconds
        // set, 5 pass before scheduling, 24 more make 29 and the run is still in the foreground,
        // and one more reaches 30. Counting from the call would move it only at 35.
        h.advance(5);
        h.chat.scheduleAutomaticBackground(turn.run.identity.messageId);
        h.advance(24);
        QCOMPARE(h.tasks().run(turn.run.identity.messageId)->placement, ChatRunPlacement::foreground);
        h.advance(1);
        QCOMPARE(h.tasks().run(turn.run.identity.messageId)->placement,
                 moves ? ChatRunPlacement::background : ChatRunPlacement::foreground);
        if (moves) {
            // Moving to the background also arms the hard deadline, so a run moved this way can't
            // stay there without limit, and the message takes the background status.
            QVERIFY(h.coordinator->isPending(ChatRunLifecycleCoordinator::Kind::hardDeadline, turn.run.identity.messageId));
            QCOMPARE(h.liveMessage(turn.reply.id).taskStatus, ChatMessage::TaskStatus::background);
        }
    }

    void clearTaskTrackingForgetsTheRun()
    {
        ChatHarness h;
        const auto turn = h.startTurn();
        const QUuid id = turn.run.identity.messageId;
        h.runtime().updateActiveStreamState(id, QStringLiteral("partial"), {});
        // With the gateway offline and reconnecting, the scheduled reconciliation stays pending,
        // which gives the clearing below something to cancel.
        h.gateway->connected = false;
        h.gateway->state = GatewayConnectionState::reconnecting(1, 5);
        h.chat.scheduleChatRunReconciliation(id);
        QVERIFY(h.coordinator->isPending(ChatRunLifecycleCoordinator::Kind::reconciliation, id));
        QSignalSpy sending(&h.tasks(), &TaskActivityState::isSendingMessageChanged);

        h.chat.clearTaskTracking(id);
        QVERIFY(!h.coordinator->isPending(ChatRunLifecycleCoordinator::Kind::reconciliation, id));
        QVERIFY(!h.runtime().activeStreamStatesByMessageId().contains(id));
        QVERIFY(!h.tasks().run(id));
        // Stream state, pending work and run all go, yet listeners hear of the sending state just
        // once.
        QCOMPARE(sending.count(), 1);
    }

    void findMessageLooksInTheStashWhileTheRunLives()
    {
        ChatHarness h;
        const auto turn = h.startTurn();
        const QUuid session = turn.run.identity.sessionId;
        // Mimics switching to another chat: the messages move to the stash of their session and
        // the visible list is emptied. Lookup reaches the stash only through a live run, so
        // clearing the run makes the same id unfindable.
        h.runtime().setInactiveSessionMessages(session, h.runtime().messages("main"));
        h.runtime().setMessages("main", {});
        QVERIFY(h.chat.findMessage(turn.reply.id));
        h.chat.clearTaskTracking(turn.reply.id);
        QVERIFY(!h.chat.findMessage(turn.reply.id));
    }

    // The first outcome wins. The later cancel and failure must leave text and status alone and
    // must not repeat the terminal callback or the unsubscribe.
    void runFinishesExactlyOnce()
    {
        ChatHarness h;
        const auto turn = h.startTurn();
        const QUuid id = turn.reply.id;
        h.gateway->subscribers.insert(ChatMessage::uuidText(id));
        h.chat.registerInFlightRun(turn.run, QStringLiteral("🦊"));
        QList<QUuid> ended;
        h.tasks().onRunReachedTerminal = [&](const QUuid &session) { ended << session; };

        // final, then a late abort and error for the same reply
        h.chat.finishChatRun(id, ChatRunTerminalOutcome::completed(QStringLiteral("All done.")));
        h.chat.finishChatRun(id, ChatRunTerminalOutcome::cancelled());
        h.chat.finishChatRun(id, ChatRunTerminalOutcome::failed(QStringLiteral("boom")));

        const ChatMessage reply = h.liveMessage(id);
        QCOMPARE(reply.content, QStringLiteral("All done."));
        QCOMPARE(reply.taskStatus, ChatMessage::TaskStatus::completed);
        QVERIFY(reply.completedAt);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(h.gateway->count("unsubscribe"), 1);
        QVERIFY(!h.tasks().run(id));
        // The run was written to the store when registered in flight, so an empty array shows that
        // finishing took it out again.
        QCOMPARE(readFile(h.store->filePath()), QByteArray("[]"));
    }

    // The final text depends on the outcome and on the streamed draft. A failure ends with status
    // completed and shows its warning in the text, while a timeout and a cancel have statuses of
    // their own.
    void finalTextByOutcome_data()
    {
        QTest::addColumn<ChatRunTerminalOutcome>("outcome");
        QTest::addColumn<std::optional<QString>>("draft");
        QTest::addColumn<QString>("content");
        QTest::addColumn<ChatMessage::TaskStatus>("status");
        using O = ChatRunTerminalOutcome;
        using S = ChatMessage::TaskStatus;
        // Test rows check the type of each value, so the empty case needs a typed optional; a bare
        // std::nullopt would not match the column.
        const std::optional<QString> none;
        QTest::newRow("failed, no stream") << O::failed("Gone") << none << "⚠️ Gone" << S::completed;
        QTest::newRow("failed, blank draft") << O::failed("Gone") << std::optional<QString>("  \n ") << "⚠️ Gone" << S::completed;
        // A draft with real text is trimmed and kept, with the warning quoted below a rule. The
        // whitespace-only draft above counts as no text, leaving just the warning.
        QTest::newRow("failed, partial draft") << O::failed("Gone") << std::optional<QString>(" partial\n")
                                               << "partial\n\n---\n> ⚠️ Gone" << S::completed;
        QTest::newRow("timed out") << O::timedOut("Late") << none << "⚠️ Late" << S::timedOut;
        // An empty draft is not the same as no draft: the first replaces the stored text with
        // nothing, the second leaves "stored" in place.
        QTest::newRow("cancelled, empty draft") << O::cancelled() << std::optional<QString>("") << "" << S::cancelled;
        QTest::newRow("cancelled, no stream") << O::cancelled() << none << "stored" << S::cancelled;
    }
    void finalTextByOutcome()
    {
        QFETCH(ChatRunTerminalOutcome, outcome);
        QFETCH(std::optional<QString>, draft);
        QFETCH(QString, content);
        QFETCH(ChatMessage::TaskStatus, status);
        ChatHarness h;
        const auto turn = h.startTurn();
        h.chat.updateMessage(turn.reply.id, QStringLiteral("stored"), ChatMessage::TaskStatus::loading,
                             QStringLiteral("main"), QStringLiteral("🦊"), {});
        if (draft)
            h.runtime().updateActiveStreamState(turn.reply.id, *draft, {});
        h.chat.finishChatRun(turn.reply.id, outcome);
        QCOMPARE(h.liveMessage(turn.reply.id).content, content);
        QCOMPARE(h.liveMessage(turn.reply.id).taskStatus, status);
    }

    // A finished background run adds a notice that links back to its reply, but only when the
    // reply's chat is the one on screen.
    void backgroundNoticeOnlyInTheOpenChat()
    {
        ChatHarness h;
        const auto open = h.startTurn(ChatRunPhase::of(P::streaming), ChatRunPlacement::background);
        h.chat.finishChatRun(open.reply.id, ChatRunTerminalOutcome::completed(QStringLiteral("done")));
        const ChatMessage notice = h.runtime().messages("main").last();
        QCOMPARE(notice.scrollTargetId, std::optional<QUuid>(open.reply.id));
        QCOMPARE(notice.content, QStringLiteral("✅ Background task from **MAIN** completed"));

        const auto elsewhere = h.startTurn(ChatRunPhase::of(P::streaming), ChatRunPlacement::background, "main", std::nullopt, false);
        // Measured after the second turn is set up, so only a message added by finishing it could
        // change the size.
        const qsizetype before = h.runtime().messages("main").size();
        h.chat.finishChatRun(elsewhere.reply.id, ChatRunTerminalOutcome::completed(QStringLiteral("done")));
        QCOMPARE(h.runtime().messages("main").size(), before);
    }

    // The reply is not in the visible list here, so finishing has to edit the stored session. A
    // cancel without a draft keeps the text, changes the status and touches the session once.
    void replyOnlyInItsFileIsFinishedThere()
    {
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::streaming), ChatRunPlacement::background, "main", std::nullopt, false);
        const QUuid session = turn.run.identity.sessionId;
        h.dashboard.sessions[session].last().content = QStringLiteral("kept");
        h.chat.finishChatRun(turn.reply.id, ChatRunTerminalOutcome::cancelled());
        const ChatMessage stored = h.dashboard.sessions[session].last();
        QCOMPARE(stored.content, QStringLiteral("kept"));
        QCOMPARE(stored.taskStatus, ChatMessage::TaskStatus::cancelled);
        QCOMPARE(h.dashboard.touched.value(session), 1);
    }

    void replyGoneFromItsFileStaysGone_data()
    {
        QTest::addColumn<bool>("chatFileGone");
        QTest::newRow("reply deleted from its chat") << false;
        QTest::newRow("chat file gone") << true;
    }

    // A late answer must not bring back a deleted reply or recreate a deleted chat, so the whole
    // session map is compared with a snapshot taken after the removal.
    void replyGoneFromItsFileStaysGone()
    {
        QFETCH(bool, chatFileGone);
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::streaming), ChatRunPlacement::background, "main", std::nullopt, false);
        const QUuid session = turn.run.identity.sessionId;
        h.chat.registerInFlightRun(turn.run, std::nullopt);
        if (chatFileGone)
            h.dashboard.sessions.remove(session);
        else
            h.dashboard.sessions[session].removeLast();
        const auto before = h.dashboard.sessions;

        // The message is required, not just tolerated: Qt Test fails the row if this exact text,
        // ids included, is never logged.
        QTest::ignoreMessage(QtCriticalMsg, QStringLiteral("phase=chat_terminal_message_missing messageId=%1 session=%2")
                                                .arg(ChatMessage::uuidText(turn.reply.id), ChatMessage::uuidText(session))
                                                .toUtf8());
        h.chat.finishChatRun(turn.reply.id, ChatRunTerminalOutcome::completed(QStringLiteral("late answer")));
        QCOMPARE(h.dashboard.sessions, before);
        QCOMPARE(h.dashboard.touched.value(session), 0);
        // the run still ends and lets go of everything it held
        QVERIFY(!h.tasks().run(turn.reply.id));
        QVERIFY(h.store->read().isEmpty());
        QCOMPARE(h.gateway->count("unsubscribe"), 1);
    }

    void backgroundRunExpiresAfterAnHour()
    {
        ChatHarness h;
        const auto turn = h.startTurn(ChatRunPhase::of(P::streaming), ChatRunPlacement::background);
        h.chat.scheduleBackgroundRunHardDeadline(turn.reply.id);
        // The limit is 3600 seconds: at 3599 the run is still there, and one more second aborts it
        // on the gateway, marks the reply as timed out and removes the run.
        h.advance(3599);
        QVERIFY(h.tasks().run(turn.reply.id));
        h.advance(1);
        QCOMPARE(h.gateway->count("chat.abort"), 1);
        QCOMPARE(h.liveMessage(turn.reply.id).taskStatus, ChatMessage::TaskStatus::timedOut);
        QVERIFY(!h.tasks().run(turn.reply.id));
    }

    // Expiry has to look at the run again after the abort returns. If the run was bound to a
    // gateway run in the meantime, it is no longer the one that expired and must stay alive.
    void expiryLeavesARunReboundDuringTheAbort()
    {
        ChatHarness h;
        auto turn = h.startTurn(ChatRunPhase::of(P::streaming), ChatRunPlacement::background);
        // Registered again without a gateway run id and with a start 4000 seconds back. That is
        // 400 past the one-hour limit, so the deadline is due at once and the clock needn't be
        // advanced.
        h.tasks().removeRun(turn.reply.id);
        turn.run.gatewayBinding.runId.reset();
        turn.run.startedAt = h.clock.now().addSecs(-4000);
        h.tasks().registerRun(turn.run);
        // Binding inside the abort hook puts the change between the abort request and whatever
        // expiry does next, the only window this test is about.
        h.gateway->onAbort = [&] { h.tasks().bindGatewayRun(turn.reply.id, QStringLiteral("bound-late")); };
        h.chat.scheduleBackgroundRunHardDeadline(turn.reply.id);
        h.settle();
        QCOMPARE(h.gateway->count("chat.abort"), 1);
        QVERIFY(h.tasks().run(turn.reply.id));
        QVERIFY(!h.tasks().run(turn.reply.id)->phase.isTerminal());
    }
};

QTEST_GUILESS_MAIN(tst_ChatViewModel)
#include "tst_ChatViewModel.moc"
