/*
 * Pins down the chat run as a value: applying an event returns the next state and leaves the old
 * one as it was. A table names the phase that follows from a phase and an event, and further tests
 * check that terminal runs ignore events, that repeated events change nothing and which parts of
 * the gateway binding an event may replace. The last tests take phases and whole runs through
 * JSON, where unknown or missing values are refused instead of being replaced by defaults.
 */
#include "Features/Chat/Models/ChatRunState.h"

#include <QJsonDocument>
#include <QTest>

namespace {

using P = ChatRunPhase::Case;
using E = ChatRunEvent::Case;

// The start carries 250 ms, a fraction that coding in whole seconds would lose. By default there
// is no run id, as before an acknowledgement.
ChatGatewayRunBinding binding(std::optional<QString> runId = std::nullopt, std::optional<quint64> epoch = 42)
{
    return {QStringLiteral("agent:main:s1"), QStringLiteral("idem-1"),
            QDateTime::fromString(QStringLiteral("2026-01-01T10:00:00.250Z"), Qt::ISODateWithMs), runId, epoch};
}

// The ids are new on every call, so two runs made here differ even in the same phase. A test has
// to derive the states it compares from one run.
ChatRunState runIn(ChatRunPhase phase)
{
    ChatRunState state;
    state.identity = {QUuid::createUuid(), QStringLiteral("main"), QUuid::createUuid()};
    state.startedAt = QDateTime::fromString(QStringLiteral("2026-01-01T10:00:00Z"), Qt::ISODate);
    state.gatewayBinding = binding(QStringLiteral("run-1"));
    state.phase = phase;
    return state;
}

// One event of each kind used in these tests. A new kind has to be added here by hand for
// terminalRunsNeverChange to cover it.
QList<ChatRunEvent> allEvents()
{
    return {ChatRunEvent::gatewayRunPrepared(binding()), ChatRunEvent::of(E::sendStarted),
            ChatRunEvent::sendAcknowledged(QStringLiteral("r9")), ChatRunEvent::of(E::sendDeliveryUnconfirmed),
            ChatRunEvent::of(E::receivedDelta), ChatRunEvent::transportReconnecting(1, 5),
            ChatRunEvent::of(E::transportReconnected), ChatRunEvent::recoveryResumed(true),
            ChatRunEvent::recoveryExhausted(5), ChatRunEvent::reconciliationUnavailable(3),
            ChatRunEvent::of(E::retryRequested), ChatRunEvent::of(E::cancellationRequested),
            ChatRunEvent::of(E::movedToBackground), ChatRunEvent::of(E::completed), ChatRunEvent::of(E::failed),
            ChatRunEvent::of(E::cancelled)};
}

// Malformed text gives an empty object, not an error, so a typing mistake in a test's JSON looks
// like "{}".
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

class tst_ChatRunState : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void transitions_data()
    {
        QTest::addColumn<ChatRunPhase>("from");
        QTest::addColumn<ChatRunEvent>("event");
        QTest::addColumn<ChatRunPhase>("to");
        const auto of = ChatRunPhase::of;
        // The phase follows the event even where it leads backwards: a streaming run that is
        // prepared again starts over at preparing.
        QTest::newRow("prepared from streaming") << of(P::streaming) << ChatRunEvent::gatewayRunPrepared(binding()) << of(P::preparing);
        QTest::newRow("send started during streaming") << of(P::streaming) << ChatRunEvent::of(E::sendStarted) << of(P::sending);
        QTest::newRow("acknowledged during streaming") << of(P::streaming) << ChatRunEvent::sendAcknowledged("r") << of(P::waitingForResponse);
        QTest::newRow("delivery unconfirmed") << of(P::sending) << ChatRunEvent::of(E::sendDeliveryUnconfirmed) << of(P::waitingForResponse);
        QTest::newRow("delta") << of(P::waitingForResponse) << ChatRunEvent::of(E::receivedDelta) << of(P::streaming);
        QTest::newRow("reconnecting 2 of 5") << of(P::streaming) << ChatRunEvent::transportReconnecting(2, 5) << ChatRunPhase::reconnecting(2, 5);
        QTest::newRow("reconnected") << ChatRunPhase::reconnecting(2, 5) << ChatRunEvent::of(E::transportReconnected) << of(P::reconciling);
        // The flag says whether the gateway already had text for the run, and it alone decides
        // between streaming and waiting.
        QTest::newRow("resumed with text") << of(P::reconciling) << ChatRunEvent::recoveryResumed(true) << of(P::streaming);
        QTest::newRow("resumed without text") << of(P::reconciling) << ChatRunEvent::recoveryResumed(false) << of(P::waitingForResponse);
        QTest::newRow("recovery exhausted") << ChatRunPhase::reconnecting(5, 5) << ChatRunEvent::recoveryExhausted(5) << ChatRunPhase::connectionLost(5);
        QTest::newRow("reconciliation unavailable") << of(P::reconciling) << ChatRunEvent::reconciliationUnavailable(3) << ChatRunPhase::recoveryUnavailable(3);
        // A retry goes straight to reconciling after recoveryUnavailable, where the probes failed
        // and not the connection. From the other phases tried below it starts with connecting.
        QTest::newRow("retry from recoveryUnavailable") << ChatRunPhase::recoveryUnavailable(7) << ChatRunEvent::of(E::retryRequested) << of(P::reconciling);
        QTest::newRow("retry from connectionLost") << ChatRunPhase::connectionLost(5) << ChatRunEvent::of(E::retryRequested) << of(P::connecting);
        QTest::newRow("retry from streaming") << of(P::streaming) << ChatRunEvent::of(E::retryRequested) << of(P::connecting);
        QTest::newRow("retry from preparing") << of(P::preparing) << ChatRunEvent::of(E::retryRequested) << of(P::connecting);
        QTest::newRow("completed from preparing") << of(P::preparing) << ChatRunEvent::of(E::completed) << of(P::completed);
        QTest::newRow("failed from reconnecting") << ChatRunPhase::reconnecting(1, 5) << ChatRunEvent::of(E::failed) << of(P::failed);
        QTest::newRow("cancelled from connecting") << of(P::connecting) << ChatRunEvent::of(E::cancelled) << of(P::cancelled);
        // A stop request is recorded as a flag beside the phase, so a run goes on streaming until
        // it really ends.
        QTest::newRow("cancellation keeps phase") << of(P::streaming) << ChatRunEvent::of(E::cancellationRequested) << of(P::streaming);
        QTest::newRow("background keeps phase") << of(P::sending) << ChatRunEvent::of(E::movedToBackground) << of(P::sending);
    }
    void transitions()
    {
        QFETCH(ChatRunPhase, from);
        QFETCH(ChatRunEvent, event);
        QFETCH(ChatRunPhase, to);
        ChatRunState state = runIn(from);
        // Both flags are set beforehand so that a transition that builds a fresh state and forgets
        // one of them fails here.
        state.placement = ChatRunPlacement::background;
        state.cancellationRequested = true;
        const ChatRunState next = state.applying(event);
        QCOMPARE(next.phase, to);
        // flags are one-way and survive every phase change
        QCOMPARE(next.placement, ChatRunPlacement::background);
        QVERIFY(next.cancellationRequested);
        QCOMPARE(next.identity, state.identity);
    }

    // Sixteen events on three phases, compared as whole states: a late event may not touch the
    // flags or the binding of an ended run either.
    void terminalRunsNeverChange()
    {
        for (P terminal : {P::completed, P::failed, P::cancelled}) {
            const ChatRunState state = runIn(ChatRunPhase::of(terminal));
            QVERIFY(state.phase.isTerminal());
            for (const ChatRunEvent &event : allEvents())
                QCOMPARE(state.applying(event), state);
        }
        // The number of attempts has no say in this: neither 0 nor 99 makes a parked run terminal,
        // so it can still be retried.
        QVERIFY(!ChatRunPhase::connectionLost(0).isTerminal());
        QVERIFY(!ChatRunPhase::recoveryUnavailable(99).isTerminal());
    }

    void flagsAndBindingChanges()
    {
        ChatRunState streaming = runIn(ChatRunPhase::of(P::streaming));
        const ChatRunState cancelling = streaming.applying(ChatRunEvent::of(E::cancellationRequested));
        QVERIFY(cancelling.cancellationRequested);
        // Asking a second time gives an equal state, so a caller can compare the two to see that
        // nothing happened.
        QCOMPARE(cancelling.applying(ChatRunEvent::of(E::cancellationRequested)), cancelling);
        QCOMPARE(streaming.applying(ChatRunEvent::of(E::receivedDelta)), streaming);

        const ChatRunState background = streaming.applying(ChatRunEvent::of(E::movedToBackground));
        QCOMPARE(background.applying(ChatRunEvent::of(E::movedToBackground)), background);

        // An acknowledgement replaces "run-1" by "r2" and keeps the rest of the binding, including
        // the epoch 42 under which the run was prepared.
        const ChatRunState acknowledged = streaming.applying(ChatRunEvent::sendAcknowledged(QStringLiteral("r2")));
        QCOMPARE(acknowledged.gatewayBinding.runId, std::optional<QString>(QStringLiteral("r2")));
        QCOMPARE(acknowledged.gatewayBinding.sessionKey, streaming.gatewayBinding.sessionKey);
        QCOMPARE(acknowledged.gatewayBinding.idempotencyKey, streaming.gatewayBinding.idempotencyKey);
        QCOMPARE(acknowledged.gatewayBinding.startedAt, streaming.gatewayBinding.startedAt);
        QCOMPARE(acknowledged.gatewayBinding.processEpoch, streaming.gatewayBinding.processEpoch);

        // Preparing replaces the binding as a whole, so "run-1" and the epoch are both gone, while
        // the stop request made before it stays.
        const ChatRunState reprepared = cancelling.applying(ChatRunEvent::gatewayRunPrepared(binding(std::nullopt, std::nullopt)));
        QVERIFY(!reprepared.gatewayBinding.runId && !reprepared.gatewayBinding.processEpoch);
        QVERIFY(reprepared.cancellationRequested);

        // The attempt is part of the phase: going from 2 to 3 of 5 is a change, reporting 2 of 5
        // again is not.
        const ChatRunState second = streaming.applying(ChatRunEvent::transportReconnecting(2, 5));
        QVERIFY(second.applying(ChatRunEvent::transportReconnecting(3, 5)) != second);
        QCOMPARE(second.applying(ChatRunEvent::transportReconnecting(2, 5)), second);
    }

    void phaseCoding()
    {
        // A phase is an object with one key, the name of its case, and the values of that case in
        // an object beneath. A case without values still has the empty object.
        QCOMPARE(ChatRunPhase::reconnecting(2, 5).toJson(), parse(R"({"reconnecting":{"attempt":2,"maxAttempts":5}})"));
        QCOMPARE(ChatRunPhase::of(P::streaming).toJson(), parse(R"({"streaming":{}})"));
        // Keys that name no case are not counted, so "note" does no harm beside "streaming".
        QCOMPARE(ChatRunPhase::fromJson(parse(R"({"streaming":{},"note":1})")).value(), ChatRunPhase::of(P::streaming));
        QCOMPARE(ChatRunPhase::fromJson(parse(R"({"connectionLost":{"attempts":5}})")).value(), ChatRunPhase::connectionLost(5));
        // No case and two cases are refused with the same message.
        for (const char *bad : {"{}", R"({"streaming":{},"failed":{}})"}) {
            const auto decoded = ChatRunPhase::fromJson(parse(bad));
            QVERIFY(!decoded);
            QCOMPARE(decoded.error(), QStringLiteral("Invalid number of keys found, expected one."));
        }
        // An attempt without its maximum is refused, and so is a case whose value is not an
        // object.
        QVERIFY(!ChatRunPhase::fromJson(parse(R"({"reconnecting":{"attempt":2}})")));
        QVERIFY(!ChatRunPhase::fromJson(parse(R"({"streaming":1})")));
    }

    void runStateRoundTrip()
    {
        ChatRunState state = runIn(ChatRunPhase::reconnecting(2, 5));
        state.executionKind = ChatRunExecutionKind::localImageReviewBatch;
        // Goes through the text form, not just the JSON object, so whatever does not survive
        // writing and parsing shows up too.
        const QByteArray bytes = QJsonDocument(state.toJson()).toJson();
        QCOMPARE(ChatRunState::fromJson(QJsonDocument::fromJson(bytes).object()).value(), state);

        state.gatewayBinding = binding(std::nullopt, std::nullopt);
        const QJsonObject bindingJson = state.gatewayBinding.toJson();
        // An absent value is left out when writing. When reading, an explicit null means the same
        // as a missing key.
        QVERIFY(!bindingJson.contains("runId") && !bindingJson.contains("processEpoch"));
        QJsonObject withNull = bindingJson;
        withNull.insert("runId", QJsonValue::Null);
        QVERIFY(!ChatGatewayRunBinding::fromJson(withNull).value().runId);

        // An unknown name makes the whole run unreadable; there is no falling back to a default
        // placement or kind.
        for (const char *key : {"placement", "executionKind"}) {
            QJsonObject json = state.toJson();
            json.insert(QLatin1String(key), QStringLiteral("sideways"));
            QVERIFY(!ChatRunState::fromJson(json));
        }
        // The same holds for a missing flag: it is not read as false.
        QJsonObject missing = state.toJson();
        missing.remove("cancellationRequested");
        QVERIFY(!ChatRunState::fromJson(missing));
    }
};

QTEST_GUILESS_MAIN(tst_ChatRunState)
#include "tst_ChatRunState.moc"
