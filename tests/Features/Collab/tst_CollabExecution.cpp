/*
 * Runs approved plans through the view model and its scheduler, with a scripted function answering
 * each command in place of a real core. A harness supplies the agents, the catalogue and very
 * short timings, and keeps the messages posted to the commander. Some tests call the scheduler
 * directly to check its files or a single turn; others confirm a plan and wait for the whole run
 * to end. The script can write into a turn's folder as the command starts or just before it
 * replies, and the verdict on a sub-task follows from those files together with the reply.
 * Commands are recognised by their text, so the helpers that take a command line apart depend on
 * its exact quoting.
 */
#include "TestHome.h"
#include "TurnGate.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Collab/Engine/CollabScheduler.h"
#include "Features/Collab/Services/WavePlanner.h"
#include "Features/Collab/ViewModels/CollabViewModel.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// A fixed id, so that folder paths, session ids and the channel in the expected command lines can
// be written out in the tests.
const QString collabId = u"collab-20260301-093000"_s;

// Returns nothing for a file that is missing or cannot be opened.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Nothing without a folder; "name=content" writes a file, "name->target" makes a symbolic link
// ("$OUT" stands for the outside folder), "name/" a folder.
void applyFileOps(const QString &folder, const QStringList &ops, const QString &outside)
{
    if (folder.isEmpty())
        return;
    for (const QString &op : ops) {
        // The arrow is looked for first, so a text with "->" after its first character is read as
        // a link even if it also holds an equals sign. For "link->$OUT" the arrow is at 4: the
        // name is the first 4 characters and the target starts at 6.
        if (const qsizetype arrow = op.indexOf(u"->"_s); arrow > 0) {
            QString target = op.mid(arrow + 2);
            target.replace(u"$OUT"_s, outside);
            const QString link = QDir(folder).filePath(op.left(arrow));
            // Clears whatever has the link's name, since a link cannot be made over an existing
            // entry. The order matters: if the name is already a link to a folder, it is unlinked
            // first, so the recursive removal finds nothing and does not empty the folder it
            // pointed to.
            QFile::remove(link);
            QDir(link).removeRecursively();
            QFile::link(target, link);
        } else if (op.endsWith(u'/')) {
            QDir().mkpath(QDir(folder).filePath(op));
        } else {
            // Splits at the first equals sign, so the content may hold more of them. Missing
            // parent folders are made, and an existing file is overwritten from its start.
            const qsizetype equals = op.indexOf(u'=');
            const QString path = QDir(folder).filePath(op.left(equals));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write(op.mid(equals + 1).toUtf8());
        }
    }
}

// Undoes the shell quoting of the folder a turn runs in. A line starting with cd '/tmp/it'\''s' &&
// gives /tmp/it's. Commands that do not start with cd give an empty text, which makes applyFileOps
// do nothing for them.
QString folderOfLine(const QString &line)
{
    if (!line.startsWith(u"cd '"_s))
        return QString();
    const qsizetype start = line.indexOf(u"cd '"_s) + 4;
    return line.mid(start, line.indexOf(u"' && "_s) - start).replace(u"'\\''"_s, u"'"_s);
}

// The command line carries only the path of a prompt file, inside a cat substitution, so the text
// has to be read from disk while that file still exists.
QString promptOfLine(const QString &line)
{
    const QString open = u"$(cat '"_s;
    const qsizetype start = line.indexOf(open) + open.size();
    return QString::fromUtf8(readBytes(line.mid(start, line.lastIndexOf(u"')\""_s) - start)));
}

// A core whose every command is answered by the test, after a pause.
struct ScriptedCore
{
    struct Call
    {
        QString line;
        QString prompt;
    };
    // Without a script a command gets no reply at all, which is different from an empty one.
    std::function<std::optional<QString>(const QString &line)> answer = [](const QString &) { return std::nullopt; };
    // Runs as the command starts, before the pause.
    std::function<void(const QString &line)> started = [](const QString &) {};
    QList<Call> calls;
    int pauseMs = 0;
    // Holds commands back while it is shut, for tests that have to look at a turn in the middle.
    TurnGate gate;

    // The function refers back to this object, which must therefore stay where it is for as long
    // as the runner is in use. The line is taken by value so that it lives in the coroutine across
    // the pauses.
    CoreCommandRunner runner()
    {
        return [this](QString line, double) -> QCoro::Task<std::optional<QString>> {
            // The prompt is read at once and kept with the call, so tests can still look at it
            // after the run has finished with its file.
            calls.append({line, promptOfLine(line)});
            started(line);
            if (pauseMs > 0)
                co_await QCoro::sleepFor(std::chrono::milliseconds(pauseMs));
            co_await gate.pass();
            co_return answer(line);
        };
    }

    // The sub-task turns, which run in their task folders.
    QList<Call> turns() const
    {
        // Turns are told from other commands, such as listing models or adding agents, by the
        // change of folder in front. They keep the order in which they were started.
        QList<Call> turns;
        for (const Call &call : calls) {
            if (call.line.startsWith(u"cd '"_s))
                turns.append(call);
        }
        return turns;
    }
};

// Fills in the descriptive fields as well, so that an entry looks complete to the recruitment.
MarketplaceAgent catalogueAgent(const QString &id, const QString &name)
{
    MarketplaceAgent agent;
    agent.id = id;
    agent.name = name;
    agent.emoji = u"🍵"_s;
    agent.division = u"Writing"_s;
    agent.description = name + u" writes."_s;
    agent.vibe = u"Calm"_s;
    agent.color = u"#336699"_s;
    agent.content = u"## Identity\nA writer.\n\n## Workflow\nWrite."_s;
    return agent;
}

// An absent agent or role stays absent rather than becoming an empty text. The prompt is derived
// from the title, so the title "Review" gives "Do Review.", which the prompt checks rely on.
CollabSubTask planTask(qint64 id, const QString &title, std::optional<QString> agent, std::optional<QString> role,
                       QList<qint64> dependsOn = {})
{
    CollabSubTask task;
    task.id = id;
    task.title = title;
    task.agentId = std::move(agent);
    task.role = std::move(role);
    task.prompt = u"Do "_s + title + u'.';
    task.dependsOn = std::move(dependsOn);
    return task;
}

// A controller over a test home with a scripted core and a two-agent catalogue.
struct Harness
{
    TestHome home;
    ScriptedCore core;
    QList<ChatMessage> posted;
    // The agents the team can use without recruiting: a plan that names anyone else must recruit
    // or fall back to main.
    QList<AgentOption> agents{{u"main"_s, u"Main"_s, {}, {}, {}, {}}, {u"coder"_s, u"Coder"_s, {}, {}, {}, {}}};
    std::unique_ptr<CollabViewModel> vm;

    Harness()
    {
        home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");
        CollabOperations operations;
        operations.runCommand = core.runner();
        operations.appendCommanderMessage = [this](const ChatMessage &message) { posted.append(message); };
        operations.loadAvailableAgents = [] {};
        operations.availableAgents = [this] { return agents; };
        // The first entry's id is "Tea Expert", while the plan below asks for "tea-expert", so the
        // two spellings do not match letter for letter.
        operations.marketplaceAgents = [] {
            return QList{catalogueAgent(u"Tea Expert"_s, u"Tea Expert"_s), catalogueAgent(u"editor"_s, u"Editor"_s)};
        };
        vm = std::make_unique<CollabViewModel>(std::move(operations));
        CollabViewModel::Timings timings;
        // Delays and polling are cut to a few milliseconds, so whole runs finish well within the
        // default waiting time of the QTRY macros.
        timings.stagedDelayScale = 0.001;
        timings.idlePause = std::chrono::milliseconds(1);
        timings.wavePause = std::chrono::milliseconds(1);
        timings.monitorInterval = std::chrono::milliseconds(20);
        vm->setTimings(timings);
    }

    // Puts a finished plan straight into the view model and skips the dialogue that would normally
    // produce it. Nothing runs until a test confirms the plan or calls the scheduler.
    void awaitApproval(QList<CollabSubTask> subtasks)
    {
        CollabSession session;
        session.id = collabId;
        session.taskDescription = u"Write a tea guide"_s;
        session.summary = u"Tea guide"_s;
        session.taskContext = u"For beginners"_s;
        session.subtasks = std::move(subtasks);
        session.createdAt = QDateTime::currentDateTimeUtc();
        vm->setSession(session);
        vm->setPhase(CollabPhase::AwaitingApproval);
    }

    QStringList postedTexts() const
    {
        QStringList texts;
        for (const ChatMessage &message : posted)
            texts << message.content;
        return texts;
    }

    // Needs a session that holds a sub-task with this id, since the result is used without a
    // check.
    QString taskFolder(qint64 id) const { return *vm->taskDirPath(id); }
};

} // namespace

// The approved plan at work: the agent team, the context files, one sub-task
// turn judged by its folder, and the whole run with a scripted core.
class tst_CollabExecution : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void contextFileMatchesItsGolden_data()
    {
        QTest::addColumn<bool>("withDialogue");
        QTest::addColumn<QString>("golden");
        QTest::newRow("dialogue") << true << u"context-dialogue.md"_s;
        QTest::newRow("no dialogue, empty summary") << false << u"context-plain.md"_s;
    }

    void contextFileMatchesItsGolden()
    {
        QFETCH(bool, withDialogue);
        QFETCH(QString, golden);
        Harness h;
        CollabSession session;
        session.id = collabId;
        // Only the dialogue row gives the session and its history to the view model. The plain row
        // passes a bare session to the scheduler, so its file has to come out right without a
        // summary, a context or a dialogue.
        if (withDialogue) {
            session.taskDescription = u"Write a tea guide"_s;
            session.taskContext = u"Beginners\nMarkdown, one page"_s;
            h.vm->setSession(session);
            h.vm->setClarifyHistory({{0, u"commander"_s, u"1. Who reads it?"_s}, {1, u"user"_s, u"Beginners, mostly"_s}});
        } else {
            session.taskDescription = u"Brew tea"_s;
        }
        h.vm->scheduler()->prepareFolder(session);
        const QByteArray written = readBytes(QDir(CollabViewModel::collabDirPath(collabId)).filePath(u"context.md"_s));
        // Compared as text, so that a difference is readable in the failure message.
        QCOMPARE(QString::fromUtf8(written), QString::fromUtf8(readBytes(QStringLiteral(COLLAB_GOLDEN_DIR "/") + golden)));
    }

    void planFileAndTaskFoldersKeepWhatIsThere()
    {
        Harness h;
        CollabSession session;
        session.id = collabId;
        session.summary = u"Tea"_s;
        session.subtasks = {planTask(1, u"Outline"_s, std::nullopt, std::nullopt),
                            planTask(2, u"Write"_s, u"coder"_s, u"writer"_s, {1})};
        // Recruitment and affected files are set on purpose: neither appears in the exact object
        // expected for this task below, so both stay out of the plan file.
        session.subtasks[1].needsRecruit = true;
        session.subtasks[1].affectedFiles = {u"artifacts/doc"_s};
        const QString earlier = QDir(CollabViewModel::collabDirPath(collabId))
                                    .filePath(CollabViewModel::taskDirName(session.subtasks[0]) + u"/progress.md"_s);
        // Stands for work from an earlier run. Preparing the folder again must add what is missing
        // without replacing this file.
        applyFileOps(QFileInfo(earlier).absolutePath(), {u"progress.md=step 1"_s}, {});

        h.vm->scheduler()->prepareFolder(session);
        const QJsonObject plan =
            QJsonDocument::fromJson(readBytes(QDir(CollabViewModel::collabDirPath(collabId)).filePath(u"plan.json"_s))).object();
        QCOMPARE(plan.value(u"summary"_s).toString(), u"Tea"_s);
        const QJsonArray tasks = plan.value(u"tasks"_s).toArray();
        // QJsonObject returns its keys sorted, hence the alphabetical list. An agent or role that
        // was not given leaves no key behind, not even an empty one.
        QCOMPARE(tasks.at(0).toObject().keys(), (QStringList{u"depends_on"_s, u"id"_s, u"prompt"_s, u"title"_s}));
        QCOMPARE(tasks.at(1).toObject(), (QJsonObject{{u"id"_s, 2}, {u"title"_s, u"Write"_s}, {u"prompt"_s, u"Do Write."_s},
                                                      {u"depends_on"_s, QJsonArray{1}}, {u"agent"_s, u"coder"_s},
                                                      {u"role"_s, u"writer"_s}}));
        QCOMPARE(readBytes(earlier), QByteArray("step 1"));
        for (const CollabSubTask &task : std::as_const(session.subtasks)) {
            const QString folder = QDir(CollabViewModel::collabDirPath(collabId)).filePath(CollabViewModel::taskDirName(task));
            QVERIFY(QFileInfo(folder + u"/artifacts"_s).isDir());
        }
    }

    void evaluation_data()
    {
        // Each row gives the folder before the turn, the changes made during it and the reply,
        // followed by the expected verdict. The column for what is left beside the artifacts looks
        // at the folder itself; the last one looks at what the result reports.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("during");
        QTest::addColumn<std::optional<QString>>("reply");
        QTest::addColumn<SubtaskResult::Status>("status");
        QTest::addColumn<bool>("hasOutputMd");
        QTest::addColumn<QStringList>("artifacts");
        QTest::addColumn<QStringList>("leftBeside");
        QTest::addColumn<QStringList>("unmoved"); // reported in the run
        using Status = SubtaskResult::Status;
        const QStringList none;

        QTest::newRow("summary by the agent") << none << QStringList{u"output.md=Done."_s, u"artifacts/a.md=x"_s}
                                              << std::optional(u"ok"_s) << Status::completed << true
                                              << QStringList{u"a.md"_s} << none << none;
        // Products and a normal reply are enough for completion. The missing output.md only means
        // that the summary is written for the agent, which evaluation checks.
        QTest::newRow("products without summary") << none << QStringList{u"artifacts/a.md=x"_s} << std::optional(u"ok"_s)
                                                  << Status::completed << false << QStringList{u"a.md"_s} << none << none;
        // A summary without real text counts as no summary, although the file is there.
        QTest::newRow("summary of only line breaks")
            << none << QStringList{u"output.md=\n\n"_s, u"artifacts/a.md=x"_s} << std::optional(u"ok"_s)
            << Status::completed << false << QStringList{u"a.md"_s} << none << none;
        QTest::newRow("stray product moved in") << none << QStringList{u"result.md=x"_s, u"src/"_s} << std::optional(u"ok"_s)
                                                << Status::completed << false << QStringList{u"result.md"_s, u"src"_s} << none << none;
        // Progress files belong to the protocol and a hidden name is no product, so nothing is
        // moved and nothing is reported. With only a text to show, the turn is incomplete rather
        // than failed.
        QTest::newRow("reserved and hidden names stay")
            << QStringList{u"progress-history.md=old try"_s}
            << QStringList{u"progress.md=plan"_s, u".notes=x"_s} << std::optional(u"I could not finish."_s)
            << Status::incomplete << false << none << QStringList{u".notes"_s} << none;
        QTest::newRow("text only") << none << none << std::optional(u"I could not finish."_s) << Status::incomplete << false
                                   << none << none << none;
        // Neither products nor text: no reply and a reply of only white space both count as a
        // failure.
        QTest::newRow("no answer") << none << none << std::optional<QString>() << Status::failed << false << none << none << none;
        QTest::newRow("blank answer") << none << none << std::optional(u" \n "_s) << Status::failed << false << none << none << none;
        // A hidden file inside the artifacts does not count either, so this row ends like one with
        // no products at all.
        QTest::newRow("only hidden products") << none << QStringList{u"artifacts/.cache=x"_s} << std::optional<QString>()
                                              << Status::failed << false << none << none << none;
        // The old product is still listed, but this turn added nothing and its reply ends in a
        // timeout, so earlier work must not make it look completed.
        QTest::newRow("an earlier attempt's products behind a timed-out turn")
            << QStringList{u"artifacts/old.md=x"_s} << none
            << std::optional(u"partial\nError: agent run timed out after 60s"_s) << Status::incomplete << false
            << QStringList{u"old.md"_s} << none << none;
        // The file keeps its name but grows from one character to six, so the listed name alone
        // cannot show that this turn worked on it.
        QTest::newRow("an earlier product rewritten") << QStringList{u"artifacts/old.md=x"_s}
                                                      << QStringList{u"artifacts/old.md=longer"_s} << std::optional(u"ok"_s)
                                                      << Status::completed << false << QStringList{u"old.md"_s} << none << none;
        QTest::newRow("a stray replaces an earlier product")
            << QStringList{u"artifacts/result.md=old"_s} << QStringList{u"result.md=new"_s} << std::optional(u"ok"_s)
            << Status::completed << false << QStringList{u"result.md"_s} << none << none;
        // The link itself is moved; the folder it points to is neither copied nor emptied, which
        // the check on the outside folder confirms.
        QTest::newRow("a stray link moves as a link") << none << QStringList{u"link->$OUT"_s} << std::optional(u"ok"_s)
                                                      << Status::completed << false << QStringList{u"link"_s} << none << none;
        // Moving the file through the link would put it outside the task folder. It stays beside
        // the link instead, is reported as not moved, and the sub-task is not completed.
        QTest::newRow("artifacts as a link is not entered")
            << QStringList{u"artifacts->$OUT"_s} << QStringList{u"result.md=x"_s} << std::optional(u"ok"_s)
            << Status::incomplete << false << none << QStringList{u"result.md"_s} << QStringList{u"result.md"_s};
        // The whole folder is replaced, not merged, so old.js must not survive next to new.js.
        QTest::newRow("a stray folder replaces an earlier folder")
            << QStringList{u"artifacts/src/old.js=x"_s} << QStringList{u"src/new.js=y"_s} << std::optional(u"ok"_s)
            << Status::completed << false << QStringList{u"src"_s} << none << none;
        QTest::newRow("a stray file replaces an earlier folder")
            << QStringList{u"artifacts/out/a.txt=x"_s} << QStringList{u"out=file"_s} << std::optional(u"ok"_s)
            << Status::completed << false << QStringList{u"out"_s} << none << none;
        QTest::newRow("a stray folder replaces an earlier file")
            << QStringList{u"artifacts/site=file"_s} << QStringList{u"site/index.html=y"_s} << std::optional(u"ok"_s)
            << Status::completed << false << QStringList{u"site"_s} << none << none;
    }

    void evaluation()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, during);
        QFETCH(std::optional<QString>, reply);
        Harness h;
        QTemporaryDir outside;
        // A marker file outside the task folder: whatever is written, moved or deleted through a
        // link would show up as a change here.
        applyFileOps(outside.path(), {u"secret.md=keep"_s}, {});
        h.awaitApproval({planTask(1, u"Guide"_s, std::nullopt, std::nullopt)});
        const QString folder = h.taskFolder(1);
        // The folder must exist before the operations run, because making a link does not create
        // its parent folder as writing a file does.
        QDir().mkpath(folder);
        applyFileOps(folder, before, outside.path());
        // The files are written as the answer is worked out, so they appear within the turn and
        // count as its work. Capturing by reference is fine because the wait below ends before
        // these locals do.
        h.core.answer = [&](const QString &line) {
            applyFileOps(folderOfLine(line), during, outside.path());
            return reply;
        };

        // Runs the event loop until the turn is over, so the test continues with the final result.
        const SubtaskResult result = QCoro::waitFor(h.vm->scheduler()->executeOneSubtask(h.vm->session()->subtasks.first()));
        QTEST(result.status, "status");
        QTEST(result.hasOutputMd, "hasOutputMd");
        QStringList artifacts = result.artifactFiles;
        // Sorted because the expected lists are alphabetical and the order of the files is not
        // what is tested.
        artifacts.sort();
        QTEST(artifacts, "artifacts");
        // Hidden and system entries are included so that a leftover link is seen even when its
        // target is missing. The names that belong to the protocol are then taken out, which
        // leaves the strays.
        QStringList beside = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        beside.removeIf([](const QString &name) {
            return name == u"artifacts"_s || name == u"progress.md"_s || name == u"progress-history.md"_s
                   || name == u"output.md"_s;
        });
        QTEST(beside, "leftBeside");
        QCOMPARE(QDir(outside.path()).entryList(QDir::Files), QStringList{u"secret.md"_s});
        QCOMPARE(readBytes(outside.filePath(u"secret.md"_s)), QByteArray("keep"));
        QCOMPARE(h.vm->taskProgress().value(1).isProcessAlive, false);

        const QByteArray summary = readBytes(QDir(folder).filePath(u"output.md"_s));
        // For a completed turn without a usable summary, one is written to output.md, and the same
        // text is returned as the output. It lists the products and ends with the agent's reply,
        // which is "ok" in the rows that come here.
        if (result.status == SubtaskResult::Status::completed && !result.hasOutputMd) {
            QCOMPARE(QString::fromUtf8(summary), *result.output);
            QVERIFY(result.output->startsWith(u"# 任务完成（系统自动生成）\n\n## 产出文件\n- "_s));
            QVERIFY(result.output->endsWith(u"\n\n## Agent 输出摘要\nok"_s));
        }
        // In the replacement rows the product has the same name before and after, so the list of
        // names would match even if the old one had been kept. Only the content tells them apart.
        if (QTest::currentDataTag() == u"a stray replaces an earlier product"_s)
            QCOMPARE(readBytes(QDir(folder).filePath(u"artifacts/result.md"_s)), QByteArray("new"));
        if (QTest::currentDataTag() == u"a stray folder replaces an earlier folder"_s)
            QCOMPARE(QDir(folder + u"/artifacts/src"_s).entryList(QDir::Files), QStringList{u"new.js"_s});
        if (QTest::currentDataTag() == u"a stray file replaces an earlier folder"_s)
            QCOMPARE(readBytes(QDir(folder).filePath(u"artifacts/out"_s)), QByteArray("file"));

        QFETCH(QStringList, unmoved);
        // The sizes are compared first, so the loop cannot read past the end of the reported list.
        // An entry is the name followed by a reason in brackets, as in "result.md (".
        QCOMPARE(result.strayFilesLeft.size(), unmoved.size());
        for (qsizetype i = 0; i < unmoved.size(); ++i)
            QVERIFY2(result.strayFilesLeft.at(i).startsWith(unmoved.at(i) + u" ("_s), qPrintable(result.strayFilesLeft.at(i)));
        const QString message = WavePlanner::resultMessage(h.vm->session()->subtasks.first(), result);
        // The note to the user appears only when a move did not succeed; a hidden file that stays
        // by rule, such as .notes, is not mentioned.
        QCOMPARE(message.contains(u"Not moved into artifacts: "_s), !unmoved.isEmpty());
    }

    void theTurnCarriesTheProtocolAndRunsInItsFolder()
    {
        Harness h;
        // The harness knows no agent called ghost, so the turn has to be run by main, while the
        // role still reaches the prompt.
        CollabSubTask ghost = planTask(2, u"Review"_s, u"ghost"_s, u"Reviewer"_s);
        h.awaitApproval({ghost});
        const QString folder = h.taskFolder(2);
        applyFileOps(folder, {u"progress-history.md=attempt 1 failed"_s}, {});
        // The script gives no reply, so the turn fails; only the command and the prompt it was
        // started with matter here.
        QCoro::waitFor(h.vm->scheduler()->executeOneSubtask(ghost));

        QCOMPARE(h.core.turns().size(), 1);
        const ScriptedCore::Call turn = h.core.turns().first();
        QCOMPARE(folderOfLine(turn.line), folder);
        // The session id joins the collaboration, the agent that really runs and the sub-task's
        // id, here main and 2. Two sub-tasks given to the same agent thus do not share a
        // conversation.
        QVERIFY(turn.line.contains(u"orvane agent --agent 'main' --session-id 'quorvex-collab-"_s + collabId + u"-main-2'"_s));
        QVERIFY(turn.line.contains(u" --timeout 1200 --channel '"_s + collabId + u"'"_s));
        QVERIFY(turn.prompt.startsWith(u"[Role: Reviewer] Do Review.\n\n[完成协议 - 必须严格遵守]\n你的工作目录是："_s + folder));
        // The record of earlier attempts is copied into the prompt between two rulers, so a
        // retried agent knows what has been tried.
        QVERIFY(turn.prompt.contains(u"\n---\nattempt 1 failed\n---\n"_s));
        QVERIFY(turn.prompt.contains(folder + u"/output.md\n- 内容包括"_s));
    }

    void approvalRunsThePlanOnce()
    {
        Harness h;
        // Keeps each command open for a moment, so the second confirmation falls into a run that
        // is still going.
        h.core.pauseMs = 30;
        h.core.answer = [](const QString &line) -> std::optional<QString> {
            applyFileOps(folderOfLine(line), {u"output.md=Done."_s}, {});
            return u"ok"_s;
        };
        h.awaitApproval({planTask(1, u"Outline"_s, std::nullopt, u"writer"_s),
                         planTask(2, u"Write"_s, u"coder"_s, std::nullopt, {1})});
        // Back in the discussion, and the discussion went on: no plan waits for approval.
        h.vm->setPhase(CollabPhase::Clarifying);
        h.vm->appendClarifyEntry(u"user"_s, u"One more thing"_s);
        h.vm->confirmAndExecute();
        QCOMPARE(h.vm->isRunning(), false);
        // The plan was kept through the discussion, so putting the phase back is enough to make it
        // ready for approval again.
        h.vm->setPhase(CollabPhase::AwaitingApproval);

        h.vm->confirmAndExecute();
        h.vm->confirmAndExecute(); // a second "ok" while the first runs
        QTRY_COMPARE(h.vm->phase(), CollabPhase::Completed);
        QVERIFY(!h.vm->isRunning());
        // Two sub-tasks and two turns: a second run started by the repeated confirmation would
        // have raised this number.
        QCOMPARE(h.core.turns().size(), 2);
        QVERIFY(h.core.turns().at(1).line.contains(u"--agent 'coder' --session-id 'quorvex-collab-"_s + collabId + u"-coder-2'"_s));
        const QStringList texts = h.postedTexts();
        // Counts whole messages that equal this text. The first sub-task names no agent and is
        // shown with main and its role in brackets; the second has no role and shows its
        // dependency instead.
        QCOMPARE(texts.count(u"Task assignments:\n#1 Outline → main (writer)\n#2 Write → coder ← depends on #1\n\nStarting execution..."_s),
                 1);
        QCOMPARE(std::ranges::count_if(texts, [](const QString &text) { return text.startsWith(u"✅ #"_s); }), 2);
        // A member without an agent id is listed under its role, hence "writer" for the first
        // sub-task.
        QCOMPARE(h.vm->recruitEntries(), (QList<RecruitEntry>{{u"writer"_s, RecruitEntry::Status::ready},
                                                              {u"coder"_s, RecruitEntry::Status::ready}}));
        // Nobody had to be recruited, so the team is not announced.
        QVERIFY(texts.filter(u"Team ready"_s).isEmpty());
        for (const CollabSubTask &task : h.vm->session()->subtasks) {
            QCOMPARE(task.status.kind, CollabTaskStatus::Kind::completed);
            // The content of output.md becomes the result and takes precedence over the reply,
            // which was "ok".
            QCOMPARE(task.result, std::optional(u"Done."_s));
        }
    }

    // The monitor shows a running turn's progress lines and products as they appear.
    void theMonitorFollowsARunningTurn()
    {
        Harness h;
        // Shut before the plan is confirmed, so the turn starts and then waits for as long as the
        // checks need.
        h.core.gate.shut();
        // Uses the start hook because the answer would run only after the gate opens, too late for
        // the monitor to see the files.
        h.core.started = [](const QString &line) {
            applyFileOps(folderOfLine(line), {u"progress.md=# Plan\n\n1. outline"_s, u"notes.md=x"_s}, {});
        };
        h.awaitApproval({planTask(1, u"Outline"_s, std::nullopt, std::nullopt)});
        h.vm->confirmAndExecute();
        // The blank line of the file is left out of the progress text. The poll gives the monitor
        // time for its next look at the folder.
        QTRY_COMPARE(h.vm->taskProgress().value(1).agentProgress, std::optional(u"# Plan\n1. outline"_s));
        // Products are shown while they still lie beside the artifacts folder; the progress file
        // itself is not one of them.
        QCOMPARE(h.vm->taskProgress().value(1).discoveredFiles, QStringList{u"notes.md"_s});
        QVERIFY(h.vm->taskProgress().value(1).isProcessAlive);
        h.core.gate.open();
        QTRY_COMPARE(h.vm->phase(), CollabPhase::Completed);
        QVERIFY(!h.vm->taskProgress().value(1).isProcessAlive);
        // The script never replies here, yet the sub-task completes: notes.md is a product of the
        // turn, and products count even without a reply.
        QCOMPARE(h.vm->session()->subtasks.first().status.kind, CollabTaskStatus::Kind::completed);
    }

    void aFailedRecruitFallsBackToMain()
    {
        Harness h;
        h.core.answer = [](const QString &line) -> std::optional<QString> {
            // An error arrives as ordinary output, so recruitment has to judge the text and cannot
            // take any reply as success.
            if (line.startsWith(u"orvane agents add"_s))
                return u"Error: agent \"tea-expert\" already exists"_s;
            // The second model carries the default tag, so p/b must be chosen although p/a comes
            // first and has a name.
            if (line.startsWith(u"orvane models list"_s))
                return uR"({"models": [{"key": "p/a", "name": "A", "tags": []}, {"key": "p/b", "tags": ["default"]}]})"_s;
            return u"I could not finish."_s;
        };
        CollabSubTask expert = planTask(2, u"Brew"_s, u"tea-expert"_s, u"Brewer"_s);
        expert.needsRecruit = true;
        // Two sub-tasks name the same expert, but only one is marked for recruitment; the team
        // must list the expert once, and both must fall back together.
        h.awaitApproval({planTask(1, u"Outline"_s, std::nullopt, u"writer"_s), expert,
                         planTask(3, u"Taste"_s, u"tea-expert"_s, std::nullopt, {2})});
        QSignalSpy entries(h.vm.get(), &CollabViewModel::recruitEntriesChanged);
        h.vm->confirmAndExecute();
        QTRY_VERIFY(!h.vm->isRunning());

        // The second command of the run adds the agent and already uses the default model, so the
        // models were asked for first.
        QVERIFY(h.core.calls.at(1).line.contains(u" --model 'p/b' --non-interactive --json 2>&1"_s));
        QCOMPARE(h.vm->recruitEntries(), (QList<RecruitEntry>{{u"writer"_s, RecruitEntry::Status::ready},
                                                              {u"tea-expert"_s, RecruitEntry::Status::failed}}));
        // The mark is cleared even though the recruitment failed, so the sub-tasks no longer wait
        // for an agent that will not come.
        for (const CollabSubTask &task : h.vm->session()->subtasks)
            QVERIFY(!task.needsRecruit);
        const QStringList texts = h.postedTexts();
        QVERIFY(texts.contains(u"Recruiting 1 expert agent from market..."_s));
        QVERIFY(texts.contains(u"Team ready: 1 existing agent, 1 recruitment failed (using generic agent), starting task execution..."_s));
        // Both sub-tasks of the missing expert are shown with main, the one with a role and the
        // one without.
        QVERIFY(texts.filter(u"Task assignments:"_s).first().contains(u"#2 Brew → main (Brewer)\n#3 Taste → main ← depends on #2"_s));
        QVERIFY(!QFileInfo::exists(h.home.filePath(u".orvane/workspace-tea-expert/IDENTITY.md"_s)));
        // No persona files and no model for an agent the core did not add.
        QVERIFY(!h.home.readFile(u".orvane/orvane.json"_s).contains("tea-expert"));
        QCOMPARE(h.core.turns().size(), 2); // #1 and #2; #3 waits for the failed #2
        // Main does the work in the expert's place, and the role in front of the prompt is what
        // still tells it which part to play.
        QVERIFY(h.core.turns().at(1).prompt.startsWith(u"[Role: Brewer] "_s));
        // The message keeps the agent named in the plan, not main, which ran the turn. A text
        // without products ends as unconfirmed, and that also holds back the sub-task depending on
        // it.
        QVERIFY(texts.contains(u"⚠️ #2 Brew (tea-expert) Output exists but not confirmed (no output.md), 0s. Click ✓ to mark as completed"_s));
    }

    // cancelAll empties the team list while a recruitment waits; the row is
    // updated by its id, so nothing else is touched.
    void cancellingDuringARecruitmentEndsAfterTheTeamMessages()
    {
        Harness h;
        // Leaves the recruitment command open long enough for the cancellation to arrive while it
        // is waiting.
        h.core.pauseMs = 50;
        CollabSubTask expert = planTask(1, u"Brew"_s, u"editor"_s, std::nullopt);
        expert.needsRecruit = true;
        h.awaitApproval({expert, planTask(2, u"Taste"_s, std::nullopt, std::nullopt)});
        h.vm->confirmAndExecute();
        // Can be checked without waiting, because confirming runs on until the first command
        // suspends it, and by then the row is already there.
        QCOMPARE(h.vm->recruitEntries().first().status, RecruitEntry::Status::recruiting);
        h.vm->cancelAll();
        // The run still goes on to its team messages after the pause. It counts zero agents and no
        // failure because the list it counts was emptied in between.
        QTRY_VERIFY(h.postedTexts().contains(u"Team ready: 0 existing agents, starting task execution..."_s));
        // The assignments must be the last message: after them the run sees the cancellation and
        // starts no turn.
        QTRY_VERIFY(h.postedTexts().last().startsWith(u"Task assignments:"_s));
        QVERIFY(h.vm->recruitEntries().isEmpty());
        QVERIFY(!h.vm->isRunning());
        // Cancelling stops the work but does not move the phase, so the collaboration is neither
        // completed nor back at approval.
        QCOMPARE(h.vm->phase(), CollabPhase::Executing);
        QVERIFY(h.core.turns().isEmpty());
    }
};

// Creates an application object without a user interface, which is enough for the event loop that
// the coroutines and timers here depend on.
QTEST_GUILESS_MAIN(tst_CollabExecution)
#include "tst_CollabExecution.moc"
