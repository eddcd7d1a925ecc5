/*
 * Drives a CollabViewModel over a test home and compares its published state with the files it
 * leaves under .orvane/workspace-commander. Each test makes its own Harness, so no state passes
 * from one test to the next. Files that the view model should find are seeded before it is asked
 * for them; changes go through its setters, and the resulting session.json is read back and
 * decoded. Session writes have to be waited for before such a read, which sessionFile() does. The
 * free helpers fill sessions and sub-tasks with fixed text and times, so that whole sessions can
 * be compared for equality.
 */
#include "TestHome.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Collab/Engine/CollabMonitor.h"
#include "Features/Collab/Engine/CollabPlan.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Only the id and the time vary. Phase, sub-tasks and clarify dialogue keep their defaults, and a
// test sets them when it depends on them.
CollabSession sessionAt(const QString &id, const QDateTime &createdAt)
{
    CollabSession session;
    session.id = id;
    session.taskDescription = u"Build a page"_s;
    session.summary = u"Plan"_s;
    session.createdAt = createdAt;
    return session;
}

// Status and dependencies stay at their defaults. The two optionals decide the last part of the
// task's folder name, so passing std::nullopt for both is a case of its own.
CollabSubTask subtask(qint64 id, const QString &title, std::optional<QString> agentId, std::optional<QString> role)
{
    CollabSubTask task;
    task.id = id;
    task.title = title;
    task.agentId = std::move(agentId);
    task.role = std::move(role);
    task.prompt = u"Do it."_s;
    return task;
}

// Fixed and in UTC, so encoded sessions do not depend on the machine's clock or time zone. Tests
// add or subtract days from it to get a known order.
const QDateTime march = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);

// A controller over the test home whose host records what it is asked.
struct Harness
{
    TestHome home;
    QList<ChatMessage> posted;
    int agentListLoads = 0;
    // Declared last and therefore destroyed first, while the fields its callbacks write to and the
    // home are still there. Keep it below them.
    std::unique_ptr<CollabViewModel> vm;

    // The callbacks capture this, so the harness must stay where it is once built. A second call
    // destroys the earlier view model and leaves references to it dangling.
    CollabViewModel &build()
    {
        CollabOperations operations;
        // Answers each command with no result. The lambda captures nothing because a coroutine
        // reaches captures through the closure object, which could be gone by the time it resumes.
        operations.runCommand = [](QString, double) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
        operations.appendCommanderMessage = [this](const ChatMessage &message) { posted.append(message); };
        operations.loadAvailableAgents = [this] { ++agentListLoads; };
        operations.availableAgents = [] { return QList<AgentOption>(); };
        vm = std::make_unique<CollabViewModel>(std::move(operations));
        return *vm;
    }

    // Needs build() first, since it goes through vm. Without the wait the read could come before
    // the write and return older content.
    QByteArray sessionFile(const QString &id) const
    {
        vm->waitForSessionWrites();
        return home.readFile(u".orvane/workspace-commander/"_s + id + u"/session.json"_s);
    }

    // Writes the file directly instead of through the view model, so it also works before build()
    // and can play the part of an earlier run.
    void store(const CollabSession &session) const
    {
        home.writeFile(u".orvane/workspace-commander/"_s + session.id + u"/session.json"_s, session.encoded());
    }
};

} // namespace

// The controller's own state: write-through, history, switching and folder names.
class tst_CollabViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Follows one session through a whole replacement, an edit in place, a phase change and a new
    // dialogue, reading the file after each step.
    void everyChangeIsWrittenThroughInFull()
    {
        Harness h;
        CollabViewModel &vm = h.build();
        CollabSession session = sessionAt(u"collab-20260301-093000"_s, march);
        session.subtasks = {subtask(1, u"Outline"_s, std::nullopt, u"writer"_s)};
        vm.setSession(session);
        // Comparing the whole decoded session shows that no field is lost between encoding and
        // decoding.
        QCOMPARE(CollabSession::decode(h.sessionFile(session.id)).value(), session);

        // The edit is made inside the callback, on the view model's own session. With the only
        // sub-task completed, the progress text becomes 1/1.
        vm.updateSession([](CollabSession &s) { s.subtasks[0].status.kind = CollabTaskStatus::Kind::completed; });
        const QByteArray written = h.sessionFile(session.id);
        QVERIFY(written.contains("\"type\": \"completed\""));
        QCOMPARE(written, vm.session()->encoded());
        QCOMPARE(vm.progressText(), u"1/1"_s);

        // Attached after the session is set, so the count covers setPhase() alone.
        QSignalSpy phase(&vm, &CollabViewModel::phaseChanged);
        vm.setPhase(CollabPhase::AwaitingApproval);
        QCOMPARE(phase.size(), 1);
        QVERIFY(h.sessionFile(session.id).contains("\"phase\": \"awaitingApproval\""));

        vm.setClarifyHistory({{0, u"commander"_s, u"Who is it for?"_s}, {1, u"user"_s, u"Bakers"_s}});
        QCOMPARE(CollabSession::decode(h.sessionFile(session.id))->clarifyDialogue.size(), 2);
        // Masks the permissions down to the read bits of group and others and expects none of them
        // to be left, so other accounts cannot read the session.
        QCOMPARE(QFileInfo(h.home.filePath(u".orvane/workspace-commander/collab-20260301-093000/session.json"_s))
                     .permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    // The phase can be read back, yet there is no session to write or to take a routing snapshot
    // of. The listing is also empty when the workspace folder does not exist, so either outcome
    // passes.
    void withoutASessionThePhaseIsOnlyPublished()
    {
        Harness h;
        CollabViewModel &vm = h.build();
        vm.setPhase(CollabPhase::Executing);
        QCOMPARE(vm.phase(), CollabPhase::Executing);
        QCOMPARE(vm.progressText(), u"0/0"_s);
        QVERIFY(!vm.routingSnapshot());
        QVERIFY(QDir(CollabViewModel::commanderWorkspacePath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    void historyListsReadableEarlierCollaborationsNewestFirst()
    {
        Harness h;
        // Stored as middle, newest, oldest, so the expected order cannot come from the order of
        // writing. Ids and creation times sort alike here.
        h.store(sessionAt(u"collab-20260301-093000"_s, march));
        h.store(sessionAt(u"collab-20260302-093000"_s, march.addDays(1)));
        h.store(sessionAt(u"collab-20260228-093000"_s, march.addDays(-1)));
        // Cut off in the middle of the object, so it cannot be parsed. The folder has the collab-
        // prefix and is therefore reported as unreadable, not skipped.
        h.home.writeFile(u".orvane/workspace-commander/collab-broken/session.json"_s, "{\"id\": ");
        // One sub-task without its dependencies spoils only its own collaboration.
        CollabSession badTask = sessionAt(u"collab-20260303-093000"_s, march.addDays(2));
        badTask.subtasks = {subtask(1, u"Outline"_s, std::nullopt, std::nullopt)};
        h.home.writeFile(u".orvane/workspace-commander/collab-20260303-093000/session.json"_s,
                         badTask.encoded().replace("\"dependsOn\"", "\"dependsOnX\""));
        // A folder without a session.json appears neither in the history nor among the unreadable
        // files.
        h.home.writeFile(u".orvane/workspace-commander/collab-empty/notes.md"_s, "no session here");
        // A valid session in a folder without the collab- prefix is ignored. Its time is later
        // than those of the three listed ones, so it would come first if it were taken.
        h.home.writeFile(u".orvane/workspace-commander/other-20260303/session.json"_s,
                         sessionAt(u"other-20260303"_s, march.addDays(2)).encoded());

        CollabViewModel &vm = h.build();
        QStringList ids;
        for (const CollabSession &session : vm.sessionHistory())
            ids << session.id;
        QCOMPARE(ids, (QStringList{u"collab-20260302-093000"_s, u"collab-20260301-093000"_s, u"collab-20260228-093000"_s}));
        QStringList unreadable;
        for (const UnreadableSessionFile &file : vm.unreadableSessions()) {
            unreadable << file.fileName;
            QVERIFY(!file.reason.isEmpty());
        }
        // The reported name is the folder plus the file, which tells apart files that are all
        // called session.json.
        QCOMPARE(unreadable, (QStringList{u"collab-20260303-093000/session.json"_s, u"collab-broken/session.json"_s}));

        // Index 1 is collab-20260301-093000. The changes below are made to a copy, so they reach
        // the disk only if switching writes the session.
        CollabSession earlier = vm.sessionHistory().at(1);
        earlier.phase = CollabPhase::Executing;
        // The ids 0, 1 and 5 have a gap on purpose: the next id must be 6, the highest plus one,
        // and not 3, the number of entries. Counting would in time hand out an id twice.
        earlier.clarifyDialogue = {{0, u"commander"_s, u"a"_s}, {1, u"user"_s, u"b"_s}, {5, u"commander"_s, u"c"_s}};
        // Set before the switch so that the check below can show that switching clears it.
        vm.setIsRunning(true);
        vm.switchToSession(earlier);
        QCOMPARE(vm.phase(), CollabPhase::Executing);
        QVERIFY(!vm.isRunning());
        QCOMPARE(vm.clarifyHistoryNextId(), 6);
        QCOMPARE(vm.clarifyHistory().size(), 3);
        QCOMPARE(vm.sessionHistory().size(), 2); // never the current one
        QCOMPARE(vm.unreadableSessions().size(), 2);
        // The stored file had neither this phase nor this dialogue, so equality proves that
        // switchToSession() wrote the session.
        QCOMPARE(CollabSession::decode(h.sessionFile(earlier.id)).value(), earlier);
        const auto snapshot = vm.routingSnapshot();
        QVERIFY(snapshot);
        QCOMPARE(snapshot->phase, u"executing"_s);
        QVERIFY(!snapshot->isRunning);
        // Nothing runs it: it is interrupted, and takes the commander's actions.
        QVERIFY(vm.isInterrupted());
        QVERIFY(snapshot->isInterrupted);
    }

    // The earlier collaboration starts with empty checklists, and a monitor
    // pass of the one left behind reads nothing of its folder.
    void switchingLeavesNothingOfTheCollaborationBefore()
    {
        Harness h;
        CollabViewModel &vm = h.build();
        CollabSubTask running = subtask(1, u"Outline"_s, std::nullopt, std::nullopt);
        // In progress, so the monitor has a live task whose progress it could pick up.
        running.status.kind = CollabTaskStatus::Kind::inProgress;
        CollabSession current = sessionAt(u"collab-20260301-093000"_s, march);
        current.subtasks = {running};
        vm.setSession(current);
        // Fills both checklists, which the two checks below confirm. Otherwise finding them empty
        // after the switch would prove nothing.
        vm.plan()->startStagedMessages({}, true, true);
        QVERIFY(!vm.researchStages().isEmpty());
        QVERIFY(!vm.decomposeStages().isEmpty());
        // The folder name follows the rule tested in taskFolderNames: task id 1, title Outline,
        // and main because there is neither agent nor role.
        h.home.writeFile(u".orvane/workspace-commander/collab-20260301-093000/task-1-Outline-main/progress.md"_s,
                         "step 1 of the old run");

        CollabSession earlier = sessionAt(u"collab-20260228-093000"_s, march.addDays(-1));
        // Both collaborations have a sub-task with id 1, so progress left over from the old one
        // would look like progress of the new one.
        earlier.subtasks = {running};
        QSignalSpy stages(&vm, &CollabViewModel::stagesChanged);
        vm.switchToSession(earlier);
        QVERIFY(vm.researchStages().isEmpty());
        QVERIFY(vm.decomposeStages().isEmpty());
        // Both checklists are emptied under a single signal.
        QCOMPARE(stages.size(), 1);
        // Asks for the session just left, as a late monitor pass would. Its progress.md exists, so
        // an empty result means that the id was compared with the current session.
        vm.monitor()->refresh(current.id);
        QVERIFY(vm.taskProgress().isEmpty());
    }

    void anUnlistableWorkspaceGivesAnEmptyHistory()
    {
        Harness h;
        // A plain file takes the folder's place, so the workspace can be neither listed nor
        // created.
        h.home.writeFile(u".orvane/workspace-commander"_s, "a file, not a folder");
        QVERIFY(h.build().sessionHistory().isEmpty());
    }

    // The expected form is task-, the id, the title cut to 20 characters, then the agent, else the
    // role, else main. Characters that would split the path are replaced.
    void taskFolderNames_data()
    {
        QTest::addColumn<CollabSubTask>("task");
        QTest::addColumn<QString>("name");
        QTest::newRow("role") << subtask(12, u"Write the landing page copy for the launch"_s, std::nullopt, u"copywriter"_s)
                              << u"task-12-Write the landing pa-copywriter"_s;
        QTest::newRow("agent wins over role") << subtask(1, u"Build"_s, u"frontend-developer"_s, u"dev"_s)
                                              << u"task-1-Build-frontend-developer"_s;
        QTest::newRow("neither") << subtask(2, u"Test"_s, std::nullopt, std::nullopt) << u"task-2-Test-main"_s;
        // The nineteen characters and the space after them make exactly 20. The title is not
        // trimmed again after the cut, so the space stays before the dash.
        QTest::newRow("space at the cut") << subtask(3, u"Nineteen characters over here"_s, std::nullopt, std::nullopt)
                                          << u"task-3-Nineteen characters -main"_s;
        // Outer blanks go, slash, backslash and colon each become a dash, and the newline becomes
        // a space.
        QTest::newRow("separators in the title") << subtask(4, u"  a/b\\c:d\ne  "_s, std::nullopt, std::nullopt)
                                                 << u"task-4-a-b-c-d e-main"_s;
        // Dots are kept. With the slashes turned into dashes they are ordinary characters within
        // one folder name and no longer steps upwards.
        QTest::newRow("hostile agent") << subtask(5, u"Steal"_s, u"x/../../.ssh"_s, std::nullopt)
                                       << u"task-5-Steal-x-..-..-.ssh"_s;
        QTest::newRow("hostile role") << subtask(6, u"Up"_s, std::nullopt, u"..\\..:evil\nrole"_s)
                                      << u"task-6-Up-..-..-evil role"_s;
        // Each emoji takes two UTF-16 code units in a QString. Cutting by units would keep half as
        // many and could split a pair.
        QTest::newRow("emoji are whole characters") << subtask(7, u"🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯"_s, std::nullopt, std::nullopt)
                                                    << u"task-7-🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯🎯-main"_s;
    }

    void taskFolderNames()
    {
        QFETCH(CollabSubTask, task);
        QFETCH(QString, name);
        QCOMPARE(CollabViewModel::taskDirName(task), name);

        Harness h;
        CollabViewModel &vm = h.build();
        CollabSession session = sessionAt(u"collab-20260301-093000"_s, march);
        session.subtasks = {task};
        vm.setSession(session);
        const QString folder = CollabViewModel::collabDirPath(session.id);
        const std::optional<QString> path = vm.taskDirPath(task.id);
        QVERIFY(path);
        // Cleaning the path first resolves any parent steps, so a name that led out of the
        // collaboration's folder would show a different parent here.
        QCOMPARE(QFileInfo(QDir::cleanPath(*path)).dir().path(), QDir::cleanPath(folder));
        // An id that no sub-task of the session has gives no path.
        QVERIFY(!vm.taskDirPath(task.id + 100));
    }

    void aSessionIdThatIsNoFolderNameIsNeverWritten()
    {
        Harness h;
        CollabViewModel &vm = h.build();
        CollabSession session = sessionAt(u"../escaped"_s, march);
        session.subtasks = {subtask(1, u"t"_s, std::nullopt, std::nullopt)};
        vm.setSession(session);
        vm.waitForSessionWrites();
        // Seen from workspace-commander, the id ../escaped would lead to .orvane/escaped, which is
        // where a write would have landed.
        QVERIFY(!QFileInfo::exists(h.home.filePath(u".orvane/escaped/session.json"_s)));
        // The sub-task exists, so the missing path is due to the session id alone.
        QVERIFY(!vm.taskDirPath(1));
    }

    void commanderMessagesAndTheAgent()
    {
        Harness h;
        // An empty object is enough as a configuration; without a readable one the commander would
        // not be registered.
        h.home.writeFile(u".orvane/orvane.json"_s, "{}");
        CollabViewModel &vm = h.build();
        QCOMPARE(vm.commanderPersona().isEmpty(), false);
        // Checked before ensureCommanderAgent(), so SOUL.md must already come from building the
        // view model or asking for the persona.
        QVERIFY(QFileInfo::exists(h.home.filePath(u".orvane/workspace-commander/SOUL.md"_s)));

        vm.ensureCommanderAgent();
        // Registering the commander reloads the agent list once, through the host's callback.
        QCOMPARE(h.agentListLoads, 1);
        QVERIFY(h.home.readFile(u".orvane/orvane.json"_s).contains("\"commander\""));

        vm.postCommanderMessage(u"Plan ready"_s);
        QCOMPARE(h.posted.size(), 1);
        // Refers into the list of posted messages, so nothing more may be posted while it is in
        // use.
        const ChatMessage &message = h.posted.first();
        QCOMPARE(message.role, ChatMessage::ChatRole::assistant);
        QCOMPARE(message.content, u"Plan ready"_s);
        QCOMPARE(message.agentId, std::optional(u"commander"_s));
        QCOMPARE(message.taskStatus, ChatMessage::TaskStatus::completed);
        QVERIFY(!message.id.isNull());
        QVERIFY(message.timestamp);
        QVERIFY(!message.agentEmoji && !message.completedAt && message.attachments.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CollabViewModel)
#include "tst_CollabViewModel.moc"
