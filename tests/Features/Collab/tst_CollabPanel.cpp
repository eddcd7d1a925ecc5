/*
 * Checks the collaboration panel without opening a window. Most tests go through a harness that
 * stands for the engine: a test edits a plain state value, calls show() to present it together
 * with a set of callbacks, and then reads what the panel's parts make of it. A setting changed in
 * the panel travels back through a callback, lands in the same state and is presented again, so
 * both directions are covered. Editing the state alone reaches nothing until show() is called. The
 * time-out parser, the menu label and the row model are also tested directly, without the harness.
 */
#include "KeyedListModelCheck.h"
#include "TestHome.h"

#include "Features/Collab/Models/CollabSession.h"
#include "Features/Collab/Panel/CollabPanelHistory.h"
#include "Features/Collab/Panel/CollabPanelPlanning.h"
#include "Features/Collab/Panel/CollabPanelRowsModel.h"
#include "Features/Collab/Panel/CollabPanelSettings.h"
#include "Features/Collab/Panel/CollabPanelTasks.h"
#include "Features/Collab/Panel/CollabPanelViewModel.h"
#include "Features/Collab/Panel/CollabSessionLabel.h"
#include "Features/Collab/Panel/CustomTimeout.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace Qt::StringLiterals;

namespace {

// The id and the creation time are fixed because tests rely on them: the menu labels expect "03/14
// 09:05" and the history test opens "collab-1". Sessions built here share that id, so a list of
// several would need other ids.
CollabSession sessionWith(const QString &description, CollabPhase phase)
{
    CollabSession session;
    session.id = u"collab-1"_s;
    session.taskDescription = description;
    // Built in the system's own time zone, so the labels can expect 09:05 on a machine in any
    // zone.
    session.createdAt = QDateTime(QDate(2026, 3, 14), QTime(9, 5), QTimeZone::systemTimeZone());
    session.phase = phase;
    return session;
}

// The title follows from the id, so id 2 gives "Task 2"; the id is also the key under which a test
// files the task's progress.
CollabSubTask subtask(qint64 id, CollabTaskStatus::Kind kind)
{
    CollabSubTask task;
    task.id = id;
    task.title = u"Task %1"_s.arg(id);
    task.status.kind = kind;
    return task;
}

// A panel over a state the test sets, recording the configurations it is given.
struct PanelHarness
{
    CollabPanelViewModel panel{CollabPanelOperations{}};
    // Edited freely by a test; the panel learns of it at the next show().
    CollabPanelState state;
    // One entry per save, in order, so its size tells how often the panel saved and its last entry
    // what was saved.
    QList<CommanderConfig> savedConfigs;
    int confirmations = 0;

    // Presents the default state first, so a test begins with a panel that already has a
    // configuration and callbacks.
    PanelHarness() { show(); }

    // Can be called as often as needed; each call hands over the whole state and a new set of
    // callbacks. They capture this harness by address, so it must stay where it was built and
    // outlive its use by the panel.
    void show()
    {
        CollabPanelActions actions;
        // Answers as an engine would: records the configuration, takes it into the state and
        // presents it again, all before the panel's own call returns. Without the last two steps
        // the settings would go on showing the old values.
        actions.setConfig = [this](const CommanderConfig &config) {
            savedConfigs << config;
            state.config = config;
            show();
        };
        // Counts the call and leaves the state alone; a test that wants a running engine sets
        // isRunning itself.
        actions.confirmAndExecute = [this] { ++confirmations; };
        panel.present(state, actions);
    }
};

} // namespace

// The panel's own logic: the custom time-out, the menu labels, the settings
// it saves and what it shows of the engine's state.
class tst_CollabPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Hours typed as text against the seconds expected, hours times 3600. Blanks at either end are
    // refused rather than trimmed, and half an hour is the least accepted.
    void customTimeoutSeconds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds"); // -1: refused
        QTest::newRow("half an hour") << u"0.5"_s << 1800;
        QTest::newRow("below half an hour") << u"0.4"_s << -1;
        QTest::newRow("leading blank") << u" 2"_s << -1;
        QTest::newRow("leading tab") << u"\t2"_s << -1;
        QTest::newRow("trailing blank") << u"2 "_s << -1;
        QTest::newRow("decimal comma") << u"1,5"_s << -1;
        QTest::newRow("plus sign") << u"+3"_s << 10800;
        QTest::newRow("exponent") << u"1e1"_s << 36000;
        // 2.0001 hours are 7200.36 seconds, of which the whole 7200 are kept.
        QTest::newRow("fraction of a second dropped") << u"2.0001"_s << 7200;
        QTest::newRow("quarter hours") << u"1.25"_s << 4500;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("word") << u"two"_s << -1;
        QTest::newRow("not a number") << u"nan"_s << -1;
        QTest::newRow("infinite") << u"inf"_s << -1;
        QTest::newRow("beyond the stored range") << u"1e20"_s << -1;
        // 596524 * 3600 is 2147486400, more than the largest int, 2147483647. One hour less gives
        // 2147482800, which fits, so this row and the next sit on both sides of the limit.
        QTest::newRow("just beyond int seconds") << u"596524"_s << -1;
        QTest::newRow("largest whole hours stored") << u"596523"_s << 596523 * 3600;
    }

    void customTimeoutSeconds()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        const std::optional<int> parsed = CustomTimeout::seconds(text);
        // A refused text comes back as an empty optional and is turned into the table's -1, which
        // no accepted text can give.
        QCOMPARE(parsed.value_or(-1), seconds);
    }

    void customTimeoutPrefill_data()
    {
        // In seconds. The text is the value over 3600 with at most one decimal: 1000 gives 0.27...
        // and so "0.3", 4000 gives 1.11... and so "1.1", and 7200 gives "2" without a decimal.
        QTest::addColumn<int>("agentTimeout");
        QTest::addColumn<QString>("text"); // empty: the field is left alone
        QTest::newRow("one decimal") << 1000 << u"0.3"_s;
        QTest::newRow("half hours") << 5400 << u"1.5"_s;
        QTest::newRow("whole hours") << 7200 << u"2"_s;
        QTest::newRow("a preset") << 1200 << QString();
        QTest::newRow("the longest preset") << 3600 << QString();
        QTest::newRow("rounded to one decimal") << 4000 << u"1.1"_s;
    }

    void customTimeoutPrefill()
    {
        QFETCH(int, agentTimeout);
        QFETCH(QString, text);
        // The function on its own first; the rest of the test checks that the settings follow it.
        QCOMPARE(CustomTimeout::prefill(agentTimeout).value_or(QString()), text);

        PanelHarness harness;
        // A marker no row expects. If it is still there after the prefill the field was left
        // alone, which an empty field could not show.
        harness.panel.settings()->setCustomTimeoutHours(u"9"_s);
        harness.state.config.agentTimeout = agentTimeout;
        // The time-out has to be presented before the prefill, which works from the configuration
        // the panel holds.
        harness.show();
        harness.panel.settings()->prefillCustomTimeout();
        QCOMPARE(harness.panel.settings()->customTimeoutHours(), text.isEmpty() ? u"9"_s : text);
    }

    void sessionMenuLabel_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("isCurrent");
        QTest::addColumn<QString>("label");
        // Exactly as long as a description may be before it is cut. One more character, and the
        // label keeps these twenty and adds three dots.
        const QString twenty = u"abcdefghijklmnopqrst"_s;
        QTest::newRow("20 characters whole") << twenty << int(CollabPhase::Executing) << false
                                             << u"03/14 09:05 abcdefghijklmnopqrst [running]"_s;
        QTest::newRow("21 characters cut") << twenty + u"u"_s << int(CollabPhase::Executing) << false
                                           << u"03/14 09:05 abcdefghijklmnopqrst... [running]"_s;
        QTest::newRow("current") << u"Fix"_s << int(CollabPhase::Completed) << true
                                 << u"[current] 03/14 09:05 Fix [done]"_s;
        QTest::newRow("verifying") << u"Fix"_s << int(CollabPhase::Verifying) << false << u"03/14 09:05 Fix [verify]"_s;
        QTest::newRow("summarizing") << u"Fix"_s << int(CollabPhase::Summarizing) << false
                                     << u"03/14 09:05 Fix [summary]"_s;
        // The phases before execution share one tag. Their raw values name the rows, so a failure
        // tells which phase broke.
        for (CollabPhase phase : {CollabPhase::Clarifying, CollabPhase::Researching, CollabPhase::Decomposing,
                                  CollabPhase::AwaitingApproval})
            QTest::addRow("%s", qPrintable(CollabPhases::rawValue(phase)))
                << u"Fix"_s << int(phase) << false << u"03/14 09:05 Fix [prep]"_s;
    }

    void sessionMenuLabel()
    {
        QFETCH(QString, description);
        QFETCH(int, phase);
        QFETCH(bool, isCurrent);
        QFETCH(QString, label);
        // The phase travels through the table as an int and is cast back here.
        QCOMPARE(CollabSessionLabel::sessionMenuLabel(sessionWith(description, CollabPhase(phase)), isCurrent), label);
    }

    // Every change of a setting goes to the engine, which saves it; a preset
    // and the reset empty the custom field, a refused entry changes nothing.
    void settingsChangesAreSavedAtOnce()
    {
        PanelHarness harness;
        // Typed first so that the preset has something to clear. Typing alone saves nothing: the
        // count below is 1 after both calls.
        harness.panel.settings()->setCustomTimeoutHours(u"3"_s);
        harness.panel.settings()->chooseAgentTimeout(2700);
        QCOMPARE(harness.savedConfigs.size(), 1);
        QCOMPARE(harness.panel.settings()->agentTimeout(), 2700);
        QCOMPARE(harness.panel.settings()->customTimeoutHours(), QString());

        // Each choice is a save of its own, so two of them take the count from 1 to 3.
        harness.panel.settings()->chooseMaxConcurrency(3);
        harness.panel.settings()->chooseProgressHistoryLimit(5000);
        QCOMPARE(harness.savedConfigs.size(), 3);
        QCOMPARE(harness.savedConfigs.last().maxConcurrency, 3);
        QCOMPARE(harness.savedConfigs.last().progressHistoryLimit, 5000);

        // Out of range, so applying it must leave the count at 3.
        harness.panel.settings()->setCustomTimeoutHours(u"1e20"_s);
        QVERIFY(!harness.panel.settings()->customTimeoutValid());
        harness.panel.settings()->applyCustomTimeout();
        QCOMPARE(harness.savedConfigs.size(), 3);

        // An entry that is applied stays in the field, unlike one replaced by a preset; 0.5 hours
        // become 1800 seconds.
        harness.panel.settings()->setCustomTimeoutHours(u"0.5"_s);
        QVERIFY(harness.panel.settings()->customTimeoutValid());
        harness.panel.settings()->applyCustomTimeout();
        QCOMPARE(harness.panel.settings()->agentTimeout(), 1800);
        QCOMPARE(harness.panel.settings()->customTimeoutHours(), u"0.5"_s);

        // Saving takes over a typed time-out that was not applied before, 3 hours as 10800
        // seconds, and closes the popover.
        harness.panel.settings()->setShowConfigPopover(true);
        harness.panel.settings()->setCustomTimeoutHours(u"3"_s);
        harness.panel.settings()->saveConfig();
        QCOMPARE(harness.panel.settings()->agentTimeout(), 10800);
        QVERIFY(!harness.panel.settings()->showConfigPopover());

        // Opened again because the save closed it. The reset restores the whole default
        // configuration but leaves the popover open.
        harness.panel.settings()->setShowConfigPopover(true);
        harness.panel.settings()->resetConfig();
        QCOMPARE(harness.savedConfigs.last(), CommanderConfig());
        QCOMPARE(harness.panel.settings()->customTimeoutHours(), QString());
        QVERIFY(harness.panel.settings()->showConfigPopover());
    }

    void requirementsText_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("phase");
        QTest::addColumn<QString>("text");
        // The context in the test is "abcde", five characters. A limit of 5 shows it whole, 4
        // gives "abcd...", and -3 is taken as 0, which leaves the dots alone.
        QTest::newRow("as long as the limit") << 5 << int(CollabPhase::Researching) << u"abcde"_s;
        QTest::newRow("one longer") << 4 << int(CollabPhase::Researching) << u"abcd..."_s;
        QTest::newRow("negative limit counts as none") << -3 << int(CollabPhase::Researching) << u"..."_s;
        // The limit of 500 would show the whole text, so the empty result comes from the phase.
        QTest::newRow("still clarifying") << 500 << int(CollabPhase::Clarifying) << QString();
    }

    void requirementsText()
    {
        QFETCH(int, limit);
        QFETCH(int, phase);
        QFETCH(QString, text);
        PanelHarness harness;
        // The phase is held both in the session and in the state, and the two are kept equal here.
        harness.state.session = sessionWith(u"Fix"_s, CollabPhase(phase));
        harness.state.session->taskContext = u"abcde"_s;
        harness.state.phase = CollabPhase(phase);
        harness.state.config.taskContextDisplayLimit = limit;
        harness.show();
        QCOMPARE(harness.panel.planning()->requirementsText(), text);
    }

    // While the engine runs, "Confirm & Execute" is off and starts nothing.
    void confirmStartsNothingWhileRunning()
    {
        PanelHarness harness;
        harness.state.session = sessionWith(u"Fix"_s, CollabPhase::AwaitingApproval);
        harness.state.phase = CollabPhase::AwaitingApproval;
        harness.show();
        QVERIFY(harness.panel.planning()->canConfirm());
        // Called directly, as a button would do. The second call further down shows that the
        // method itself refuses while the engine runs, whatever the button looks like.
        harness.panel.planning()->confirmAndExecute();
        QCOMPARE(harness.confirmations, 1);

        harness.state.isRunning = true;
        harness.show();
        QVERIFY(!harness.panel.planning()->canConfirm());
        harness.panel.planning()->confirmAndExecute();
        // Still 1 from the first confirmation.
        QCOMPARE(harness.confirmations, 1);
    }

    // A task card's progress: shown only for a running sub-task whose entry
    // has something to say; the last six lines, an empty last line counted.
    void taskProgressRows()
    {
        PanelHarness harness;
        const QDateTime start(QDate(2026, 3, 14), QTime(9, 0), QTimeZone::utc());
        // A clock standing 42 seconds after the start makes the running time exactly "42s". It is
        // set before show(), which builds the rows.
        harness.panel.tasks()->setClock([start] { return start.addSecs(42); });
        harness.state.session = sessionWith(u"Fix"_s, CollabPhase::Executing);
        harness.state.session->subtasks = {subtask(1, CollabTaskStatus::Kind::inProgress),
                                           subtask(2, CollabTaskStatus::Kind::inProgress)};
        TaskProgressInfo info;
        info.startTime = start;
        // Splitting at the line feeds gives eight pieces, "1" to "7" and an empty one after the
        // last feed. The last six are "3" to "7" and the empty one.
        info.agentProgress = u"1\n2\n3\n4\n5\n6\n7\n"_s;
        info.outputLineCount = 3;
        info.discoveredFiles = {u"notes.md"_s};
        info.lastOutputTime = start;
        // Filed under sub-task 1. Sub-task 2 is in progress as well but has no entry, so its card
        // must show no progress.
        harness.state.taskProgress.insert(1, info);
        harness.show();

        const QList<QVariantMap> &rows = harness.panel.tasks()->cards()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(u"showsProgress"_s).toBool(), true);
        QCOMPARE(rows.at(0).value(u"progressLines"_s).toStringList(),
                 (QStringList{u"3"_s, u"4"_s, u"5"_s, u"6"_s, u"7"_s, QString()}));
        QCOMPARE(rows.at(0).value(u"runningText"_s).toString(), u"42s"_s);
        QCOMPARE(rows.at(0).value(u"showsAgentRunning"_s).toBool(), false);
        QCOMPARE(rows.at(1).value(u"showsProgress"_s).toBool(), false);
    }

    // A change reaches only the part that shows it: a progress tick moves
    // the task cards alone, a setting the settings alone, a run the header
    // and the planning card.
    void partsTellOnlyTheirOwnChanges()
    {
        PanelHarness harness;
        const QDateTime start(QDate(2026, 3, 14), QTime(9, 0), QTimeZone::utc());
        // A standing clock keeps the running time equal from one show() to the next, so it adds no
        // change of its own to the counts.
        harness.panel.tasks()->setClock([start] { return start.addSecs(10); });
        harness.state.session = sessionWith(u"Fix"_s, CollabPhase::Executing);
        harness.state.session->subtasks = {subtask(1, CollabTaskStatus::Kind::inProgress)};
        harness.state.phase = CollabPhase::Executing;
        harness.show();
        // The spies are set up after the first full state was presented, so they count just the
        // changes made below. The counts add up over the test and are not reset between steps.
        QSignalSpy header(&harness.panel, &CollabPanelViewModel::stateChanged);
        QSignalSpy planning(harness.panel.planning(), &CollabPanelPlanning::changed);
        QSignalSpy history(harness.panel.history(), &CollabPanelHistory::changed);
        QSignalSpy settings(harness.panel.settings(), &CollabPanelSettings::configChanged);
        // Watches for changes in place: a model that reset itself would send modelReset, and this
        // count would stay 0.
        QSignalSpy cards(harness.panel.tasks()->cards(), &QAbstractItemModel::dataChanged);

        TaskProgressInfo info;
        info.startTime = start;
        info.agentProgress = u"Reading the sources"_s;
        harness.state.taskProgress.insert(1, info);
        harness.show();
        QCOMPARE(cards.count(), 1);
        QCOMPARE(harness.panel.tasks()->cards()->rows().at(0).value(u"showsProgress"_s).toBool(), true);
        // Counts cannot be negative, so a sum of 0 means that each of them is 0.
        QCOMPARE(header.count() + planning.count() + history.count() + settings.count(), 0);

        // Goes through setConfig and back by show(), so one choice presents the whole state once
        // more, yet only the settings may report it.
        harness.panel.settings()->chooseMaxConcurrency(4);
        QCOMPARE(settings.count(), 1);
        QCOMPARE(harness.panel.settings()->maxConcurrency(), 4);
        QCOMPARE(header.count() + planning.count() + history.count(), 0);

        harness.state.isRunning = true;
        harness.show();
        QCOMPARE(header.count(), 1);
        QCOMPARE(planning.count(), 1);
        QVERIFY(harness.panel.isRunning());
        QVERIFY(!harness.panel.planning()->canConfirm());
        QCOMPARE(history.count(), 0);
        // Still the one change from the choice of concurrency.
        QCOMPARE(settings.count(), 1);
    }

    // A collaboration whose file could not be read is listed after the
    // readable ones, counted, and cannot be opened.
    void unreadableCollaborationsAreListed()
    {
        PanelHarness harness;
        int switches = 0;
        harness.state.sessionHistory = {sessionWith(u"Fix"_s, CollabPhase::Completed)};
        harness.state.unreadableSessions = {{u"collab-2/session.json"_s, u"not a JSON object"_s}};
        // Presented directly, as the harness's own callbacks have none for switching. A later
        // show() would replace these.
        CollabPanelActions actions;
        actions.switchToSession = [&switches](const CollabSession &) { ++switches; };
        harness.panel.present(harness.state, actions);

        QCOMPARE(harness.panel.history()->count(), 2);
        const QList<QVariantMap> &rows = harness.panel.history()->rows()->rows();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(u"isUnreadable"_s).toBool(), false);
        QCOMPARE(rows.at(1).value(u"isUnreadable"_s).toBool(), true);
        // Said in words, without the file's path.
        QCOMPARE(rows.at(1).value(u"taskDescription"_s).toString(),
                 u"A saved collaboration could not be read. Its file was left as it was."_s);
        QCOMPARE(rows.at(1).value(u"menuLabel"_s).toString(), rows.at(1).value(u"taskDescription"_s).toString());
        // The row has an id like the others, but switching to it must not reach the callback.
        harness.panel.history()->switchToSession(rows.at(1).value(u"sessionId"_s).toString());
        QCOMPARE(switches, 0);
        // The id given by sessionWith(), which shows that the callback works and the 0 above was a
        // refusal.
        harness.panel.history()->switchToSession(u"collab-1"_s);
        QCOMPARE(switches, 1);
    }

    void rowsModelRefreshesByKey()
    {
        // Owns the model, which is deleted with it at the end of the test.
        QObject owner;
        auto *model = new CollabPanelRowsModel({"text"}, &owner);
        KeyedListModelProbe probe;
        probe.model = model;
        // The key takes the first role after Qt::UserRole and the names given to the constructor
        // follow in order, so "text" is the second.
        probe.keyRole = Qt::UserRole + 1;
        probe.textRole = Qt::UserRole + 2;
        // Turns the check's plain rows into the maps the model takes. The key must be stored under
        // keyName, since rows are matched by it from one refresh to the next.
        probe.show = [model](const QList<KeyedRow> &rows) {
            QList<QVariantMap> maps;
            for (const KeyedRow &row : rows)
                maps << QVariantMap{{CollabPanelRowsModel::keyName, row.key}, {u"text"_s, row.text}};
            model->setRows(maps);
        };
        checkKeyedRefreshes(probe);
    }

private:
    // Created with the test object, before the first test runs, and kept until the last has ended.
    TestHome m_home;
};

// Runs on a core application without a GUI, so nothing here may open a window.
QTEST_GUILESS_MAIN(tst_CollabPanel)
#include "tst_CollabPanel.moc"
