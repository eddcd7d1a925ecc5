/*
 * Checks how unfinished chat runs are written to disk and picked up again on the next launch.
 * Tests of the store alone drive InFlightRunStore directly and look at the file, its neighbours
 * and what a read returns. Recovery tests fill a ChatHarness with a chat and stored records, call
 * recoverInFlightRunsOnLaunch, and wait for inFlightRecoveryFinished before checking three places
 * that must agree: the dashboard's session, the runtime's messages and the records left in the
 * store. The session, the reply's message id and the key "run-1" tie a record to its chat, so the
 * helpers reuse them throughout.
 */
#include "ChatHarness.h"
#include "../Sessions/CoreTranscriptFixture.h"

#include "Features/Chat/Models/ChatTimelineSnapshot.h"
#include "Features/Sessions/Transcripts/InterruptedReplyTranscript.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

using P = ChatRunPhase::Case;

// A file that can't be opened gives the same empty bytes as an empty one, so a missing file shows
// up as a failed comparison in the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the parent folder first, because tests write here before any store has done so. A failed
// QVERIFY returns from this helper only: the test is marked as failed, but its caller runs on.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Session id and start time are fixed so that the stored JSON can be compared byte for byte; only
// the message id and the gateway's run id vary. Passing no run id leaves "idem-1" as the sole key
// of the run.
ChatRunState runFor(const QUuid &messageId, std::optional<QString> runId)
{
    ChatRunState run;
    run.identity = {messageId, QStringLiteral("main"), QUuid::fromString(QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"))};
    run.startedAt = QDateTime::fromString(QStringLiteral("2026-03-01T09:30:00Z"), Qt::ISODate);
    run.gatewayBinding = {QStringLiteral("agent:main/x"), QStringLiteral("idem-1"), run.startedAt, runId, std::nullopt};
    return run;
}

// The start time is counted back from the harness clock, not the system clock, so a record is
// exactly secondsAgo old however slowly the test runs. That matters for the cases one second
// either side of the hour.
PersistedInFlightRun record(const ChatHarness &h, const QUuid &session, const QUuid &msg, int secondsAgo,
                            std::optional<bool> acknowledged = true)
{
    return {QStringLiteral("run-1"), acknowledged, QStringLiteral("agent:main:s"), msg, session,
            QStringLiteral("main"), QStringLiteral("🦊"), h.clock.now().addSecs(-secondsAgo)};
}

// Builds an assistant message; callers that need a user turn overwrite the role and set the
// idempotency key afterwards.
ChatMessage reply(const QUuid &id, const QString &content, ChatMessage::TaskStatus status)
{
    ChatMessage message;
    message.id = id;
    message.role = ChatMessage::ChatRole::assistant;
    message.content = content;
    message.taskStatus = status;
    return message;
}

// A reply the app was killed in the middle of, while the gateway restarted:
// its chat ends with the user turn "run-1" and the empty waiting reply, and
// the core's transcript holds the text written before the restart.
struct InterruptedReply
{
    ChatHarness h;
    CoreTranscriptFixture core;
    const QUuid session = QUuid::createUuid();
    const QUuid msg = QUuid::createUuid();

    // Everything recovery reads has to be in place before recover() is called: transcript, index,
    // reader, chat and record. The session key "agent:main:s" in the index is the one record()
    // stores, and "run-1" stands in the transcript's user line, in both chat messages and in the
    // record, so the lookup by key finds "Partial so f".
    explicit InterruptedReply(int secondsAgo)
    {
        using F = CoreTranscriptFixture;
        core.writeFile("s1.jsonl", F::header("s1") + F::userLine("u1", "question", "run-1")
                                       + F::replyLine("a1", "Partial so f", "u1"));
        core.writeIndex({{QStringLiteral("agent:main:s"), core.coreEntry("s1")}});
        // The home is captured by value, so the reader holds no reference to this fixture.
        h.chat.setTranscriptReplyReader([home = core.orvaneHome()](QString sessionKey, QString key) {
            return InterruptedReplyTranscript::partialReply(home, sessionKey, key);
        });
        ChatMessage question = reply(QUuid::createUuid(), QStringLiteral("question"), ChatMessage::TaskStatus::completed);
        question.role = ChatMessage::ChatRole::user;
        question.idempotencyKey = QStringLiteral("run-1");
        ChatMessage waiting = reply(msg, QString(), ChatMessage::TaskStatus::loading);
        waiting.idempotencyKey = QStringLiteral("run-1");
        // The same two messages go to the dashboard's session and to the runtime, since recovery
        // is expected to change both.
        h.dashboard.sessions[session] = {question, waiting};
        h.dashboard.openSessions.insert(QStringLiteral("main"), session);
        h.runtime().setMessages(QStringLiteral("main"), h.dashboard.sessions[session]);
        h.store->write({record(h, session, msg, secondsAgo)});
    }

    // Fits only records of at most 3600 seconds, because the expected log line counts one
    // recoverable and no stale run, and an expected message that doesn't arrive fails the test.
    // Recovery starts on a later pass of the event loop, so the spy can be waited on after the
    // call without missing the signal.
    void recover()
    {
        QTest::ignoreMessage(QtInfoMsg, "In-flight recovery: 1 recoverable, 0 stale");
        QSignalSpy finished(&h.chat, &ChatViewModel::inFlightRecoveryFinished);
        h.chat.recoverInFlightRunsOnLaunch();
        QVERIFY(finished.wait());
    }
    ChatMessage shown() { return h.runtime().messages(QStringLiteral("main")).last(); }
};

} // namespace

// The class has no fields: each test creates its own home or harness, so the tests can run singly
// or in any order.
class tst_InFlightRuns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordsFollowTheirRun()
    {
        TestHome home;
        InFlightRunStore store;
        const QUuid first = QUuid::fromString(QStringLiteral("{00000000-0000-4000-8000-00000000000A}"));
        const QUuid second = QUuid::createUuid();
        // Without a run id from the gateway, the record falls back to the idempotency key "idem-1"
        // as its runId and is marked as not acknowledged.
        store.registerRun(runFor(first, std::nullopt), std::nullopt);
        // The comparison is on raw bytes, so the key order, the upper-case UUIDs without braces,
        // the escaped slash and the absence of an agentEmoji key are all part of the checked
        // format.
        QCOMPARE(readAll(store.filePath()),
                 QByteArray(R"([{"agentId":"main","deliveryAcknowledged":false,"msgId":"00000000-0000-4000-8000-00000000000A",)"
                            R"("runId":"idem-1","sessionId":"6F9619FF-8B86-D011-B42D-00C04FC964FF",)"
                            R"("sessionKey":"agent:main\/x","startedAt":"2026-03-01T09:30:00Z"}])"));

        store.registerRun(runFor(second, QStringLiteral("r2")), QStringLiteral("🦊"));
        // Registering a message id again replaces its record and puts it at the end: the order
        // goes from first, second to second, first, and the count stays at 2. The gateway's id
        // "r1" now takes the place of "idem-1", and the record becomes acknowledged.
        store.registerRun(runFor(first, QStringLiteral("r1")), std::nullopt);
        const auto records = store.read();
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.last().msgId, first);
        QCOMPARE(records.last().runId, QStringLiteral("r1"));
        QCOMPARE(records.last().deliveryAcknowledged, std::optional<bool>(true));
        QVERIFY(!records.last().agentEmoji);
        QCOMPARE(records.first().agentEmoji, std::optional<QString>(QStringLiteral("🦊")));
    }

    void oneBadRecordKeepsTheOthers()
    {
        TestHome home;
        InFlightRunStore store;
        // The first two records lack deliveryAcknowledged and still decode, and the second has
        // fractions of a second in its date. The third has no runId, which makes it the bad one.
        writeAll(store.filePath(), R"([
            {"agentId":"main","msgId":"00000000-0000-4000-8000-000000000001","runId":"a","sessionId":"00000000-0000-4000-8000-0000000000AA","sessionKey":"k","startedAt":"2026-03-01T09:30:00Z"},
            {"agentId":"main","msgId":"00000000-0000-4000-8000-000000000002","runId":"b","sessionId":"00000000-0000-4000-8000-0000000000AA","sessionKey":"k","startedAt":"2026-03-01T09:30:00.250Z"},
            {"agentId":"main","msgId":"00000000-0000-4000-8000-000000000003","sessionId":"00000000-0000-4000-8000-0000000000AA","sessionKey":"k","startedAt":"2026-03-01T09:30:00Z"}
        ])");
        auto records = store.read();
        QCOMPARE(records.size(), 2);
        // Tests that the optional is empty, not that it is false: a file without the field must
        // stay distinguishable from a run known to be unacknowledged.
        QVERIFY(!records.first().deliveryAcknowledged);

        // This write replaces the file, so it is the moment at which the undecodable record would
        // be lost. The good ones keep their order and the new one is appended.
        store.registerRun(runFor(QUuid::createUuid(), QStringLiteral("c")), std::nullopt);
        records = store.read();
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0].runId, QStringLiteral("a"));
        QCOMPARE(records[1].runId, QStringLiteral("b"));

        // The record that did not decode is kept raw beside the file, once.
        store.removeRuns(records[2].msgId);
        // Two writes have happened by now, the registration and the removal, so a size of 1 shows
        // that the second one did not add the record again.
        const QJsonArray rejected = QJsonDocument::fromJson(readAll(store.filePath() + QStringLiteral(".rejected"))).array();
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(rejected.first().toObject().value(QStringLiteral("msgId")).toString(),
                 QStringLiteral("00000000-0000-4000-8000-000000000003"));
        QVERIFY(!rejected.first().toObject().contains(QStringLiteral("runId")));
    }

    void unreadableFileIsMovedAsideBeforeItIsReplaced()
    {
        TestHome home;
        InFlightRunStore store;
        writeAll(store.filePath(), "{not json");
        QVERIFY(store.read().isEmpty());
        // No record has this id, yet the call still writes, which replaces the broken file with an
        // empty list.
        store.removeRuns(QUuid::createUuid());
        QCOMPARE(readAll(store.filePath()), QByteArray("[]"));
        const QStringList aside = QDir(QFileInfo(store.filePath()).absolutePath())
                                      .entryList({QStringLiteral("in-flight-runs.json.corrupt-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readAll(QFileInfo(store.filePath()).absolutePath() + QLatin1Char('/') + aside.first()), QByteArray("{not json"));
    }

    void failedWriteIsLoggedAndRetried()
    {
        TestHome home;
        InFlightRunStore store;
        store.setRetryDelays({20});
        const QString folder = QFileInfo(store.filePath()).absolutePath();
        // A plain file at the folder's path means the folder can't be created, so the store's
        // write has to fail.
        writeAll(folder, "a file where the folder belongs");
        QSignalSpy failures(&store, &InFlightRunStore::writeFailed);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("phase=in_flight_runs_write_failed")));

        const QUuid kept = QUuid::createUuid();
        store.registerRun(runFor(kept, QStringLiteral("r")), std::nullopt);
        // No event loop has run since registerRun, so the failure is reported from within that
        // call.
        QCOMPARE(failures.count(), 1);
        QVERIFY(store.hasPendingWrite());
        QCOMPARE(store.read().size(), 1); // what should be on disk, not what is

        // With the obstacle gone, the retry has to create the folder itself. QTRY_VERIFY runs the
        // event loop until the retry has succeeded.
        QFile::remove(folder);
        QTRY_VERIFY(!store.hasPendingWrite());
        // A new store holds nothing in memory, so this record can only come from the disk.
        QCOMPARE(InFlightRunStore().read().first().msgId, kept);
    }

    // The limit is 3600 seconds, inclusive: 3601 is stale, while 3600 and 3599 are taken up. The
    // messages lie in the order old, edge, young, which the checks by first() and [1] depend on.
    void launchSplitsRecordsByAge()
    {
        ChatHarness h;
        const QUuid session = QUuid::createUuid();
        const QUuid young = QUuid::createUuid();
        const QUuid edge = QUuid::createUuid();
        const QUuid old = QUuid::createUuid();
        h.dashboard.sessions[session] = {reply(old, QStringLiteral("partial"), ChatMessage::TaskStatus::loading),
                                         reply(edge, QString(), ChatMessage::TaskStatus::background),
                                         reply(young, QString(), ChatMessage::TaskStatus::loading)};
        h.dashboard.openSessions.insert(QStringLiteral("main"), session);
        h.runtime().setMessages(QStringLiteral("main"), h.dashboard.sessions[session]);
        h.store->write({record(h, session, old, 3601), record(h, session, edge, 3600),
                        record(h, session, young, 3599, false)});

        QTest::ignoreMessage(QtInfoMsg, "In-flight recovery: 2 recoverable, 1 stale");
        QSignalSpy finished(&h.chat, &ChatViewModel::inFlightRecoveryFinished);
        h.chat.recoverInFlightRunsOnLaunch();
        QVERIFY(!h.tasks().run(young)); // runs after the dashboard's construction returns
        QVERIFY(finished.wait());

        const QString notice = QStringLiteral("Task started over an hour ago and result is no longer recoverable. Please re-send.");
        const ChatMessage stale = h.dashboard.sessions[session].first();
        QCOMPARE(stale.taskStatus, ChatMessage::TaskStatus::timedOut);
        // Text already received is kept and the notice follows after a divider. The edge reply
        // below was empty, so its notice starts the content without one.
        QCOMPARE(stale.content, QStringLiteral("partial\n\n---\n> ⚠️ ") + notice);
        QCOMPARE(h.runtime().messages(QStringLiteral("main")).first(), stale);

        const auto run = h.tasks().run(young);
        QVERIFY(run);
        QCOMPARE(run->placement, ChatRunPlacement::background);
        QCOMPARE(run->phase, ChatRunPhase::of(P::reconciling));
        QVERIFY(h.coordinator->isPending(ChatRunLifecycleCoordinator::Kind::hardDeadline, young));
        // The young record was written as unacknowledged, so its "run-1" comes back as the
        // idempotency key and not as an id the gateway has confirmed.
        QVERIFY(!run->gatewayBinding.runId);
        QCOMPARE(run->gatewayBinding.idempotencyKey, QStringLiteral("run-1"));

        // exactly an hour old: taken up, then expired by its deadline at once
        QTRY_VERIFY(!h.tasks().run(edge));
        const ChatMessage expired = h.runtime().messages(QStringLiteral("main"))[1];
        QCOMPARE(expired.taskStatus, ChatMessage::TaskStatus::timedOut);
        QVERIFY(expired.content.startsWith(QStringLiteral("⚠️ The task timed out")));

        QList<QUuid> left;
        for (const auto &r : h.store->read())
            left << r.msgId;
        QCOMPARE(left, QList<QUuid>{young});
    }

    // A slot is the index at which the reply is inserted, directly after its own turn. With
    // user:old, assistant, user:run-1 the turn has index 2, so the slot is 3; with user:run-1,
    // user:next it is 1, between the two turns. Any assistant message after the turn rules the
    // insertion out.
    void lostEmptyReplyIsRecreatedOnlyAfterItsOwnTurn_data()
    {
        // "user:<key>" is a user turn sent with that key; the record's key is run-1.
        QTest::addColumn<QStringList>("chat");
        QTest::addColumn<int>("slot"); // where the reply comes back, -1 for not at all
        QTest::newRow("own turn ends the chat") << QStringList{"user:old", "assistant", "user:run-1"} << 3;
        QTest::newRow("later turn not answered yet") << QStringList{"user:run-1", "user:next"} << 1;
        QTest::newRow("a later reply follows") << QStringList{"user:run-1", "user:next", "assistant"} << -1;
        QTest::newRow("own turn rewound away") << QStringList{"user:old", "assistant"} << -1;
        QTest::newRow("turn without a key") << QStringList{"user:"} << -1;
    }

    void lostEmptyReplyIsRecreatedOnlyAfterItsOwnTurn()
    {
        QFETCH(QStringList, chat);
        QFETCH(int, slot);
        ChatHarness h;
        const QUuid session = QUuid::createUuid();
        const QUuid lost = QUuid::createUuid();
        QList<ChatMessage> messages;
        for (const QString &entry : chat) {
            ChatMessage message = reply(QUuid::createUuid(), QStringLiteral("text"), ChatMessage::TaskStatus::completed);
            if (entry.startsWith(QStringLiteral("user:"))) {
                message.role = ChatMessage::ChatRole::user;
                // The prefix "user:" is five characters long, so "user:run-1" gives the key
                // "run-1", and a bare "user:" gives an empty one that matches no record.
                message.idempotencyKey = ChatMessage::normalizedIdentity(entry.mid(5));
            }
            messages << message;
        }
        h.dashboard.sessions[session] = messages;
        h.dashboard.openSessions.insert(QStringLiteral("main"), session);
        h.runtime().setMessages(QStringLiteral("main"), messages);
        h.store->write({record(h, session, lost, 10)});

        // Expected only in the rows without a slot, since an announced message that isn't logged
        // would fail the others.
        if (slot < 0)
            QTest::ignoreMessage(QtCriticalMsg, QStringLiteral("recovery: session %1 or msg %2 not found, skipping")
                                                    .arg(ChatMessage::uuidText(session), ChatMessage::uuidText(lost))
                                                    .toUtf8());
        QSignalSpy finished(&h.chat, &ChatViewModel::inFlightRecoveryFinished);
        h.chat.recoverInFlightRunsOnLaunch();
        QVERIFY(finished.wait());

        if (slot < 0) {
            QVERIFY(!h.tasks().run(lost));
            QCOMPARE(h.dashboard.sessions[session], messages);
            QCOMPARE(h.runtime().messages(QStringLiteral("main")), messages);
            QVERIFY(h.store->read().isEmpty());
            return;
        }
        const auto run = h.tasks().run(lost);
        QVERIFY(run);
        QCOMPARE(run->phase, ChatRunPhase::of(P::reconciling));
        // value() returns a default message when the index is out of range, so a missing
        // placeholder fails the id comparison instead of stopping the program.
        const ChatMessage placeholder = h.dashboard.sessions[session].value(slot);
        QCOMPARE(placeholder.id, lost);
        QCOMPARE(placeholder.idempotencyKey, std::optional<QString>(QStringLiteral("run-1")));
        // shown as a reply still being worked on, not as an empty message
        QVERIFY(ChatTimelineSnapshot::isWaitingReply(placeholder));
        QCOMPARE(h.runtime().messages(QStringLiteral("main")), h.dashboard.sessions[session]);
        QCOMPARE(h.store->read().size(), 1);
    }

    // Covers three records: an unknown session, a reply finished five seconds ago and one finished
    // two hours ago. Only the first is logged as not found. The last is old enough to be stale,
    // but its finished text must not get the notice.
    void recordsThatCannotBeTakenUpAreDropped()
    {
        ChatHarness h;
        const QUuid session = QUuid::createUuid();
        const QUuid done = QUuid::createUuid();
        const QUuid staleDone = QUuid::createUuid();
        h.dashboard.sessions[session] = {reply(done, QStringLiteral("answer"), ChatMessage::TaskStatus::completed),
                                         reply(staleDone, QStringLiteral("old"), ChatMessage::TaskStatus::completed)};
        h.store->write({record(h, QUuid::createUuid(), QUuid::createUuid(), 5), record(h, session, done, 5),
                        record(h, session, staleDone, 7200)});
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("recovery: session .* not found, skipping")));
        QSignalSpy finished(&h.chat, &ChatViewModel::inFlightRecoveryFinished);
        h.chat.recoverInFlightRunsOnLaunch();
        QVERIFY(finished.wait());
        QVERIFY(h.tasks().runsByMessageId().isEmpty());
        QVERIFY(h.store->read().isEmpty());
        QCOMPARE(h.dashboard.sessions[session].last().content, QStringLiteral("old"));
    }

    void goneRunKeepsThePartialReplyOfTheTranscript()
    {
        InterruptedReply chat(30);
        // The restarted gateway knows no such run and streams nothing.
        GatewayChatRunStatusSnapshot unknown;
        // The status says running, but it is still queued and no provider has started. With an
        // empty history as well, the gateway has no text to offer, so the reply must end with what
        // the transcript holds plus the interruption notice.
        unknown.runId = QStringLiteral("run-1");
        unknown.state = GatewayChatRunState::running;
        unknown.timeoutPhase = QStringLiteral("queue");
        unknown.providerStarted = false;
        chat.h.gateway->statuses.push_back(unknown);
        chat.h.gateway->histories.push_back(GatewayChatRecoverySnapshot{});
        chat.recover();

        const QString expected =
            QStringLiteral("Partial so f\n\n---\n> ⚠️ Connection was interrupted. The response may be incomplete.");
        QTRY_COMPARE(chat.shown().content, expected);
        QVERIFY(!chat.h.tasks().run(chat.msg));
        QVERIFY(chat.h.store->read().isEmpty());
    }

    void restoredReplyWithTheGatewayDownEndsByItsTimeOut()
    {
        // The run is 3000 seconds old, so 600 remain until the hour: after 599 it is still
        // waiting, and one more second ends it. The partial text is shown only then, ahead of the
        // timeout notice.
        InterruptedReply chat(3000);
        chat.h.gateway->connected = false;
        chat.h.gateway->state = GatewayConnectionState::disconnected();
        chat.recover();
        QVERIFY(ChatTimelineSnapshot::isWaitingReply(chat.shown()));

        chat.h.advance(599);
        QVERIFY(chat.h.tasks().run(chat.msg));
        QVERIFY(ChatTimelineSnapshot::isWaitingReply(chat.shown()));
        chat.h.advance(1); // an hour after the run started
        QTRY_COMPARE(chat.shown().taskStatus, ChatMessage::TaskStatus::timedOut);
        QCOMPARE(chat.shown().content,
                 QStringLiteral("Partial so f\n\n---\n> ⚠️ The task timed out and has been terminated. "
                                "You can try again or switch to another agent."));
        QVERIFY(!chat.h.tasks().run(chat.msg));
        QVERIFY(chat.h.store->read().isEmpty());
    }

    void emptyFileDoesNothing()
    {
        ChatHarness h;
        QSignalSpy finished(&h.chat, &ChatViewModel::inFlightRecoveryFinished);
        h.chat.recoverInFlightRunsOnLaunch();
        // A recovery starts on the next pass of the event loop: none has.
        PendingEvents::runChains();
        QCOMPARE(finished.size(), 0);
        // Looking for records must not create the file.
        QVERIFY(!QFile::exists(h.store->filePath()));
    }
};

// No window is needed, but the event loop of the core application is, for the waits above. The moc
// include has to follow because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_InFlightRuns)
#include "tst_InFlightRuns.moc"
