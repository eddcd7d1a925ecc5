/*
 * Exercises what the user or the commander can do to sub-tasks during a run and after it: ask for
 * the status, retry, skip, force completion, reassign or cancel everything. A Harness puts a real
 * CollabViewModel over a fake core that records each line and prompt, may hold the turn at a
 * TurnGate, and then takes its reply from a function the test can replace. To act in the middle of
 * a turn, a test shuts the gate, starts the work, makes its move and opens the gate again. start()
 * must come first, since folders and statuses are looked up in the current session.
 */
#include "TestHome.h"
#include "TurnGate.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Collab/Services/StatusReport.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"
#include "Localization/LanguageManager.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QScopeGuard>

#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

const QString collabId = u"collab-20260301-093000"_s;

// A file that cannot be opened is passed over silently, so the trouble shows only in a later
// check.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// For "cd '/a/b' && ..." the closing quote is at index 8, and 8 - 4 leaves the four characters
// "/a/b". Escaped apostrophes are not undone, so the path must have none. An empty result means
// the line is not a sub-task turn.
QString taskFolderOfLine(const QString &line)
{
    if (!line.startsWith(u"cd '"_s))
        return QString();
    return line.mid(4, line.indexOf(u"' && "_s) - 4);
}

// Cuts the path out of $(cat '...') and reads the file. This works only while the turn is running,
// because the prompt file is removed when the turn ends.
QString promptOf(const QString &line)
{
    const QString open = u"$(cat '"_s;
    const qsizetype start = line.indexOf(open) + open.size();
    return QString::fromUtf8(readBytes(line.mid(start, line.lastIndexOf(u"')\""_s) - start)));
}

// Sets the kind alone, so a failed sub-task has no reason unless the test adds one. The id also
// goes into title and prompt, which keeps the sub-tasks apart in reports.
CollabSubTask controlTask(qint64 id, CollabTaskStatus::Kind kind, QList<qint64> dependsOn = {})
{
    CollabSubTask task;
    task.id = id;
    task.title = u"Step %1"_s.arg(id);
    task.prompt = u"Do step %1."_s.arg(id);
    task.status.kind = kind;
    task.dependsOn = std::move(dependsOn);
    return task;
}

// A controller over a test home whose core answers by a function of the
// line; a sub-task turn (one run in a task folder) writes its summary there.
struct Harness
{
    TestHome home;
    QList<QString> lines;
    QList<QString> prompts;
    QList<ChatMessage> posted;
    QList<AgentOption> agents{{u"main"_s, {}, {}, {}, {}, {}}, {u"coder"_s, {}, {}, {}, {}, {}}};
    // The files written here are what a finished sub-task leaves behind. Other turns, the closing
    // report among them, get no reply, so the tests that reach Completed with this default also
    // show that a missing report does not stop the closing.
    std::function<std::optional<QString>(const QString &line)> answer = [](const QString &line) -> std::optional<QString> {
        if (const QString folder = taskFolderOfLine(line); !folder.isEmpty()) {
            writeFile(folder + u"/progress.md"_s, "did it");
            writeFile(folder + u"/output.md"_s, "Done.");
            return u"ok"_s;
        }
        return std::nullopt;
    };
    // Holds the sub-task turns whose line contains the marker; all when empty.
    TurnGate gate;
    QString slowMarker;
    // Declared last so that it is destroyed first: its callbacks use the gate, the lists and the
    // home above.
    std::unique_ptr<CollabViewModel> vm;

    Harness()
    {
        home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
        CollabOperations operations;
        // Line and prompt are recorded before the gate, so a test can inspect a turn that is still
        // held. The answer is asked for after it, so the summary files appear only once the gate
        // lets the turn go, and an answer replaced in the meantime is the one used.
        operations.runCommand = [this](QString line, double) -> QCoro::Task<std::optional<QString>> {
            lines.append(line);
            // Added for each line, so the same index in both lists belongs to the same turn.
            prompts.append(promptOf(line));
            // Only turns run in a task folder can be held; the commander's own turns go straight
            // through.
            if (line.startsWith(u"cd '"_s) && line.contains(slowMarker))
                co_await gate.pass();
            co_return answer(line);
        };
        operations.appendCommanderMessage = [this](const ChatMessage &message) { posted.append(message); };
        operations.loadAvailableAgents = [] {};
        operations.availableAgents = [this] { return agents; };
        // Offers one agent that is not in the installed list above, so reassigning to it has to
        // recruit it first.
        operations.marketplaceAgents = [] {
            MarketplaceAgent editor;
            editor.id = u"editor"_s;
            editor.name = u"Editor"_s;
            editor.content = u"## Rules you must follow\nEdit."_s;
            return QList{editor};
        };
        vm = std::make_unique<CollabViewModel>(std::move(operations));
        CollabViewModel::Timings timings;
        timings.idlePause = std::chrono::milliseconds(1);
        timings.wavePause = std::chrono::milliseconds(1);
        vm->setTimings(timings);
    }

    void start(QList<CollabSubTask> subtasks, CollabPhase phase = CollabPhase::Completed)
    {
        CollabSession session;
        session.id = collabId;
        session.taskDescription = u"Tea"_s;
        session.subtasks = std::move(subtasks);
        session.createdAt = QDateTime::currentDateTimeUtc();
        vm->setSession(session);
        vm->setPhase(phase);
    }

    // Needs a session set by start(); without one there is no folder to dereference.
    QString folder(qint64 id) const { return *vm->taskDirPath(id); }
    // The id must belong to a sub-task of the session, since the lookup is dereferenced unchecked.
    CollabTaskStatus::Kind status(qint64 id) const { return vm->session()->subtask(id)->status.kind; }
    qsizetype subtaskTurns() const
    {
        // Counts attempts and not sub-tasks: one that is retried adds a turn each time.
        return std::ranges::count_if(lines, [](const QString &line) { return line.startsWith(u"cd '"_s); });
    }
    qsizetype reportTurns() const
    {
        // The heading is the one the summary prompt puts over its results, so it tells the report
        // from the commander's other turns.
        return std::ranges::count_if(prompts, [](const QString &prompt) { return prompt.contains(u"[Task Results]"_s); });
    }
    QStringList postedTexts() const
    {
        QStringList texts;
        for (const ChatMessage &message : posted)
            texts << message.content;
        return texts;
    }
};

} // namespace

// Acting on sub-tasks during and after a run, and the commander's answers.
class tst_CollabControl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusReport_data()
    {
        QTest::addColumn<CollabSubTask>("subtask");
        QTest::addColumn<QString>("line");
        CollabSubTask timed = controlTask(1, CollabTaskStatus::Kind::completed);
        // Shown as whole seconds: 12.4 becomes 12s. Without a time the brackets are left out, as
        // the next completed row shows.
        timed.elapsedTime = 12.4;
        CollabSubTask role = controlTask(2, CollabTaskStatus::Kind::pending);
        role.role = u"writer"_s;
        CollabSubTask agent = controlTask(3, CollabTaskStatus::Kind::skipped);
        // A chosen agent replaces main in the label, while a role is added after it, as in
        // main/writer.
        agent.agentId = u"coder"_s;
        CollabSubTask failed = controlTask(4, CollabTaskStatus::Kind::failed);
        failed.status.reason = u"Agent not responding"_s;
        QTest::newRow("completed with time") << timed << u"#1 Step 1 — ✅ Completed (12s) [main]"_s;
        QTest::newRow("completed without time") << controlTask(1, CollabTaskStatus::Kind::completed)
                                                << u"#1 Step 1 — ✅ Completed [main]"_s;
        QTest::newRow("role") << role << u"#2 Step 2 — ⏳ Pending [main/writer]"_s;
        QTest::newRow("agent") << agent << u"#3 Step 3 — ⏭️ Skipped [coder]"_s;
        QTest::newRow("failed") << failed << u"#4 Step 4 — ❌ Failed (Agent not responding) [main]"_s;
    }

    void statusReport()
    {
        QFETCH(CollabSubTask, subtask);
        QFETCH(QString, line);
        CollabSession session;
        session.taskDescription = u"Tea"_s;
        session.summary = u"Two steps"_s;
        session.subtasks = {subtask};
        // The callback looks up progress by sub-task id; returning nothing adds no lines below the
        // row.
        QCOMPARE(StatusReport::build(session, [](qint64) { return std::nullopt; }),
                 u"Task: Tea\nSummary: Two steps\n\n"_s + line);
    }

    void statusReportOfARunningSubTaskAndTheEnd()
    {
        // Without a session there are no sub-tasks to ask about, so the callback can be left
        // empty.
        QCOMPARE(StatusReport::build(std::nullopt, {}), u"No active collab session."_s);
        CollabSession session;
        session.subtasks = {controlTask(1, CollabTaskStatus::Kind::inProgress)};
        session.finalResult = u"All done"_s;
        QStringList twenty;
        for (int i = 1; i <= 20; ++i)
            twenty << u"line %1"_s.arg(i);
        const QString report = StatusReport::build(session, [&twenty](qint64) { return std::optional(twenty.join(u'\n')); });
        // Of the twenty lines the last eight are kept, 13 to 20, each indented by three spaces.
        // The final result follows after a blank line.
        QVERIFY(report.endsWith(u"#1 Step 1 — 🔄 In Progress [main]\n   line 13\n   line 14\n   line 15\n   line 16\n"
                                u"   line 17\n   line 18\n   line 19\n   line 20\n\nFinal Result: All done"_s));

        // Without a progress file, the live line stands in.
        Harness h;
        h.start({controlTask(1, CollabTaskStatus::Kind::inProgress)}, CollabPhase::Executing);
        // A file with nothing but whitespace counts as no progress. No live line was set either,
        // so the report ends with the agent label.
        writeFile(h.folder(1) + u"/progress.md"_s, " \n");
        QVERIFY(h.vm->buildStatusContext().endsWith(u"[main]"_s));
    }

    // The second sub-task starts as failed, so Kind::failed in a row means that the reply changed
    // nothing.
    void commanderActions_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<CollabTaskStatus::Kind>("secondTask");
        using Kind = CollabTaskStatus::Kind;
        QTest::newRow("plain text") << u"All tasks are on track."_s << u"All tasks are on track."_s << Kind::failed;
        // The type decides, not the action: a reply of type answer is only shown, even when it
        // names an action.
        QTest::newRow("not an action") << uR"({"type":"answer","action":"skip","taskId":2,"message":"Fine"})"_s << u"Fine"_s
                                       << Kind::failed;
        QTest::newRow("modify without a prompt") << uR"({"type":"action","action":"modify","taskId":2,"message":"Sure"})"_s
                                                 << u"Sure"_s << Kind::failed;
        // Without a message the raw reply becomes the answer and the action is not carried out.
        QTest::newRow("no message") << uR"({"type":"action","action":"skip","taskId":2})"_s
                                    << uR"({"type":"action","action":"skip","taskId":2})"_s << Kind::failed;
        QTest::newRow("unknown action") << uR"({"type":"action","action":"pause","taskId":2,"message":"Hm"})"_s << u"Hm"_s
                                        << Kind::failed;
        // The JSON is found inside a Markdown code fence as well.
        QTest::newRow("skip") << u"```json\n{\"type\":\"action\",\"action\":\"skip\",\"taskId\":2,\"message\":\"Skipped.\"}\n```"_s
                              << u"Skipped."_s << Kind::skipped;
        QTest::newRow("force complete") << uR"({"type":"action","action":"force_complete","taskId":2,"message":"OK"})"_s
                                        << u"OK"_s << Kind::completed;
    }

    void commanderActions()
    {
        QFETCH(QString, reply);
        Harness h;
        h.start({controlTask(1, CollabTaskStatus::Kind::completed), controlTask(2, CollabTaskStatus::Kind::failed)},
                CollabPhase::Executing);
        // Only the first turn gets the prepared reply. An action that settles the last open
        // sub-task can lead to more turns, and those must not be read as the same command again.
        h.answer = [reply, first = true](const QString &) mutable -> std::optional<QString> {
            return std::exchange(first, false) ? std::optional(reply) : std::nullopt;
        };
        const auto answer = QCoro::waitFor(h.vm->handleUserMessage(u"How is it going?"_s));
        QTEST(answer.value_or(QString()), "answer");
        QVERIFY(h.prompts.first().contains(u"[Task Status]\nTask: Tea\n"_s));
        QVERIFY(h.prompts.first().contains(u"\n\n[User Question]\nHow is it going?\n\n"_s));
        QVERIFY(h.lines.first().contains(u"--session-id 'quorvex-collab-"_s + collabId + u"-commander'"_s));
        // The action may still be under way when the answer comes back, hence the retrying
        // comparison. QFETCH declares a variable, so it needs the small lambda to be used inside
        // an expression.
        QTRY_COMPARE(h.status(2), [] { QFETCH(CollabTaskStatus::Kind, secondTask); return secondTask; }());
    }

    void cancelAllActsAtOnce()
    {
        Harness h;
        h.start({controlTask(1, CollabTaskStatus::Kind::pending)}, CollabPhase::Executing);
        h.answer = [](const QString &) { return std::optional(u"{\"type\":\"action\",\"action\":\"cancel_all\",\"message\":\"Cancelling.\"}"_s); };
        QCOMPARE(QCoro::waitFor(h.vm->handleUserMessage(u"stop"_s)), std::optional(u"Cancelling."_s));
        // Checked without waiting: the cancellation is done by the time the answer is returned.
        QVERIFY(h.vm->isCancelled());
        QCOMPARE(h.status(1), CollabTaskStatus::Kind::skipped);
        // Cancelling leaves the phase alone; the collaboration is not closed by it.
        QCOMPARE(h.vm->phase(), CollabPhase::Executing);
    }

    // Retrying 1 resets 2 and 3 below it; only 1's attempt is archived, and
    // a second retry numbers its attempt 2.
    void retriesArchiveAttemptsAndResetDependants()
    {
        Harness h;
        using Kind = CollabTaskStatus::Kind;
        // 1, 2 and 3 form a chain. 4 depends on 9, which is not in the session, so it can never
        // start, and 5 hangs on 4 to show that a completed sub-task elsewhere keeps its state.
        h.start({controlTask(1, Kind::completed), controlTask(2, Kind::completed, {1}), controlTask(3, Kind::completed, {2}),
                 controlTask(4, Kind::pending, {9}), controlTask(5, Kind::completed, {4})});
        for (qint64 id : {1, 2, 3, 5}) {
            writeFile(h.folder(id) + u"/progress.md"_s, "step " + QByteArray::number(id));
            writeFile(h.folder(id) + u"/output.md"_s, "done");
            writeFile(h.folder(id) + u"/artifacts/a.md"_s, "a");
        }
        // Shut before the retry, because its turn would otherwise write a new output.md before the
        // checks below.
        h.gate.shut();
        h.vm->retryTask(1);
        QVERIFY(readBytes(h.folder(1) + u"/progress-history.md"_s).startsWith("\n\n--- Attempt #1 @ "));
        QVERIFY(readBytes(h.folder(1) + u"/progress-history.md"_s).endsWith(" ---\n\nstep 1"));
        for (qint64 id : {1, 2, 3}) {
            // Resetting removes the summary but keeps the artifacts, for the dependants as well as
            // for the retried one.
            QVERIFY(!QFileInfo::exists(h.folder(id) + u"/output.md"_s));
            QVERIFY(QFileInfo::exists(h.folder(id) + u"/artifacts/a.md"_s));
        }
        QVERIFY(!QFileInfo::exists(h.folder(2) + u"/progress-history.md"_s));
        QCOMPARE(h.status(1), Kind::inProgress); // its turn started at once
        QCOMPARE(h.status(2), Kind::pending);
        QCOMPARE(h.status(3), Kind::pending);
        QCOMPARE(h.status(5), Kind::completed); // not below a reset sub-task
        QVERIFY(!h.vm->session()->subtask(2)->result);

        h.vm->retryTask(1); // running: refused
        h.gate.open();
        QTRY_COMPARE(h.status(3), Kind::completed);
        // The archived attempt is handed to the agent in the prompt of the new turn.
        QVERIFY(h.prompts.at(0).contains(u"\n---\n\n\n--- Attempt #1 @ "_s));
        // One turn each for 1, 2 and 3. The refused retry added none, and 4 and 5 never ran.
        QCOMPARE(h.subtaskTurns(), 3);

        h.vm->retryTask(1);
        // The retry has put 3 back to pending before it returns, so this waits for a new
        // completion and does not match the old one.
        QTRY_COMPARE(h.status(3), Kind::completed);
        const QByteArray history = readBytes(h.folder(1) + u"/progress-history.md"_s);
        QCOMPARE(history.count("--- Attempt #"), 2);
        // The history only grows. The first attempt's text was written by this test, the second's
        // "did it" by the harness.
        QVERIFY(history.contains("step 1\n\n--- Attempt #2 @ "));
        QVERIFY(history.endsWith(" ---\n\ndid it"));
    }

    void forceCompleteTakesTheSummaryFile()
    {
        Harness h;
        h.start({controlTask(1, CollabTaskStatus::Kind::failed), controlTask(2, CollabTaskStatus::Kind::failed)});
        // Gives the second sub-task a result of its own: the summary file only fills in for a
        // missing one and does not replace it.
        h.vm->updateSession([](CollabSession &session) { session.subtask(2)->result = u"agent text"_s; });
        writeFile(h.folder(1) + u"/output.md"_s, "From the file.");
        writeFile(h.folder(2) + u"/output.md"_s, "From the file.");
        QCoro::waitFor(h.vm->forceCompleteTask(1));
        QCoro::waitFor(h.vm->forceCompleteTask(2));
        QCOMPARE(h.vm->session()->subtask(1)->result, std::optional(u"From the file."_s));
        QCOMPARE(h.vm->session()->subtask(2)->result, std::optional(u"agent text"_s));
    }

    // coder is installed and is assigned directly. editor exists only in the marketplace, so its
    // messages start with the recruitment, and a failed recruitment ends there.
    void reassignments_data()
    {
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("addSucceeds");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("installed") << u"coder"_s << true << QStringList{u"🔄 任务 #1 Step 1 已重新分配给 coder，开始执行"_s};
        QTest::newRow("recruited") << u"editor"_s << true
                                   << QStringList{u"🔄 正在从市场招募 editor..."_s, u"✅ editor 已招募成功"_s,
                                                  u"🔄 任务 #1 Step 1 已重新分配给 editor，开始执行"_s};
        QTest::newRow("recruitment fails") << u"editor"_s << false
                                           << QStringList{u"🔄 正在从市场招募 editor..."_s,
                                                          u"❌ 招募 editor 失败，无法重新分配任务 #1"_s};
    }

    void reassignments()
    {
        QFETCH(QString, agent);
        QFETCH(bool, addSucceeds);
        QFETCH(QStringList, messages);
        // The design gives these texts in Chinese only: the Chinese tables keep them word for word.
        LanguageManager &language = *LanguageManager::shared();
        const auto restore = qScopeGuard([&language, previous = language.selectedLanguage()] {
            language.setSelectedLanguage(previous);
        });
        language.setSelectedLanguage(u"zh-Hans"_s);
        Harness h;
        h.start({controlTask(1, CollabTaskStatus::Kind::failed)});
        // Kept so that the replacement can still answer sub-task turns and leave their files.
        const auto subtaskAnswer = h.answer;
        h.answer = [&](const QString &line) -> std::optional<QString> {
            // A successful add leaves an agent folder, an entry in the configuration and a listed
            // agent. The reply is empty in both cases, so success has to be told from these
            // traces.
            if (line.startsWith(u"orvane agents add"_s) && addSucceeds) {
                QDir().mkpath(h.home.filePath(u".orvane/agents/editor/agent"_s));
                h.home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main"}, {"id": "editor"}]}})");
                h.agents.append({u"editor"_s, {}, {}, {}, {}, {}});
            }
            return subtaskAnswer(line);
        };
        QCoro::waitFor(h.vm->reassignTask(1, agent));
        QTRY_VERIFY(!h.vm->isRunning());
        // Closing the run posts further messages, so only the first ones are compared.
        QCOMPARE(h.postedTexts().mid(0, messages.size()), messages);
        const CollabSubTask &task = *h.vm->session()->subtask(1);
        // Just one row expects two messages, the failed recruitment. There the sub-task must keep
        // its old agent and status, and no turn may run.
        if (messages.size() == 2) {
            QCOMPARE(task.agentId, std::optional<QString>());
            QCOMPARE(task.status.kind, CollabTaskStatus::Kind::failed);
            QCOMPARE(h.subtaskTurns(), 0);
        } else {
            QCOMPARE(task.agentId, std::optional(agent));
            QCOMPARE(task.status.kind, CollabTaskStatus::Kind::completed);
            // The last line is the sub-task's own turn unless the closing report came after it, so
            // either is accepted.
            QVERIFY(h.lines.last().contains(u"--agent '"_s + agent + u"'"_s) || h.reportTurns() == 1);
        }
    }

    // The wave's turns finish and report; nothing else starts.
    void cancelAllDuringAWave()
    {
        Harness h;
        h.gate.shut();
        using Kind = CollabTaskStatus::Kind;
        h.start({controlTask(1, Kind::pending), controlTask(2, Kind::pending, {1})}, CollabPhase::AwaitingApproval);
        h.vm->confirmAndExecute();
        // Only 1 can be held, since 2 waits for it. Cancelling before this point would hit a run
        // whose turn had not started.
        QTRY_COMPARE(h.gate.held(), 1);
        QVERIFY(h.vm->taskProgress().contains(1));
        h.vm->cancelAll();
        QCOMPARE(h.status(2), Kind::skipped);
        QVERIFY(h.vm->taskProgress().isEmpty());
        h.gate.open();
        // A turn already under way is not cut off: its result still counts after the cancellation.
        QTRY_COMPARE(h.status(1), Kind::completed);
        QTRY_VERIFY(!h.vm->isRunning());
        QCOMPARE(h.subtaskTurns(), 1);
        QCOMPARE(h.reportTurns(), 0);
        // With no report turn the collaboration also stays out of the Completed phase.
        QCOMPARE(h.vm->phase(), CollabPhase::Executing);
    }

    // A retry while the approval's scheduler runs joins that run, so the
    // collaboration is closed once.
    void aRetryDuringTheRunIsClosedOnce()
    {
        Harness h;
        using Kind = CollabTaskStatus::Kind;
        h.gate.shut();
        // The marker is the end of the session id with its closing quote, so it matches sub-task 1
        // and not, say, 10.
        h.slowMarker = u"-main-1'"_s;
        const auto subtaskAnswer = h.answer;
        // Sub-task 2 gets no reply and fails while 1 is still held, which keeps the run open for
        // the retry.
        h.answer = [subtaskAnswer](const QString &line) -> std::optional<QString> {
            if (line.contains(u"-main-2'"_s))
                return std::nullopt;
            return subtaskAnswer(line);
        };
        h.start({controlTask(1, Kind::pending), controlTask(2, Kind::pending)}, CollabPhase::AwaitingApproval);
        h.vm->confirmAndExecute();
        QTRY_COMPARE(h.status(2), Kind::failed);
        QCOMPARE(h.status(1), Kind::inProgress);
        // Put back before the retry, so the new turn of 2 succeeds; the held turn of 1 will use it
        // as well.
        h.answer = subtaskAnswer;
        h.vm->retryTask(2);
        QCOMPARE(h.status(1), Kind::inProgress);
        h.gate.open();
        QTRY_COMPARE(h.vm->phase(), CollabPhase::Completed);
        QTRY_VERIFY(!h.vm->isRunning());
        QCOMPARE(h.status(2), Kind::completed);
        // A second report would mean that the retry had started a closing of its own beside the
        // approval's.
        QCOMPARE(h.reportTurns(), 1);
        QCOMPARE(h.postedTexts().filter(u"deliverables"_s, Qt::CaseInsensitive).size(), 1); // delivered, or nothing to deliver
    }

    void skippingTheLastOpenSubTaskCloses()
    {
        Harness h;
        using Kind = CollabTaskStatus::Kind;
        h.start({controlTask(1, Kind::completed), controlTask(2, Kind::failed)}, CollabPhase::Executing);
        // Skipping settles the last open sub-task, and the awaited call covers the closing too, so
        // the checks below need no waiting.
        QCoro::waitFor(h.vm->skipTask(2));
        QCOMPARE(h.vm->phase(), CollabPhase::Completed);
        QCOMPARE(h.reportTurns(), 1);
        // Sub-task 1 is completed but has no artifacts, so there is nothing to verify and no turn
        // is spent on it.
        QVERIFY(std::ranges::none_of(h.prompts, [](const QString &p) { return p.contains(u"验证员"_s); }));
    }
};

QTEST_GUILESS_MAIN(tst_CollabControl)
#include "tst_CollabControl.moc"
