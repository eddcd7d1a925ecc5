/*
 * Exercises the rules behind the chat composer as plain function and object calls, with no window:
 * suggestion panels, send routing, recall history, the pending queue, model labels, slider
 * geometry, pasted images and the list models. Qt Test runs the private slots; where a slot has a
 * partner ending in _data, that one declares columns and rows first and the test slot then runs
 * once per row. The agent and skill lists at file scope are constant and shared by several cases,
 * while histories, queues and models are built inside the test that uses them. Two factory
 * functions wrap the list models in a common probe, so that one shared check can drive both.
 */
#include "ExpectedFailureText.h"
#include "TestHome.h"

#include "Features/Chat/Composer/ChatQueryHistory.h"
#include "Features/Chat/Composer/ChatSubmissionRules.h"
#include "Features/Chat/Composer/ComposerModelRules.h"
#include "Features/Chat/Composer/ComposerRowListModel.h"
#include "Features/Chat/Composer/ComposerSuggestionRules.h"
#include "Features/Chat/Composer/EffortSliderGeometry.h"
#include "Features/Chat/Composer/ModelPickerOptionListModel.h"
#include "Features/Chat/Composer/PastedImageStore.h"
#include "Features/Chat/Composer/PendingComposerQueue.h"
#include "Features/Chat/Composer/SlashCommand.h"
#include "KeyedListModelCheck.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using Route = ChatSubmissionRoute;

// Lets the optional serve as a column type for addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stay at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(std::optional<ChatSubmissionRules::CollabSnapshot>)

namespace {

// Reduces commands to their names in the order given, so one QCOMPARE checks both which entries
// came back and how they are ordered.
QStringList names(const QList<SlashCommand> &commands)
{
    QStringList result;
    for (const SlashCommand &command : commands)
        result << command.name;
    return result;
}

QStringList names(const QList<ComposerSkill> &skills)
{
    QStringList result;
    for (const ComposerSkill &skill : skills)
        result << skill.name;
    return result;
}

QStringList ids(const QList<AgentOption> &agents)
{
    QStringList result;
    for (const AgentOption &agent : agents)
        result << agent.id;
    return result;
}

// The second agent's id and name differ by more than case, which lets the cases tell a match on
// the id from a match on the name: "-01" can hit only the id.
const QList<AgentOption> agents{
    {QStringLiteral("main"), QStringLiteral("Main"), {}, {}, {}, {}},
    {QStringLiteral("writer-01"), QStringLiteral("Writer"), {}, {}, {}, {}},
    {QStringLiteral("researcher"), QStringLiteral("researcher"), {}, {}, {}, {}},
};

// The flag marks a skill as ready, and the calendar entry is the one that is not. Tests reach into
// this list by index (1 for weather, 2 for calendar), so reordering it changes what they check.
const QList<ComposerSkill> skills{
    {QStringLiteral("pdf-tools"), true, QStringLiteral("Split and merge PDFs"), QStringLiteral("bundled")},
    {QStringLiteral("weather"), true, QStringLiteral("Forecasts"), QString()},
    {QStringLiteral("calendar"), false, QStringLiteral("Missing binary"), QString()},
};

// The setter captures the model as a raw pointer and the model belongs to the owner, so the
// returned probe may be used only while the owner lives.
KeyedListModelProbe composerRows(QObject *owner)
{
    auto *model = new ComposerRowListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                // The key goes into the field read back through KeyRole and the text into the one
                // read through TitleRole; the remaining fields stay constant, so a refresh differs
                // only in key and text.
                QList<ComposerRow> composerRows;
                for (const KeyedRow &row : rows)
                    composerRows.append({ComposerRowKind::Skill, row.key, row.text, {}, {}, 0, false});
                model->setRows(composerRows);
            },
            ComposerRowListModel::KeyRole, ComposerRowListModel::TitleRole};
}

KeyedListModelProbe modelPickerOptions(QObject *owner)
{
    auto *model = new ModelPickerOptionListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                // An option takes its title first and its value second, the reverse of the
                // composer row above. Swapping them would make the shared check track rows by
                // their text.
                QList<ComposerModelRules::PickerOption> options;
                for (const KeyedRow &row : rows)
                    options.append({row.text, row.key});
                model->setOptions(options);
            },
            ModelPickerOptionListModel::ValueRole, ModelPickerOptionListModel::TitleRole};
}

} // namespace

class tst_ChatComposerRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected lists follow the command catalog's own order, not the alphabet: "/S" gives
    // /status before /session. Matching is by prefix, so "/agent " with its blank trimmed still
    // finds /agents, while any second word leaves nothing to suggest.
    void slashFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("capital S is lowered")
            << "/S" << QStringList{"/status", "/session", "/sessions", "/settings", "/skills"};
        QTest::newRow("trailing space keeps the word") << "/agent " << QStringList{"/agent", "/agents"};
        QTest::newRow("second word empties") << "/agent x" << QStringList{};
        QTest::newRow("argument after a full command") << "/help me" << QStringList{};
        QTest::newRow("no command starts so") << "/xyz" << QStringList{};
        QTest::newRow("leading spaces and tabs trimmed") << " \t/mo" << QStringList{"/model", "/models"};
        QTest::newRow("not a slash word") << "hello /help" << QStringList{};
    }
    void slashFilter()
    {
        // QFETCH looks a column up by the variable's name and checks its type, so both must agree
        // with the addColumn calls in the data slot.
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(names(SlashCommand::filtered(text)), expected);
    }

    void loneSlashListsEveryCommandInOrder()
    {
        const QList<SlashCommand> all = SlashCommand::filtered(QStringLiteral("/"));
        // Adding or removing a command means changing this count. A failed QCOMPARE leaves the
        // test at once, so the indexed reads below are not reached with a shorter list.
        QCOMPARE(all.size(), 22);
        QCOMPARE(all.first().name, QStringLiteral("/help"));
        QCOMPARE(all.last().name, QStringLiteral("/collab"));
        QVERIFY(all.at(6).hasParam); // "/model"
        QVERIFY(!all.at(0).hasParam);
    }

    // The single word after the command is looked for in several fields regardless of case: "bund"
    // hits the source "bundled" and "FORE" hits the description "Forecasts".
    void skillsPanel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("alone lists the ready ones") << "/skills" << true << QStringList{"pdf-tools", "weather"};
        QTest::newRow("trailing spaces as alone") << "/skills   " << true << QStringList{"pdf-tools", "weather"};
        QTest::newRow("by source") << "/skills bund" << true << QStringList{"pdf-tools"};
        QTest::newRow("by description, any case") << "/Skills FORE" << true << QStringList{"weather"};
        // The query equals the skill's name, yet the skill is not ready, so the panel opens with
        // an empty list. Having no match and being hidden are separate outcomes.
        QTest::newRow("missing skill never listed") << "/skills calendar" << true << QStringList{};
        // Both words occur in the first skill's entry, but a second word closes the panel before
        // any matching counts.
        QTest::newRow("two-word query hides") << "/skills pdf merge" << false << QStringList{};
        QTest::newRow("the command in capitals") << "  /SKILLS Weath" << true << QStringList{"weather"};
        QTest::newRow("a long text that is no command") << QString(5000, u'x') << false << QStringList{};
        QTest::newRow("other command") << "/skill" << false << QStringList{};
    }
    void skillsPanel()
    {
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(QStringList, listed);
        QCOMPARE(ComposerSuggestionRules::showSkillsPanel(text, false, skills), shown);
        // The list is compared only when the panel is open, so the empty lists in the hidden rows
        // are fillers and say nothing about what the filter returns for such text.
        if (shown)
            QCOMPARE(names(ComposerSuggestionRules::filteredSkills(text, skills, {})), listed);
    }

    void skillsPanelStaysShutAfterAPickOrWithoutReadySkills()
    {
        // The second argument reports that a suggestion has just been picked. It overrides text
        // that would otherwise open the panel, as the same text does in the rows above.
        QVERIFY(!ComposerSuggestionRules::showSkillsPanel(QStringLiteral("/skills"), true, skills));
        // With the unready skill as the only one, even the bare command does not open the panel.
        // This differs from a query without matches, where ready skills exist.
        QVERIFY(!ComposerSuggestionRules::showSkillsPanel(QStringLiteral("/skills"), false, {skills.at(2)}));
        QVERIFY(ComposerSuggestionRules::keepsSkillPick(QStringLiteral("/skills weather now")));
        QVERIFY(!ComposerSuggestionRules::keepsSkillPick(QStringLiteral("")));
    }

    void skillFoundByItsCatalogDisplayName()
    {
        // Two catalog entries share one key, and the first one wins. That is why "oracle" finds
        // the skill, while "loses", a word found only in the second entry, finds nothing.
        const QList<I18n::SkillFields> catalog{
            {QStringLiteral("weather"), QStringLiteral("Sky Oracle"), QStringLiteral("Rain or shine"), QString()},
            {QStringLiteral("weather"), QStringLiteral("Second entry loses"), QString(), QString()},
        };
        QCOMPARE(names(ComposerSuggestionRules::filteredSkills(QStringLiteral("/skills oracle"), skills, catalog)),
                 QStringList{"weather"});
        QCOMPARE(names(ComposerSuggestionRules::filteredSkills(QStringLiteral("/skills loses"), skills, catalog)),
                 QStringList{});
        // The catalog text takes precedence over the skill's own "Forecasts". Using value_or turns
        // a missing description into an ordinary comparison failure instead of reading an empty
        // optional.
        QCOMPARE(ComposerSuggestionRules::skillDescription(skills.at(1), catalog).value_or(QString()),
                 QStringLiteral("Rain or shine"));
        // A description made only of blanks counts as no description at all when the catalog has
        // nothing to offer.
        QVERIFY(!ComposerSuggestionRules::skillDescription({QStringLiteral("x"), true, QStringLiteral("  "), {}}, {}));
    }

    void agentPanel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("marker alone") << "@" << true << QStringList{"main", "writer-01", "researcher"};
        // The letters may stand anywhere in the word: "ri" lies inside "Writer" and "writer-01",
        // but not in "researcher" or "main".
        QTest::newRow("two letters in name or id, any case") << "@Ri" << true << QStringList{"writer-01"};
        QTest::newRow("matches the id only") << "@-01" << true << QStringList{"writer-01"};
        QTest::newRow("no match still shows the panel") << "@zz" << true << QStringList{};
        QTest::newRow("a word after the name hides") << "@main hello" << false << QStringList{};
        QTest::newRow("not at the start") << "hi @main" << false << QStringList{};
    }
    void agentPanel()
    {
        QFETCH(QString, text);
        QFETCH(bool, shown);
        QFETCH(QStringList, listed);
        QCOMPARE(ComposerSuggestionRules::showAgentPanel(text, false, agents), shown);
        // Unlike the skills case, this compares the list for hidden rows too, so the filter itself
        // has to return nothing for "@main hello" and "hi @main".
        QCOMPARE(ids(ComposerSuggestionRules::filteredAgents(text, agents)), listed);
    }

    void agentPanelNeedsAgentsAndNoFreshPick()
    {
        // Without agents there is nothing to offer, so even the lone marker keeps the panel shut.
        // The next check shows a fresh pick closing it although "ma" matches an agent.
        QVERIFY(!ComposerSuggestionRules::showAgentPanel(QStringLiteral("@"), false, {}));
        QVERIFY(!ComposerSuggestionRules::showAgentPanel(QStringLiteral("@ma"), true, agents));
    }

    // A known agent followed by a message loses the mention; with no message left after trimming,
    // a greeting is built from what was typed. Hence "@writer-01" becomes "hi, writer-01" and not
    // "hi, Writer".
    void mention_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("name and message: the message alone") << "@Writer draft the intro" << "draft the intro";
        QTest::newRow("name alone greets as typed") << "@Writer" << "hi, Writer";
        QTest::newRow("id matches, greeting keeps the text") << "@writer-01" << "hi, writer-01";
        QTest::newRow("name and only spaces greets") << "@Main   " << "hi, Main";
        QTest::newRow("unknown name sent as typed") << "@nobody hello" << "@nobody hello";
        // The panel ignores case, but resolving a mention does not: "writer" equals neither the
        // name "Writer" nor the id "writer-01", so the text goes out unchanged, marker included.
        QTest::newRow("comparison is case-sensitive") << "@writer hello" << "@writer hello";
        QTest::newRow("no marker") << "plain text" << "plain text";
    }
    void mention()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(ChatSubmissionRules::resolveMention(text, agents), sent);
    }

    // Going by the row names, a snapshot holds the phase, then flags for running, interrupted and
    // a kept plan. The typed commands are tried with the main agent and the phases with the
    // commander.
    void routing_data()
    {
        using Snapshot = std::optional<ChatSubmissionRules::CollabSnapshot>;
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<Snapshot>("collab");
        QTest::addColumn<Route>("route");
        // A value streamed into a row must have exactly the column's type. This named empty
        // optional has it, while a bare std::nullopt would not.
        const Snapshot none;
        QTest::newRow("exit in any case") << "  /EXIT " << "main" << none << Route::Quit;
        // The exit command has to be the whole text after trimming. With another word behind it
        // the text is an ordinary message, so the application does not close on it.
        QTest::newRow("exit with a word is a turn") << "/exit now" << "main" << none << Route::OrdinaryTurn;
        QTest::newRow("collab with a task, any agent") << "/Collab build a site" << "main" << none << Route::CollabStart;
        QTest::newRow("collab alone is a turn") << "/collab" << "main" << none << Route::OrdinaryTurn;
        QTest::newRow("other slash text goes to the core") << "/help" << "main" << none << Route::OrdinaryTurn;
        QTest::newRow("commander without a collaboration") << "hello" << "commander" << none
                                                           << Route::CommanderIntentCheck;
        // Compare this with the kept-plan row below: the phase is the same, but a set fourth flag
        // together with "go" leads to the approval route.
        QTest::newRow("clarifying") << "blue" << "commander" << Snapshot({"clarifying", false})
                                    << Route::CommanderClarify;
        QTest::newRow("awaiting approval") << "OK" << "commander" << Snapshot({"awaitingApproval", true})
                                           << Route::CommanderApproval;
        // Back in the discussion of a plan: "go" still reaches the approval, which starts it.
        QTest::newRow("discussing a kept plan") << "go" << "commander" << Snapshot({"clarifying", false, false, true})
                                                << Route::CommanderApproval;
        QTest::newRow("executing and running") << "skip 2" << "commander" << Snapshot({"executing", true})
                                               << Route::CommanderFollowUp;
        QTest::newRow("completed, not running") << "again" << "commander" << Snapshot({"completed", false})
                                                 << Route::CommanderIntentCheck;
        // Running alone does not make a follow-up: this row is running and still goes to the
        // intent check, while an executing collaboration gets the follow-up route both when
        // running and when interrupted.
        QTest::newRow("researching") << "wait" << "commander" << Snapshot({"researching", true})
                                     << Route::CommanderIntentCheck;
        QTest::newRow("executing, interrupted") << "retry #1" << "commander"
                                                << Snapshot({"executing", false, true}) << Route::CommanderFollowUp;
    }
    void routing()
    {
        QFETCH(QString, text);
        QFETCH(QString, agent);
        // The type is written out because the Snapshot alias exists only inside the data slot.
        QFETCH(std::optional<ChatSubmissionRules::CollabSnapshot>, collab);
        QFETCH(Route, route);
        QCOMPARE(ChatSubmissionRules::route(text, agent, collab), route);
    }

    void approvalAndResetWords()
    {
        // The word must be the entire text: "OK" approves and "ok then" does not. The reset words
        // follow the same rule, as "/new chat" shows.
        QVERIFY(ChatSubmissionRules::isApprovalWord(QStringLiteral("OK")));
        QVERIFY(ChatSubmissionRules::isApprovalWord(QStringLiteral("确认")));
        QVERIFY(!ChatSubmissionRules::isApprovalWord(QStringLiteral("ok then")));
        QVERIFY(ChatSubmissionRules::clearsChatAfterTurn(QStringLiteral("/RESET")));
        QVERIFY(!ChatSubmissionRules::clearsChatAfterTurn(QStringLiteral("/new chat")));
        // All blanks between the command and the task are dropped, so the task starts at its first
        // word.
        QCOMPARE(ChatSubmissionRules::collabTask(QStringLiteral("/collab   write docs")), QStringLiteral("write docs"));
    }

    void historyRecordsNewestLastWithoutDuplicatesUpToTwenty()
    {
        ChatQueryHistory history;
        history.record(QStringLiteral("first"));
        history.record(QStringLiteral("second"));
        // Recording a text again moves it to the newest end instead of storing it twice, which
        // gives second, first.
        history.record(QStringLiteral("first"));
        QCOMPARE(history.entries(), QStringList({"second", "first"}));
        for (int i = 0; i < 20; ++i)
            history.record(QStringLiteral("text %1").arg(i));
        // Two entries plus twenty new ones make 22, so the cap of twenty pushes out the two oldest
        // and "text 0" becomes the first.
        QCOMPARE(history.entries().size(), 20);
        QCOMPARE(history.entries().first(), QStringLiteral("text 0"));

        TestHome home;
        QSettings settings(home.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
        // Saving and loading go through the same QSettings object, so the comparison does not
        // depend on when the file is flushed to disk.
        history.save(settings);
        QCOMPARE(ChatQueryHistory::load(settings).entries(), history.entries());
    }

    void historyRecall_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("keys"); // U = Up, D = Down
        QTest::addColumn<QStringList>("shown"); // "-" = key passed on
        // The index counts from the oldest entry, and -1 means that no recall is under way. With
        // a, b, c, the first Up lands on 2, the second on 1 and the third on 0.
        QTest::addColumn<int>("index");
        QTest::newRow("up, up, up stops at the oldest") << "" << "UUU" << QStringList{"c", "b", "a"} << 0;
        // Two Ups reach b, one Down returns to c at index 2, and the next Down steps past the
        // newest entry and ends the recall.
        QTest::newRow("down walks back and clears past the newest")
            << "" << "UUDD" << QStringList{"c", "b", "c", ""} << -1;
        QTest::newRow("typed text: up moves the caret") << "draft" << "U" << QStringList{"-"} << -1;
        QTest::newRow("down while not browsing passes") << "" << "D" << QStringList{"-"} << -1;
    }
    void historyRecall()
    {
        QFETCH(QString, typed);
        QFETCH(QString, keys);
        QFETCH(QStringList, shown);
        QFETCH(int, index);
        ChatQueryHistory history(QStringList{"a", "b", "c"});
        QString composer = typed;
        QStringList seen;
        // An empty optional means the history does not take the key, so the composer keeps its
        // text. A recalled text must be put back into the composer, because the next Up is judged
        // by what the composer then holds.
        for (QChar key : keys) {
            const std::optional<QString> recalled = key == u'U' ? history.recallOlder(composer) : history.recallNewer();
            seen << recalled.value_or(QStringLiteral("-"));
            if (recalled)
                composer = *recalled;
        }
        QCOMPARE(seen, shown);
        QCOMPARE(history.index(), index);
    }

    void emptyHistoryPassesUp()
    {
        ChatQueryHistory history;
        QVERIFY(!history.recallOlder(QString()));
    }

    void pendingQueueKeepsOrderPerSession()
    {
        PendingComposerQueue queue;
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        // A message without a session is refused, since the queue is kept per session and would
        // have nowhere to put it.
        QVERIFY(!queue.enqueue(std::nullopt, QStringLiteral("lost"), {}));
        const auto first = queue.enqueue(a, QStringLiteral("one"), {});
        queue.enqueue(a, QStringLiteral("two"), {});
        // An attachment is enough: a message with no text is accepted when it carries a URL.
        const auto third = queue.enqueue(a, QString(), {QUrl(QStringLiteral("file:///tmp/x.png"))});
        queue.enqueue(b, QStringLiteral("other chat"), {});

        // Promoting moves the message to the front and leaves the others in their order, so the
        // takes below yield third, first, two.
        QVERIFY(queue.promote(a, third->id));
        QCOMPARE(queue.messages(a).first().id, third->id);
        QCOMPARE(queue.takeFirst(a)->id, third->id);
        QCOMPARE(queue.takeFirst(a)->id, first->id);
        QCOMPARE(queue.takeFirst(a)->text, QStringLiteral("two"));
        // Taking the last message also removes the session's entry, so a session found in the map
        // has messages waiting. A further take returns an empty optional.
        QVERIFY(!queue.bySession().contains(a));
        QVERIFY(!queue.takeFirst(a));
        QCOMPARE(queue.messages(b).size(), 1);
    }

    void pendingQueueDeleteAndPrune()
    {
        PendingComposerQueue queue;
        const QUuid a = QUuid::createUuid();
        const QUuid gone = QUuid::createUuid();
        const auto only = queue.enqueue(a, QStringLiteral("one"), {});
        queue.enqueue(gone, QStringLiteral("never sent"), {});
        QVERIFY(!queue.promote(gone, only->id)); // only the given session is searched
        // The id belongs to the other session, so this removes nothing there, and the message in
        // the first session survives.
        queue.remove(gone, only->id);
        QCOMPARE(queue.messages(a).size(), 1);
        // Pruning drops the sessions not named in the argument together with their unsent
        // messages.
        queue.keepOnly({a});
        QVERIFY(!queue.bySession().contains(gone));
        queue.remove(a, only->id);
        QVERIFY(queue.bySession().isEmpty());
    }

    void modelButtonLabel_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("label");
        QTest::newRow("default's short name") << "" << "quorvex/glm-5" << "glm-5";
        QTest::newRow("unknown default") << "" << "-" << "Model";
        // The label is what follows the last slash, so both leading parts of
        // "openrouter/meta/llama-4" go. Cutting at the first slash would leave "meta/llama-4".
        QTest::newRow("chosen wins, last slash") << "openrouter/meta/llama-4" << "quorvex/glm-5" << "llama-4";
    }
    void modelButtonLabel()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, fallback);
        QFETCH(QString, label);
        QCOMPARE(ComposerModelRules::buttonLabel(chosen, fallback), label);
    }

    void modelPanelRows()
    {
        const QList<ComposerModelGroup> groups{
            {QStringLiteral("quorvex"), QStringLiteral("Quorvex"),
             {{QStringLiteral("q1"), QStringLiteral("quorvex/glm-5"), {}, QStringLiteral("quorvex/glm-5")}}},
            {QStringLiteral("empty"), QStringLiteral("Empty"), {}},
            {QStringLiteral("custom"), QStringLiteral("Custom"),
             {{QStringLiteral("c1"), QStringLiteral("glm-5 mirror"), {}, QStringLiteral("quorvex/glm-5")}}},
        };
        // Nothing is chosen here, so the default decides the selection. Rows 0 and 2 are headers,
        // 1 and 3 their models; both models carry the same runtime id in their last field, and
        // that id, not the entry's own, is compared.
        QList<ComposerRow> rows = ComposerModelRules::panelRows(groups, QString(), QStringLiteral("quorvex/glm-5"));
        QCOMPARE(rows.size(), 4); // the empty group shows not even its header
        QCOMPARE(rows.at(0).kind, ComposerRowKind::ModelHeader);
        QCOMPARE(rows.at(0).count, 1);
        QVERIFY(rows.at(1).isSelected && rows.at(3).isSelected); // same runtime id in two groups

        // The chosen model is in no group, yet it gets a selected row of its own at the front,
        // titled by its short name. Otherwise the panel would show no selection.
        rows = ComposerModelRules::panelRows(groups, QStringLiteral("local/qwen"), QStringLiteral("-"));
        QCOMPARE(rows.first().title, QStringLiteral("qwen"));
        QVERIFY(rows.first().isSelected);
        QVERIFY(!rows.at(2).isSelected);
        QCOMPARE(ComposerModelRules::panelRows({}, QString(), QStringLiteral("-")).size(), 0);
    }

    void agentPickerOptions()
    {
        const QList<ModelOption> models{{QStringLiteral("p/a"), QStringLiteral("p/a"), {}, QStringLiteral("p/a")}};
        using Option = ComposerModelRules::PickerOption;
        // The current model is missing from the list, so it is inserted after the default entry as
        // "z" with its full id as value. The parentheses around the expected list keep its commas
        // from splitting the macro's arguments.
        QCOMPARE(ComposerModelRules::agentPickerOptions(QStringLiteral("Default"), QStringLiteral("x/y/z"), models),
                 (QList<Option>{{"Default", ""}, {"z", "x/y/z"}, {"a", "p/a"}}));
        // Here the current model is already listed, so no extra entry appears: the default and "a"
        // make two.
        QCOMPARE(ComposerModelRules::agentPickerOptions(QStringLiteral("Default"), QStringLiteral("p/a"), models).size(), 2);
    }

    // The track is 300 wide in each row. Six efforts give segments of 50, so 125 / 50 = 2.5 falls
    // into segment 2; two efforts give 150, so 160 falls into segment 1. Positions outside the
    // track clamp to the first or last segment.
    void effortSlider_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("segment");
        QTest::newRow("two efforts, past the middle") << 160.0 << 2 << 1;
        QTest::newRow("third of six") << 125.0 << 6 << 2;
        QTest::newRow("beyond the left end") << -40.0 << 6 << 0;
        QTest::newRow("beyond the right end") << 900.0 << 6 << 5;
    }
    void effortSlider()
    {
        QFETCH(double, x);
        QFETCH(int, count);
        QFETCH(int, segment);
        // The -1 stands for a missing segment and matches no row, so an empty result fails the
        // comparison.
        QCOMPARE(EffortSliderGeometry::segmentAt(x, 300, count).value_or(-1), segment);
    }

    void effortSliderEdges()
    {
        // A track without width has no segments, so the result is empty rather than a division by
        // zero.
        QVERIFY(!EffortSliderGeometry::segmentAt(10, 0, 3));
        // The centre lies half a segment past its start: (2 + 0.5) * 50 = 125.
        QCOMPARE(EffortSliderGeometry::segmentCentre(2, 300, 6), 125.0);
        QCOMPARE(EffortSliderGeometry::segmentCentre(-1, 300, 6), 25.0); // an effort not offered sits first
        // A thumb 20 wide needs 10 on either side to stay inside the track, so its centre is held
        // between 10 and 290.
        QCOMPARE(EffortSliderGeometry::clampedThumbCentre(-5, 300, 20), 10.0);
        QCOMPARE(EffortSliderGeometry::clampedThumbCentre(400, 300, 20), 290.0);
    }

    // The image as PNG when it encodes; otherwise the clipboard's bytes as they came.
    void pastedImageFile_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<QByteArray>("clipboardBytes");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("isPng");
        QImage red(4, 3, QImage::Format_ARGB32);
        red.fill(Qt::red);
        // QByteArrayLiteral takes its length from the literal, so the embedded zero byte stays
        // part of the data instead of ending it.
        const QByteArray tiff = QByteArrayLiteral("II*\0not a picture Qt can read");
        QTest::newRow("image") << red << QByteArray() << true << true;
        QTest::newRow("image beside the raw bytes") << red << tiff << true << true;
        QTest::newRow("raw bytes that do not decode") << QImage() << tiff << true << false;
        QTest::newRow("nothing to write") << QImage() << QByteArray() << false << false;
    }

    void pastedImageFile()
    {
        QFETCH(QImage, image);
        QFETCH(QByteArray, clipboardBytes);
        QFETCH(bool, written);
        QFETCH(bool, isPng);
        // The home has to exist before folder() is called, because the path expected below lies
        // inside it.
        TestHome home;
        const auto path = PastedImageStore::write(image, clipboardBytes, PastedImageStore::folder(), 1765880000123);
        QCOMPARE(path.has_value(), written);
        // A refused write must leave no file behind. The early return is also needed because the
        // path is empty and is dereferenced below.
        if (!written) {
            QVERIFY(QDir(PastedImageStore::folder()).isEmpty());
            return;
        }
        // The last argument of write becomes the number in the file name. The name ends in .png
        // even for raw clipboard bytes, so the content has to be checked separately.
        QCOMPARE(*path, home.filePath(QStringLiteral(".orvane/uploads/paste_1765880000123.png")));
        if (isPng)
            QCOMPARE(QImageReader(*path).format(), QByteArray("png"));
        else
            QCOMPARE(home.readFile(QStringLiteral(".orvane/uploads/paste_1765880000123.png")), clipboardBytes);
    }

    void aPasteThatCannotBeWrittenIsAnError()
    {
        TestHome home;
        // A plain file occupies the path of the uploads folder, so the folder cannot be created
        // and the write has to report failure through an empty result.
        home.writeFile(QStringLiteral(".orvane/uploads"), "a file where the folder goes");
        QImage image(1, 1, QImage::Format_RGB32);
        QVERIFY(!PastedImageStore::write(image, {}, PastedImageStore::folder(), 1).has_value());
    }

    void rowModelUpdatesInPlaceOrResets()
    {
        ComposerRowListModel model;
        // The tester watches the model's signals from here on and reports broken model rules as
        // test failures, so it is attached before the first rows arrive.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows({{ComposerRowKind::Slash, "/model", "/model", {}, {}, 0, false},
                       {ComposerRowKind::Slash, "/models", "/models", {}, {}, 0, false}});
        // The spies start after the initial fill, so its signals do not enter the counts below.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The keys and their order are unchanged and only the selection of the first row differs,
        // so one dataChanged is enough and views keep their state. The different set of keys
        // further down forces a reset.
        model.setRows({{ComposerRowKind::Slash, "/model", "/model", {}, {}, 0, true},
                       {ComposerRowKind::Slash, "/models", "/models", {}, {}, 0, false}});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(reset.size(), 0);
        model.setRows({{ComposerRowKind::Slash, "/help", "/help", {}, {}, 0, false}});
        QCOMPARE(reset.size(), 1);
        QCOMPARE(model.data(model.index(0), ComposerRowListModel::TitleRole).toString(), QStringLiteral("/help"));
    }

    void keyedRefreshes_data()
    {
        QTest::addColumn<KeyedListModelFactory>("factory");
        // The explicit conversion gives the streamed value the column's exact type; a bare
        // function pointer would not match it.
        QTest::newRow("composer rows") << KeyedListModelFactory(composerRows);
        QTest::newRow("model picker options") << KeyedListModelFactory(modelPickerOptions);
    }

    void keyedRefreshes()
    {
        QFETCH(KeyedListModelFactory, factory);
        // The owner is declared in the slot so that it outlives the check and then deletes the
        // model the factory parented to it.
        QObject owner;
        checkKeyedRefreshes(factory(&owner));
    }
};

// Runs with a core application only, which suffices because QImage and the list models need no
// window system. The moc output is included after it because the class with Q_OBJECT is defined in
// this source file.
QTEST_GUILESS_MAIN(tst_ChatComposerRules)
#include "tst_ChatComposerRules.moc"
