/*
 * Checks what isolating a stopped run does to a chat's transcript: one leaf record goes in after
 * the last entry, and the bytes already there stay as they were. StoppedChat puts a session index
 * and a transcript on disk, its isolate() runs the call against that folder, and the tests read
 * the bytes back. Index and transcript must both be in place before a call with the quick policy.
 * The last test instead starts without a transcript and delivers one while the asynchronous call
 * is pending.
 */
#include "CoreTranscriptFixture.h"
#include "Features/Sessions/Transcripts/StoppedRunTranscriptIsolation.h"

#include <QCoro/QCoroTask>
#include <QSaveFile>
#include <QTest>
#include <QTimer>

namespace StoppedRunTranscriptIsolation {
// Found by argument-dependent lookup because it sits in Outcome's own namespace, so a failed
// QCOMPARE prints kind and message instead of bare inequality. The returned buffer is
// heap-allocated and QCOMPARE frees it, so it must come from QTest::toString and not from a
// literal.
char *toString(const Outcome &outcome)
{
    return QTest::toString(QStringLiteral("%1 %2").arg(int(outcome.kind)).arg(outcome.message));
}
} // namespace StoppedRunTranscriptIsolation

// Makes Outcome known to the meta-type system so that a _data table can carry it as a column; it
// has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(StoppedRunTranscriptIsolation::Outcome)

using namespace StoppedRunTranscriptIsolation;
using Kind = Outcome::Kind;
using F = CoreTranscriptFixture;

namespace {

// The part after "agent:main:" also serves alone, in upper case, as a lookup key in
// findsTheChatAndTheTurn_data, so the two literals must change together.
const QString chatKey = QStringLiteral("agent:main:0f6a1c9e-2b7d-4d5e-9a10-3c4b5d6e7f80");
// The zero duration suits tests whose files are complete before the call. A test whose transcript
// arrives late has to pass a Policy with a real duration.
const Policy quick{3, std::chrono::nanoseconds(0)};

Outcome failed(const QString &message)
{
    return {Kind::failed, message};
}

// A chat whose transcript holds a stopped turn keyed "run-1": its user
// message and a partial reply.
struct StoppedChat
{
    CoreTranscriptFixture core;
    QByteArray transcript = F::header("s1") + F::userLine("u1", "hello", "run-1") + F::replyLine("a1", "partial", "u1");

    // An empty object means "no override" and selects the fixture's standard entry for s1. The
    // index is written after the transcript, and a test may overwrite either file before it calls
    // isolate().
    explicit StoppedChat(const QJsonObject &entryOverride = {})
    {
        core.writeFile("s1.jsonl", transcript);
        core.writeIndex({{chatKey, entryOverride.isEmpty() ? core.coreEntry("s1") : entryOverride}});
    }
    Outcome isolate(const QString &key = chatKey, const QString &run = QStringLiteral("run-1"))
    {
        // The namespace qualification is required: inside this struct a plain isolate would name
        // the member function and hide the free one.
        return StoppedRunTranscriptIsolation::isolate(core.orvaneHome(), key, run, quick);
    }
};

} // namespace

class tst_StoppedRunTranscriptIsolation : public QObject
{
    Q_OBJECT

private slots:
    void isolatesOnceThenReportsIsolated()
    {
        StoppedChat chat;
        QCOMPARE(chat.isolate(), Outcome{Kind::isolated});
        const QByteArray once = chat.core.readFile("s1.jsonl");
        // Repeating the call must be harmless: it reports a different kind and adds no second
        // leaf, which the byte comparison below proves.
        QCOMPARE(chat.isolate(), Outcome{Kind::alreadyIsolated});
        QCOMPARE(chat.core.readFile("s1.jsonl"), once);

        QVERIFY(once.startsWith(chat.transcript));
        // Since the old transcript is an exact prefix, whatever follows it is the addition: one
        // JSON record closed by a single line feed.
        const QByteArray added = once.mid(chat.transcript.size());
        QVERIFY(added.endsWith('\n') && added.count('\n') == 1);
        const QJsonObject leaf = QJsonDocument::fromJson(added).object();
        // QJsonObject::keys() returns sorted names, so the expected list is alphabetical and does
        // not reflect the order in the file. It also fails if an extra field appears.
        QCOMPARE(leaf.keys(), (QStringList{"id", "parentId", "targetId", "timestamp", "type"}));
        QCOMPARE(leaf.value("type").toString(), QStringLiteral("leaf"));
        // The leaf hangs from the last entry, the partial reply a1, but targets the stopped user
        // message u1.
        QCOMPARE(leaf.value("parentId").toString(), QStringLiteral("a1"));
        QCOMPARE(leaf.value("targetId").toString(), QStringLiteral("u1"));
        QCOMPARE(leaf.value("timestamp").toString(), QStringLiteral("2026-03-01T09:00:01.000Z"));
    }

    void addsMissingLineFeedFirst()
    {
        StoppedChat chat;
        // Drops the final line feed, as if the last record had been written without one. A leaf
        // appended directly would then share a line with a1 and neither record would parse.
        chat.core.writeFile("s1.jsonl", chat.transcript.chopped(1));
        QCOMPARE(chat.isolate(), Outcome{Kind::isolated});
        const QList<QByteArray> lines = chat.core.readFile("s1.jsonl").split('\n');
        // Header, u1, a1 and the leaf make four terminated lines, and split() adds an empty piece
        // after the last line feed, hence five. The leaf is at index 3.
        QCOMPARE(lines.size(), 5);
        QVERIFY(lines.last().isEmpty());
        QCOMPARE(QJsonDocument::fromJson(lines.at(3)).object().value("type").toString(), QStringLiteral("leaf"));
    }

    void findsTheChatAndTheTurn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("run");
        QTest::newRow("key without agent prefix, other case")
            << QStringLiteral("0F6A1C9E-2B7D-4D5E-9A10-3C4B5D6E7F80") << QStringLiteral("run-1");
        QTest::newRow("run key padded") << chatKey << QStringLiteral("  run-1 ");
        // 256 characters is the longest run key accepted; the failure table below has 257 refused.
        QTest::newRow("256-character run key") << chatKey << QString(256, u'k');
    }
    void findsTheChatAndTheTurn()
    {
        QFETCH(QString, key);
        QFETCH(QString, run);
        StoppedChat chat;
        // The file stores the trimmed key while isolate() receives the padded one, so the row
        // passes only if the input is trimmed before matching. There is no reply line here: a turn
        // stopped before any answer can be isolated too.
        chat.core.writeFile("s1.jsonl", F::header("s1") + F::userLine("u1", "hello", run.trimmed()));
        QCOMPARE(chat.isolate(key, run), Outcome{Kind::isolated});
    }

    void leavesTheTranscriptAloneOnFailure_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("run");
        QTest::addColumn<QString>("sessionFile");
        QTest::addColumn<QByteArray>("transcript");
        QTest::addColumn<Outcome>("expected");
        const QByteArray stopped = F::header("s1") + F::userLine("u1", "hello", "run-1");
        const QString ok = QStringLiteral("s1.jsonl");
        QTest::newRow("blank run key") << chatKey << "   " << ok << stopped << failed("invalid run idempotency key");
        QTest::newRow("257-character run key") << chatKey << QString(257, u'k') << ok << stopped
                                               << failed("invalid run idempotency key");
        QTest::newRow("malformed key") << "agent:main" << "run-1" << ok << stopped << failed("malformed agent session key");
        // The agent id ".." has the right key shape, so it gets past the "malformed" answer and is
        // refused as unsafe instead.
        QTest::newRow("agent id ..") << "agent:..:x" << "run-1" << ok << stopped << failed("unsafe agent session key");
        QTest::newRow("blank rest") << "agent:main: \t" << "run-1" << ok << stopped << failed("unsafe agent session key");
        QTest::newRow("unknown chat") << "agent:main:other" << "run-1" << ok << stopped
                                      << failed("gateway session was not found");
        // A complete transcript is really written to outside.jsonl below, so the refusal is about
        // the location and not about a missing file.
        QTest::newRow("climbs out") << chatKey << "run-1" << "../../../outside.jsonl" << stopped
                                    << failed("session transcript is outside the managed state directory");
        QTest::newRow("not jsonl") << chatKey << "run-1" << "s1.json" << stopped
                                   << failed("session transcript is outside the managed state directory");
        QTest::newRow("no header") << chatKey << "run-1" << ok << F::userLine("u1", "hello", "run-1")
                                   << failed("session transcript has no valid header");
        QTest::newRow("turn never written") << chatKey << "run-2" << ok << stopped
                                            << failed("stopped user message was not found");
        // Not an error message but a kind of its own: a later user turn exists, so nothing is
        // appended.
        QTest::newRow("newer turn follows") << chatKey << "run-1" << ok
                                            << stopped + F::userLine("u2", "next", "run-2") << Outcome{Kind::sessionAdvanced};
        QTest::newRow("stopped message without id") << chatKey << "run-1" << ok
                                                    << F::header("s1") + F::userLine("", "hello", "run-1")
                                                    << failed("stopped user message has no entry id");
    }
    void leavesTheTranscriptAloneOnFailure()
    {
        QFETCH(QString, key);
        QFETCH(QString, run);
        QFETCH(QString, sessionFile);
        QFETCH(QByteArray, transcript);
        QFETCH(Outcome, expected);
        StoppedChat chat;
        QJsonObject entry = chat.core.coreEntry("s1");
        entry.insert("sessionFile", sessionFile);
        chat.core.writeIndex({{chatKey, entry}});
        // Keeps just the file name, so "../../../outside.jsonl" also gets a copy named
        // outside.jsonl inside the sessions folder. Both copies must come through unchanged.
        chat.core.writeFile(sessionFile.section(u'/', -1), transcript);
        QFile outside(chat.core.orvaneHome() + "/outside.jsonl");
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(transcript);
        outside.close();

        QCOMPARE(chat.isolate(key, run), expected);
        QCOMPARE(chat.core.readFile(sessionFile.section(u'/', -1)), transcript);
        QVERIFY(outside.open(QIODevice::ReadOnly));
        QCOMPARE(outside.readAll(), transcript);
    }

    // The entry's path does not begin with sessionsDir(), yet it leads there once the link is
    // resolved. A check on the path text alone would refuse it.
    void acceptsSessionsFolderReachedThroughALink()
    {
        StoppedChat chat;
        const QString linked = chat.core.orvaneHome() + "/linked-sessions";
        QVERIFY(QFile::link(chat.core.sessionsDir(), linked));
        QJsonObject entry = chat.core.coreEntry("s1");
        entry.insert("sessionFile", linked + "/s1.jsonl");
        chat.core.writeIndex({{chatKey, entry}});
        QCOMPARE(chat.isolate(), Outcome{Kind::isolated});
    }

    void waitsForTheCoreToWriteTheTranscript()
    {
        CoreTranscriptFixture core;
        // The index names s1 from the start, so the chat can be found and only its transcript is
        // late.
        core.writeIndex({{chatKey, core.coreEntry("s1")}});
        // The transcript appears whole, so the worker never reads it half written.
        QTimer::singleShot(150, [&core] {
            QSaveFile file(core.path("s1.jsonl"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(F::header("s1") + F::userLine("u1", "hi", "run-1"));
            QVERIFY(file.commit());
        });
        // waitFor() spins an event loop, which lets the timer above fire while the call is
        // pending. 20 times 50 ms is one second, well past the 150 ms at which the file arrives.
        const Outcome outcome = QCoro::waitFor(
            isolateAsync(core.orvaneHome(), chatKey, QStringLiteral("run-1"), Policy{20, std::chrono::milliseconds(50)}));
        QCOMPARE(outcome, Outcome{Kind::isolated});
    }
};

// No GUI is needed, but a QCoreApplication is: the timer and waitFor() depend on its event loop.
QTEST_GUILESS_MAIN(tst_StoppedRunTranscriptIsolation)
#include "tst_StoppedRunTranscriptIsolation.moc"
