/*
 * Checks the records a collaboration is stored and reported with, using plain values and no
 * running engine. Small builders make a minimal valid JSON object and change one key at a time, so
 * a rejected or defaulted record can be traced to that key. The session reader is tested for what
 * it refuses, what it fills in and whether its output reads back unchanged. The remaining tests
 * give SubtaskResult and TaskProgressInfo fixed states and compare the texts derived from them.
 */
#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Models/SubtaskResult.h"
#include "Features/Collab/Models/TaskProgressInfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// `dependsOn` is present although empty, because the reader refuses a sub-task without it. Status,
// agent and the other optional keys are left out on purpose, so their defaults can be seen.
QJsonObject minimalSubtask()
{
    return {{u"id"_s, 1}, {u"title"_s, u"Outline"_s}, {u"prompt"_s, u"Write it."_s}, {u"dependsOn"_s, QJsonArray{}}};
}

// Has no phase, context, dialogue or sub-tasks, and still reads as a valid session. The rejection
// rows rely on that: what they add or remove is the sole cause of the failure.
QJsonObject minimalSession()
{
    return {{u"id"_s, u"collab-20260301-093000"_s},
            {u"taskDescription"_s, u"Build a page"_s},
            {u"summary"_s, u"Gathering requirements..."_s},
            {u"createdAt"_s, u"2026-03-01T09:30:00Z"_s}};
}

// Works on its own copy, so the base object stays intact. An undefined value removes the key,
// while a JSON null is inserted as a value; the rows need both, since a missing key and a null one
// are different input.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        object.remove(key);
    else
        object.insert(key, value);
    return object;
}

QJsonObject sessionWithSubtask(const QJsonObject &subtask)
{
    return with(minimalSession(), u"subtasks"_s, QJsonArray{subtask});
}

// The same instant as `createdAt` in the minimal session, and also the zero point for the progress
// rows, which count their seconds from it.
const QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

} // namespace

// The engine's records: the strict reader and writer of "session.json" and
// the derived values of a sub-task's result and live progress.
class tst_CollabRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row breaks a single rule. Being lenient about a key that is absent does not extend to
    // one that is present with a wrong type.
    void sessionReaderRejectsWholeRecords_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::newRow("unknown phase") << with(minimalSession(), u"phase"_s, u"paused"_s);
        // Phase names are matched exactly, including case.
        QTest::newRow("phase in another case") << with(minimalSession(), u"phase"_s, u"Clarifying"_s);
        // The reader takes whole seconds with a zone; a fraction or a missing zone makes the date
        // unreadable.
        QTest::newRow("fractional seconds") << with(minimalSession(), u"createdAt"_s, u"2026-03-01T09:30:00.250Z"_s);
        QTest::newRow("date without zone") << with(minimalSession(), u"createdAt"_s, u"2026-03-01T09:30:00"_s);
        QTest::newRow("no summary") << with(minimalSession(), u"summary"_s, QJsonValue::Undefined);
        QTest::newRow("null id") << with(minimalSession(), u"id"_s, QJsonValue::Null);
        QTest::newRow("context of another type") << with(minimalSession(), u"taskContext"_s, 3);
        QTest::newRow("sub-task without dependsOn")
            << sessionWithSubtask(with(minimalSubtask(), u"dependsOn"_s, QJsonValue::Undefined));
        QTest::newRow("sub-task id as text") << sessionWithSubtask(with(minimalSubtask(), u"id"_s, u"1"_s));
        // A missing reason is filled in, but a number in its place fails the read.
        QTest::newRow("failure reason of another type")
            << sessionWithSubtask(with(minimalSubtask(), u"status"_s,
                                       QJsonObject{{u"type"_s, u"failed"_s}, {u"reason"_s, 5}}));
        // A status object must name its type. An unknown type is tolerated and read as pending,
        // unlike an unknown phase.
        QTest::newRow("status without type")
            << sessionWithSubtask(with(minimalSubtask(), u"status"_s, QJsonObject{{u"reason"_s, u"x"_s}}));
        QTest::newRow("dialogue line without content")
            << with(minimalSession(), u"clarifyDialogue"_s, QJsonArray{QJsonObject{{u"id"_s, 0}, {u"role"_s, u"user"_s}}});
    }

    void sessionReaderRejectsWholeRecords()
    {
        QFETCH(QJsonObject, object);
        // One bad sub-task or dialogue line makes the entire session unreadable; the reader does
        // not skip it and go on.
        QVERIFY(!CollabSession::fromJson(object));
    }

    void missingOptionalKeysTakeTheirDefaults()
    {
        const auto session = CollabSession::fromJson(minimalSession());
        QVERIFY2(session, qPrintable(session.error()));
        QCOMPARE(session->phase, CollabPhase::Clarifying);
        QVERIFY(session->subtasks.isEmpty());
        QVERIFY(session->taskContext.isEmpty());
        QVERIFY(session->clarifyDialogue.isEmpty());
        QVERIFY(!session->finalResult);
        QCOMPARE(session->createdAt, start);

        // 17:30 at +08:00 is 09:30 UTC, so the offset must be applied and not just accepted.
        const auto withZone = CollabSession::fromJson(with(minimalSession(), u"createdAt"_s, u"2026-03-01T17:30:00+08:00"_s));
        QVERIFY(withZone);
        QCOMPARE(withZone->createdAt, start);
    }

    void subtaskStatusesAndDefaults_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("reason");
        using Kind = CollabTaskStatus::Kind;
        // The undefined value makes `with` remove the key, which gives a sub-task without any
        // status.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << int(Kind::pending) << QString();
        QTest::newRow("unknown type") << QJsonValue(QJsonObject{{u"type"_s, u"paused"_s}}) << int(Kind::pending) << QString();
        QTest::newRow("in progress") << QJsonValue(QJsonObject{{u"type"_s, u"inProgress"_s}}) << int(Kind::inProgress)
                                     << QString();
        // "Unknown" stands in only when the reason is missing; an empty reason that was written is
        // kept.
        QTest::newRow("failed without reason") << QJsonValue(QJsonObject{{u"type"_s, u"failed"_s}}) << int(Kind::failed)
                                               << u"Unknown"_s;
        QTest::newRow("failed with reason")
            << QJsonValue(QJsonObject{{u"type"_s, u"failed"_s}, {u"reason"_s, u"timed out"_s}}) << int(Kind::failed)
            << u"timed out"_s;
    }

    void subtaskStatusesAndDefaults()
    {
        QFETCH(QJsonValue, status);
        QFETCH(int, kind);
        QFETCH(QString, reason);
        const auto session = CollabSession::fromJson(sessionWithSubtask(with(minimalSubtask(), u"status"_s, status)));
        QVERIFY2(session, qPrintable(session.error()));
        const CollabSubTask &task = session->subtasks.first();
        QCOMPARE(int(task.status.kind), kind);
        QCOMPARE(task.status.reason, reason);
        QVERIFY(!task.needsRecruit);
        QVERIFY(task.affectedFiles.isEmpty());
    }

    // Reads a failed sub-task with an empty reason, writes it and reads it again. The empty reason
    // must come back as empty, since dropping the key would turn it into "Unknown" at the next
    // read.
    void writingLeavesAbsentKeysOutAndRoundTrips()
    {
        QJsonObject failed = minimalSubtask();
        failed.insert(u"status"_s, QJsonObject{{u"type"_s, u"failed"_s}, {u"reason"_s, QString()}});
        const auto session = CollabSession::fromJson(sessionWithSubtask(failed));
        QVERIFY(session);
        const QJsonObject written = session->subtasks.first().toJson();
        // Values that are not set are left out entirely and not written as null.
        for (const char *key : {"agentId", "role", "result", "elapsedTime"})
            QVERIFY2(!written.contains(QLatin1String(key)), key);
        QCOMPARE(written.value(u"status"_s).toObject().value(u"reason"_s), QJsonValue(QString()));

        const QByteArray bytes = session->encoded();
        // Pins the layout of the file: four spaces of indentation, sorted keys and dates in UTC
        // with whole seconds, the form the reader accepts.
        QVERIFY(bytes.contains("\n    \"clarifyDialogue\": [\n"));
        QVERIFY(bytes.indexOf("\"createdAt\"") < bytes.indexOf("\"id\"")); // sorted keys
        QVERIFY(bytes.contains("\"createdAt\": \"2026-03-01T09:30:00Z\""));
        const auto again = CollabSession::decode(bytes);
        QVERIFY(again);
        QCOMPARE(*again, *session);
        // Encoding the session read back gives the same bytes, so loading and saving an unchanged
        // session does not alter the file.
        QCOMPARE(again->encoded(), bytes);
    }

    // Whether an output exists matters apart from what it holds: a failed result with an empty
    // output "returned empty content", one with no output at all is "not responding".
    void statusMessages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("hasOutput");
        QTest::addColumn<QString>("message");
        using Status = SubtaskResult::Status;
        QTest::newRow("completed") << int(Status::completed) << QStringList() << true << u"Completed"_s;
        QTest::newRow("completed with files") << int(Status::completed) << QStringList{u"a.md"_s, u"b.png"_s} << true
                                              << u"Completed (files: a.md, b.png)"_s;
        QTest::newRow("incomplete") << int(Status::incomplete) << QStringList() << true
                                    << u"Output exists but not confirmed (no output.md)"_s;
        QTest::newRow("failed, empty output") << int(Status::failed) << QStringList() << true
                                              << u"Agent returned empty content"_s;
        QTest::newRow("failed, no output") << int(Status::failed) << QStringList() << false << u"Agent not responding"_s;
    }

    void statusMessages()
    {
        QFETCH(int, status);
        QFETCH(QStringList, files);
        QFETCH(bool, hasOutput);
        QFETCH(QString, message);
        SubtaskResult result;
        result.status = SubtaskResult::Status(status);
        result.artifactFiles = files;
        // Assigning an empty string gives the result an output that is present but empty; skipping
        // the line leaves it without one.
        if (hasOutput)
            result.output = QString();
        QCOMPARE(result.statusMessage(), message);
        // Each status must survive the way to its raw value and back.
        QCOMPARE(SubtaskResult::statusFromRawValue(SubtaskResult::rawValue(result.status)), result.status);
    }

    // The text comes from the first source that has something to say: the agent's own line, then
    // files, then output lines, then plain waiting from 6 s on. Silence counts as stale only
    // beyond 300 s, so 300 is still fine and 301 is not.
    void progressLines_data()
    {
        QTest::addColumn<TaskProgressInfo>("info");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<bool>("stale");
        QTest::addColumn<QString>("text"); // "-" for none

        TaskProgressInfo fresh;
        fresh.startTime = start;
        const QString warning = u" \u00B7 \u26A0\uFE0F No activity for 5 min"_s;

        QTest::newRow("nothing yet at 5 s") << fresh << 5 << false << u"-"_s;
        QTest::newRow("waiting at 6 s") << fresh << 6 << false << u"Waiting for output... \u00B7 6s"_s;
        QTest::newRow("exactly 300 s is not stale") << fresh << 300 << false << u"Waiting for output... \u00B7 300s"_s;
        // The info is stale here, yet the waiting text carries no warning; the lines and files
        // texts do.
        QTest::newRow("waiting never warns") << fresh << 301 << true << u"Waiting for output... \u00B7 301s"_s;

        TaskProgressInfo lines = fresh;
        lines.outputLineCount = 4;
        QTest::newRow("lines") << lines << 20 << false << u"Running \u00B7 4 lines \u00B7 20s"_s;
        QTest::newRow("lines gone quiet") << lines << 301 << true << u"Running \u00B7 4 lines \u00B7 301s"_s + warning;

        TaskProgressInfo files = lines;
        files.discoveredFiles = {u"artifacts/a.md"_s, u"progress.md"_s};
        // Silence is measured from the last file change, while the shown seconds still run from
        // the start. At 400 s the silence is 400 - 200 = 200 s, and at 501 s it is 301 s and
        // stale.
        files.lastFileChangeTime = start.addSecs(200);
        QTest::newRow("files win, a file change resets the silence")
            << files << 400 << false << u"Produced 2 files \u00B7 400s"_s;
        QTest::newRow("files gone quiet") << files << 501 << true << u"Produced 2 files \u00B7 501s"_s + warning;

        TaskProgressInfo ownWords = fresh;
        // The agent's own line appears at once, even at 1 s, and without a time. An empty one is
        // treated as absent.
        ownWords.agentProgress = u"Step 2 of 3"_s;
        QTest::newRow("the agent's own line") << ownWords << 1 << false << u"Step 2 of 3"_s;
        ownWords.agentProgress = QString();
        QTest::newRow("an empty own line falls through") << ownWords << 7 << false << u"Waiting for output... \u00B7 7s"_s;

        TaskProgressInfo ended = lines;
        // Once the process has ended, neither staleness nor text is reported, however long ago it
        // started.
        ended.isProcessAlive = false;
        QTest::newRow("an ended turn says nothing") << ended << 1000 << false << u"-"_s;
    }

    void progressLines()
    {
        QFETCH(TaskProgressInfo, info);
        QFETCH(int, secondsLater);
        QFETCH(bool, stale);
        QFETCH(QString, text);
        // The current time is passed in, so the limits can be hit to the second without waiting.
        const QDateTime now = start.addSecs(secondsLater);
        QCOMPARE(info.isStale(now), stale);
        QCOMPARE(info.displayText(now).value_or(u"-"_s), text);
    }
};

// The generated moc file has to be included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_GUILESS_MAIN(tst_CollabRecords)
#include "tst_CollabRecords.moc"
