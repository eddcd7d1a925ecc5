/*
 * Pins the rules of WavePlanner, SubtaskProtocol, TeamAssembly and ProgressScan by calling their
 * functions directly on hand-built plans and folders, with no core process or view model involved.
 * Table-driven slots come in pairs: an X_data() function declares typed columns and adds rows, and
 * Qt runs X() once per row, which fetches the inputs by column name and compares with the expected
 * column. The helpers in the anonymous namespace build sub-tasks, so a row spells out only the
 * fields its rule depends on. Slots share no state: those that touch the disk make their own
 * temporary folder, and those that depend on time pass fixed instants.
 */
#include "Features/Collab/Services/ProgressScan.h"
#include "Features/Collab/Services/SubtaskProtocol.h"
#include "Features/Collab/Services/TeamAssembly.h"
#include "Features/Collab/Services/WavePlanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The defaults give a pending sub-task without dependencies or files, and agent and role are left
// unset. The title is derived from the id, so id 4 becomes "Task 4"; assignmentsAndTeam() compares
// against that text.
CollabSubTask task(qint64 id, QList<qint64> dependsOn = {}, QStringList files = {},
                   CollabTaskStatus::Kind kind = CollabTaskStatus::Kind::pending)
{
    CollabSubTask subtask;
    subtask.id = id;
    subtask.title = u"Task %1"_s.arg(id);
    subtask.dependsOn = std::move(dependsOn);
    subtask.affectedFiles = std::move(files);
    subtask.status.kind = kind;
    return subtask;
}

// Works on its own copy, so the argument can be reused. The dependency list is replaced even when
// none is passed: onAgent(task(2, {1}), agent) would lose the dependency on 1, so dependencies
// belong in this call.
CollabSubTask onAgent(CollabSubTask subtask, const QString &agent, QList<qint64> dependsOn = {})
{
    subtask.agentId = agent;
    subtask.dependsOn = std::move(dependsOn);
    return subtask;
}

// Parent folders are made first because QFile::open does not create them. Opening with WriteOnly
// truncates, so writing the same path twice replaces the content, which
// longProgressFileGivesItsLastLines() relies on. A failed open is recorded as a test failure but
// returns only from this helper, not from the calling slot.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

// Which sub-tasks run together and in which core session, what the commander
// says about a finished turn, and what one monitor pass makes of a folder.
class tst_CollabScheduling : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected text puts a space between the ids of one wave and a bar between waves: "1 2|3"
    // means 1 and 2 together, then 3. An empty text means that no wave could be formed.
    void waves_data()
    {
        QTest::addColumn<QList<CollabSubTask>>("subtasks");
        QTest::addColumn<int>("maxConcurrency");
        QTest::addColumn<QString>("waves");
        using Kind = CollabTaskStatus::Kind;

        QTest::newRow("no dependencies, no cap") << QList{task(1), task(2), task(3)} << 0 << u"1 2 3"_s;
        QTest::newRow("cap 2 over five") << QList{task(1), task(2), task(3), task(4), task(5)} << 2 << u"1 2|3 4|5"_s;
        QTest::newRow("a negative cap is no cap") << QList{task(1), task(2)} << -1 << u"1 2"_s;
        QTest::newRow("dependency chain") << QList{task(1), task(2, {1}), task(3, {2})} << 0 << u"1|2|3"_s;
        // Claims are compared as paths, not as plain text: "src/app" covers "src/app/main.py" and
        // pushes it to a second wave, while "src/application" in the next row merely starts with
        // the same letters and may run alongside.
        QTest::newRow("file inside a claimed folder")
            << QList{task(1, {}, {u"src/app"_s}), task(2, {}, {u"src/app/main.py"_s})} << 0 << u"1|2"_s;
        QTest::newRow("name prefix is not a folder")
            << QList{task(1, {}, {u"src/app"_s}), task(2, {}, {u"src/application"_s})} << 0 << u"1 2"_s;
        QTest::newRow("case differs")
            << QList{task(1, {}, {u"README.md"_s}), task(2, {}, {u"Readme.md"_s})} << 0 << u"1 2"_s;
        QTest::newRow("src and src/") << QList{task(1, {}, {u"src"_s}), task(2, {}, {u"src/"_s})} << 0 << u"1|2"_s;
        QTest::newRow("src/ and src/x") << QList{task(1, {}, {u"src/"_s}), task(2, {}, {u"src/x"_s})} << 0 << u"1 2"_s;
        // The cap first takes 1 and 2 as candidates, then 2 drops out because 1 already holds file
        // "a". The freed place is not offered to 3, so the first wave is 1 alone. Filtering before
        // capping would give "1 3|2" instead.
        QTest::newRow("cap before the file filter")
            << QList{task(1, {}, {u"a"_s}), task(2, {}, {u"a"_s}), task(3)} << 2 << u"1|2 3"_s;
        QTest::newRow("no files joins any wave")
            << QList{task(1, {}, {u"x"_s}), task(2), task(3, {}, {u"x"_s})} << 0 << u"1 2|3"_s;
        // Sub-task 1 is not pending, so it never appears in a wave itself, yet it satisfies the
        // dependency of 2.
        QTest::newRow("skipped dependency is met") << QList{task(1, {}, {}, Kind::skipped), task(2, {1})} << 0 << u"2"_s;
        // In this row and the two after it the dependency can never be met: it failed, is not in
        // the plan, or is the sub-task itself. Nothing becomes ready, so the run ends with no wave
        // rather than looping or starting the sub-task anyway.
        QTest::newRow("failed dependency is not") << QList{task(1, {}, {}, Kind::failed), task(2, {1})} << 0 << QString();
        QTest::newRow("unknown dependency") << QList{task(1, {9})} << 0 << QString();
        QTest::newRow("self dependency") << QList{task(1, {1})} << 0 << QString();
        // A running sub-task is neither started again nor counted as done, so 2 stays blocked and
        // only 3 runs.
        QTest::newRow("already in progress")
            << QList{task(1, {}, {}, Kind::inProgress), task(2, {1}), task(3)} << 0 << u"3"_s;
        // Both entries with id 1 run in the first wave and 2 follows. This works because the
        // planner returns list positions; looking entries up by id would find the same one twice.
        QTest::newRow("shared id does not stop the run") << QList{task(1), task(1), task(2, {1})} << 0 << u"1 1|2"_s;
    }

    // Each wave is formed from what the earlier ones completed.
    void waves()
    {
        QFETCH(QList<CollabSubTask>, subtasks);
        QFETCH(int, maxConcurrency);
        QStringList waves;
        // The bound keeps a planner that reports ready sub-tasks but returns an empty wave from
        // looping forever; the comparison at the end then fails instead of the test hanging.
        for (int pass = 0; pass < 10; ++pass) {
            const QList<qsizetype> ready = WavePlanner::readyPositions(subtasks);
            if (ready.isEmpty())
                break;
            QStringList ids;
            // The wave is computed once, before the loop body runs, so marking its members
            // completed does not alter the wave being read. That marking is what makes their
            // dependents ready in the next pass. Positions stay valid because only statuses
            // change, never the list's length or order.
            for (qsizetype position : WavePlanner::nextWave(subtasks, ready, maxConcurrency)) {
                ids << QString::number(subtasks.at(position).id);
                subtasks[position].status.kind = CollabTaskStatus::Kind::completed;
            }
            waves << ids.join(u' ');
        }
        QTEST(waves.join(u'|'), "waves");
    }

    void resultMessages_data()
    {
        QTest::addColumn<CollabSubTask>("subtask");
        QTest::addColumn<SubtaskResult>("result");
        QTest::addColumn<QString>("message");
        CollabSubTask coder = task(3);
        coder.title = u"Build API"_s;
        // The copies are taken in a deliberate order. "generic" is copied before the agent is set,
        // so it has neither agent nor role and is shown as "main". "writer" is copied from it and
        // adds just a role, which is then shown in place of an agent.
        CollabSubTask generic = coder;
        coder.agentId = u"coder"_s;
        CollabSubTask writer = generic;
        writer.role = u"writer"_s;
        using Status = SubtaskResult::Status;

        // Files are joined with a comma and a space, and 125.7 seconds are shown as 125s.
        QTest::newRow("completed with files")
            << coder << SubtaskResult{3, Status::completed, u"x"_s, {u"api.py"_s, u"test_api.py"_s}, 125.7, true}
            << u"✅ #3 Build API (coder) Completed (files: api.py, test_api.py), 125s"_s;
        QTest::newRow("incomplete") << generic << SubtaskResult{3, Status::incomplete, u"text"_s, {}, 40.2, false}
                                    << u"⚠️ #3 Build API (main) Output exists but not confirmed (no output.md), 40s. "
                                       u"Click ✓ to mark as completed"_s;
        // A failure without any text reads as an agent that did not respond, and unlike the other
        // outcomes it carries no duration.
        QTest::newRow("no answer") << generic << SubtaskResult{3, Status::failed, std::nullopt, {}, 12, false}
                                   << u"❌ #3 Build API (main) failed: Agent not responding"_s;
        QTest::newRow("seconds are cut, not rounded")
            << writer << SubtaskResult{3, Status::completed, u"x"_s, {}, 59.99, true} << u"✅ #3 Build API (writer) Completed, 59s"_s;
    }

    void resultMessages()
    {
        QFETCH(CollabSubTask, subtask);
        QFETCH(SubtaskResult, result);
        QTEST(WavePlanner::resultMessage(subtask, result), "message");
    }

    // A core session name ends in the agent and a sub-task id. That id is not necessarily the
    // running sub-task's own: when a sub-task continues the session of its dependency, the
    // dependency's id stands there.
    void turnTargets_data()
    {
        QTest::addColumn<QList<CollabSubTask>>("subtasks");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<QString>("sessionId");
        QTest::addColumn<bool>("playsRole");
        // turnTargets() passes just "main" and "coder" as installed, so this agent is missing. The
        // turn goes to main, and because the sub-task has a role, main is asked to play it.
        CollabSubTask ghost = onAgent(task(1), u"ghost"_s);
        ghost.role = u"Backend"_s;

        QTest::newRow("installed agent") << QList{onAgent(task(1), u"coder"_s)} << u"coder"_s
                                         << u"quorvex-collab-C-coder-1"_s << false;
        QTest::newRow("missing agent plays its role on main") << QList{ghost} << u"main"_s << u"quorvex-collab-C-main-1"_s
                                                              << true;
        // With exactly one dependency, handled by the same agent, sub-task 2 continues in the
        // session of sub-task 1, hence the ending "coder-1".
        QTest::newRow("one dependency on the same agent")
            << QList{onAgent(task(1), u"coder"_s), onAgent(task(2), u"coder"_s, {1})} << u"coder"_s
            << u"quorvex-collab-C-coder-1"_s << false;
        // Sub-task 1 has no agent and so belongs to main. Its session cannot be continued by
        // coder, and sub-task 2 opens its own, ending in 2.
        QTest::newRow("one dependency on another agent")
            << QList{task(1), onAgent(task(2), u"coder"_s, {1})} << u"coder"_s << u"quorvex-collab-C-coder-2"_s << false;
        // With two dependencies there is no single session to continue, so a new one is opened
        // even though all three share an agent.
        QTest::newRow("two dependencies")
            << QList{onAgent(task(1), u"coder"_s), onAgent(task(2), u"coder"_s), onAgent(task(3), u"coder"_s, {1, 2})}
            << u"coder"_s << u"quorvex-collab-C-coder-3"_s << false;
        // Agents are compared after the fallback: the missing "ghost" and the unset agent both
        // resolve to main, so the session of 1 is continued. The sub-task that runs has no role,
        // so playsRole stays false.
        QTest::newRow("both fall back to main") << QList{onAgent(task(1), u"ghost"_s), task(2, {1})} << u"main"_s
                                                << u"quorvex-collab-C-main-1"_s << false;
        QTest::newRow("dependency id unknown") << QList{onAgent(task(2), u"coder"_s, {7})} << u"coder"_s
                                               << u"quorvex-collab-C-coder-2"_s << false;
    }

    // The last sub-task of the plan is the one that runs.
    void turnTargets()
    {
        QFETCH(QList<CollabSubTask>, subtasks);
        CollabSession session;
        session.id = u"C"_s;
        session.subtasks = subtasks;
        const auto target = SubtaskProtocol::turnTarget(session, subtasks.last(), {u"main"_s, u"coder"_s});
        QTEST(target.agentId, "agent");
        QTEST(target.sessionId, "sessionId");
        QTEST(target.playsRole, "playsRole");
    }

    void resumeBlock_data()
    {
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("kept");
        // The limit of 3000 falls exactly on the border between the two letters, so keeping the
        // oldest part, or one character too many, would let an "a" into the result.
        const QString longHistory = QString(2000, u'a') + QString(3000, u'b');
        QTest::newRow("newest part of a long history") << longHistory << 3000 << QString(3000, u'b');
        // The surrounding spaces and the line break must survive: history is cut to length but not
        // trimmed.
        QTest::newRow("short history whole") << u"  attempt 1\n"_s << 3000 << u"  attempt 1\n"_s;
        QTest::newRow("limit 0 keeps nothing") << longHistory << 0 << QString();
        QTest::newRow("negative limit counts as 0") << longHistory << -5 << QString();
        // This emoji with its skin tone takes four UTF-16 code units, yet a limit of 1 keeps it
        // whole. The limit therefore counts characters as a reader sees them, and a cut by QString
        // length would leave broken halves.
        QTest::newRow("emoji are not split") << u"x👍🏽"_s << 1 << u"👍🏽"_s;
    }

    void resumeBlock()
    {
        QFETCH(QString, history);
        QFETCH(int, limit);
        QFETCH(QString, kept);
        const QString block = SubtaskProtocol::resumeBlock(history, limit, u"/w/t"_s);
        QVERIFY(block.startsWith(u"\n[断点续跑 - 重要]\n"_s));
        // The kept text is matched together with the separator lines on both sides, so surplus
        // history before or after it fails the check. With nothing kept, the two separators
        // enclose an empty line.
        QVERIFY(block.contains(u"\n---\n"_s + kept + u"\n---\n工作目录 /w/t/artifacts/ 中"_s));
    }

    // Blank history yields no block at all, whereas real history under a limit of 0 still yields
    // the block with an empty section.
    void blankHistoryAddsNoResumeBlock()
    {
        QCOMPARE(SubtaskProtocol::resumeBlock(u" \n\t\n"_s, 3000, u"/w"_s), QString());
    }

    void assignmentsAndTeam()
    {
        CollabSubTask api = onAgent(task(3), u"backend-dev"_s, {1, 2});
        api.title = u"Build API"_s;
        // The second argument lists the installed agents. When the agent is among them its name is
        // shown; with an empty list below, the same sub-task goes to main, with its role in
        // parentheses.
        QCOMPARE(TeamAssembly::assignmentLine(api, {u"backend-dev"_s}), u"#3 Build API → backend-dev ← depends on #1, #2"_s);
        api.role = u"Backend"_s;
        QCOMPARE(TeamAssembly::assignmentLine(api, {}), u"#3 Build API → main (Backend) ← depends on #1, #2"_s);
        QCOMPARE(TeamAssembly::assignmentLine(task(4, {4}), {}), u"#4 Task 4 → main ← depends on #4"_s);
        QCOMPARE(TeamAssembly::assignmentsMessage({}, {}), u"Task assignments:\n\n\nStarting execution..."_s);

        // One row per agent, role or main; one recruitment for an agent named twice.
        CollabSubTask recruit = onAgent(task(1), u"tea-expert"_s);
        recruit.needsRecruit = true;
        // It asks for a recruit but names no agent, so there is nobody to recruit: it is listed as
        // ready under its role and stays out of the recruitment list.
        CollabSubTask noAgent = task(2);
        noAgent.needsRecruit = true;
        noAgent.role = u"writer"_s;
        const QList<CollabSubTask> plan{recruit, noAgent, onAgent(task(3), u"tea-expert"_s), task(4)};
        using Status = RecruitEntry::Status;
        QCOMPARE(TeamAssembly::initialEntries(plan), (QList<RecruitEntry>{{u"tea-expert"_s, Status::pending},
                                                                          {u"writer"_s, Status::ready},
                                                                          {u"main"_s, Status::ready}}));
        QCOMPARE(TeamAssembly::recruitmentList(plan), QStringList{u"tea-expert"_s});
        QCOMPARE(TeamAssembly::teamReadyMessage({{u"a"_s, Status::ready}, {u"b"_s, Status::ready},
                                                 {u"c"_s, Status::recruited}, {u"d"_s, Status::failed}}),
                 u"Team ready: 2 existing agents, 1 newly recruited, 1 recruitment failed (using generic agent), "
                 u"starting task execution..."_s);
        // The count of existing agents is stated even when it is 0, while the part about new
        // recruits is left out when there are none.
        QCOMPARE(TeamAssembly::teamReadyMessage({{u"d"_s, Status::failed}}),
                 u"Team ready: 0 existing agents, 1 recruitment failed (using generic agent), starting task execution..."_s);
    }

    void progressTail_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("tail");
        QStringList ten;
        for (int i = 1; i <= 10; ++i)
            ten << u"step %1"_s.arg(i) << QString();
        // The joined text alternates a step with an empty line. Counting blanks towards the six
        // would return just three or so steps instead of steps 5 to 10.
        QTest::newRow("last six of ten, blanks dropped")
            << ten.join(u'\n') << std::optional(u"step 5\nstep 6\nstep 7\nstep 8\nstep 9\nstep 10"_s);
        // Without any text the result is an empty optional, not an empty string.
        QTest::newRow("only blanks") << u"  \n\n \t\n"_s << std::optional<QString>();
        // Blankness is judged on the trimmed line, but the line itself is kept as it stands, so
        // the indentation and the carriage return before the line feed both remain.
        QTest::newRow("blank lines dropped, indentation kept")
            << u"# Plan\n \t \n  - indented\r\n"_s << std::optional(u"# Plan\n  - indented\r"_s);
    }

    void progressTail()
    {
        QFETCH(QString, text);
        QTEST(ProgressScan::progressTail(text), "tail");
    }

    // A long file is read from its end, further back while the lines run short.
    void longProgressFileGivesItsLastLines()
    {
        QTemporaryDir folder;
        QByteArray text;
        // Growing the text past three read windows means that one window cannot hold the file. The
        // check mark takes three bytes in UTF-8, so a window may also begin in the middle of a
        // character.
        for (int i = 1; text.size() < 3 * ProgressScan::tailWindowBytes; ++i)
            text += "step " + QByteArray::number(i) + " ✓\n";
        // Trimming removes the final line break, which would otherwise make split() add an empty
        // last line and shift the expected six.
        const QList<QByteArray> lines = text.trimmed().split('\n');
        const QString expected = QString::fromUtf8(lines.mid(lines.size() - 6).join('\n'));
        writeFile(folder.filePath(u"progress.md"_s), text);
        QCOMPARE(ProgressScan::readProgressTail(folder.path()), std::optional(expected));
        // Two windows of line breaks now follow the text, so a read of the last window finds
        // nothing but blanks and the search has to go further back to reach the same six lines.
        writeFile(folder.filePath(u"progress.md"_s), text + QByteArray(2 * ProgressScan::tailWindowBytes, '\n'));
        QCOMPARE(ProgressScan::readProgressTail(folder.path()), std::optional(expected));
        QCOMPARE(ProgressScan::readProgressTail(folder.filePath(u"missing"_s)), std::optional<QString>());
    }

    // Products are reported with their path relative to the task folder and come before files
    // lying loose in it. Hidden files and the engine's own progress and output files are left out
    // in both places they occur here.
    void discoveredFilesListProductsThenStrays()
    {
        QTemporaryDir folder;
        writeFile(folder.filePath(u"artifacts/index.html"_s), "x");
        writeFile(folder.filePath(u"artifacts/.hidden"_s), "x");
        for (const QString &name : {u"progress.md"_s, u"output.md"_s, u"progress-history.md"_s, u".DS_Store"_s, u"notes.txt"_s})
            writeFile(folder.filePath(name), "x");
        QCOMPARE(ProgressScan::discoveredFiles(folder.path()), (QStringList{u"artifacts/index.html"_s, u"notes.txt"_s}));
    }

    // Growth stamps the change time; shrinking or a same-length change does not.
    void fileChangeTimeMovesOnlyOnGrowth()
    {
        QHash<qint64, TaskProgressInfo> progress;
        const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'000'000);
        using Change = ProgressScan::Change;
        // The first pass that finds files creates the entry and uses the instant passed in for
        // both its start and its change time.
        QCOMPARE(ProgressScan::apply(progress, 1, std::nullopt, {u"a"_s, u"b"_s}, t0), Change::updated);
        QCOMPARE(progress[1].startTime, t0);
        QCOMPARE(progress[1].lastFileChangeTime, std::optional(t0));
        QCOMPARE(ProgressScan::apply(progress, 1, std::nullopt, {u"a"_s}, t0.addSecs(3)), Change::updated);
        // One name replaces another, so the list is stored but the count stays at 1 and the change
        // time remains t0.
        QCOMPARE(ProgressScan::apply(progress, 1, std::nullopt, {u"c"_s}, t0.addSecs(6)), Change::updated);
        QCOMPARE(progress[1].discoveredFiles, QStringList{u"c"_s});
        QCOMPARE(progress[1].lastFileChangeTime, std::optional(t0));
        // Growth is measured against the list stored last, not the largest one seen: going from
        // one file to two stamps t0 + 9 s, although two files were already present at t0.
        QCOMPARE(ProgressScan::apply(progress, 1, std::nullopt, {u"c"_s, u"d"_s}, t0.addSecs(9)), Change::updated);
        QCOMPARE(progress[1].lastFileChangeTime, std::optional(t0.addSecs(9)));
    }

    // An unchanged entry is redrawn first at once, then only after more than 30 s.
    void quietEntryIsRedrawnEveryThirtySeconds()
    {
        QHash<qint64, TaskProgressInfo> progress;
        const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'000'000);
        using Change = ProgressScan::Change;
        // A pass that finds neither text nor files creates no entry for an unknown id, which is
        // why one is inserted by hand below.
        QCOMPARE(ProgressScan::apply(progress, 2, std::nullopt, {}, t0), Change::none);
        QVERIFY(!progress.contains(2));
        progress.insert(2, TaskProgressInfo{.startTime = t0});
        // The entry has no refresh time yet, so it is redrawn at once and t0 becomes the base for
        // the next interval. Exactly 30 s later is still too soon; 31 s is enough.
        QCOMPARE(ProgressScan::apply(progress, 2, std::nullopt, {}, t0), Change::redraw);
        QCOMPARE(ProgressScan::apply(progress, 2, std::nullopt, {}, t0.addSecs(30)), Change::none);
        QCOMPARE(ProgressScan::apply(progress, 2, std::nullopt, {}, t0.addSecs(31)), Change::redraw);
        QCOMPARE(progress[2].lastUIRefreshTime, std::optional(t0.addSecs(31)));
        // Progress text is written on every pass, and still counts the redraw.
        QCOMPARE(ProgressScan::apply(progress, 2, u"step"_s, {}, t0.addSecs(62)), Change::updated);
        // The refresh time moves although the result was "updated" rather than "redraw"; otherwise
        // the next quiet pass would redraw again too early.
        QCOMPARE(progress[2].lastUIRefreshTime, std::optional(t0.addSecs(62)));
        QCOMPARE(progress[2].startTime, t0);
    }
};

QTEST_GUILESS_MAIN(tst_CollabScheduling)
#include "tst_CollabScheduling.moc"
