#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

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

    CronPageOperations operations()
    {
        CronPageOperations ops;
        ops.runCommand = [this](QString command, double) -> QCoro::Task<ShellResult> {
            commands.append(command);
            co_return ShellResult{jobsOutput, 0, false};
        };
        ops.bindConversation = [this](const QString &name, const QString &agentId) {
            boundNames.append(name);
            return u"session:agent:%1:bound"_s.arg(agentId);
        };
        ops.openConversation = [](const CronJobInfo &) {};
        ops.loadAgents = [] { return QList<AgentOption>{}; };
        ops.setBusy = [this](bool busy) { busyMarks.append(busy); };
        ops.showError = [](const QString &) {};
        ops.showSuccess = [](const QString &) {};
        return ops;
    }
};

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
        host.commands.clear();

        page.startToggleCronJob(rowId(*page.jobs(), cronId));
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
        QCoro::waitFor(page.addJob({u"Digest"_s, u"0 9 * * *"_s, QString(), QString(), target, QString()}));
        QCOMPARE(host.boundNames.size(), bound ? 1 : 0);
        const QString expectedTarget = bound ? u"session:agent:main:bound"_s : target;
        QCOMPARE(host.commands.first(),
                 CronJobCommands::addCommand({u"Digest"_s, u"0 9 * * *"_s, QString(), u"main"_s, expectedTarget, QString()}));
    }
};

QTEST_GUILESS_MAIN(tst_CronPage)
#include "tst_CronPage.moc"
