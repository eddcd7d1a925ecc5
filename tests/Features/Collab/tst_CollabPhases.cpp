/*
 * Runs CollabViewModel from a chat message to a plan awaiting approval, with a scripted commander
 * supplying the output of each turn. Most tests build a Harness, hand it the replies the coming
 * turns will consume in order, wait for the coroutine, and then compare the recorded turns, the
 * posted chat messages, the dialogue, the phase and the session. Tests about overlap and timing
 * shut the commander's gate so that a turn stays in flight while something else happens.
 * PlanReader, CommanderReplies and AgentCatalogue are also called directly, without a view model,
 * for their edge cases.
 */
#include "ScriptedCommander.h"
#include "TestHome.h"

#include "Features/Chat/Models/ChatMessage.h"
#include "Features/Collab/Engine/CollabPlan.h"
#include "Features/Collab/Services/AgentCatalogue.h"
#include "Features/Collab/Services/CommanderReplies.h"
#include "Features/Collab/Services/PlanReader.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The `\n` inside the raw string stays a JSON escape and becomes a line break only once the JSON
// is parsed. The closing fence comes from an ordinary literal because it needs a real line break
// in front of it.
const QString questions = uR"(```json
{"ready": false, "questions": "1. Which stack?\n2. Who uses it?"})"_s + u"\n```"_s;
// Bare JSON without a fence. The first round shows its context as a commander line, and only a
// later round accepts it as readiness.
const QString readyReply = uR"({"ready": true, "context": "A tea guide for beginners, as Markdown."})"_s;
// Prose around a fenced object, so reading it also exercises the extraction. Task 1 has no agent,
// while task 2 names one and still asks for recruitment; the two are labelled differently in the
// plan message.
const QString plan = uR"(Here is the plan:
```json
{"summary": "Two steps", "tasks": [
 {"id": 1, "title": "Outline", "agent": null, "role": "writer", "prompt": "Outline it.", "depends_on": []},
 {"id": 2, "title": "Write", "agent": "editor", "prompt": "Write it.", "depends_on": [1], "needs_recruit": true}]}
```)"_s;
// Only the beginning of the text the user sees, so the tests compare it as a prefix.
const QString fallbackStart = u"Please describe what you expect of this task"_s;

// A controller over the test home whose commander is scripted.
struct Harness
{
    TestHome home;
    ScriptedCommander commander;
    QList<ChatMessage> posted;
    QList<AgentOption> agents{{u"main"_s, u"Main"_s, {}, u"The default agent"_s, {}, {}},
                              {u"commander"_s, u"Commander"_s, {}, {}, {}, {}}};
    // Declared last so that it is destroyed first: the operations it holds refer to the commander,
    // `posted` and `agents`, which must outlive it.
    std::unique_ptr<CollabViewModel> vm;

    Harness()
    {
        home.writeFile(u".orvane/orvane.json"_s, "{}");
        CollabOperations operations;
        // The tests assign `commander.replies` after this point, so the runner has to work on this
        // very commander and not on its state at construction.
        operations.runCommand = commander.runner();
        // This lambda and the one for the agents capture `this`, so a Harness must stay where it
        // was built.
        operations.appendCommanderMessage = [this](const ChatMessage &message) { posted.append(message); };
        // The list is fixed in `agents`, so there is nothing to load.
        operations.loadAvailableAgents = [] {};
        operations.availableAgents = [this] { return agents; };
        vm = std::make_unique<CollabViewModel>(std::move(operations));
        // The factor shrinks the waits between staged messages: at 0.001 a delay of 8 s lasts 8
        // ms. Tests that watch the staged lines set a larger one.
        vm->setTimings({0.001});
    }

    // Texts in the order they were posted, so `last()` is the newest message.
    QStringList postedTexts() const
    {
        QStringList texts;
        for (const ChatMessage &message : posted)
            texts << message.content;
        return texts;
    }

    // Flattens each entry to "role: content", which lets one comparison check speaker, text and
    // order together. The roles are lower case here, while the prompt sent to the commander spells
    // the speaker "Commander".
    QStringList dialogue() const
    {
        QStringList lines;
        for (const ClarifyEntry &entry : vm->clarifyHistory())
            lines << entry.role + u": "_s + entry.content;
        return lines;
    }

    // Replaces whatever replies were left and blocks until the collaboration's first round is
    // over. An empty optional stands for a turn without output. A turn held at a shut gate would
    // keep this from returning, so tests that hold a turn call the coroutine themselves.
    void start(const QString &task, QList<std::optional<QString>> replies)
    {
        commander.replies = std::move(replies);
        QCoro::waitFor(vm->startCollab(task));
    }

    // One answer can consume several replies: the clarify turn, then research if the task calls
    // for it, then the decomposition. The list must follow that order, or a later reply is read as
    // an earlier one.
    void answer(const QString &text, QList<std::optional<QString>> replies)
    {
        commander.replies = std::move(replies);
        QCoro::waitFor(vm->handleClarifyResponse(text));
    }
};

} // namespace

// The way from a message to a plan: intent check, dialogue, research and
// decomposition, against a scripted commander.
class tst_CollabPhases : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A DIRECT reply in either case leads to a second turn that answers the user, but COLLAB
    // anywhere in the reply wins over it. "OK" ends after one turn without an answer, while
    // "Sure!" goes on to the direct answer. "-" means that no direct answer came back and the
    // message is left for a collaboration.
    void intentReplies_data()
    {
        QTest::addColumn<QString>("intent");
        QTest::addColumn<QString>("answer");   // the direct answer turn's reply
        QTest::addColumn<QString>("returned"); // "-" for none
        QTest::addColumn<int>("turns");
        QTest::addColumn<bool>("prefetched");
        QTest::newRow("DIRECT") << u"DIRECT"_s << u"  Paris.  "_s << u"Paris."_s << 2 << false;
        QTest::newRow("direct") << u"direct"_s << u"Paris."_s << u"Paris."_s << 2 << false;
        QTest::newRow("DIRECT, not COLLAB") << u"DIRECT, not COLLAB"_s << QString() << u"-"_s << 1 << false;
        QTest::newRow("COLLABORATION") << u"This needs COLLABORATION"_s << QString() << u"-"_s << 1 << false;
        QTest::newRow("OK") << u"OK"_s << QString() << u"-"_s << 1 << false;
        QTest::newRow("Sure!") << u"Sure!"_s << u"Paris."_s << u"Paris."_s << 2 << false;
        // The commander skipped the verdict and asked its questions at once; that output is kept
        // for the first clarify round.
        QTest::newRow("a clarify reply") << questions << QString() << u"-"_s << 1 << true;
        // The second turn was meant as a plain answer but holds a task list, so it is kept for the
        // collaboration and not returned as chat text.
        QTest::newRow("a direct answer holding tasks") << u"DIRECT"_s << plan << u"-"_s << 2 << true;
        QTest::newRow("an empty direct answer") << u"DIRECT"_s << QString() << u"-"_s << 2 << false;
    }

    void intentReplies()
    {
        QFETCH(QString, intent);
        QFETCH(QString, answer);
        QFETCH(QString, returned);
        QFETCH(int, turns);
        QFETCH(bool, prefetched);
        Harness h;
        // Both replies are loaded for each row; where the intent check stops after one turn the
        // second stays unused.
        h.commander.replies = {intent, answer};
        const auto reply = QCoro::waitFor(h.vm->checkIntent(u"What is the capital of France?"_s));
        // Mapping "no value" to "-" keeps it apart from an answer that is present but empty.
        QCOMPARE(reply.value_or(u"-"_s), returned);
        QCOMPARE(h.commander.turns.size(), turns);
        QCOMPARE(h.vm->plan()->prefetchedClarifyOutput().has_value(), prefetched);
        QCOMPARE(h.commander.turns.first().prompt, u"[Check Intent]\nWhat is the capital of France?"_s);
        QVERIFY(h.commander.turns.first().line.contains(u"--session-id 'quorvex-intent-"_s));
        // The direct answer runs in a session of its own, gets the user's message without the
        // intent heading, and is bound to no channel.
        if (turns == 2) {
            QCOMPARE(h.commander.turns.last().prompt, u"What is the capital of France?"_s);
            QVERIFY(h.commander.turns.last().line.contains(u"--session-id 'quorvex-chat-"_s));
            QVERIFY(!h.commander.turns.last().line.contains(u"--channel"_s));
        }
        // Checking the intent must leave no session behind, even when a clarify reply was kept; a
        // session begins with startCollab.
        QVERIFY(!h.vm->hasSession());
    }

    // The collaboration starts with no replies scripted, so the questions in the dialogue can only
    // stem from the intent check. The turn count stays at 1, and the kept output is gone
    // afterwards, so it cannot serve a second collaboration.
    void aPrefetchedClarifyReplySavesTheFirstTurn()
    {
        Harness h;
        h.commander.replies = {questions};
        QVERIFY(!QCoro::waitFor(h.vm->checkIntent(u"Build a tea guide"_s)));
        h.start(u"Build a tea guide"_s, {});
        QCOMPARE(h.commander.turns.size(), 1);
        QVERIFY(!h.vm->plan()->prefetchedClarifyOutput());
        QCOMPARE(h.dialogue(), QStringList{u"commander: 1. Which stack?\n2. Who uses it?"_s});
        QCOMPARE(h.vm->phase(), CollabPhase::Clarifying);
        QVERIFY(!h.vm->isRunning());
    }

    // Whatever the commander replies, the first round ends in the dialogue: with its questions,
    // with its context shown as a line to respond to, or with the fallback text when nothing
    // usable was found.
    void theFirstRound_data()
    {
        QTest::addColumn<std::optional<QString>>("reply");
        QTest::addColumn<QString>("shown");
        QTest::newRow("questions") << std::optional(questions) << u"1. Which stack?\n2. Who uses it?"_s;
        QTest::newRow("ready is not accepted yet") << std::optional(readyReply) << u"A tea guide for beginners, as Markdown."_s;
        QTest::newRow("no JSON") << std::optional(u"Let me think."_s) << fallbackStart;
        QTest::newRow("no output") << std::optional<QString>() << fallbackStart;
        // The text "true" is not the boolean true, so the reply counts as unreadable and its
        // context is not shown.
        QTest::newRow("ready as text") << std::optional(uR"({"ready": "true", "context": "x"})"_s) << fallbackStart;
        QTest::newRow("empty questions") << std::optional(uR"({"ready": false, "questions": ""})"_s) << QString();
    }

    void theFirstRound()
    {
        QFETCH(std::optional<QString>, reply);
        QFETCH(QString, shown);
        Harness h;
        h.start(u"Write a tea guide"_s, {reply});
        QCOMPARE(h.commander.turns.size(), 1);
        const ScriptedCommander::Turn &turn = h.commander.turns.first();
        const QString id = h.vm->session()->id;
        // The session id appears twice, in the commander's session name and as the channel, which
        // ties the turn to this collaboration.
        QVERIFY(turn.line.contains(u"--session-id 'quorvex-collab-"_s + id + u"-commander' --timeout 1200 --channel '"_s + id + u"'"_s));
        // The runner waits 30 s longer than the limit given on the command line: 1200 + 30 = 1230.
        // The command can thus end by its own limit first.
        QCOMPARE(turn.timeout, 1230.0);
        QVERIFY(turn.prompt.startsWith(u"[Clarify Task]\n[Available Agents]\n- main: Main \u2014 The default agent"_s));
        QVERIFY(turn.prompt.contains(u"\n\n[User Task]\nWrite a tea guide\n\n"_s));
        // The harness does list the commander among its agents, but it must not be offered to
        // itself for the work.
        QVERIFY(!turn.prompt.contains(u"- commander:"_s));
        QCOMPARE(h.vm->clarifyHistory().size(), 1);
        // A prefix is enough because the fallback text goes on after the part held in
        // `fallbackStart`.
        QVERIFY(h.vm->clarifyHistory().first().content.startsWith(shown));
        QCOMPARE(h.postedTexts().last().left(shown.size()), shown);
        QCOMPARE(h.vm->phase(), CollabPhase::Clarifying);
        QVERIFY(!h.vm->isRunning());
        QCOMPARE(h.vm->session()->summary, u"Gathering requirements..."_s);
        // Readiness in the first round must not set the context; this separates the "ready" row
        // from a real confirmation.
        QVERIFY(h.vm->session()->taskContext.isEmpty());
    }

    // The full path in three turns: questions, a ready reply, the plan. When ready is true the
    // "questions" value is dropped, which the text "ignored" makes visible.
    void anAnswerCarriesTheDialogueAndReadinessLeadsToThePlan()
    {
        Harness h;
        h.start(u"Write a tea guide"_s, {questions});
        h.answer(u"Green tea, for beginners"_s,
                 {uR"({"ready": true, "context": "Green tea guide", "questions": "ignored"})"_s, plan});
        QCOMPARE(h.commander.turns.size(), 3); // no research: nothing looks like code work
        // Turn 0 asked the questions, so this is the prompt sent for the user's answer. The
        // history holds only what was said before; the new answer stands under its own heading and
        // is not repeated in the history.
        const QString prompt = h.commander.turns.at(1).prompt;
        QVERIFY(prompt.contains(u"\n\n[Original Task]\nWrite a tea guide\n\n[Conversation History]\n"
                                u"Commander: 1. Which stack?\n2. Who uses it?\n\n[User's Latest Reply]\nGreen tea, for beginners\n\n"_s));
        QCOMPARE(h.dialogue(), (QStringList{u"commander: 1. Which stack?\n2. Who uses it?"_s,
                                            u"user: Green tea, for beginners"_s, u"commander: \u2705 Requirements confirmed"_s}));
        QVERIFY(!h.postedTexts().contains(u"ignored"_s));

        const QString decomposition = h.commander.turns.at(2).prompt;
        // The context confirmed by the ready reply takes the place of the user's first wording,
        // and the prompt closes with the demand to output nothing but JSON.
        QVERIFY(decomposition.startsWith(u"[Your Role]\n\u4f60\u662f Commander"_s));
        QVERIFY(decomposition.contains(u"\n\n[Task Context]\nGreen tea guide\n\n[Collab Directory]\n"_s
                                       + CollabViewModel::collabDirPath(h.vm->session()->id)));
        QVERIFY(decomposition.endsWith(u"\u53ea\u8f93\u51fa JSON\uff0c\u4e0d\u8981\u6709\u4efb\u4f55\u5176\u4ed6\u6587\u5b57\u3002"_s));

        QCOMPARE(h.vm->phase(), CollabPhase::AwaitingApproval);
        QVERIFY(!h.vm->isRunning());
        const CollabSession &session = *h.vm->session();
        QCOMPARE(session.summary, u"Two steps"_s);
        QCOMPARE(session.subtasks.size(), 2);
        QVERIFY(session.subtasks.at(1).needsRecruit);
        // Task 1 has no agent and is labelled [Generic]. Task 2 names "editor", yet its recruit
        // flag decides the label and makes up the count of 1.
        QCOMPARE(h.postedTexts().last(), u"Task decomposed into 2 subtasks (1 requires expert recruitment):\n"
                                         u"#1 Outline [Generic]\n#2 Write [Recruit]\n\n"
                                         u"Please confirm (type 'ok' or 'go') or continue discussing to adjust."_s);
        QVERIFY(h.postedTexts().contains(u"Starting task decomposition..."_s));
        for (const DecomposeStage &stage : h.vm->decomposeStages())
            QCOMPARE(stage.status, DecomposeStage::Status::completed);
        // The session file is written apart from the coroutine, so reading it before the writes
        // are done could find an older phase or no file.
        h.vm->waitForSessionWrites();
        QCOMPARE(CollabSession::decode(h.home.readFile(u".orvane/workspace-commander/"_s + session.id + u"/session.json"_s))
                     ->phase,
                 CollabPhase::AwaitingApproval);
    }

    // The dialogue is limited to three answers. The third one still gets its turn, but further
    // questions in the reply are not shown and decomposition follows at once.
    void theThirdAnswerEndsTheDialogue()
    {
        Harness h;
        h.start(u"Write a tea guide"_s, {questions});
        h.answer(u"one"_s, {questions});
        h.answer(u"two"_s, {questions});
        QCOMPARE(h.vm->phase(), CollabPhase::Clarifying);
        h.answer(u"three"_s, {questions, plan});
        // One opening turn, three answer turns and one decomposition turn make 5.
        QCOMPARE(h.commander.turns.size(), 5); // the third answer's turn still runs
        QVERIFY(h.commander.turns.at(3).prompt.contains(u"[User's Latest Reply]\nthree"_s));
        // The opening round left one line and the first two answers added two each, so five lines
        // come before the ones compared here.
        QCOMPARE(h.dialogue().mid(5), (QStringList{u"user: three"_s,
                                                   u"commander: \u2705 Enough info collected, starting decomposition"_s}));
        QVERIFY(h.postedTexts().contains(u"Enough requirements gathered, starting task decomposition."_s));
        // No reply ever delivered a confirmed context, so the task as the user typed it stands in.
        QCOMPARE(h.vm->session()->taskContext, u"Write a tea guide"_s);
        QCOMPARE(h.vm->phase(), CollabPhase::AwaitingApproval);
        // Seven lines numbered from 0 leave 7 as the next id.
        QCOMPARE(h.vm->clarifyHistoryNextId(), 7);
    }

    // The same kind of reply has another effect here than in the first round: there it brings up
    // the fallback text, while after an answer it ends the dialogue and the original task goes on
    // to decomposition.
    void anUnreadableAnswerReplyEndsTheDialogueWithTheTask()
    {
        Harness h;
        h.start(u"Write a tea guide"_s, {questions});
        h.answer(u"Green tea"_s, {u"no json here"_s, plan});
        QCOMPARE(h.vm->session()->taskContext, u"Write a tea guide"_s);
        QCOMPARE(h.vm->phase(), CollabPhase::AwaitingApproval);
    }

    // The scripted replies and the user's answer carry the same words in each row, so the wording
    // of the task alone decides whether research runs. The lengths 3000 and 3001 sit on both sides
    // of the limit for findings, and 0 stands for research that found nothing.
    void researchForCodeWork_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<qsizetype>("findingsLength");
        QTest::addColumn<bool>("researched");
        QTest::addColumn<bool>("cut");
        QTest::newRow("no keyword") << u"Write a tea guide"_s << qsizetype(10) << false << false;
        QTest::newRow("an acronym") << u"Document the REST API"_s << qsizetype(3000) << true << false;
        // A keyword counts even within a longer word, so this task is researched too.
        QTest::newRow("inside a word") << u"Change the prefix"_s << qsizetype(3001) << true << true;
        QTest::newRow("Chinese") << u"\u4fee\u6539\u767b\u5f55\u9875"_s << qsizetype(0) << true << false;
    }

    void researchForCodeWork()
    {
        QFETCH(QString, task);
        QFETCH(qsizetype, findingsLength);
        QFETCH(bool, researched);
        QFETCH(bool, cut);
        Harness h;
        const QString findings(findingsLength, u'r');
        h.start(task, {readyReply});
        // `readyReply` serves twice: the first round only shows it, the second accepts it. The
        // research turn lies between acceptance and plan; with a wrong list the plan would be
        // consumed as findings.
        h.answer(u"ok then"_s, researched ? QList<std::optional<QString>>{readyReply, findings, plan}
                                          : QList<std::optional<QString>>{readyReply, plan});
        QCOMPARE(h.commander.turns.size(), researched ? 4 : 3);
        QCOMPARE(h.vm->phase(), CollabPhase::AwaitingApproval);
        const QString context = h.vm->session()->taskContext;
        if (!researched) {
            // Joining the messages lets one search cover them all for the mark that research
            // messages carry.
            QVERIFY(!h.postedTexts().join(u'|').contains(u"\U0001F52C"_s));
            return;
        }
        const ScriptedCommander::Turn &research = h.commander.turns.at(2);
        // `-m` follows the timeout directly, so unlike the clarify turn this one is given no
        // channel at that place. Its time limit has the same 30 s margin: 180 + 30 = 210.
        QVERIFY(research.line.contains(u"-research' --timeout 180 -m"_s));
        QCOMPARE(research.timeout, 210.0);
        QVERIFY(research.prompt.contains(u"\u4f60\u662f Commander \u7684\u8c03\u7814\u52a9\u624b"_s));
        for (const DecomposeStage &stage : h.vm->researchStages())
            QCOMPARE(stage.status, DecomposeStage::Status::completed);
        // Empty findings leave the context as it was, without an empty section under the findings
        // heading.
        if (findingsLength == 0) {
            QCOMPARE(context, u"A tea guide for beginners, as Markdown."_s);
            return;
        }
        // 3001 characters are cut to the first 3000 plus a line with three dots, while exactly
        // 3000 pass unchanged.
        const QString kept = cut ? QString(3000, u'r') + u"\n..."_s : findings;
        QCOMPARE(context, u"A tea guide for beginners, as Markdown.\n\n[\u8c03\u7814\u7ed3\u679c]\n"_s + kept);
        QVERIFY(h.commander.turns.at(3).prompt.contains(kept));
    }

    // A reply in the exact form is taken as it is, even with no tasks. Otherwise a tolerant
    // reading accepts other key names and fills gaps, but then at least one task is needed. A
    // count of -1 marks a reply that yields no plan.
    void decompositionReplies_data()
    {
        QTest::addColumn<std::optional<QString>>("reply");
        QTest::addColumn<int>("subtasks"); // -1: failure
        QTest::addColumn<QString>("summary");
        QTest::newRow("strict") << std::optional(plan) << 2 << u"Two steps"_s;
        QTest::newRow("strict, no tasks") << std::optional(uR"({"summary": "Nothing", "tasks": []})"_s) << 0 << u"Nothing"_s;
        // The id is text here, so the task is numbered by its place: it becomes 1 and not 7.
        QTest::newRow("aliases")
            << std::optional(uR"({"plan": "P", "steps": [{"name": "N", "instructions": "I", "dependsOn": [], "id": "7"}]})"_s)
            << 1 << u"P"_s;
        QTest::newRow("an empty object") << std::optional(uR"({"tasks": [{}]})"_s) << 1 << u"Task breakdown"_s;
        // Unlike the strict row with an empty list, this one fails: under the other key names an
        // empty list is no plan.
        QTest::newRow("tolerant, empty list") << std::optional(uR"({"plan": "P", "steps": []})"_s) << -1
                                              << u"Failed to decompose task"_s;
        QTest::newRow("a top-level array") << std::optional(uR"([{"id": 1}])"_s) << -1 << u"Failed to decompose task"_s;
        QTest::newRow("brace order") << std::optional(u"} then {"_s) << -1 << u"Failed to decompose task"_s;
        QTest::newRow("no output") << std::optional<QString>() << -1 << u"Failed to decompose task"_s;
    }

    void decompositionReplies()
    {
        QFETCH(std::optional<QString>, reply);
        QFETCH(int, subtasks);
        QFETCH(QString, summary);
        Harness h;
        h.start(u"Write a tea guide"_s, {questions});
        h.answer(u"Green tea"_s, {readyReply, reply});
        const CollabSession &session = *h.vm->session();
        QCOMPARE(session.summary, summary);
        QVERIFY(!h.vm->isRunning());
        if (subtasks < 0) {
            QCOMPARE(h.vm->phase(), CollabPhase::Completed);
            // The raw reply is kept as the final result, so the user's collaboration does not lose
            // what the commander wrote. For a turn without output this stays empty.
            QCOMPARE(session.finalResult, reply);
            QVERIFY(h.postedTexts().last().contains(u"could not be split"_s));
            return;
        }
        QCOMPARE(h.vm->phase(), CollabPhase::AwaitingApproval);
        QCOMPARE(session.subtasks.size(), subtasks);
        // The summary "P" occurs only in the "aliases" row and so picks out its extra checks.
        if (summary == u"P"_s) {
            const CollabSubTask &task = session.subtasks.first();
            QCOMPARE(task.id, 1);
            QCOMPARE(task.title, u"N"_s);
            QCOMPARE(task.prompt, u"I"_s);
            QVERIFY(!task.agentId);
        }
        // An object without any keys still becomes a task, with title and prompt made from its
        // number.
        if (summary == u"Task breakdown"_s) {
            QCOMPARE(session.subtasks.first().title, u"Sub-task 1"_s);
            QCOMPARE(session.subtasks.first().prompt, u"\u5b50\u4efb\u52a1 1"_s);
        }
        if (subtasks == 0)
            QVERIFY(h.postedTexts().last().startsWith(u"Task decomposed into 0 subtasks:\n"_s));
    }

    // Feeds PlanReader a list with one doubled id and each way a task can wait for ever: a
    // dependency that does not exist, itself, a circle, and a task behind a circle.
    void repeatedIdsAndUnreachableDependencies()
    {
        QList<CommanderTask> tasks;
        for (const auto &[id, dependsOn] : QList<std::pair<qint64, QList<qint64>>>{
                 {1, {}}, {2, {1}}, {2, {}}, {3, {9}}, {4, {4}}, {5, {6}}, {6, {5}}, {7, {5}}}) {
            CommanderTask task;
            task.id = id;
            task.title = u"T%1"_s.arg(id);
            task.agent = u"main"_s;
            task.dependsOn = dependsOn;
            tasks.append(task);
        }
        const QList<CollabSubTask> subtasks = PlanReader::subtasks(tasks);
        QList<qint64> ids;
        for (const CollabSubTask &task : subtasks)
            ids << task.id;
        // The second task with id 2 gets 8, a number no other task holds, and keeps its place in
        // the list. The first one keeps 2.
        QCOMPARE(ids, (QList<qint64>{1, 2, 8, 3, 4, 5, 6, 7}));
        // 3 waits for the missing 9, 4 for itself, 5 and 6 for each other, and 7 for 5, which
        // never finishes. Task 2 only needs 1 and can run.
        QCOMPARE(PlanReader::blockedTaskIds(subtasks), (QList<qint64>{3, 4, 5, 6, 7}));
        const QString message = PlanReader::planMessage(subtasks);
        QVERIFY(message.contains(u"#8 T2\n"_s));
        QVERIFY(message.contains(u"\u26a0\ufe0f #3 can never start"_s));
        QVERIFY(message.contains(u"\u26a0\ufe0f #7 can never start"_s));
        QVERIFY(!message.contains(u"#2 can never start"_s));
    }

    // The order of attempts shows in the rows: a fence marked json wins and its content is not
    // checked, a plain fence counts only with JSON inside, and last comes the span from the first
    // to the last brace, which has to parse.
    void extractingJSON_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("json"); // "-" for none
        QTest::newRow("json fence after prose") << u"Plan:\n```json\n{\"a\": 1}\n```\nbye"_s << u"{\"a\": 1}"_s;
        QTest::newRow("json fence is taken unchecked") << u"```json\nnot json\n```"_s << u"not json"_s;
        QTest::newRow("plain fence with an object") << u"```\n[1, 2]\n```"_s << u"[1, 2]"_s;
        // The fenced prose is passed over and the search goes on to the braces behind it.
        QTest::newRow("plain fence with prose, then braces") << u"```\nhello\n``` {\"b\": 2}"_s << u"{\"b\": 2}"_s;
        // The terminal colour codes around the object must be removed or passed over, since they
        // are no part of the JSON.
        QTest::newRow("colours") << u"\x1b[32m{\"c\": 3}\x1b[0m"_s << u"{\"c\": 3}"_s;
        QTest::newRow("brace order") << u"} and {"_s << u"-"_s;
        QTest::newRow("braces that do not parse") << u"{not json}"_s << u"-"_s;
    }

    void extractingJSON()
    {
        QFETCH(QString, text);
        QFETCH(QString, json);
        QCOMPARE(CommanderReplies::extractJSON(text).value_or(u"-"_s), json);
    }

    // Marketplace ids are brought to the form of local ids before comparing: "Frontend Developer"
    // becomes "frontend-developer", which is already there and is not offered again. "Growth
    // Hacker!" loses its punctuation as well.
    void theAgentCatalogue()
    {
        MarketplaceAgent installed;
        installed.id = u"Frontend Developer"_s;
        installed.name = u"Frontend Developer"_s;
        MarketplaceAgent offered;
        offered.id = u"Growth Hacker!"_s;
        offered.name = u"Growth Hacker"_s;
        offered.specialty = u"Acquisition"_s;
        // An empty text adds no further part to the line, so it ends after the specialty.
        offered.whenToUse = QString();
        const QList<AgentOption> agents{{u"commander"_s, u"Commander"_s, {}, {}, {}, {}},
                                        {u"frontend-developer"_s, u"Frontend"_s, {}, {}, {}, {}}};
        QCOMPARE(AgentCatalogue::describe(agents, {installed, offered}),
                 u"[Available Agents]\n- frontend-developer: Frontend\n\n[Marketplace Agents (\u9700\u62db\u52df)]\n"
                 u"- growth-hacker: Growth Hacker | Acquisition"_s);
        // With nothing left to recruit, the marketplace heading goes too.
        QCOMPARE(AgentCatalogue::describe(agents, {installed}), u"[Available Agents]\n- frontend-developer: Frontend"_s);
    }

    void stagedLinesFollowTheTurn()
    {
        Harness h;
        h.vm->setTimings({0.01}); // 8 s is 80 ms
        h.start(u"Write a tea guide"_s, {questions});
        // The turn ended before its first staged line was due (8 s, 80 ms). A
        // timer of that delay started now runs out after the line would have
        // been posted, had the ended turn kept it.
        QTimer lineWasDue;
        lineWasDue.setSingleShot(true);
        // Qt's default coarse timer may fire some percent early, which could put the check ahead
        // of the moment the line was due.
        lineWasDue.setTimerType(Qt::PreciseTimer);
        QSignalSpy due(&lineWasDue, &QTimer::timeout);
        lineWasDue.start(80);
        // Waiting through the spy keeps the event loop running, so a leftover staged timer would
        // get its chance to fire.
        QVERIFY(due.wait());
        QVERIFY(!h.postedTexts().contains(u"Assessing the task's complexity..."_s));

        // Each turn is held until its staged lines have come.
        h.commander.gate.shut();
        h.commander.replies = {readyReply, plan};
        // Called directly because `answer` would block on the held turn and the lines could not be
        // watched.
        auto answering = h.vm->handleClarifyResponse(u"Green tea"_s);
        QTRY_VERIFY(h.commander.gate.held() == 1 && h.postedTexts().contains(u"Assessing the task's complexity..."_s)
                    && h.postedTexts().contains(u"Checking whether more information is needed..."_s));
        // Frees only the clarify turn. The gate stays shut for new ones, so the decomposition turn
        // is held next and its own line can come.
        h.commander.gate.releaseHeld();
        QTRY_VERIFY(h.commander.gate.held() == 1 && h.postedTexts().contains(u"Matching suitable agents..."_s));
        h.commander.gate.open();
        QCoro::waitFor(std::move(answering));
        QCOMPARE(h.postedTexts().count(u"Checking whether more information is needed..."_s), 1);
    }

    // At a factor of 0.01 "old" is due after 50 ms. The new delays follow one another: "new one"
    // after 100 ms and "new two" 10 ms later, which is why the shorter delay comes second.
    void aRestartedSequencePostsNothingOfTheOldOne()
    {
        Harness h;
        h.vm->setTimings({0.01});
        h.vm->plan()->startStagedMessages({{5.0, u"old"_s}}, true, false);
        h.vm->plan()->startStagedMessages({{10.0, u"new one"_s}, {1.0, u"new two"_s}}, true, false);
        // "old" was due long before "new one": had it outlived the restart, it
        // would stand first here.
        QTRY_COMPARE(h.postedTexts(), (QStringList{u"new one"_s, u"new two"_s}));
        const QList<DecomposeStage> stages = h.vm->decomposeStages();
        // With both lines posted, the stage at index 2 is running, the one before it is done and
        // the last one has not begun.
        QCOMPARE(stages.size(), 4);
        QCOMPARE(stages.at(1).status, DecomposeStage::Status::completed);
        QCOMPARE(stages.at(2).status, DecomposeStage::Status::inProgress);
        QCOMPARE(stages.at(3).status, DecomposeStage::Status::pending);
    }

    // The first collaboration's turn is held while a second one starts and finishes its round.
    // Only then does the first reply arrive, and it must change neither the current session nor
    // the chat nor the first session's own file.
    void aStaleReplyNeverWritesIntoANewerCollaboration()
    {
        Harness h;
        h.commander.gate.shut();
        h.commander.replies = {questions};
        auto first = h.vm->startCollab(u"First task"_s);
        QTRY_COMPARE(h.commander.gate.held(), 1);
        const QString firstId = h.vm->session()->id;

        // The held turn stays held while the second collaboration's turn goes straight through;
        // otherwise the following `start` would never return.
        h.commander.gate.letNewTurnsPass();
        h.start(u"Second task"_s, {u"{\"ready\": false, \"questions\": \"Second?\"}"_s});
        const QString secondId = h.vm->session()->id;
        QVERIFY(secondId != firstId);
        h.commander.gate.open();
        QCoro::waitFor(std::move(first));
        QCOMPARE(h.vm->session()->id, secondId);
        QCOMPARE(h.dialogue(), QStringList{u"commander: Second?"_s});
        QVERIFY(!h.postedTexts().contains(u"1. Which stack?\n2. Who uses it?"_s));
        h.vm->waitForSessionWrites();
        QVERIFY(CollabSession::decode(h.home.readFile(u".orvane/workspace-commander/"_s + firstId + u"/session.json"_s))
                    ->clarifyDialogue.isEmpty());
    }

    // Session ids carry the time to the second, so a folder that already exists forces a suffix:
    // if `collab-20260301-093000` is taken, the next id is `collab-20260301-093000-2`.
    void twoStartsInOneSecondGetTwoFolders()
    {
        Harness h;
        const QDateTime now = QDateTime::currentDateTime();
        // The clock may move on between reading `now` and starting, so the names of the next two
        // seconds are taken as well.
        for (int second = 0; second < 3; ++second) {
            QDir().mkpath(CollabViewModel::collabDirPath(u"collab-"_s
                                                         + now.addSecs(second).toString(u"yyyyMMdd-HHmmss"_s)));
        }
        h.start(u"Task"_s, {questions});
        QVERIFY2(h.vm->session()->id.endsWith(u"-2"_s), qPrintable(h.vm->session()->id));
        h.vm->waitForSessionWrites();
        QVERIFY(QFileInfo::exists(CollabViewModel::collabDirPath(h.vm->session()->id) + u"/session.json"_s));
    }

    // Cancelling does not end the held turn. Its reply still arrives once the gate opens, and it
    // must then leave no dialogue line and no message.
    void cancellingDuringATurnDropsItsReply()
    {
        Harness h;
        h.commander.gate.shut();
        h.commander.replies = {questions};
        auto start = h.vm->startCollab(u"Task"_s);
        QTRY_COMPARE(h.commander.gate.held(), 1);
        h.vm->cancelAll();
        h.commander.gate.open();
        // The cancelled coroutine has to run to its end while the harness, whose members it uses,
        // is still alive.
        QCoro::waitFor(std::move(start));
        QVERIFY(!h.vm->isRunning());
        QVERIFY(h.vm->clarifyHistory().isEmpty());
        QVERIFY(h.posted.isEmpty());
    }
};

// Timers and coroutines need an event loop but no window system, so the variant without a GUI
// application is enough.
QTEST_GUILESS_MAIN(tst_CollabPhases)
#include "tst_CollabPhases.moc"
