/*
 * Sends one chunk of an image review through a scripted gateway and checks the single answer it
 * settles with: completed, failed or cancelled, plus a text. A test queues the gateway's replies
 * first, then calls start(), then feeds in events until the harness holds an answer. The recorded
 * gateway calls and the run state tell whether the chunk sent, probed or aborted as often as it
 * should. The run belongs to a larger turn, so a chunk may use it but must leave it open.
 */
#include "ImageReviewRunHarness.h"

#include <QTest>

namespace {

// Differs from the chunk's own session key, for events that must not reach it.
const QString otherKey = QStringLiteral("agent:main:image-review-batch-0001");

} // namespace

// One chunk of an image review batch against the scripted gateway.
class tst_ImageReviewChunkRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void events_data()
    {
        QTest::addColumn<QString>("send"); // "ack", "unconfirmed" or "reject:<message>"
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("history"); // the gateway's reply when reconciliation asks; empty: none
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        // A delta carries the whole text so far, so each one replaces the last: the result is ABC,
        // not AABABC. An empty final keeps that text.
        QTest::newRow("growing deltas, empty final") << "ack" << QStringList{"delta:A", "delta:AB", "delta:ABC", "final:"}
                                                     << "" << "completed" << "ABC";
        QTest::newRow("a final's text wins") << "ack" << QStringList{"delta:partial", "final:Whole"} << ""
                                             << "completed" << "Whole";
        // Neither a delta nor the final brought any text, so the answer has to be fetched from the
        // gateway's history.
        QTest::newRow("empty final without deltas reconciles") << "ack" << QStringList{"final:"} << "From history."
                                                               << "completed" << "From history.";
        // The empty delta must not wipe out "Kept", although deltas otherwise replace the text.
        QTest::newRow("other runs and sessions ignored")
            << "ack" << QStringList{"other-run|delta:X", "other-session|delta:Y", "delta:Kept", "delta:", "final:"}
            << "" << "completed" << "Kept";
        // Without an acknowledgement the chunk doesn't know its run id. A run with another id in
        // the same session is then taken as its own.
        QTest::newRow("an unconfirmed send adopts its session's run")
            << "unconfirmed" << QStringList{"adopted|delta:Adopted", "adopted|final:"} << "" << "completed" << "Adopted";
        // An error answers with its own message, even an empty one, and the text received before
        // it is dropped. An abort, in the next row, keeps that text.
        QTest::newRow("error with an empty message") << "ack" << QStringList{"delta:x", "error:"} << "" << "failed" << "";
        QTest::newRow("aborted keeps the text so far") << "ack" << QStringList{"delta:half", "aborted"} << ""
                                                      << "cancelled" << "half";
        QTest::newRow("rejected with a message") << "reject:busy" << QStringList() << "" << "failed" << "busy";
        // A rejection without a message gets a fixed sentence, so this failure is not blank.
        QTest::newRow("rejected without one") << "reject:" << QStringList() << "" << "failed"
                                              << "Failed to send local image review chunk.";
    }
    void events()
    {
        QFETCH(QString, send);
        QFETCH(QStringList, events);
        QFETCH(QString, history);
        QFETCH(QString, status);
        QFETCH(QString, text);
        ChunkHarness h;
        // Nothing is queued for "unconfirmed", which leaves the send to the gateway's behaviour
        // without a script.
        if (send == QLatin1String("ack"))
            h.gateway->sends.push_back(GatewayChatSendResult::acknowledged(QStringLiteral("RUN-1")));
        else if (send.startsWith(QLatin1String("reject:")))
            h.gateway->sends.push_back(GatewayChatSendResult::rejected(send.mid(7)));
        h.start();
        // Until a send is acknowledged, the idempotency key serves as the run id. It is read after
        // start(), since the chunk prepares the run with a new key.
        const QString ownRun = send == QLatin1String("ack") ? QStringLiteral("RUN-1") : h.idempotencyKey();
        // Has to be in place before the events, because the empty final is what triggers the
        // question.
        if (!history.isEmpty())
            h.scriptCompletedRun(ownRun, history);

        for (const QString &spec : events) {
            // "[other-run|other-session|adopted|]<kind>:<text>"
            const QString source = spec.contains(u'|') ? spec.section(u'|', 0, 0) : QString();
            // Section -1 is the last part, which is the whole spec when there is no bar:
            // "other-run|delta:X" gives delta:X, and so does "delta:X".
            const QString event = spec.section(u'|', -1);
            const QString runId = source == QLatin1String("other-run") ? QStringLiteral("RUN-OTHER")
                                : source == QLatin1String("adopted")   ? QStringLiteral("RUN-2")
                                                                       : ownRun;
            const QString sessionKey = source == QLatin1String("other-session") ? otherKey : h.key;
            const QString kind = event.section(u':', 0, 0);
            // Takes all behind the first colon. "final:" gives an empty body, and "aborted",
            // without a colon, ends up in the last branch.
            const QString body = event.section(u':', 1);
            if (kind == QLatin1String("delta"))
                h.emitEvent(GatewayChatEvent::delta(runId, sessionKey, body));
            else if (kind == QLatin1String("final"))
                h.emitEvent(GatewayChatEvent::final_(runId, sessionKey, body));
            else if (kind == QLatin1String("error"))
                h.emitEvent(GatewayChatEvent::error(runId, sessionKey, body));
            else
                h.emitEvent(GatewayChatEvent::aborted(runId, sessionKey));
        }

        QTRY_VERIFY(h.answer);
        QCOMPARE(h.answer->status, status);
        QCOMPARE(h.answer->text, text);
        // One send whatever the outcome, and no model change, because start() was given no model.
        QCOMPARE(h.gateway->count("chat.send"), 1);
        QCOMPARE(h.gateway->count("sessions.patch"), 0);
        // The subscription must be gone once the chunk has settled, or later events would still be
        // delivered to it.
        QVERIFY(!h.gateway->subscribers.contains(ChatMessage::uuidText(h.turn.reply.id)));
        // The chunk never ends the turn's run.
        QVERIFY(!h.run().phase.isTerminal());
        // The adopted id has to be written into the run as well, so that the rest of the program
        // addresses the right run.
        if (events.contains("adopted|final:"))
            QCOMPARE(h.run().gatewayBinding.runId, std::optional<QString>(QStringLiteral("RUN-2")));
    }

    void preparesTheRunForItsOwnSend()
    {
        ChunkHarness h;
        h.gateway->sends.push_back(GatewayChatSendResult::acknowledged(QStringLiteral("RUN-1")));
        h.start();
        const ChatGatewayRunBinding binding = h.run().gatewayBinding;
        QCOMPARE(binding.sessionKey, h.key);
        QCOMPARE(binding.runId, std::optional<QString>(QStringLiteral("RUN-1")));
        QCOMPARE(binding.processEpoch, std::optional<quint64>(7));
        // Equality with its own upper-case form means that the key has no lower-case letters.
        QCOMPARE(binding.idempotencyKey, binding.idempotencyKey.toUpper());
        // The chunk's send needs a key of its own, different from the one the turn's run began
        // with.
        QVERIFY(binding.idempotencyKey != h.turn.run.gatewayBinding.idempotencyKey);
        // Subscribing comes before the send, so an event that arrives right behind the send is not
        // missed.
        QCOMPARE(h.gateway->calls.first(), QStringLiteral("subscribe %1 %2")
                                               .arg(ChatMessage::uuidText(h.turn.reply.id), binding.idempotencyKey));
        QCOMPARE(h.gateway->sentMessages, QStringList{"prompt"});
        // The empty optional shows that no thinking setting goes along with the prompt.
        QCOMPARE(h.gateway->sentThinking.first(), std::optional<QString>());
        QCOMPARE(h.run().phase.kind, ChatRunPhase::Case::waitingForResponse);
    }

    void modelOverride_data()
    {
        QTest::addColumn<bool>("patchAccepted");
        QTest::newRow("patched, then sent") << true;
        QTest::newRow("failed patch, nothing sent") << false;
    }
    void modelOverride()
    {
        QFETCH(bool, patchAccepted);
        ChunkHarness h;
        h.gateway->modelPatches.push_back(patchAccepted);
        // The rejection ends the accepted case straight after its send. In the other case it stays
        // unused, because no send takes place.
        h.gateway->sends.push_back(GatewayChatSendResult::rejected(QStringLiteral("stop here")));
        h.start(QStringLiteral("quorvex/model-a"));
        QTRY_VERIFY(h.answer);
        QCOMPARE(h.gateway->count("sessions.patch " + h.key + " model=quorvex/model-a"), 1);
        QCOMPARE(h.gateway->count("chat.send"), patchAccepted ? 1 : 0);
        // A refused model change settles the chunk as failed before the send, so the prompt
        // doesn't go to a model that wasn't asked for.
        if (!patchAccepted)
            QCOMPARE(*h.answer, ImageReviewChunkAnswer::failed("dashboard.chat.modelSwitchFailedNotSent"));
    }

    void stopDuringTheSend_data()
    {
        QTest::addColumn<bool>("abortConfirmed");
        QTest::newRow("abort confirmed") << true;
        QTest::newRow("abort not confirmed, then aborted event") << false;
    }
    void stopDuringTheSend()
    {
        QFETCH(bool, abortConfirmed);
        ChunkHarness h;
        h.gateway->sends.push_back(GatewayChatSendResult::acknowledged(QStringLiteral("RUN-1")));
        h.gateway->aborts.push_back(abortConfirmed ? GatewayChatAbortResult::confirmed({QStringLiteral("RUN-1")})
                                                   : GatewayChatAbortResult::notRunning());
        // Runs while the send is under way, so the cancellation comes too late to prevent it and
        // too early for the run id to be known.
        h.gateway->onSend = [&h](int) {
            h.tasks().applyRunEvent(h.turn.reply.id, ChatRunEvent::of(ChatRunEvent::Case::cancellationRequested));
        };
        h.start();
        // The abort waits for the acknowledgement, which supplies the RUN-1 it names.
        QCOMPARE(h.gateway->count("chat.abort " + h.key + " RUN-1"), 1);
        // Without a confirmed abort the chunk keeps listening. The delta still counts, and the
        // aborted event settles it with "part". A confirmed abort settles it without any event and
        // with no text.
        if (!abortConfirmed) {
            QVERIFY(!h.answer);
            h.emitEvent(GatewayChatEvent::delta(QStringLiteral("RUN-1"), h.key, QStringLiteral("part")));
            h.emitEvent(GatewayChatEvent::aborted(QStringLiteral("RUN-1"), h.key));
        }
        QTRY_VERIFY(h.answer);
        QCOMPARE(*h.answer, ImageReviewChunkAnswer::cancelled(abortConfirmed ? QString() : QStringLiteral("part")));
    }

    void stoppedBeforeTheSendSendsNothing()
    {
        ChunkHarness h;
        // The run is already marked as cancelling when the chunk starts, so the chunk must notice
        // it before its send.
        h.tasks().applyRunEvent(h.turn.reply.id, ChatRunEvent::of(ChatRunEvent::Case::cancellationRequested));
        h.start();
        QTRY_VERIFY(h.answer);
        QCOMPARE(*h.answer, ImageReviewChunkAnswer::cancelled());
        QCOMPARE(h.gateway->count("chat.send"), 0);
    }

    void reconnection_data()
    {
        QTest::addColumn<bool>("sameProcess");
        QTest::addColumn<QStringList>("probeAnswers"); // "ack" or "unconfirmed", one per probe
        QTest::addColumn<int>("connectedEvents");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("reconciledRun"); // "probe" or "first"
        // The sends column counts the first send plus the probes: 1 + 1 here, 1 + 2 in the next
        // row and 1 + 0 in the last.
        QTest::newRow("same gateway: one probe, acknowledged") << true << QStringList{"ack"} << 1 << 2 << "probe";
        // An unconfirmed probe leaves the chunk waiting for another connection. After the second
        // one it stops probing and asks for the run under its first key.
        QTest::newRow("two unconfirmed probes") << true << QStringList{"unconfirmed", "unconfirmed"} << 2 << 3
                                                << "first";
        QTest::newRow("restarted gateway: no probe") << false << QStringList() << 1 << 1 << "first";
    }
    void reconnection()
    {
        QFETCH(bool, sameProcess);
        QFETCH(QStringList, probeAnswers);
        QFETCH(int, connectedEvents);
        QFETCH(int, sends);
        QFETCH(QString, reconciledRun);
        ChunkHarness h;
        h.gateway->probeAllowed = sameProcess;
        // The first send is unconfirmed; each probe gets its scripted answer.
        h.gateway->onSend = [&h, probeAnswers](int index) {
            // Index 0 is the original send, so probe n reads answer n - 1. Past the end of the
            // list value() gives an empty string, which counts as unconfirmed.
            const bool acknowledged = index > 0 && probeAnswers.value(index - 1) == QLatin1String("ack");
            h.gateway->sends.push_back(acknowledged ? GatewayChatSendResult::acknowledged(QStringLiteral("RUN-P"))
                                                    : GatewayChatSendResult::deliveryUnconfirmed(h.idempotencyKey()));
        };
        h.start();
        const QString first = h.idempotencyKey();
        // The history is stored under the one run id that the row expects to be asked for, so
        // "Recovered." also proves which id was used.
        h.scriptCompletedRun(reconciledRun == QLatin1String("probe") ? QStringLiteral("RUN-P") : first,
                             QStringLiteral("Recovered."));

        h.emitEvent(GatewayChatEvent::transport(GatewayConnectionState::reconnecting(1, 5)));
        QCOMPARE(h.run().phase.kind, ChatRunPhase::Case::reconnecting);
        for (int i = 0; i < connectedEvents; ++i) {
            // Checked ahead of each connection: neither the loss of the connection nor a first
            // unconfirmed probe may settle the chunk.
            QVERIFY(!h.answer);
            h.emitEvent(GatewayChatEvent::transport(GatewayConnectionState::connected()));
        }

        QTRY_VERIFY(h.answer);
        QCOMPARE(*h.answer, ImageReviewChunkAnswer::completed(QStringLiteral("Recovered.")));
        // The count includes the first key, so a probe must repeat it. A new key would make it a
        // second request.
        QCOMPARE(h.gateway->count("chat.send " + h.key + " " + first), sends);
        // Starts at 1 because index 0 is the real send.
        for (int i = 1; i < sends; ++i)
            QVERIFY(h.gateway->sentModes[i].isProbe);
    }

    void runPreparedElsewhereIsNotTaken()
    {
        ChunkHarness h;
        h.gateway->sends.push_back(GatewayChatSendResult::acknowledged(QStringLiteral("RUN-1")));
        h.start();
        // The next chunk prepared the run again before this one settled.
        ChatGatewayRunBinding other = h.run().gatewayBinding;
        // Another key in the binding means that the run now belongs to someone else, and the run
        // id is cleared along with it.
        other.idempotencyKey = QStringLiteral("OTHER");
        other.runId.reset();
        h.tasks().applyRunEvent(h.turn.reply.id, ChatRunEvent::gatewayRunPrepared(other));
        // A disconnection makes the chunk look for the fate of its run. It finds a key that is not
        // its own and settles as cancelled, without waiting for the other run or taking its
        // answer.
        h.emitEvent(GatewayChatEvent::transport(GatewayConnectionState::disconnected()));
        QTRY_VERIFY(h.answer);
        QCOMPARE(*h.answer, ImageReviewChunkAnswer::cancelled());
        QCOMPARE(h.gateway->count("agent.wait"), 0);
    }
};

QTEST_GUILESS_MAIN(tst_ImageReviewChunkRun)
#include "tst_ImageReviewChunkRun.moc"
