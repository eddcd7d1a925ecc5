#include "../Dashboard/DashboardHarness.h"

#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "StandInCli.h"

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

// The scheduled-job operations of the dashboard against the stand-in core.
class tst_CronJobsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listAddDisableAndRemove()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01}); // notices stay up past the reload
        CronJobsViewModel &jobs = *h.vm().cronJobsViewModel();

        QCoro::waitFor(h.vm().loadCronJobs());
        QCOMPARE(jobs.pageState(), CronJobsViewModel::PageState::Empty);
        QVERIFY(!jobs.cronJobsLoadError());

        // An empty agent and the "conversation" target: the job gets a chat of its own.
        QCoro::waitFor(h.vm().addCronJob(u"Bob's summary"_s, u"0 9 * * *"_s, u"Asia/Shanghai"_s, QString(),
                                         u"Say 'hi'"_s, u"conversation"_s));
        QVERIFY2(h.vm().showSuccess(), qPrintable(h.vm().errorMessage()));
        QVERIFY(h.vm().successMessage().contains(u"Bob's summary"_s));
        QCOMPARE(jobs.jobCount(), 1);
        const CronJobInfo first = jobs.cronJobs().first();
        QCOMPARE(first.name, u"Bob's summary"_s);
        QCOMPARE(first.schedule, u"0 9 * * *"_s);
        QCOMPARE(first.timezone, u"Asia/Shanghai"_s);
        QCOMPARE(first.agentId, u"main"_s);
        QCOMPARE(first.message, u"Say 'hi'"_s);
        QVERIFY(!first.nextRun.isEmpty());
        const auto conversation = CronConversationBinding::parse(first.sessionTarget);
        QVERIFY(conversation);
        QCOMPARE(first.sessionTarget, CronConversationBinding::dedicatedTarget(u"main"_s, conversation->sessionId));
        const auto chat = DashboardHarness::onDisk(conversation->sessionId);
        QVERIFY(chat);
        QCOMPARE(chat->agentId, u"main"_s);
        QVERIFY(chat->messages.isEmpty());

        QCoro::waitFor(h.vm().addCronJob(u"Quarterly"_s, u"*/5 * * * *"_s, QString(), u"main"_s, QString(),
                                         u"isolated"_s));
        QCOMPARE(jobs.jobCount(), 2);
        QCOMPARE(jobs.cronJobs().at(1).sessionTarget, u"isolated"_s);

        QCoro::waitFor(h.vm().disableCronJob(jobs.cronJobs().first()));
        QVERIFY(h.vm().successMessage().contains(u"Bob's summary"_s));
        QVERIFY(!jobs.cronJobs().first().enabled);
        QCOMPARE(jobs.cronJobs().first().status, u"disabled"_s);

        QCoro::waitFor(h.vm().removeCronJob(jobs.cronJobs().first()));
        QCOMPARE(jobs.jobCount(), 1);
        QCOMPARE(jobs.cronJobs().first().name, u"Quarterly"_s);
        QVERIFY(!h.vm().isPerformingAction());
        // The job's chat outlives the job.
        QVERIFY(DashboardHarness::onDisk(conversation->sessionId));
    }

    void refusedAddShowsTheCoreOutputAndClosesTheSheet()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01});
        AddCronJobDraft &draft = *h.vm().cronJobsViewModel()->addJobDraft();
        h.vm().presentAddCronJobSheet();
        QVERIFY(draft.isPresented());
        draft.setName(u"Broken"_s);
        draft.setSchedule(u"0 9 * *"_s);
        draft.setSessionTargetChoice(AddCronJobDraft::SessionTargetChoice::Main);

        h.vm().startAddCronJobFromDraft();
        QTRY_VERIFY_WITH_TIMEOUT(!draft.isPresented(), 30000);
        QVERIFY(h.vm().showError());
        QVERIFY(h.vm().errorMessage().contains(u"invalid cron expression"_s));
        QCOMPARE(h.vm().cronJobsViewModel()->jobCount(), 0);
    }

    // Without any core the command never runs: a failure, not a success notice.
    void changeWithoutCoreFails()
    {
        DashboardHarness h;
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01});
        CronJobInfo job;
        job.cronId = u"j1"_s;
        job.name = u"Daily"_s;
        QCoro::waitFor(h.vm().enableCronJob(job));
        QVERIFY(h.vm().showError());
        QVERIFY(!h.vm().showSuccess());
        QCOMPARE(h.vm().cronJobsViewModel()->pageState(), CronJobsViewModel::PageState::LoadFailed);
    }

    void openingAJobWhoseChatIsGoneMakesItAgain()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.build();
        const QUuid sessionId = QUuid::createUuid();
        const QString target = CronConversationBinding::dedicatedTarget(u"main"_s, sessionId);
        QCoro::waitFor(h.vm().addCronJob(u"Evening digest"_s, u"0 18 * * *"_s, u"UTC"_s, u"main"_s, QString(), target));
        QCOMPARE(h.vm().cronJobsViewModel()->jobCount(), 1);
        QVERIFY(!DashboardHarness::onDisk(sessionId));

        h.vm().selectTab(DashboardTab::Cron);
        h.vm().openCronConversation(h.vm().cronJobsViewModel()->cronJobs().first());
        QCOMPARE(h.vm().selectedTab(), DashboardTab::Chat);
        QCOMPARE(h.vm().selectedAgentId(), u"main"_s);
        QCOMPARE(h.vm().selectedSessionId(u"main"_s), std::optional<QUuid>(sessionId));
        const auto chat = DashboardHarness::onDisk(sessionId);
        QVERIFY(chat);
        QCOMPARE(chat->title, u"Evening digest"_s);
    }
};

QTEST_GUILESS_MAIN(tst_CronJobsEndToEnd)
#include "tst_CronJobsEndToEnd.moc"
