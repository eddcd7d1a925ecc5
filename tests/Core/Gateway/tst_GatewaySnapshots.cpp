/*
 * Checks the parsers that turn gateway JSON into typed values: the status of a run, protocol
 * timestamps, history entries, recovery snapshots and the uptime that tells one gateway process
 * from the next. Most tests are tables of small payloads with the expected reading, and many rows
 * differ from a neighbour in a single field to show which field decides. Status and recovery
 * snapshots also have a JSON form of their own, which must give back an equal value and is read
 * more strictly than gateway answers. The restart test is a sequence: its calls build on the state
 * left by the earlier ones.
 */
#include "Core/Gateway/GatewayChatRecoverySnapshot.h"
#include "Core/Gateway/GatewayChatRunStatusSnapshot.h"
#include "Core/Gateway/GatewayProcessIdentity.h"
#include "Core/Gateway/GatewayProtocolTimestamp.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// Pastes the payload into a response envelope as raw text. A payload that is not valid JSON would
// make the whole document null and the result an empty object.
QJsonObject frame(const QByteArray &payload)
{
    return QJsonDocument::fromJson("{\"type\":\"res\",\"id\":\"1\",\"payload\":" + payload + "}").object();
}
// The text needs its trailing Z; without a zone Qt would read it as local time and the windows
// below would shift with the machine.
QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}
} // namespace

class tst_GatewaySnapshots : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusMapping_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<GatewayChatRunState>("state");
        QTest::addColumn<bool>("noRegisteredRun");
        using S = GatewayChatRunState;
        QTest::newRow("ok, any case and blanks") << QByteArray(R"({"runId":"r","status":" OK\n"})") << S::completed << false;
        QTest::newRow("error") << QByteArray(R"({"runId":"r","status":"Error"})") << S::failed << false;
        // The word \"running\" is not among the known statuses; a run that goes on is reported as
        // \"pending\" or as a timeout of the wait.
        QTest::newRow("running is not pending") << QByteArray(R"({"runId":"r","status":"running"})") << S::unknown << false;
        QTest::newRow("pending") << QByteArray(R"({"runId":"r","status":"pending"})") << S::running << false;
        QTest::newRow("no status") << QByteArray(R"({"runId":"r"})") << S::unknown << false;
        // All three signs are needed: a timeout, the queue phase and an explicit false for
        // providerStarted. The next row leaves the last one out and is taken as an ordinary queued
        // run.
        QTest::newRow("unknown to the gateway") << QByteArray(R"({"runId":"r","status":"timeout","timeoutPhase":"queue","providerStarted":false})")
                                                << S::running << true;
        QTest::newRow("queued, provider not reported") << QByteArray(R"({"runId":"r","status":"timeout","timeoutPhase":"queue"})") << S::running << false;
        // An end time alone means failed, as a later row shows, but a pending error keeps the run
        // open.
        QTest::newRow("pending error beats ended") << QByteArray(R"({"runId":"r","status":"timeout","pendingError":true,"endedAt":1700000000})")
                                                   << S::running << false;
        QTest::newRow("provider phase") << QByteArray(R"({"runId":"r","status":"timeout","timeoutPhase":"Provider"})") << S::failed << false;
        QTest::newRow("provider started") << QByteArray(R"({"runId":"r","status":"timeout","timeoutPhase":"queue","providerStarted":true})")
                                          << S::failed << false;
        QTest::newRow("ended") << QByteArray(R"({"runId":"r","status":"timeout","endedAt":1700000000})") << S::failed << false;
        // A stop reason of cancellation outranks the status, here even \"ok\".
        QTest::newRow("user_cancelled") << QByteArray(R"({"runId":"r","status":"ok","stopReason":"user_cancelled"})") << S::cancelled << false;
        // Not every word that looks like a cancellation counts, so this run keeps the outcome of
        // its status.
        QTest::newRow("cancellation is one word") << QByteArray(R"({"runId":"r","status":"ok","stopReason":"cancellation"})") << S::completed << false;
        // The reason \"rpc\" means cancelled on a timeout; on an error, in the next row, the
        // failure stays.
        QTest::newRow("rpc on time-out") << QByteArray(R"({"runId":"r","status":"timeout","stopReason":"rpc"})") << S::cancelled << false;
        QTest::newRow("rpc on error") << QByteArray(R"({"runId":"r","status":"error","stopReason":"rpc"})") << S::failed << false;
        // Neither half is enough: the reason without the flag and the flag without the reason both
        // end as failed in the rows below.
        QTest::newRow("rpc-timeout aborted") << QByteArray(R"({"runId":"r","status":"timeout","stopReason":"rpc-timeout","aborted":true})")
                                             << S::cancelled << false;
        QTest::newRow("rpc-timeout") << QByteArray(R"({"runId":"r","status":"timeout","stopReason":"rpc-timeout"})") << S::failed << false;
        QTest::newRow("aborted flag alone") << QByteArray(R"({"runId":"r","status":"timeout","aborted":true})") << S::failed << false;
        // This reason settles the state even where the status is missing, which by itself would
        // give unknown.
        QTest::newRow("killed without status") << QByteArray(R"({"runId":"r","stopReason":"killed"})") << S::cancelled << false;
        // Blank text does not count as an error, so the timeout is still read as a run that goes
        // on.
        QTest::newRow("blank error text") << QByteArray(R"({"runId":"r","status":"timeout","errorMessage":"   "})") << S::running << false;
        QTest::newRow("error object") << QByteArray(R"({"runId":"r","status":"timeout","errorMessage":{"message":"m"}})") << S::failed << false;
        QTest::newRow("stand-in aborted") << QByteArray(R"({"runId":"r","status":"aborted","stopReason":"aborted","aborted":true})")
                                          << S::cancelled << false;
    }

    void statusMapping()
    {
        QFETCH(QByteArray, payload);
        QFETCH(GatewayChatRunState, state);
        QFETCH(bool, noRegisteredRun);
        const auto snapshot = GatewayChatRunStatusSnapshot::parse(frame(payload));
        QVERIFY(snapshot);
        QCOMPARE(gatewayChatRunStateRawValue(snapshot->state), gatewayChatRunStateRawValue(state));
        QCOMPARE(snapshot->indicatesNoRegisteredRun(), noRegisteredRun);
    }

    void unreadableStatusAnswers()
    {
        // The same payload is readable in a plain frame; here the frame carries an error key,
        // whose value is null, and is refused.
        QVERIFY(!GatewayChatRunStatusSnapshot::parse(QJsonDocument::fromJson(R"({"error":null,"payload":{"runId":"r"}})").object()));
        QVERIFY(!GatewayChatRunStatusSnapshot::parse(frame(R"({"runId":7})")));
        // An error may be an object; its message is taken and trimmed.
        QCOMPARE(GatewayChatRunStatusSnapshot::parse(frame(R"({"runId":"r","errorMessage":{"message":" boom "}})"))->errorMessage,
                 QStringLiteral("boom"));
    }

    void timestamps_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QDateTime>("date");
        // This is 2024-05-01T10:00:00Z, the instant that most readable rows give in another
        // notation.
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(1714557600000, Qt::UTC);
        QTest::newRow("seconds") << QJsonValue(1714557600) << instant;
        QTest::newRow("milliseconds") << QJsonValue(1714557600000.0) << instant;
        QTest::newRow("seconds with fraction") << QJsonValue(1714557600.25) << instant.addMSecs(250);
        // The size of a number decides its unit. 99999999999 is multiplied by 1000, while 1e11 in
        // the next row is taken as it is and lands in 1973.
        QTest::newRow("just below 1e11 is seconds") << QJsonValue(99999999999.0) << QDateTime::fromMSecsSinceEpoch(99999999999000, Qt::UTC);
        QTest::newRow("1e11 is milliseconds") << QJsonValue(1e11) << QDateTime::fromMSecsSinceEpoch(100000000000, Qt::UTC);
        QTest::newRow("iso") << QJsonValue(" 2024-05-01T10:00:00Z\n") << instant;
        // 10:00 at +08:00 is 02:00 UTC, hence eight hours less than the instant, plus the 123 ms
        // of the fraction.
        QTest::newRow("iso with fraction and offset") << QJsonValue("2024-05-01T10:00:00.123+08:00") << instant.addSecs(-8 * 3600).addMSecs(123);
        QTest::newRow("digits as text") << QJsonValue("1714557600") << QDateTime();
        // Refused rather than guessed: the same text would mean another instant in each time zone.
        QTest::newRow("no zone") << QJsonValue("2024-05-01T10:00:00") << QDateTime();
        QTest::newRow("boolean") << QJsonValue(true) << QDateTime();
        // Too large for a 64-bit count of milliseconds, so it has to be caught before a
        // conversion.
        QTest::newRow("beyond any date") << QJsonValue(1e300) << QDateTime();
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QDateTime();
    }

    void timestamps()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QDateTime, date);
        const auto parsed = GatewayProtocolTimestamp::date(value);
        // An invalid date in the table stands for a value that must be refused.
        QCOMPARE(parsed.has_value(), date.isValid());
        if (parsed)
            QCOMPARE(parsed->toMSecsSinceEpoch(), date.toMSecsSinceEpoch());
    }

    void historyEntries_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("summary"); // role|text|entryId|key|timestamp ms, "-" for none, "" when dropped
        // The id comes from the envelope, the rest from the message inside. The role is put in
        // lower case and the seconds become milliseconds.
        QTest::newRow("envelope") << QByteArray(R"({"id":"e1","message":{"role":"Assistant","content":"hi","timestamp":1714557600}})")
                                  << "assistant|hi|e1|-|1714557600000";
        // The envelope's id is a number and is passed over for the message's own entryId; the key
        // is found one level deeper.
        QTest::newRow("numeric id falls through") << QByteArray(R"({"id":5,"message":{"role":"user","entryId":"m9","content":"q","__orvane":{"idempotencyKey":"K"}}})")
                                                  << "user|q|m9|K|-";
        // The presence of \"timestamp\" decides, not its quality: \"soon\" cannot be read, and the
        // good \"ts\" is still not used.
        QTest::newRow("unreadable timestamp wins over ts") << QByteArray(R"({"role":"user","content":"q","timestamp":"soon","ts":1714557600})")
                                                           << "user|q|-|-|-";
        QTest::newRow("system dropped") << QByteArray(R"({"role":"system","content":"x"})") << "";
        QTest::newRow("tool dropped") << QByteArray(R"({"message":{"role":"tool"}})") << "";
    }

    void historyEntries()
    {
        QFETCH(QByteArray, entry);
        QFETCH(QString, summary);
        const auto message = parseGatewayHistoryMessage(QJsonDocument::fromJson(entry).object());
        // An empty summary means that the entry must give no message at all, as for the system and
        // tool roles.
        if (summary.isEmpty()) {
            QVERIFY(!message);
            return;
        }
        QVERIFY(message);
        const QString text = QStringList{message->role, message->text, message->entryId.value_or("-"), message->idempotencyKey.value_or("-"),
                                         message->timestamp ? QString::number(message->timestamp->toMSecsSinceEpoch()) : QStringLiteral("-")}
                                 .join(QLatin1Char('|'));
        QCOMPARE(text, summary);
    }

    void recoverySnapshots()
    {
        // One element that is not an object empties the whole history, but the snapshot itself is
        // still readable.
        const auto mixed = GatewayChatRecoverySnapshot::parse(frame(R"({"messages":[{"role":"user","content":"a"},3]})"));
        QVERIFY(mixed && mixed->historyMessages.isEmpty());

        // An in-flight run counts as active even with an empty id, and its empty text becomes no
        // text.
        const auto inFlight = GatewayChatRecoverySnapshot::parse(frame(R"({"inFlightRun":{"runId":"","text":""}})"));
        QCOMPARE(inFlight->inFlightRun, (GatewayInFlightRunSnapshot{QString(), std::nullopt}));
        QVERIFY(inFlight->hasActiveRun);

        QVERIFY(!GatewayChatRecoverySnapshot::parse(QJsonDocument::fromJson(R"({"error":"x","payload":{}})").object()));

        const auto history = GatewayChatRecoverySnapshot::parse(frame(R"({"messages":[
            {"role":"assistant","content":"early","timestamp":"2024-05-01T09:59:59Z"},
            {"role":"assistant","content":"first","timestamp":"2024-05-01T10:00:00Z"},
            {"role":"user","content":"q","timestamp":"2024-05-01T10:00:30Z"},
            {"role":"assistant","content":"second","timestamp":"2024-05-01T10:01:00Z"},
            {"role":"assistant","content":"  ","timestamp":"2024-05-01T10:01:00Z"},
            {"role":"assistant","content":"late","timestamp":"2024-05-01T10:01:01Z"}],
            "sessionInfo":{"hasActiveRun":"yes"}})"));
        // The flag was sent as the text \"yes\", so flags are not read from JSON booleans alone.
        QVERIFY(history->hasActiveRun);
        // Five of the six are by the assistant; the blank one is counted here although it is never
        // picked as the latest below.
        QCOMPARE(history->assistantMessages.size(), 5);
        // Both ends of the window belong to it. \"second\" lies exactly on the end, the blank
        // message of the same second is passed over, and \"late\" is one second outside.
        QCOMPARE(history->latestAssistantMessage(utc("2024-05-01T10:00:00Z"), utc("2024-05-01T10:01:00Z"))->text, QStringLiteral("second"));
        // \"first\" lies exactly on the start; the message at the end of this window is the user's
        // and does not compete.
        QCOMPARE(history->latestAssistantMessage(utc("2024-05-01T10:00:00Z"), utc("2024-05-01T10:00:30Z"))->text, QStringLiteral("first"));
        // The user's question at 10:00:30 is the one message in this window, so there is no answer
        // to find.
        QVERIFY(!history->latestAssistantMessage(utc("2024-05-01T10:00:10Z"), utc("2024-05-01T10:00:50Z")));
    }

    // With equal times the position in the list decides, so a search that keeps the first maximum
    // would wrongly give \"one\". The entries use \"ts\", which is read when \"timestamp\" is
    // absent.
    void sameTimestampLaterInListWins()
    {
        const auto history = GatewayChatRecoverySnapshot::parse(frame(R"({"messages":[
            {"role":"assistant","content":"one","ts":1714557600},{"role":"assistant","content":"two","ts":1714557600}]})"));
        const QDateTime at = QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC);
        QCOMPARE(history->latestAssistantMessage(at, at)->text, QStringLiteral("two"));
    }

    void recordsRoundTripThroughTheirJsonForm()
    {
        // The start time has 123 ms, which would be lost and fail the comparison if the JSON form
        // kept whole seconds.
        const auto status = GatewayChatRunStatusSnapshot::parse(frame(
            R"({"runId":"r","status":"timeout","startedAt":1714557600123,"errorMessage":"e","timeoutPhase":"queue","providerStarted":false,"yielded":1})"));
        QCOMPARE(GatewayChatRunStatusSnapshot::fromJson(status->toJson()), status);
        const QJsonObject minimal = GatewayChatRunStatusSnapshot{}.toJson();
        // QJsonObject gives its keys sorted, hence the alphabetical list. Unset optional fields
        // are left out instead of being written as null.
        QCOMPARE(minimal.keys(), (QStringList{"aborted", "pendingError", "runId", "state", "yielded"}));

        const auto history = GatewayChatRecoverySnapshot::parse(frame(R"({"messages":[
            {"id":"e1","message":{"role":"user","content":"q","timestamp":1714557600}},
            {"id":"e2","message":{"role":"assistant","content":"a","idempotencyKey":"K"}}],
            "inFlightRun":{"runId":"R","text":"part"}})"));
        QCOMPARE(GatewayChatRecoverySnapshot::fromJson(history->toJson()), history);
    }

    // A gateway answer with an odd status still parses as unknown; a stored record with a state
    // outside the known ones, a missing flag or a wrong type is refused as a whole.
    void jsonFormRefusesMistypedRecords_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::newRow("state outside the cases") << QByteArray(R"({"runId":"r","state":"done","yielded":false,"pendingError":false,"aborted":false})");
        QTest::newRow("required flag missing") << QByteArray(R"({"runId":"r","state":"failed","yielded":false,"pendingError":false})");
        QTest::newRow("optional of the wrong type") << QByteArray(R"({"runId":"r","state":"failed","yielded":false,"pendingError":false,"aborted":false,"stopReason":3})");
    }

    void jsonFormRefusesMistypedRecords()
    {
        QFETCH(QByteArray, status);
        QVERIFY(!GatewayChatRunStatusSnapshot::fromJson(QJsonDocument::fromJson(status).object()));
    }

    void processIdentity_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<double>("uptimeMs"); // -1 for none
        QTest::newRow("snapshot wins") << QByteArray(R"({"snapshot":{"uptimeMs":1000},"uptimeMs":1000000})") << 1000.0;
        // The fallback to the outer value needs the inner key to be absent. If it is there but
        // unusable, as in the next row, the search ends without a result.
        QTest::newRow("empty snapshot falls back") << QByteArray(R"({"snapshot":{},"uptimeMs":5000})") << 5000.0;
        QTest::newRow("unusable snapshot does not fall back") << QByteArray(R"({"snapshot":{"uptimeMs":"x"},"uptimeMs":5000})") << -1.0;
        QTest::newRow("text with blanks") << QByteArray("{\"uptimeMs\":\" 90000 \\n\"}") << 90000.0;
        // Zero is a real uptime, which is why the table uses -1 and not 0 for none.
        QTest::newRow("zero") << QByteArray(R"({"uptimeMs":0})") << 0.0;
        QTest::newRow("boolean") << QByteArray(R"({"uptimeMs":true})") << -1.0;
        QTest::newRow("negative") << QByteArray(R"({"uptimeMs":-1})") << -1.0;
        QTest::newRow("with unit") << QByteArray(R"({"uptimeMs":"90000ms"})") << -1.0;
        QTest::newRow("null") << QByteArray(R"({"uptimeMs":null})") << -1.0;
        QTest::newRow("object") << QByteArray(R"({"uptimeMs":{}})") << -1.0;
    }

    void processIdentity()
    {
        QFETCH(QByteArray, payload);
        QFETCH(double, uptimeMs);
        const auto parsed = GatewayProcessIdentity::parseUptimeMs(QJsonDocument::fromJson(payload).object());
        QCOMPARE(parsed.value_or(-1.0), uptimeMs);
    }

    // The start of the process is worked out as the time of the hello minus its uptime. Starts at
    // most 5 s apart are taken as the same process and keep the epoch; a larger gap raises it.
    void processIdentityTracksRestarts()
    {
        const QDateTime t = QDateTime::fromSecsSinceEpoch(1714557600, Qt::UTC);
        const auto uptime = [](double seconds) { return std::optional(QJsonObject{{"uptimeMs", seconds * 1000}}); };
        GatewayProcessIdentity identity;
        QCOMPARE(identity.applyHello(uptime(120), t), (GatewayProcessFingerprint{1, t.addSecs(-120), true}));
        // The start comes out as t-124, four seconds from the first one at t-120.
        QCOMPARE(identity.applyHello(uptime(184), t.addSecs(60)).epoch, 1u);
        QCOMPARE(identity.applyHello(uptime(185), t.addSecs(60)).epoch, 1u); // exactly 5 s apart
        // The start is t-126, six seconds from t-120. The epoch rises because the first start was
        // kept: had it moved along to t-125, the gap would be one second.
        QCOMPARE(identity.applyHello(uptime(186), t.addSecs(60)), (GatewayProcessFingerprint{2, t.addSecs(-126), true}));
        // Without a payload nothing links this hello to the process before, so it gets an epoch of
        // its own and no start time.
        QCOMPARE(identity.applyHello(std::nullopt, t.addSecs(61)), (GatewayProcessFingerprint{3, std::nullopt, false}));
        // The start is t-126 again, as in epoch 2, but the hello just before had none to compare
        // with.
        QCOMPARE(identity.applyHello(uptime(187), t.addSecs(61)).epoch, 4u);
    }
};

QTEST_GUILESS_MAIN(tst_GatewaySnapshots)
#include "tst_GatewaySnapshots.moc"
