/*
 * Feeds literal JSON to the gateway's parsing code and checks the values, activities, error texts
 * and chat events that come out. No gateway runs: clients are created but not connected, and
 * frames or payloads are handed to them directly. Chat deltas can be read straight from a frame's
 * bytes or through a JSON tree, so the same frames go down both paths and the events heard by two
 * subscribers are compared. Most cases are table rows, in which a flag or a filler value marks
 * input that should yield nothing.
 */
#include "Core/Gateway/GatewayActivityEvent.h"
#include "Core/Gateway/GatewayChatEventStream.h"
#include "Core/Gateway/GatewayClient.h"
#include "Core/Gateway/GatewayDeltaFrameReader.h"
#include "Core/Gateway/GatewayJsonReaders.h"
#include "GatewayTestSupport.h"
#include "TestHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using Kind = GatewayActivityEvent::Kind;
using namespace GatewayJsonReaders;

namespace {
// Invalid JSON becomes an empty object without any error, so a typo in a literal would quietly
// test the empty case.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// Inserts the payload as raw text, so repeated keys, number spellings and escapes reach the reader
// exactly as written. A "%1" inside the payload also survives this call, which the oversized frame
// test uses to fill in its text later.
QString chatFrame(const char *payload)
{
    return QStringLiteral(R"({"type":"event","event":"chat","payload":%1})").arg(QString::fromUtf8(payload));
}

// Everything the subscriber hears, idempotency keys included.
QStringList heard(GatewayChatEventStream &stream)
{
    QStringList events;
    // takeNext() does not wait, so events must have been delivered before this is called. The four
    // strings go through a single arg() call, so a percent marker inside an event's text is not
    // expanded.
    while (const auto event = stream.takeNext())
        events.append(QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(int(event->kind()))
                          .arg(event->runId().value_or("-"), event->sessionKey().value_or("-"), event->text(),
                               event->idempotencyKey().value_or("-")));
    return events;
}
} // namespace

class tst_GatewayEventParsing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readers()
    {
        // The string "True" and the number 1 count as true, whereas "on" and 2 do not.
        QVERIFY(boolValue(QJsonValue("True")));
        QVERIFY(!boolValue(QJsonValue("on")));
        QVERIFY(!boolValue(QJsonValue(2)));
        QVERIFY(boolValue(QJsonValue(1)));
        // Null and blank values are passed over in the order of the given names, and a number is
        // accepted as text.
        QCOMPARE(firstString(json(R"({"a": null, "b": "  ", "c": 12})"), {"a", "b", "c"}), QStringLiteral("12"));
        // Blankness is judged without the spaces, but the value comes back with them.
        QCOMPARE(firstString(json(R"({"a": " x "})"), {"a"}), QStringLiteral(" x "));
        QCOMPARE(firstString(json(R"({"a": true})"), {"a"}), QStringLiteral("1"));
        QCOMPARE(gatewayErrorMessage(QJsonValue(json(R"({"code": 42})"))), QStringLiteral("42"));
        QCOMPARE(gatewayErrorMessage(QJsonValue("  ")), std::nullopt);
        // Text parts are joined without a separator and the image part is skipped.
        QCOMPARE(extractTextFromMessage(QJsonValue(json(R"({"content": [{"type": "text", "text": "a"}, {"type": "image"}, {"type": "text", "text": "b"}]})"))),
                 QStringLiteral("ab"));
        QCOMPARE(extractTextFromMessage(QJsonValue(json(R"({"text": "t"})"))), QStringLiteral("t"));
        // The limit of 160 includes the dots: 157 characters plus "..." make 160. A text of
        // exactly 160 is left uncut, as the check on "y" shows.
        QCOMPARE(clippedDetail(QString(200, QLatin1Char('x')))->size(), 160);
        QVERIFY(clippedDetail(QString(200, QLatin1Char('x')))->endsWith(QLatin1String("x...")));
        QCOMPARE(clippedDetail(QString(160, QLatin1Char('y'))), QString(160, QLatin1Char('y')));
        QCOMPARE(clippedDetail(QStringLiteral(" \n")), std::nullopt);
    }

    // Lengths count what a reader sees as one character, however long the text.
    void clippedDetailCountsCharacters_data()
    {
        // One visible character, but two UTF-16 units in a QString, so size() would count it
        // double. The accented letter below is also two units: an "e" and a combining mark.
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        const QString accented = QString::fromUtf8("e\xCC\x81");
        // A letter with 5000 combining marks, which still counts as a single character.
        const QString longCluster = QLatin1Char('a') + QString(5000, QChar(0x0301));
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("clipped");
        QTest::newRow("160 emoji kept") << emoji.repeated(160) << emoji.repeated(160);
        QTest::newRow("161 emoji cut") << emoji.repeated(161) << emoji.repeated(157) + "...";
        QTest::newRow("accents across the first window") << accented.repeated(400) << accented.repeated(157) + "...";
        // The cluster counts as 1 and the 156 letters bring it to 157, which leaves room for the
        // three dots.
        QTest::newRow("one huge cluster stays whole") << longCluster + QString(200, 'b') << longCluster + QString(156, 'b') + "...";
        QTest::newRow("ten million characters") << QString(10'000'000, 'w') << QString(157, 'w') + "...";
        // 159 letters plus one cluster make exactly 160, so nothing is cut despite the thousands
        // of units.
        QTest::newRow("huge cluster at the end") << QString(159, 'c') + longCluster << QString(159, 'c') + longCluster;
    }

    void clippedDetailCountsCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, clipped);
        QCOMPARE(clippedDetail(text), clipped);
    }

    void clippedTextKeepsSurrogatePairsWhole()
    {
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
        QCOMPARE(clippedText(QStringLiteral("short")), QStringLiteral("short"));
        // Unlike clippedDetail(), the dots come on top of the limit here: 300 units are kept and
        // the result is 303 long.
        QCOMPARE(clippedText(QString(301, 'x')), QString(300, 'x') + "...");
        // The limit counts UTF-16 units. After the "x", 149 emoji reach unit 299, and the next one
        // would straddle the cut at 300, so it is dropped whole instead of leaving half a
        // surrogate pair.
        QCOMPARE(clippedText(QLatin1Char('x') + emoji.repeated(200)), QLatin1Char('x') + emoji.repeated(149) + "...");
    }

    void activities_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("hasActivity");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("detail"); // "-" for none
        QTest::addColumn<QString>("key");    // "" to skip

        // Without a call id the key is built from run, sequence, tool name and detail. The spaces
        // around the name are trimmed before it is used.
        QTest::newRow("bash with spaces") << QByteArray(R"({"runId":"r","seq":3,"stream":"tool","data":{"name":" bash ","command":"ls -la"}})")
                                          << true << int(Kind::ranCommands) << "ls -la" << "tool:r:3:bash:ls -la";
        // The error flag outranks the kind of tool and may arrive as text. With no command to
        // show, the detail falls back to the tool's name.
        QTest::newRow("failed exec without command") << QByteArray(R"({"runId":"r","stream":"tool","data":{"name":"exec","isError":"True"}})")
                                                     << true << int(Kind::toolFailed) << "exec" << "";
        // An unknown tool shows its name as the detail, in its own spelling, while the key holds
        // the name in lower case and the path.
        QTest::newRow("unknown tool with path") << QByteArray(R"({"runId":"r","seq":1,"stream":"tool","data":{"name":"Fancy","path":"a.txt"}})")
                                                << true << int(Kind::loadedTools) << "Fancy" << "tool:r:1:fancy:a.txt";
        // A call id replaces run, sequence and name in the key.
        QTest::newRow("dispatch_agent") << QByteArray(R"({"runId":"r","stream":"tool","data":{"toolName":"dispatch_agent","toolCallId":"c9"}})")
                                        << true << int(Kind::agentUsed) << "dispatch_agent" << "tool:c9";
        // The path is found inside the nested arguments object as well.
        QTest::newRow("write creates, write_file edits") << QByteArray(R"({"runId":"r","stream":"tool","data":{"name":"write_file","arguments":{"path":"x"}}})")
                                                         << true << int(Kind::editedFiles) << "x" << "";
        QTest::newRow("recruit phase without name") << QByteArray(R"({"runId":"r","stream":"lifecycle","data":{"phase":"Recruiting"}})")
                                                    << true << int(Kind::agentRecruited) << "-" << "";
        // An agent id alone does not make an activity. The kind, detail and key in such rows are
        // fillers that the test does not reach.
        QTest::newRow("start phase with agent") << QByteArray(R"({"runId":"r","stream":"lifecycle","data":{"phase":"start","agentId":"a1"}})")
                                                << false << 0 << "" << "";
        // Provider and model win over the tool name in the same data, and the provider is trimmed
        // before the two are joined.
        QTest::newRow("model before tool") << QByteArray(R"({"runId":"r","stream":"tool","data":{"provider":" quorvex ","model":"m1","name":"read"}})")
                                           << true << int(Kind::selectedModel) << "quorvex/m1" << "";
        // The message is not taken as the detail, so the key ends in a colon with nothing after
        // it.
        QTest::newRow("error stream") << QByteArray(R"({"runId":"r","seq":2,"stream":"error","data":{"message":"x"}})")
                                      << true << int(Kind::toolFailed) << "-" << "agent-error:r:2:";
        QTest::newRow("no stream") << QByteArray(R"({"runId":"r"})") << false << 0 << "" << "";
    }

    void activities()
    {
        QFETCH(QByteArray, payload);
        QFETCH(bool, hasActivity);
        QFETCH(int, kind);
        QFETCH(QString, detail);
        QFETCH(QString, key);
        const auto activity = GatewayActivityEvent::parseGatewayActivity(QJsonDocument::fromJson(payload).object());
        QCOMPARE(activity.has_value(), hasActivity);
        if (!activity)
            return;
        QCOMPARE(int(activity->kind), kind);
        QCOMPARE(activity->detail.value_or(QStringLiteral("-")), detail);
        if (!key.isEmpty())
            QCOMPARE(activity->dedupeKey, key);
    }

    void repeatedReportsShareAKeyOnlyWithACallId()
    {
        // Apart from the sequence number the two reports are identical, so that number alone must
        // keep their keys apart.
        const auto first = GatewayActivityEvent::parseGatewayActivity(json(R"({"runId":"r","seq":1,"stream":"tool","data":{"name":"read","path":"a"}})"));
        const auto second = GatewayActivityEvent::parseGatewayActivity(json(R"({"runId":"r","seq":2,"stream":"tool","data":{"name":"read","path":"a"}})"));
        QVERIFY(first->dedupeKey != second->dedupeKey);
        // With a shared call id the sequence numbers 1 and 5 no longer matter, and both reports
        // fall under one key.
        const auto a = GatewayActivityEvent::parseGatewayActivity(json(R"({"runId":"r","seq":1,"stream":"tool","data":{"name":"read","callId":"k"}})"));
        const auto b = GatewayActivityEvent::parseGatewayActivity(json(R"({"runId":"r","seq":5,"stream":"tool","data":{"name":"read","callId":"k"}})"));
        QCOMPARE(a->dedupeKey, b->dedupeKey);
    }

    void chatErrorMessages_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("message");
        // The known phrase is recognised inside a longer text, and the whole message is replaced
        // by a fixed sentence ending in the address passed to chatErrorMessage().
        QTest::newRow("budget") << QByteArray(R"({"errorMessage":"upstream: Key is blocked: budget"})")
                                << "Your API key has exceeded its budget. For details, please visit: http://site/";
        // The phrase is searched for through nested objects and arrays, and a match outranks the
        // plain errorMessage beside it.
        QTest::newRow("phrase in a nested field") << QByteArray(R"({"errorMessage":"failed","detail":{"inner":["Invalid proxy server token"]}})")
                                                  << "Your API key may not exist or has been deleted. Please check: http://site/";
        // An error text inside the message object comes before the one at the top level.
        QTest::newRow("message object") << QByteArray(R"({"message":{"errorMessage":"boom"},"errorMessage":"other"})") << "boom";
        QTest::newRow("error object") << QByteArray(R"({"error":{"message":"bad"}})") << "bad";
        QTest::newRow("no text renders the payload") << QByteArray(R"({"state":"error"})") << "{state: error}";
    }

    void chatErrorMessages()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, message);
        QCOMPARE(GatewayClient::chatErrorMessage(QJsonDocument::fromJson(payload).object(), QStringLiteral("http://site/")), message);
    }

    // Deltas read straight from the frame's bytes must match the general reader's.
    void deltaFramesReadAsTheGeneralReaderReadsThem_data()
    {
        QTest::addColumn<QStringList>("frames");
        // States whether the byte reader should accept the frames itself. The rows hold no
        // expected text, because the test only asks that both paths agree.
        QTest::addColumn<bool>("readWithoutATree");
        const auto row = [](const char *name, std::initializer_list<const char *> payloads, bool direct) {
            QStringList frames;
            for (const char *payload : payloads)
                frames.append(chatFrame(payload));
            QTest::newRow(name) << frames << direct;
        };
        row("string message", {R"({"state":"delta","runId":"R","sessionKey":"k","message":"hi"})"}, true);
        row("text parts joined",
            {R"({"state":"delta","runId":"R","sessionKey":"k","message":{"content":[{"type":"text","text":"a"},{"type":"image","text":"x"},{"type":"text","text":"b"},{"type":"text","text":5}]}})"},
            true);
        // The number among the parts is no object; the row has a separate text beside the content
        // so that a differing fallback would show.
        row("a part that is no object leaves the message text",
            {R"({"state":"delta","runId":"R","sessionKey":"k","message":{"content":[{"type":"text","text":"a"},5],"text":"t"}})"},
            true);
        row("content string", {R"({"state":"delta","runId":"R","sessionKey":"k","message":{"content":"c","text":"t"}})"}, true);
        row("no message",
            {R"({"state":"delta","runId":"R","sessionKey":"k"})", R"({"state":"delta","runId":"R","sessionKey":"k","message":null})"},
            true);
        row("idempotency key stands in for the run", {R"({"state":"delta","idempotencyKey":"R","sessionKey":"k","message":"x"})"},
            true);
        // Not a raw string, so the last two characters enter the frame as themselves, while the
        // doubled backslashes leave JSON escapes for the reader to decode, including a surrogate
        // pair.
        row("escapes and characters beyond ASCII",
            {"{\"state\":\"delta\",\"runId\":\"R\",\"sessionKey\":\"k\",\"message\":\"caf\\u00e9 \\ud83d\\ude00 \\\"q\\\"\\n \u4e2d\u6587\"}"}, true);
        // All three frames go to the same clients in order, so the 2 seen first makes the later
        // 1.0 out of date. The last one checks that a sequence sent as text is treated alike on
        // both paths.
        row("an older sequence is dropped",
            {R"({"state":"delta","runId":"R","sessionKey":"k","seq":2,"message":"two"})",
             R"({"state":"delta","runId":"R","sessionKey":"k","seq":1.0,"message":"one"})",
             R"({"state":"delta","runId":"R","sessionKey":"k","seq":"0","message":"text seq"})"},
            true);
        // From here on the byte reader must decline: a repeated key, a missing session or a state
        // other than delta is left to the general reader.
        row("repeated key", {R"({"state":"delta","runId":"R","sessionKey":"k","message":"a","message":"b"})"}, false);
        row("missing session", {R"({"state":"delta","runId":"R","message":"a"})"}, false);
        row("final", {R"({"state":"final","runId":"R","sessionKey":"k","message":"done"})"}, false);
    }

    void deltaFramesReadAsTheGeneralReaderReadsThem()
    {
        QFETCH(QStringList, frames);
        QFETCH(bool, readWithoutATree);
        TestHome home;
        // Each path gets its own client, so the sequence numbers remembered by one cannot make the
        // other drop a frame.
        GatewayClient fromBytes(1, QString());
        GatewayClient fromTree(1, QString());
        const auto bytesStream = fromBytes.subscribeToEvents("S", "R", "k");
        const auto treeStream = fromTree.subscribeToEvents("S", "R", "k");
        GatewayDeltaFrameReader reader;
        for (const QString &frame : frames) {
            const QByteArray bytes = frame.toUtf8();
            // A separate reader is asked first, because the events alone would not reveal which
            // path handleMessage() took.
            QCOMPARE(reader.read(bytes).has_value(), readWithoutATree);
            fromBytes.handleMessage(frame);
            fromTree.handleChatEventPayload(json(bytes.constData()).value("payload").toObject());
        }
        const QStringList events = heard(*bytesStream);
        QCOMPARE(events, heard(*treeStream));
        // Two silent streams would agree as well, so frames that the byte reader accepts must
        // produce at least one event.
        QVERIFY(!events.isEmpty() || !readWithoutATree);
    }

    void framesTheReaderCannotTakeAreLeftToTheGeneralReader()
    {
        GatewayDeltaFrameReader reader;
        // The byte 0xff is never valid in UTF-8. It is put in after toUtf8(), since a QString
        // could not carry it through the conversion.
        QVERIFY(!reader.read(chatFrame(R"({"state":"delta","runId":"R","sessionKey":"k","message":"%1"})").toUtf8().replace("%1", "\xff")));
        QVERIFY(!reader.read(R"({"type":"event","event":"agent","payload":{}})"));
        QVERIFY(!reader.read("not json"));
        // Apart from its 2,097,152 letters this frame has the same shape as the accepted "string
        // message" row, so its length is what makes the reader decline.
        const QByteArray huge = chatFrame(R"({"state":"delta","runId":"R","sessionKey":"k","message":"%1"})")
                                    .arg(QString(2 << 20, QLatin1Char('a')))
                                    .toUtf8();
        QVERIFY(!reader.read(huge));
        // Shows that the refused frame is well formed and that the general reader can still parse
        // it.
        QVERIFY(json(huge.constData()).value("payload").isObject());
    }

    void chatEventsBecomeListenerEvents()
    {
        TestHome home;
        GatewayClient client(1, QString());
        const auto stream = client.subscribeToEvents("S", "R", "k");
        LogCapture logs;
        // Has no runId, so the idempotency key must lead it to the subscriber of run R.
        client.handleChatEventPayload(json(R"({"state":"delta","idempotencyKey":"R","sessionKey":"k","message":"par"})"));
        // Lacks the session key, so it is logged and dropped. The next payload has all its fields
        // but an unknown state, and it yields no event either.
        client.handleChatEventPayload(json(R"({"state":"delta","runId":"R"})"));
        client.handleChatEventPayload(json(R"({"state":"thinking","runId":"R","sessionKey":"k"})"));
        client.handleChatEventPayload(json(R"({"state":"final","runId":"R","sessionKey":"k"})"));
        QVERIFY(logs.contains(QStringLiteral("chat event missing required fields: state/runId/sessionKey")));
        QVERIFY(logs.contains(QStringLiteral("hasMessage=0")));
        // Payloads are handled within the call, so the events can be taken at once. Of the four
        // sent, just the delta and the final arrive, and a final without a message carries empty
        // text.
        QCOMPARE(stream->takeNext(), GatewayChatEvent::delta("R", "k", "par"));
        QCOMPARE(stream->takeNext(), GatewayChatEvent::final_("R", "k", QString()));
        QCOMPARE(stream->takeNext(), std::nullopt);
        // The final event ends the stream, which counts as finished once its events have been
        // taken.
        QVERIFY(stream->isFinished());
    }
};

QTEST_GUILESS_MAIN(tst_GatewayEventParsing)
#include "tst_GatewayEventParsing.moc"
