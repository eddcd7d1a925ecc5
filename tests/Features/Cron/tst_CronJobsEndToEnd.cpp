#include "../Dashboard/DashboardHarness.h"

#include "App/Composition/CronComposition.h"
#include "Features/Cron/Models/CronConversationBinding.h"
#include "Features/Cron/Services/CronConversations.h"
#include "Features/Cron/ViewModels/AddCronJobDraft.h"
#include "Features/Cron/ViewModels/CronJobsViewModel.h"
#include "Features/Cron/ViewModels/CronPageViewModel.h"
#include "Features/Sessions/Navigation/ChatSessionNavigator.h"
#include "Features/Sessions/State/SessionNavigationState.h"
#include "ScriptedGateway.h"
#include "StandInCli.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

// The content is an array of typed parts rather than a plain string, and the timestamp is the same
// for each entry, so only role and text tell entries apart.
QJsonObject historyEntry(const QString &role, const QString &text)
{
    return {{u"role"_s, role}, {u"content"_s, QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, text}}}},
            {u"timestamp"_s, 1767261000123.0}};
}

// A gateway whose history of every session holds the same replies.
ScriptedGateway::Responder historyOf(const QJsonArray &messages)
{
    // The messages are captured by value, because the responder is called long after this function
    // has returned. Requests other than `chat.history` get the greeting, which lets the connection
    // be set up.
    return [messages](const QJsonObject &request) -> std::optional<QJsonObject> {
        if (request.value(u"method"_s).toString() != u"chat.history"_s)
            return ScriptedGateway::hello(request, {{u"snapshot"_s, QJsonObject{{u"uptimeMs"_s, 1000}}}});
        // The request's id is echoed so the client can match the response to its call.
        return QJsonObject{{u"type"_s, u"res"_s}, {u"id"_s, request.value(u"id"_s)}, {u"ok"_s, true},
                           {u"payload"_s, QJsonObject{{u"messages"_s, messages}}}};
    };
}

// Order and repeats are kept, which the hydration checks rely on.
QStringList contents(const QList<ChatMessage> &messages)
{
    QStringList texts;
    for (const ChatMessage &message : messages)
        texts.append(message.content);
    return texts;
}

} // namespace

// The scheduled-jobs page's operations, wired as the app wires them, against the stand-in core.
class tst_CronJobsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listAddDisableAndRemove()
    {
        DashboardHarness h;
        // Declared after the harness and given its home, so it is destroyed before that home is.
        StandInCli cli(h.home);
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01}); // notices stay up past the reload
        CronPageViewModel &page = *h.buildPages().automationPage();
        CronJobsViewModel &jobs = *page.jobs();

        // waitFor runs the event loop until the task ends, so the result can be read on the next
        // line. A core without jobs must read as empty, not as an error.
        QCoro::waitFor(page.loadJobs());
        QCOMPARE(jobs.pageState(), CronJobsViewModel::PageState::Empty);
        QVERIFY(!jobs.cronJobsLoadError());

        // An empty agent and the "conversation" target: the job gets a chat of its own.
        QCoro::waitFor(page.addJob({u"Bob's summary"_s, u"0 9 * * *"_s, u"Asia/Shanghai"_s, QString(),
                                    u"conversation"_s, u"Say 'hi'"_s}));
        QVERIFY2(h.vm().showSuccess(), qPrintable(h.vm().errorMessage()));
        QVERIFY(h.vm().successMessage().contains(u"Bob's summary"_s));
        // Nothing in the test reloads the list, so the new job appears only if adding it also
        // reads the list again.
        QCOMPARE(jobs.jobCount(), 1);
        // A copy, not a reference: the reloads after later commands replace the list, and the chat
        // check at the end still needs this job's session.
        const CronJobInfo first = jobs.cronJobs().first();
        QCOMPARE(first.name, u"Bob's summary"_s);
        QCOMPARE(first.schedule, u"0 9 * * *"_s);
        QCOMPARE(first.timezone, u"Asia/Shanghai"_s);
        // The agent was passed in empty and has become "main", both here and in the chat saved
        // below.
        QCOMPARE(first.agentId, u"main"_s);
        QCOMPARE(first.message, u"Say 'hi'"_s);
        QVERIFY(!first.nextRun.isEmpty());
        // The new chat's id is not returned by the add, so it is recovered from the stored target.
        // Rebuilding the target from it then proves the exact text that was sent.
        const auto conversation = CronConversationBinding::parse(first.sessionTarget);
        QVERIFY(conversation);
        QCOMPARE(first.sessionTarget, CronConversationBinding::dedicatedTarget(u"main"_s, conversation->sessionId));
        const auto chat = DashboardHarness::onDisk(conversation->sessionId);
        QVERIFY(chat);
        QCOMPARE(chat->agentId, u"main"_s);
        QVERIFY(chat->messages.isEmpty());

        // Here "isolated" goes through unchanged and, unlike "conversation", is not turned into a
        // target with a session id.
        QCoro::waitFor(page.addJob({u"Quarterly"_s, u"*/5 * * * *"_s, QString(), u"main"_s, u"isolated"_s, QString()}));
        QCOMPARE(jobs.jobCount(), 2);
        QCOMPARE(jobs.cronJobs().at(1).sessionTarget, u"isolated"_s);

        // The job is read from the list again for each command, since the reload after the
        // previous one has replaced the rows.
        QCoro::waitFor(page.changeJob(CronJobCommands::Change::disable, jobs.cronJobs().first()));
        QVERIFY(h.vm().successMessage().contains(u"Bob's summary"_s));
        QVERIFY(!jobs.cronJobs().first().enabled);
        QCOMPARE(jobs.cronJobs().first().status, u"disabled"_s);

        QCoro::waitFor(page.changeJob(CronJobCommands::Change::remove, jobs.cronJobs().first()));
        QCOMPARE(jobs.jobCount(), 1);
        QCOMPARE(jobs.cronJobs().first().name, u"Quarterly"_s);
        QVERIFY(!h.vm().isPerformingAction());
        // The job's chat outlives the job.
        QVERIFY(DashboardHarness::onDisk(conversation->sessionId));
    }

    // A job the core refuses keeps the sheet open on what was typed, with the
    // core's reason, and leaves no chat behind.
    void refusedAddKeepsTheSheetWithTheCoreOutput()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.build();
        h.vm().setTimings({60000, 60000, 10, 0.01});
        CronPageViewModel &page = *h.buildPages().automationPage();
        AddCronJobDraft &draft = *page.jobs()->addJobDraft();
        page.presentAddCronJobSheet();
        QVERIFY(draft.isPresented());
        draft.setName(u"Broken"_s);
        draft.setSchedule(u"0 9 * * *"_s);
        // The form accepts this zone, as the check of the required fields shows, so the refusal
        // can only come from the core.
        draft.setTimezone(u"Mars/Olympus"_s);
        QVERIFY(draft.hasRequiredFields());

        page.startAddCronJobFromDraft();
        // The start call returns at once, so the outcome is polled, with a long limit because a
        // process has to run. The busy flag gets a wait of its own, as it may clear after the
        // error text appears.
        QTRY_VERIFY_WITH_TIMEOUT(!draft.submitError().isEmpty(), 30000);
        QTRY_VERIFY(!h.vm().isPerformingAction());
        QVERIFY(draft.isPresented());
        QVERIFY2(draft.submitError().contains(u"unknown time zone"_s), qPrintable(draft.submitError()));
        QCOMPARE(draft.schedule(), u"0 9 * * *"_s);
        // The reason is shown inside the sheet only; the dashboard raises no error notice for the
        // same failure.
        QVERIFY(!h.vm().showError());
        QCOMPARE(page.jobs()->jobCount(), 0);
        // The form's initial target asks for a chat of its own, so one left behind by the refused
        // job would be listed here.
        QVERIFY(h.window.navigation->state()->sessionsByAgent().value(u"main"_s).isEmpty());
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
        CronPageViewModel &page = *h.buildPages().automationPage();
        QCoro::waitFor(page.changeJob(CronJobCommands::Change::enable, job));
        QVERIFY(h.vm().showError());
        QVERIFY(!h.vm().showSuccess());
        // The reload after the command fails too, and as no jobs were held before, the page shows
        // the failed state.
        QCOMPARE(page.jobs()->pageState(), CronJobsViewModel::PageState::LoadFailed);
    }

    void openingAJobWhoseChatIsGoneMakesItAgain()
    {
        DashboardHarness h;
        StandInCli cli(h.home);
        h.build();
        const QUuid sessionId = QUuid::createUuid();
        // A ready-made target names a chat that was never saved. The add keeps it and creates no
        // chat, which gives the state of a job whose chat is gone.
        const QString target = CronConversationBinding::dedicatedTarget(u"main"_s, sessionId);
        CronPageViewModel &page = *h.buildPages().automationPage();
        QCoro::waitFor(page.addJob({u"Evening digest"_s, u"0 18 * * *"_s, u"UTC"_s, u"main"_s, target, QString()}));
        QCOMPARE(page.jobs()->jobCount(), 1);
        QVERIFY(!DashboardHarness::onDisk(sessionId));

        // Starts on another tab, so the switch to Chat below is a visible effect of opening the
        // job.
        h.vm().selectTab(DashboardTab::TasksLogs);
        // Takes the row id made at parsing, not the core's job id. The tab and the selection are
        // checked right after the call, without waiting.
        page.openCronConversation(page.jobs()->cronJobs().first().id.toString());
        QCOMPARE(h.vm().selectedTab(), DashboardTab::Chat);
        QCOMPARE(h.window.sessions->selectedAgentId(), u"main"_s);
        QCOMPARE(h.window.sessions->selectedSessionId(u"main"_s), std::optional<QUuid>(sessionId));
        const auto chat = DashboardHarness::onDisk(sessionId);
        QVERIFY(chat);
        // The new chat keeps the session id from the target, so the job still points to it, and it
        // takes its title from the job's name.
        QCOMPARE(chat->title, u"Evening digest"_s);
    }

    void hydrationAppendsOnlyRepliesTheChatLacks()
    {
        DashboardHarness h;
        ScriptedGateway gateway;
        // Offers a text the chat has, a user line, the same text with spaces around it, and "B"
        // twice.
        gateway.responder = historyOf({historyEntry(u"assistant"_s, u"A"_s), historyEntry(u"user"_s, u"question"_s),
                                       historyEntry(u"assistant"_s, u"  A \n"_s), historyEntry(u"assistant"_s, u"B"_s),
                                       historyEntry(u"assistant"_s, u"B"_s)});
        // The port is known only once the gateway object exists, so the configuration is written
        // here at run time.
        h.home.writeFile(u".orvane/orvane.json"_s,
                         QJsonDocument(QJsonObject{{u"gateway"_s, QJsonObject{{u"port"_s, gateway.port()}}}}).toJson());
        const ChatSession shown = DashboardHarness::session(u"main"_s, u"Job chat"_s, 0, {DashboardHarness::reply(u"A"_s)});
        const ChatSession elsewhere = DashboardHarness::session(u"main"_s, u"Other job"_s, 1, {});
        DashboardHarness::seed({shown, elsewhere});
        h.build();
        h.window.gateway->connect();
        QTRY_VERIFY_WITH_TIMEOUT(h.window.gateway->isConnected(), 10000);
        // Makes the first chat the visible one. Its hydration changes the messages in memory,
        // while the other chat's goes to disk.
        h.window.sessions->switchSession(shown.id, u"main"_s);
        CronConversations conversations(cronConversationOperations(h.window));

        QCoro::waitFor(conversations.hydrate(shown.id, u"main"_s));
        // The gateway is asked with the bare `agent:` key in lower case, without the `session:`
        // prefix that a job's target carries.
        QCOMPARE(gateway.requests(u"chat.history"_s).first().value(u"params"_s).toObject().value(u"sessionKey"_s).toString(),
                 u"agent:main:"_s + shown.id.toString(QUuid::WithoutBraces).toLower());
        // Equal texts of one history both stay; a text the chat had is not repeated.
        QCOMPARE(contents(h.chat().messages(u"main"_s)), (QStringList{u"A"_s, u"B"_s, u"B"_s}));
        // The open chat is written by the dashboard's own debounced save.
        QTRY_COMPARE_WITH_TIMEOUT(contents(DashboardHarness::onDisk(shown.id)->messages),
                                  (QStringList{u"A"_s, u"B"_s, u"B"_s}), 10000);

        // A chat the user is not looking at is saved, the visible chat left alone.
        QCoro::waitFor(conversations.hydrate(elsewhere.id, u"main"_s));
        // This chat was empty, so there was nothing to match: both "A" replies are added, the
        // second one trimmed, and both "B" replies. The user's question is left out, because only
        // assistant entries are taken over.
        QCOMPARE(contents(DashboardHarness::onDisk(elsewhere.id)->messages),
                 (QStringList{u"A"_s, u"A"_s, u"B"_s, u"B"_s}));
        QCOMPARE(DashboardHarness::onDisk(elsewhere.id)->messages.first().role, ChatMessage::ChatRole::assistant);
        QCOMPARE(contents(h.chat().messages(u"main"_s)), (QStringList{u"A"_s, u"B"_s, u"B"_s}));
        // Hydrating another chat must not move the user's selection.
        QCOMPARE(h.window.sessions->selectedSessionId(u"main"_s), std::optional<QUuid>(shown.id));
    }
};

// The QCoreApplication made here supplies the event loop that the awaited tasks and the polling
// run on.
QTEST_GUILESS_MAIN(tst_CronJobsEndToEnd)
#include "tst_CronJobsEndToEnd.moc"
