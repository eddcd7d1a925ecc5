/*
 * Checks that a chat's earlier turns are present in its gateway transcript, and what happens when
 * they are not. ensurePriorTurnsPresent finds the transcript through the chat key and
 * sessions.json, compares the user turns with those the app knows, and answers with an outcome and
 * a session id. The tests cover its outcomes in turn: skipped with the files untouched, intact,
 * restored from a reset copy, or rebuilt from the local turns. The helpers it builds on,
 * turnIdentities, transcriptUserKeys and rebuiltTranscript, are also tested directly, since
 * matching and rebuilding depend on their exact output.
 */
#include "CoreTranscriptFixture.h"
#include "Features/Chat/Models/ChatSessionKeys.h"
#include "Features/Sessions/Transcripts/GatewayTranscriptRehydrate.h"

#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace GatewayTranscriptRehydrate;

// QTest needs these types as metatypes to carry them through addColumn and QFETCH. The macro has
// to stand outside any namespace, hence its place above the anonymous one.
Q_DECLARE_METATYPE(GatewayTranscriptRehydrate::LocalTurn)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The second part, "main", is the agent id and decides the folder: agents/main/sessions.
const QString chatKey = QStringLiteral("agent:main:0f6a1c9e-2b7d-4d5e-9a10-3c4b5d6e7f80");

// Leaves the timestamp empty; a test that cares about times builds its LocalTurn by hand.
LocalTurn userTurn(const QString &text, const std::optional<QString> &key = std::nullopt)
{
    return {QStringLiteral("user"), text, key, std::nullopt};
}

LocalTurn replyTurn(const QString &text)
{
    return {QStringLiteral("assistant"), text, std::nullopt, std::nullopt};
}

// Empty pieces are skipped, so the newline at the end of a file adds no entry. A line that fails
// to parse still counts, as an empty object.
QList<QJsonObject> jsonLines(const QByteArray &bytes)
{
    QList<QJsonObject> lines;
    for (const QByteArray &line : bytes.split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

// Explicit times keep the order of files certain even when they are written within the same
// instant. A failing QVERIFY leaves only this helper; the calling test is marked failed but runs
// on.
void setModified(const QString &path, const QDateTime &when)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

class tst_GatewayTranscriptRehydrate : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives one reason to do nothing: no usable user turn, or a key that cannot be turned
    // into an agent folder.
    void skipsWithoutTouchingFiles_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QList<LocalTurn>>("turns");
        const QList<LocalTurn> oneTurn{userTurn("hello")};
        QTest::newRow("assistant turns only") << chatKey << QList<LocalTurn>{replyTurn("hi")};
        QTest::newRow("blank user text") << chatKey << QList<LocalTurn>{userTurn(" \n\t")};
        QTest::newRow("blank key") << QStringLiteral("  ") << oneTurn;
        // "agent:main:" has 11 characters, so the key is 1031 long, just past the limit.
        QTest::newRow("key over 1024") << QStringLiteral("agent:main:") + QString(1020, u'a') << oneTurn;
        QTest::newRow("no colon after agent id") << QStringLiteral("agent:main") << oneTurn;
        // Used as a folder name, ".." would lead out of the agents directory.
        QTest::newRow("agent id climbs") << QStringLiteral("agent:..:chat") << oneTurn;
    }
    void skipsWithoutTouchingFiles()
    {
        QFETCH(QString, key);
        QFETCH(QList<LocalTurn>, turns);
        TestHome home;
        const QString orvane = home.filePath(".orvane");
        // A default Result stands for a skip. The missing agents folder then shows that not even a
        // directory was created.
        QCOMPARE(ensurePriorTurnsPresent(orvane, key, turns, std::nullopt), Result{});
        QVERIFY(!QFileInfo::exists(orvane + "/agents"));
    }

    void sameTurnAcrossSpellings_data()
    {
        QTest::addColumn<QByteArray>("transcriptLine");
        QTest::addColumn<LocalTurn>("turn");
        QTest::addColumn<bool>("same");
        using F = CoreTranscriptFixture;
        // The texts differ on purpose, so only the key can make this pair match.
        QTest::newRow("key differs in case and :user")
            << F::userLine("u1", "other words", "RUN-1") << userTurn("hello", QStringLiteral("run-1")) << true;
        // Here the key sits in the nested object alone, and the spaces around the local " k9 "
        // must be trimmed for a match.
        QTest::newRow("key only inside __orvane")
            << F::entry("u1", {}, {{"role", "user"}, {"content", "x"}, {"__orvane", QJsonObject{{"idempotencyKey", "k9"}}}})
            << userTurn("hello", QStringLiteral(" k9 ")) << true;
        // Everything from the manifest on is ignored and case is folded, leaving "look at this" on
        // both sides.
        QTest::newRow("attachment manifest dropped")
            << F::userLine("u1", "Look at this") << userTurn("look at this\n\nAttachment manifest:\n- a.png") << true;
        // The tails start at character 161, beyond the part that is compared, so they make no
        // difference.
        QTest::newRow("same first 160 characters")
            << F::userLine("u1", QString(160, u'a') + "tail one") << userTurn(QString(160, u'A') + "tail two") << true;
        // The parts are joined with nothing between them: "hel" and "lo" give "hello".
        QTest::newRow("text parts joined")
            << F::entry("u1", {}, {{"role", "user"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "hel"}},
                                                                            QJsonObject{{"type", "text"}, {"text", "lo"}}}}})
            << userTurn("hello") << true;
        QTest::newRow("assistant line is no user turn") << F::replyLine("a1", "hello") << userTurn("hello") << false;
        QTest::newRow("different text and key")
            << F::userLine("u1", "hello", "run-1") << userTurn("goodbye", QStringLiteral("run-2")) << false;
    }
    // A turn can have both a text identity and a key identity. One shared identity is enough,
    // hence intersects and not equality.
    void sameTurnAcrossSpellings()
    {
        QFETCH(QByteArray, transcriptLine);
        QFETCH(LocalTurn, turn);
        QFETCH(bool, same);
        CoreTranscriptFixture core;
        const QString path = core.writeFile("s.jsonl", CoreTranscriptFixture::header("s") + transcriptLine);
        QCOMPARE(turnIdentities(turn).intersects(transcriptUserKeys(path)), same);
    }

    // The transcript is read a line at a time; these shapes keep the answers
    // the whole file read at once gave.
    void userKeysOfTranscriptShapes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("keys");
        using F = CoreTranscriptFixture;
        const QByteArray a = F::userLine("u1", "Alpha");
        const QByteArray b = F::userLine("u2", "Beta", "run-2");
        // Texts appear lower-cased under "text:" and idempotency keys under "id:". The first turn
        // has no key, so two turns give three entries.
        const QStringList both{"text:alpha", "text:beta", "id:run-2"};
        QTest::newRow("empty file") << QByteArray() << QStringList();
        QTest::newRow("header only") << F::header("s") << QStringList();
        QTest::newRow("one turn") << F::header("s") + a << QStringList{"text:alpha"};
        // A broken line costs only itself; the turn after it is still found.
        QTest::newRow("malformed line in the middle") << F::header("s") + a + "{\"type\":\"mess\n" + b << both;
        QTest::newRow("last line without newline") << F::header("s") + a + b.chopped(1) << both;
        // The replacement runs over the joined bytes, so each line end becomes CRLF and the extra
        // newline becomes a blank CRLF line.
        QTest::newRow("CRLF line ends and blank lines")
            << QByteArray(F::header("s") + a + "\n" + b).replace("\n", "\r\n") << both;
        // There is no header here, so the mark sits directly before the first user line, which
        // must still parse.
        QTest::newRow("byte order mark first") << "\xef\xbb\xbf" + a + b << both;
        // Four million characters on one line, of which the key keeps the first 160.
        QTest::newRow("huge line") << F::header("s") + F::userLine("u1", QString(4'000'000, u'X')) + b
                                   << QStringList{"text:" + QString(160, u'x'), "text:beta", "id:run-2"};
        // Invalid bytes in a complete line void the whole answer, including the good turns before
        // them. The next row differs: a multi-byte character that merely breaks off at the end of
        // the file is tolerated.
        QTest::newRow("non UTF-8 bytes on the last line") << F::header("s") + a + b + "\xff\xfe\n" << QStringList();
        QTest::newRow("sequence cut off at the end") << F::header("s") + a + b + "\xe2\x82" << both;
    }
    void userKeysOfTranscriptShapes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, keys);
        CoreTranscriptFixture core;
        const QString path = core.writeFile("s.jsonl", bytes);
        // Compared as sets, so the order in which the keys are listed does not matter.
        QCOMPARE(transcriptUserKeys(path), QSet<QString>(keys.cbegin(), keys.cend()));
    }

    void intactTranscriptIsLeftAlone()
    {
        CoreTranscriptFixture core;
        core.writeFile("s1.jsonl", CoreTranscriptFixture::header("s1") + CoreTranscriptFixture::userLine("u1", "hello", "run-1"));
        core.writeIndex({{chatKey, core.coreEntry("s1")}});
        const QByteArray indexBefore = core.readFile("sessions.json");

        // The known id "known" must lose to the index, which already names s1 for this chat.
        const Result result = ensurePriorTurnsPresent(core.orvaneHome(), chatKey,
                                                      {userTurn("hello", QStringLiteral("run-1")), replyTurn("hi")},
                                                      QStringLiteral("known"));
        QCOMPARE(result, (Result{Outcome::intact, QStringLiteral("s1")}));
        QCOMPARE(core.readFile("sessions.json"), indexBefore);
    }

    // The local turn is missing, yet the transcript holds another user message, so it counts as a
    // live conversation and is neither replaced nor rebuilt. The name list shows that no extra
    // file was made.
    void missingTurnWithOtherUserMessagesStaysIntact()
    {
        CoreTranscriptFixture core;
        const QByteArray transcript = CoreTranscriptFixture::header("s1") + CoreTranscriptFixture::userLine("u1", "later");
        core.writeFile("s1.jsonl", transcript);
        core.writeIndex({{chatKey, core.coreEntry("s1")}});

        const Result result = ensurePriorTurnsPresent(core.orvaneHome(), chatKey, {userTurn("earlier")}, std::nullopt);
        QCOMPARE(result, (Result{Outcome::intact, QStringLiteral("s1")}));
        QCOMPARE(core.readFile("s1.jsonl"), transcript);
        QCOMPARE(core.names(), (QStringList{"s1.jsonl", "sessions.json"}));
    }

    // The current transcript s2 has a header but no user message, which opens the way to the reset
    // copies. Both family copies contain the wanted turn, so the later one, s1, has to win.
    void restoresNewestResetCopyOfTheFamily()
    {
        CoreTranscriptFixture core;
        using F = CoreTranscriptFixture;
        core.writeFile("s2.jsonl", F::header("s2"));
        const QByteArray older = F::header("s0") + F::userLine("u1", "first", "run-1");
        const QByteArray newer = F::header("s1") + F::userLine("u1", "first", "run-1") + F::replyLine("a1", "ok", "u1");
        setModified(core.writeFile("s0.jsonl.reset.2026-03-01T09-00-00Z", older), QDateTime::currentDateTimeUtc().addSecs(-60));
        setModified(core.writeFile("s1.jsonl.reset.2026-03-01T09-10-00Z", newer), QDateTime::currentDateTimeUtc().addSecs(-30));
        // Newest of all, but outside the chat's family.
        core.writeFile("stranger.jsonl.reset.2026-03-01T09-20-00Z", F::header("x") + F::userLine("u1", "first", "run-1"));
        // The family list is what admits s0 and s1 as candidates. The stranger file contains the
        // same turn but its name is not in the list.
        QJsonObject entry = core.coreEntry("s2");
        entry.insert("usageFamilySessionIds", QJsonArray{"s0", "s1"});
        entry.insert("label", "kept");
        // Stored in upper case: the entry must be found regardless of case and updated under its
        // existing spelling, not duplicated, as the size check below confirms.
        core.writeIndex({{chatKey.toUpper(), entry}});

        const Result result = ensurePriorTurnsPresent(core.orvaneHome(), chatKey, {userTurn("first", QStringLiteral("run-1"))},
                                                      std::nullopt);
        QCOMPARE(result, (Result{Outcome::restored, QStringLiteral("s1")}));
        QCOMPARE(core.readFile("s1.jsonl"), newer);
        const QJsonObject written = core.index().value(chatKey.toUpper()).toObject();
        QCOMPARE(core.index().size(), 1);
        QCOMPARE(written.value("sessionId").toString(), QStringLiteral("s1"));
        QCOMPARE(written.value("sessionFile").toString(), core.path("s1.jsonl"));
        // The session that was current, s2, joins the family, so its id is not lost when the entry
        // moves to s1.
        QCOMPARE(written.value("usageFamilySessionIds").toArray(), (QJsonArray{"s0", "s1", "s2"}));
        QCOMPARE(written.value("label").toString(), QStringLiteral("kept"));
        QCOMPARE(written.value("lastChannel").toString(), QStringLiteral("webchat"));
    }

    void rebuildsWhenNothingExists_data()
    {
        QTest::addColumn<std::optional<QString>>("knownId");
        QTest::addColumn<QString>("expectedId"); // empty: a new lower-case UUID
        QTest::newRow("no known id") << std::optional<QString>() << QString();
        // Trimmed before use, so the file is named gw-17.jsonl.
        QTest::newRow("known id") << std::optional<QString>(" gw-17 ") << QStringLiteral("gw-17");
        // As a file name this would leave the sessions folder, so it is dropped and a fresh UUID
        // is used.
        QTest::newRow("unsafe known id ignored") << std::optional<QString>("../x") << QString();
    }
    void rebuildsWhenNothingExists()
    {
        QFETCH(std::optional<QString>, knownId);
        QFETCH(QString, expectedId);
        TestHome home;
        const QString orvane = home.filePath(".orvane");
        // The key is padded with whitespace, but the index must end up with the trimmed key as its
        // only one.
        const Result result = ensurePriorTurnsPresent(orvane, "  " + chatKey + "\n",
                                                      {userTurn("hello", QStringLiteral("run-1")), replyTurn("hi")}, knownId);
        QCOMPARE(result.outcome, Outcome::rebuilt);
        // Dereferencing relies on the outcome check above: a rebuilt result carries a session id.
        const QString id = *result.gatewaySessionId;
        if (expectedId.isEmpty())
            QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(id).hasMatch());
        else
            QCOMPARE(id, expectedId);

        const QString sessions = orvane + "/agents/main/sessions/";
        QFile transcript(sessions + id + ".jsonl");
        QVERIFY(transcript.open(QIODevice::ReadOnly));
        // One header plus the user turn and the reply.
        QCOMPARE(jsonLines(transcript.readAll()).size(), 3);
        QFile indexFile(sessions + "sessions.json");
        QVERIFY(indexFile.open(QIODevice::ReadOnly));
        const QJsonObject index = QJsonDocument::fromJson(indexFile.readAll()).object();
        QCOMPARE(index.keys(), QStringList{chatKey});
        const QJsonObject entry = index.value(chatKey).toObject();
        QCOMPARE(entry.value("sessionFile").toString(), QFileInfo(transcript).absoluteFilePath());
        QCOMPARE(entry.value("usageFamilySessionIds").toArray(), QJsonArray{id});
        // With no earlier entry to draw on, the channel fields get webchat defaults.
        QCOMPARE(entry.value("origin").toObject(),
                 (QJsonObject{{"provider", "webchat"}, {"surface", "webchat"}, {"chatType", "direct"}}));
        QCOMPARE(entry.value("chatType").toString(), QStringLiteral("direct"));
        QVERIFY(entry.value("updatedAt").toInteger() > 0);
    }

    // A file that is empty or holds just a header has nothing to lose and is replaced. Anything
    // else, readable or not, must first be moved to an ".aside." name.
    void rebuildKeepsWhatItCannotRead_data()
    {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<bool>("movedAside");
        using F = CoreTranscriptFixture;
        QTest::newRow("empty file") << QByteArray() << false;
        QTest::newRow("header only") << F::header("s1") << false;
        QTest::newRow("not UTF-8") << QByteArray("\xff\xfe garbage\n") << true;
        QTest::newRow("torn line") << F::header("s1") + "{\"type\":\"mess" << true;
        // Valid lines without a user message still are content, so they are kept aside as well.
        QTest::newRow("replies without user messages") << F::header("s1") + F::replyLine("a1", "hi") << true;
    }
    void rebuildKeepsWhatItCannotRead()
    {
        QFETCH(QByteArray, current);
        QFETCH(bool, movedAside);
        CoreTranscriptFixture core;
        core.writeFile("s1.jsonl", current);
        QJsonObject entry = core.coreEntry("s1");
        entry.insert("origin", QJsonObject{{"provider", "telegram"}});
        entry.insert("lastChannel", "telegram");
        core.writeIndex({{chatKey, entry}});

        const Result result = ensurePriorTurnsPresent(core.orvaneHome(), chatKey, {userTurn("hello")}, std::nullopt);
        // The rebuild keeps the session id from the index, so the new transcript takes the old
        // file's place.
        QCOMPARE(result, (Result{Outcome::rebuilt, QStringLiteral("s1")}));
        // Index 0 is the header, so the first turn is at index 1.
        QCOMPARE(jsonLines(core.readFile("s1.jsonl")).at(1).value("message").toObject().value("content").toString(),
                 QStringLiteral("hello"));
        const QStringList aside = core.names().filter(".jsonl.aside.");
        QCOMPARE(aside.size(), movedAside ? 1 : 0);
        // The moved file has to match the old bytes exactly, including those that are not UTF-8.
        if (movedAside)
            QCOMPARE(core.readFile(aside.first()), current);
        const QJsonObject written = core.index().value(chatKey).toObject();
        // An existing entry keeps its own channel. The webchat defaults of a new entry must not
        // overwrite it, nor may chatType be added.
        QCOMPARE(written.value("origin").toObject(), (QJsonObject{{"provider", "telegram"}}));
        QCOMPARE(written.value("lastChannel").toString(), QStringLiteral("telegram"));
        QVERIFY(!written.contains("chatType"));
    }

    void unreadableIndexSkips()
    {
        CoreTranscriptFixture core;
        // Valid JSON, but an array where an object of entries is expected. Writing would destroy
        // it, so the call skips and leaves the file as it is.
        core.writeFile("sessions.json", "[1, 2]");
        QCOMPARE(ensurePriorTurnsPresent(core.orvaneHome(), chatKey, {userTurn("hello")}, std::nullopt), Result{});
        QCOMPARE(core.readFile("sessions.json"), QByteArray("[1, 2]"));
        QCOMPARE(core.names(), QStringList{"sessions.json"});
    }

    void runsOnAWorkerFromTheAppsMessages()
    {
        TestHome home;
        ChatMessage question;
        question.content = QStringLiteral("hello");
        question.idempotencyKey = QStringLiteral("run-7");
        ChatMessage answer;
        answer.role = ChatMessage::ChatRole::assistant;
        answer.content = QStringLiteral("hi");
        // The question sets no role and still comes out as a user turn, because that is what a new
        // ChatMessage defaults to.
        const QList<LocalTurn> turns = ChatSessionKeys::transcriptLocalTurns({question, answer});
        QCOMPARE(turns, (QList<LocalTurn>{userTurn("hello", QStringLiteral("run-7")), replyTurn("hi")}));

        // waitFor runs an event loop until the coroutine has finished, so the files are complete
        // when it returns.
        const Result result = QCoro::waitFor(
            ensurePriorTurnsPresentAsync(home.filePath(".orvane"), chatKey, turns, QStringLiteral("w1")));
        QCOMPARE(result, (Result{Outcome::rebuilt, QStringLiteral("w1")}));
        // A second call with the same turns recognises what the first one wrote. Without this,
        // each call would rebuild the transcript again.
        QCOMPARE(ensurePriorTurnsPresent(home.filePath(".orvane"), chatKey, turns, std::nullopt),
                 (Result{Outcome::intact, QStringLiteral("w1")}));
    }

    void rebuiltTranscriptChainsTheTurns()
    {
        // The 123 milliseconds make it visible that the header timestamp keeps sub-second
        // precision.
        const QDateTime first(QDate(2026, 3, 1), QTime(9, 30, 0, 123), Qt::UTC);
        const QList<LocalTurn> turns{{"user", "  spaced  ", QStringLiteral("  Run-1:user "), first},
                                     {"system", "ignored", std::nullopt, std::nullopt},
                                     {"assistant", "answer", std::nullopt, first.addSecs(1)},
                                     {"user", "   ", std::nullopt, std::nullopt},
                                     {"user", "again", std::nullopt, std::nullopt}};
        const QList<QJsonObject> lines = jsonLines(rebuiltTranscript("s9", "main", "/home/u/.orvane", turns));
        // Of the five turns, the system one and the blank one are dropped, which leaves three
        // messages and the header.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], (QJsonObject{{"type", "session"}, {"version", 3}, {"id", "s9"},
                                        {"timestamp", "2026-03-01T09:30:00.123Z"}, {"cwd", "/home/u/.orvane/workspace/main"}}));
        // The first message has an explicit null parent and each later one names the line before
        // it. Dropped turns leave no gap in the chain.
        QCOMPARE(lines[1].value("parentId"), QJsonValue(QJsonValue::Null));
        QCOMPARE(lines[2].value("parentId").toString(), lines[1].value("id").toString());
        QCOMPARE(lines[3].value("parentId").toString(), lines[2].value("id").toString());
        QVERIFY(QRegularExpression("^[0-9a-f]{8}$").match(lines[1].value("id").toString()).hasMatch());

        const QJsonObject user = lines[1].value("message").toObject();
        // The content keeps its spaces, while the idempotency key is trimmed but retains its case
        // and its ":user" ending.
        QCOMPARE(user, (QJsonObject{{"role", "user"}, {"content", "  spaced  "}, {"timestamp", first.toMSecsSinceEpoch()},
                                    {"idempotencyKey", "Run-1:user"}, {"__orvane", QJsonObject{{"senderIsOwner", true}}}}));
        // A reply's content is an array of text parts, where a user's content is a plain string.
        QCOMPARE(lines[2].value("message").toObject().value("content").toArray(),
                 (QJsonArray{QJsonObject{{"type", "text"}, {"text", "answer"}}}));
        QVERIFY(!lines[3].value("message").toObject().contains("idempotencyKey"));

        // The workspace folder depends on the agent: "main" gets workspace/main, while "coder"
        // gets workspace-coder.
        QCOMPARE(jsonLines(rebuiltTranscript("s9", "coder", "/h", {replyTurn("first")})).at(0).value("cwd").toString(),
                 QStringLiteral("/h/workspace-coder"));
        // With no usable turn the result is empty bytes rather than a lone header, so a caller can
        // tell that there is nothing to write.
        QVERIFY(rebuiltTranscript("s9", "main", "/h", {replyTurn("  ")}).isEmpty());
    }
};

// No window system is needed here; the core application this macro creates is enough for the event
// loop that waitFor uses.
QTEST_GUILESS_MAIN(tst_GatewayTranscriptRehydrate)
#include "tst_GatewayTranscriptRehydrate.moc"
