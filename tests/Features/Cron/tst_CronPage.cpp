/*
 * Runs the scheduled-jobs page's view model against a fake host, so that an add, a toggle or a
 * removal can be judged by what the page asked for. A test hands the host's callbacks to a
 * CronPageViewModel, acts on the page or on its add draft, then reads back the recorded command
 * lines, busy marks, chat names and errors. Calls whose names begin with "start" return before
 * their outcome can be relied on, so those tests wait on a recorded mark or a draft property. The
 * host is declared before the page, because the callbacks point into it and it has to be destroyed
 * last.
 */
#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// One job in each state, with ids that name the state, so that a toggle can be checked in both
// directions.
const QString jobsOutput = uR"({"jobs": [
    {"id": "on", "name": "Morning", "schedule": "0 9 * * *", "enabled": true},
    {"id": "off", "name": "Sweep", "schedule": "*/5 * * * *", "enabled": false}
]})"_s;

// Answers every command line with the job list, recording the lines and the
// busy marks the page set.
struct FakeHost
{
    QStringList commands;
    QList<bool> busyMarks;
    QStringList boundNames;
    QStringList errors;
    // What an add line answers; the list command always lists the jobs.
    ShellResult addAnswer{u"{\"id\": \"new\"}"_s, 0, false};

    // The callbacks capture this host by pointer, so it must stay where it is while the page
    // lives. A later change to `addAnswer` is still seen, since it is read when the command runs.
    CronPageOperations operations()
    {
        CronPageOperations ops;
        // The spaces round "cron add" make it match whole words inside a longer line. A line
        // without it, whether a change or a list, gets the job list with exit code 0.
        ops.core.runCommand = [this](QString command, double) -> QCoro::Task<ShellResult> {
            commands.append(command);
            co_return command.contains(u" cron add "_s) ? addAnswer : ShellResult{jobsOutput, 0, false};
        };
        ops.saveConversation = [this](const QString &name, const QString &, const QUuid &) {
            boundNames.append(name);
        };
        ops.openConversation = [](const CronJobInfo &) {};
        ops.loadAgents = [] { return QList<AgentOption>{}; };
        ops.setBusy = [this](bool busy) { busyMarks.append(busy); };
        ops.core.showError = [this](const QString &error) { errors.append(error); };
        ops.core.showSuccess = [](const QString &) {};
        return ops;
    }
};

// The page addresses rows by the job's own `id`, not by the cron id in the output, so a test has
// to look it up after a load. An unknown cron id gives an empty string.
QString rowId(const CronJobsViewModel &jobs, const QString &cronId)
{
    for (const CronJobInfo &job : jobs.cronJobs()) {
        if (job.cronId == cronId)
            return job.id.toString();
    }
    return {};
}

} // namespace

class tst_CronPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toggleFlipsTheJobAndReloads_data()
    {
        QTest::addColumn<QString>("cronId");
        QTest::addColumn<CronJobCommands::Change>("change");
        // The expected change is the opposite of the state listed: "on" is enabled, so toggling it
        // sends disable.
        QTest::newRow("enabled job") << u"on"_s << CronJobCommands::Change::disable;
        QTest::newRow("disabled job") << u"off"_s << CronJobCommands::Change::enable;
    }

    void toggleFlipsTheJobAndReloads()
    {
        QFETCH(QString, cronId);
        QFETCH(CronJobCommands::Change, change);
        FakeHost host;
        CronPageViewModel page(host.operations());
        QCoro::waitFor(page.loadJobs());
        // Drops the list command that loading recorded, so that the comparison below sees the
        // toggle's lines alone.
        host.commands.clear();

        page.startToggleCronJob(rowId(*page.jobs(), cronId));
        // The closing false mark shows that the page has finished. The lines are compared after
        // it: first the change, then the list that reloads the rows.
        QTRY_COMPARE(host.busyMarks, (QList<bool>{true, false}));
        QCOMPARE(host.commands,
                 (QStringList{CronJobCommands::changeCommand(change, cronId), CronJobCommands::listCommand}));
    }

    void rowsThatAreGoneRunNothing()
    {
        FakeHost host;
        CronPageViewModel page(host.operations());
        QCoro::waitFor(page.loadJobs());
        host.commands.clear();
        // A fresh id is well formed but matches no row, so what is tested is the lookup and not
        // the reading of the text.
        const QString unknown = QUuid::createUuid().toString();
        page.startToggleCronJob(unknown);
        page.startRemoveCronJob(unknown);
        QVERIFY(host.commands.isEmpty());
        QVERIFY(host.busyMarks.isEmpty());
    }

    void onlyAConversationTargetGetsAChatOfItsOwn_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("bound");
        // A job with no target is treated like "conversation": both get a chat, while "isolated"
        // does not.
        QTest::newRow("none") << QString() << true;
        QTest::newRow("conversation") << u"conversation"_s << true;
        QTest::newRow("isolated") << u"isolated"_s << false;
    }

    void onlyAConversationTargetGetsAChatOfItsOwn()
    {
        QFETCH(QString, target);
        QFETCH(bool, bound);
        FakeHost host;
        CronPageViewModel page(host.operations());
        QCOMPARE(QCoro::waitFor(page.addJob({u"Digest"_s, u"0 9 * * *"_s, QString(), QString(), target, QString()})),
                 std::nullopt);
        QCOMPARE(host.boundNames.size(), bound ? 1 : 0);
        // Cuts the target out of the add line, which is the first command because this page was
        // never loaded. From `--session 'isolated' ...` the first cut leaves `'isolated' ...`, the
        // second stops at the space, and removing the quotes gives `isolated`.
        const QString sentTarget = host.commands.first().section(u"--session "_s, 1).section(u' ', 0, 0).remove(u'\'');
        // A bound job is sent a target that CronConversationBinding can parse, not the word that
        // was passed in; any other target goes out unchanged.
        if (bound)
            QVERIFY2(CronConversationBinding::parse(sentTarget), qPrintable(sentTarget));
        else
            QCOMPARE(sentTarget, target);
    }

    // The sheet's submission: a refused add keeps the sheet open on what was
    // typed, with the reason, and leaves no chat behind; a taken one closes it.
    void aFailedAddKeepsTheSheetAndSavesNoChat_data()
    {
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<ShellResult>("answer");
        QTest::addColumn<bool>("ran");
        QTest::addColumn<bool>("added");
        const ShellResult taken{u"{\"id\": \"new\"}"_s, 0, false};
        const ShellResult refused{u"Error: unknown time zone \"Mars/Base\""_s, 1, false};
        QTest::newRow("taken") << u"0 9 * * 1-5"_s << taken << true << true;
        QTest::newRow("core refuses") << u"0 9 * * *"_s << refused << true << false;
        // Four fields and a minute of 61 make this expression invalid. The host would take the
        // add, so the refusal can come only from the page's own check, and no command is run.
        QTest::newRow("expression refused before running") << u"61 9 * *"_s << taken << false << false;
    }

    void aFailedAddKeepsTheSheetAndSavesNoChat()
    {
        QFETCH(QString, schedule);
        QFETCH(ShellResult, answer);
        QFETCH(bool, ran);
        QFETCH(bool, added);
        FakeHost host;
        host.addAnswer = answer;
        CronPageViewModel page(host.operations());
        AddCronJobDraft &draft = *page.jobs()->addJobDraft();
        // The sheet must be open before the submission: the taken case waits for it to close, and
        // a sheet never shown would pass that wait at once.
        page.presentAddCronJobSheet();
        draft.setName(u"Digest"_s);
        draft.setSchedule(schedule);
        draft.setMessage(u"Sum up the news"_s);

        page.startAddCronJobFromDraft();
        if (added) {
            QTRY_VERIFY(!draft.isPresented());
            QCOMPARE(host.boundNames, QStringList{u"Digest"_s});
            QVERIFY(draft.submitError().isEmpty());
            return;
        }
        // The reason appearing is the sign that the refusal has been handled; the checks after it
        // would prove nothing if made sooner.
        QTRY_VERIFY(!draft.submitError().isEmpty());
        QVERIFY(draft.isPresented());
        QCOMPARE(draft.schedule(), schedule);
        QCOMPARE(draft.message(), u"Sum up the news"_s);
        QVERIFY(host.boundNames.isEmpty());
        // The reason belongs to the sheet, so it must not also be reported through `showError`.
        QVERIFY(host.errors.isEmpty());
        QCOMPARE(host.commands.isEmpty(), !ran);
        // The busy mark may be lifted after the reason is set, hence a second wait. The expression
        // refused early is left out because nothing ran for it.
        if (ran)
            QTRY_COMPARE(host.busyMarks, (QList<bool>{true, false}));
        // The next change clears the reason.
        draft.setName(u"Digest 2"_s);
        QVERIFY(draft.submitError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_CronPage)
#include "tst_CronPage.moc"
