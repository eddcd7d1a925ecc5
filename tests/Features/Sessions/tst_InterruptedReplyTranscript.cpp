/*
 * Checks what partialReply recovers from an agent's session transcript for a given chat key and
 * run key. The tests write a JSONL transcript and an index entry pointing to it into a
 * CoreTranscriptFixture, then ask for run-1. One set of rows varies the turns in the transcript,
 * the other varies the chat key or the file the index names, where the answer must be none.
 */
#include "CoreTranscriptFixture.h"
#include "Features/Sessions/Transcripts/InterruptedReplyTranscript.h"

#include <QTest>

using F = CoreTranscriptFixture;

namespace {
const QString chatKey = QStringLiteral("agent:main:0f6a1c9e-2b7d-4d5e-9a10-3c4b5d6e7f80");

// Builds an assistant entry that carries the run key itself, for a turn whose user line is given
// no run key.
QByteArray keyedReply(const QString &id, const QString &text, const QString &runKey, const QString &parentId)
{
    return F::entry(id, parentId,
                    {{"role", "assistant"},
                     {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}},
                     {"idempotencyKey", runKey},
                     {"stopReason", "error"},
                     {"errorMessage", "Gateway is shutting down; the run was interrupted."}});
}
} // namespace

class tst_InterruptedReplyTranscript : public QObject
{
    Q_OBJECT

private slots:
    void findsTheReplyOfItsOwnTurn_data()
    {
        QTest::addColumn<QByteArray>("turns"); // after the header
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("the turn's partial reply")
            << F::userLine("u0", "earlier", "run-0") + F::replyLine("a0", "old answer", "u0")
                   + F::userLine("u1", "hello", "run-1") + F::replyLine("a1", "Partial so f", "u1")
            << "Partial so f";
        // a2 hangs from a1, which hangs from u1, so the turn is followed through the chain and its
        // last text wins over "first".
        QTest::newRow("the last of the turn's messages")
            << F::userLine("u1", "hello", "run-1") + F::replyLine("a1", "first", "u1") + F::replyLine("a2", "first and more", "a1")
            << "first and more";
        QTest::newRow("a reply keyed with the run alone")
            << F::userLine("u1", "hello") + keyedReply("a1", "written before the restart", "run-1", "u1")
            << "written before the restart";
        // run-1 has no reply here: a2's parent is u2, the message of run-2, so taking simply the
        // last assistant line would return "other".
        QTest::newRow("a later turn's reply is not the turn's")
            << F::userLine("u1", "hello", "run-1") + F::userLine("u2", "next", "run-2") + F::replyLine("a2", "other", "u2")
            << "";
        // A reply of blanks counts as none, not as a reply with empty text.
        QTest::newRow("an empty reply") << F::userLine("u1", "hello", "run-1") + F::replyLine("a1", "  ", "u1") << "";
        // The bad line sits between the question and its reply, and the added newline leaves a
        // blank line at the end; neither may end the search.
        QTest::newRow("broken lines are skipped")
            << F::userLine("u1", "hello", "run-1") + QByteArray("{not json\n") + F::replyLine("a1", "kept", "u1") + "\n"
            << "kept";
    }
    void findsTheReplyOfItsOwnTurn()
    {
        QFETCH(QByteArray, turns);
        QFETCH(QString, expected);
        CoreTranscriptFixture core;
        core.writeFile("s1.jsonl", F::header("s1") + turns);
        core.writeIndex({{chatKey, core.coreEntry("s1")}});
        const auto reply = InterruptedReplyTranscript::partialReply(core.orvaneHome(), chatKey, QStringLiteral("run-1"));
        QCOMPARE(reply.value_or(QString()), expected);
        // Needed beside the text check: an optional holding an empty string would pass that one
        // and fail here.
        QCOMPARE(reply.has_value(), !expected.isEmpty());
    }

    void readsOnlyTranscriptsOfTheAgentsSessionsFolder_data()
    {
        QTest::addColumn<QString>("sessionKey");
        QTest::addColumn<QString>("sessionFile"); // empty: the core's own entry
        QTest::newRow("a chat the index does not know") << "agent:main:unknown" << "";
        QTest::newRow("a transcript outside the folder") << chatKey << "/../../../elsewhere.jsonl";
        QTest::newRow("an index entry for another file type") << chatKey << "s1.txt";
        QTest::newRow("a malformed key") << "agent::" << "";
    }
    void readsOnlyTranscriptsOfTheAgentsSessionsFolder()
    {
        QFETCH(QString, sessionKey);
        QFETCH(QString, sessionFile);
        CoreTranscriptFixture core;
        const QByteArray transcript = F::header("s1") + F::userLine("u1", "hello", "run-1") + F::replyLine("a1", "secret", "u1");
        core.writeFile("s1.jsonl", transcript);
        // The same readable content under another extension, so a refusal can't be put down to a
        // file that isn't there.
        core.writeFile("s1.txt", transcript);
        // Three steps up from sessions, through main and agents, lead to elsewhere.jsonl directly
        // under orvaneHome(), where the escaping row's path ends too.
        QFile outside(core.orvaneHome() + "/agents/main/sessions/../../../elsewhere.jsonl");
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(transcript);
        outside.close();
        QJsonObject entry = core.coreEntry("s1");
        // A value with a leading slash is appended to the sessions folder to make a full path;
        // "s1.txt" goes into the index as a bare name.
        if (!sessionFile.isEmpty())
            entry.insert("sessionFile", sessionFile.startsWith(u'/') ? core.sessionsDir() + sessionFile : sessionFile);
        core.writeIndex({{chatKey, entry}});
        QVERIFY(!InterruptedReplyTranscript::partialReply(core.orvaneHome(), sessionKey, QStringLiteral("run-1")));
    }
};

QTEST_GUILESS_MAIN(tst_InterruptedReplyTranscript)
#include "tst_InterruptedReplyTranscript.moc"
