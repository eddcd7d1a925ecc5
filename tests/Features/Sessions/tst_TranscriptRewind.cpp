/*
 * Checks rewinding a chat: the transcript is cut just before a chosen user message, after a copy
 * of the old bytes has been saved beside it. Tests write a transcript and a session index, call
 * truncate() with the message's ordinal and clicked text, then compare the remaining bytes and the
 * backups. An empty optional means success, and a string is the error shown to the user. Refusals
 * must leave the transcript and its surroundings as they were, without a stray backup.
 */
#include "CoreTranscriptFixture.h"
#include "Features/Sessions/Transcripts/TranscriptRewind.h"

#include <QCoro/QCoroTask>
#include <QTest>

using F = CoreTranscriptFixture;

namespace {

const QString chatKey = QStringLiteral("agent:main:0f6a1c9e-2b7d-4d5e-9a10-3c4b5d6e7f80");

// Header, then a user line and a reply line per text: user entry n sits on line 1 + 2n.
QByteArray transcriptOf(const QStringList &userTexts)
{
    QByteArray bytes = F::header("s1");
    for (qsizetype i = 0; i < userTexts.size(); ++i)
        bytes += F::userLine(QStringLiteral("u%1").arg(i), userTexts.at(i)) + F::replyLine(QStringLiteral("a%1").arg(i), "ok");
    return bytes;
}

// count may not exceed the number of terminated lines, because at() does not tolerate an index out
// of range. Three texts give 7 lines, which split() turns into 8 pieces, the last one empty.
QByteArray firstLines(const QByteArray &bytes, int count)
{
    QByteArray kept;
    const QList<QByteArray> lines = bytes.split('\n');
    for (int i = 0; i < count; ++i)
        kept += lines.at(i) + '\n';
    return kept;
}

} // namespace

class tst_TranscriptRewind : public QObject
{
    Q_OBJECT

private slots:
    // The ordinal is a zero-based position among user messages, and the clicked text confirms or
    // corrects it. When the two disagree, the text decides; when the text is blank, the ordinal
    // does.
    void cutsAtTheAnchor_data()
    {
        QTest::addColumn<QStringList>("userTexts");
        QTest::addColumn<int>("ordinal");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<int>("anchor"); // user entry cut at, or -1
        const QStringList three{"alpha", "beta", "gamma"};
        QTest::newRow("ordinal's text matches") << three << 1 << "beta" << 1;
        QTest::newRow("first message") << three << 0 << "alpha" << 0;
        QTest::newRow("blank text trusts the ordinal") << three << 2 << "  \n" << 2;
        // Ordinal 0 is "alpha", so the text overrules it and the cut lands on "gamma" at 2.
        QTest::newRow("text found elsewhere") << three << 0 << "gamma" << 2;
        // "dup" sits at 1 and 3, both one step from ordinal 2; the earlier one wins, which removes
        // more of the chat.
        QTest::newRow("nearest of two, earlier on a tie") << QStringList{"x", "dup", "y", "dup", "z"} << 2 << "dup" << 1;
        // Here the distances from ordinal 2 are 2 and 1, so entry 3 wins. "du" is just the start
        // of "dup": a partial match is enough.
        QTest::newRow("nearest of two") << QStringList{"dup", "x", "y", "dup"} << 2 << "du" << 3;
        QTest::newRow("ordinal past the end, text found") << three << 7 << "alp" << 0;
        // Ordinals run from 0 to 2 here, so 3 is one too many, and a blank text offers nothing
        // else to search for.
        QTest::newRow("ordinal past the end, blank") << three << 3 << "" << -1;
        QTest::newRow("text nowhere") << three << 1 << "delta" << -1;
    }
    void cutsAtTheAnchor()
    {
        QFETCH(QStringList, userTexts);
        QFETCH(int, ordinal);
        QFETCH(QString, clicked);
        QFETCH(int, anchor);
        CoreTranscriptFixture core;
        const QByteArray before = transcriptOf(userTexts);
        core.writeFile("s1.jsonl", before);
        // The index holds the key in upper case while truncate() gets it in lower case, so each
        // successful row also proves that the lookup ignores case.
        core.writeIndex({{chatKey.toUpper(), core.coreEntry("s1")}});

        const auto error = TranscriptRewind::truncate(core.orvaneHome(), "main", chatKey, ordinal, clicked);
        if (anchor < 0) {
            // The message carries the requested ordinal and the number of user messages found, for
            // example 7 against 3, not the number of lines.
            QCOMPARE(error, QStringLiteral("无法定位回滚锚点：本地用户消息#%1/转录%2条").arg(ordinal).arg(userTexts.size()));
            QCOMPARE(core.readFile("s1.jsonl"), before);
            QVERIFY(core.names().filter(".rewind.").isEmpty());
            return;
        }
        QCOMPARE(error, std::nullopt);
        // The anchor message itself goes too. Anchor 1 keeps 3 lines: the header, u0 and a0.
        QCOMPARE(core.readFile("s1.jsonl"), firstLines(before, 1 + 2 * anchor));
        // The backup's UTC stamp has dashes where ISO time has colons, since colons are not
        // allowed in file names on every platform.
        const QStringList backups = core.names().filter(QRegularExpression(
            "^s1\\.jsonl\\.rewind\\.\\d{4}-\\d{2}-\\d{2}T\\d{2}-\\d{2}-\\d{2}Z$"));
        QCOMPARE(backups.size(), 1);
        QCOMPARE(core.readFile(backups.first()), before);
    }

    void anchorOnTheFirstLineLeavesAnEmptyTranscript()
    {
        CoreTranscriptFixture core;
        // Without a header the anchor starts at byte 0, so nothing remains, and that still counts
        // as success. The empty line and the line of spaces must not upset the reading.
        core.writeFile("s1.jsonl", F::userLine("u0", "hi") + "\n  \n" + F::replyLine("a0", "ok"));
        core.writeIndex({{chatKey, core.coreEntry("s1")}});
        QCOMPARE(TranscriptRewind::truncate(core.orvaneHome(), "main", chatKey, 0, "hi"), std::nullopt);
        QCOMPARE(core.readFile("s1.jsonl"), QByteArray());
    }

    void refusesWhatItCannotFindOrContain_data()
    {
        QTest::addColumn<QString>("agentId");
        QTest::addColumn<QByteArray>("index");
        QTest::addColumn<QString>("expected");
        const auto indexWith = [](const QJsonObject &entry) {
            return QJsonDocument(QJsonObject{{chatKey, entry}}).toJson();
        };
        // An empty array is a signal to the test body not to write sessions.json at all.
        QTest::newRow("no index") << "main" << QByteArray() << "无法读取 sessions.json";
        QTest::newRow("index not an object") << "main" << QByteArray("[]") << "无法读取 sessions.json";
        QTest::newRow("hostile agent id") << "../../.." << indexWith({{"sessionId", "s1"}}) << "无法读取 sessions.json";
        QTest::newRow("no entry") << "main" << QJsonDocument(QJsonObject{{"agent:main:other", QJsonObject{{"sessionId", "s1"}}}}).toJson()
                                  << "找不到会话转录（sessions.json 无对应条目）";
        // Unlike the isolation tests, a sessionFile alone does not lead to a transcript here;
        // without a sessionId the entry counts as missing.
        QTest::newRow("no session id") << "main" << indexWith({{"sessionFile", "s1.jsonl"}})
                                       << "找不到会话转录（sessions.json 无对应条目）";
        QTest::newRow("session id climbs out") << "main" << indexWith({{"sessionId", "../../../victim"}})
                                               << "无法读取会话转录文件";
        QTest::newRow("session id is absolute") << "main" << indexWith({{"sessionId", "/tmp/victim"}})
                                                << "无法读取会话转录文件";
        // linked.jsonl lies inside the sessions folder but points to the victim file, so checking
        // the name is not enough; the link's target matters.
        QTest::newRow("transcript links out") << "main" << indexWith({{"sessionId", "linked"}}) << "无法读取会话转录文件";
        // Gives the same message as the three rows above, so the caller cannot tell a path that
        // leads out from a file that does not exist.
        QTest::newRow("transcript missing") << "main" << indexWith({{"sessionId", "absent"}}) << "无法读取会话转录文件";
    }
    void refusesWhatItCannotFindOrContain()
    {
        QFETCH(QString, agentId);
        QFETCH(QByteArray, index);
        QFETCH(QString, expected);
        CoreTranscriptFixture core;
        // Holds "beta" as user message 1, exactly what the call below asks for. If a path did get
        // through, the cut would succeed and change these bytes, so the comparison would notice.
        const QByteArray victim = transcriptOf({"alpha", "beta"});
        const QString victimPath = core.orvaneHome() + "/victim.jsonl";
        QFile file(victimPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(victim);
        file.close();
        QVERIFY(QFile::link(victimPath, core.path("linked.jsonl")));
        if (!index.isEmpty())
            core.writeFile("sessions.json", index);

        QCOMPARE(TranscriptRewind::truncate(core.orvaneHome(), agentId, chatKey, 1, "beta"), expected);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), victim);
        QVERIFY(core.names().filter(".rewind.").isEmpty());
        // A backup is placed next to its transcript, so one made for the victim would turn up here
        // and not in the sessions folder.
        QVERIFY(QDir(core.orvaneHome()).entryList({"*.rewind.*"}).isEmpty());
    }

    void failedBackupStopsTheCut()
    {
        CoreTranscriptFixture core;
        const QByteArray before = transcriptOf({"alpha", "beta"});
        core.writeFile("s1.jsonl", before);
        core.writeIndex({{chatKey, core.coreEntry("s1")}});
        // Every backup name of the next seconds is taken by a folder.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The stamp has one-second resolution, so five folders cover a call that starts up to
        // about four seconds later. The format must match the backup names exactly, or nothing
        // collides and the cut goes ahead.
        for (int second = 0; second < 5; ++second) {
            const QString stamp = now.addSecs(second).toString(Qt::ISODate).replace(u':', u'-');
            QVERIFY(QDir().mkpath(core.path("s1.jsonl.rewind." + stamp)));
        }
        const auto error = TranscriptRewind::truncate(core.orvaneHome(), "main", chatKey, 1, "beta");
        // The optional is tested before it is dereferenced. Only the beginning is compared, which
        // leaves room for a reason after it.
        QVERIFY(error && error->startsWith(QStringLiteral("无法备份会话转录，未回滚")));
        QCOMPARE(core.readFile("s1.jsonl"), before);
    }

    void messageTextPrefersTextThenContent_data()
    {
        QTest::addColumn<QJsonObject>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("text first") << QJsonObject{{"text", "t"}, {"content", "c"}} << "t";
        QTest::newRow("string content") << QJsonObject{{"content", "c"}} << "c";
        // The image part is skipped without leaving an empty line: three parts yield "one\ntwo".
        QTest::newRow("text parts joined by LF")
            << QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "one"}},
                                                  QJsonObject{{"type", "image"}, {"data", "…"}},
                                                  QJsonObject{{"type", "text"}, {"text", "two"}}}}}
            << "one\ntwo";
        // A number is neither a string nor a list of parts; the result is an empty string, not an
        // error.
        QTest::newRow("nothing usable") << QJsonObject{{"content", 3}} << "";
    }
    void messageTextPrefersTextThenContent()
    {
        QFETCH(QJsonObject, message);
        QFETCH(QString, text);
        QCOMPARE(TranscriptRewind::messageText(message), text);
    }

    void runsOnAWorker()
    {
        CoreTranscriptFixture core;
        core.writeFile("s1.jsonl", transcriptOf({"alpha"}));
        core.writeIndex({{chatKey, core.coreEntry("s1")}});
        // waitFor() blocks until the task is done, so the file can be read right after it. Cutting
        // at message 0 leaves the header alone.
        QCOMPARE(QCoro::waitFor(TranscriptRewind::truncateAsync(core.orvaneHome(), "main", chatKey, 0, "alpha")),
                 std::nullopt);
        QCOMPARE(core.readFile("s1.jsonl"), F::header("s1"));
    }
};

// waitFor() in the last test needs the QCoreApplication that this macro creates.
QTEST_GUILESS_MAIN(tst_TranscriptRewind)
#include "tst_TranscriptRewind.moc"
