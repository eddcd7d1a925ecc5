/*
 * Builds a whole dashboard with DashboardHarness and checks how its view model reacts to messages,
 * windows, agent listings, wake-ups, finished replies and model choices. A test writes the files
 * the build should find under h.home, calls h.build(), then acts through h.vm(), h.nav() or
 * h.window and reads the outcome back from the same objects. The gateway table and the log line
 * test need no harness, because the functions they call are static. Timers and connections run on
 * the event loop, so such results are awaited with QTRY_VERIFY. Saved thinking efforts live in
 * QSettings, outside the harness, and are removed before and after use.
 */
#include "DashboardHarness.h"

#include "Features/Chat/Composer/ComposerEffortChoices.h"

#include "Core/Gateway/GatewayConnectionState.h"
#include "Features/Chat/Composer/ChatComposerDraft.h"
#include "Features/Chat/State/ChatComposerState.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

// Lets values of these two types travel through QVariant and QMetaType, which the columns of the
// gateway table rely on.
Q_DECLARE_METATYPE(ServiceStatus)
Q_DECLARE_METATYPE(DashboardViewModel::GatewayFollowAction)

class tst_DashboardViewModel : public QObject
{
    Q_OBJECT

    static ChatRunState run(const QUuid &sessionId, ChatRunPhase::Case phase = ChatRunPhase::Case::streaming)
    {
        // A fresh random id per call keeps two runs of the same session apart. The tests later
        // address a run through state.identity.messageId, so they must keep the returned state.
        ChatRunState state;
        state.identity = {QUuid::createUuid(), QStringLiteral("main"), sessionId};
        state.startedAt = QDateTime::currentDateTimeUtc();
        state.phase = ChatRunPhase::of(phase);
        return state;
    }

    static QByteArray presets(const QList<std::pair<QString, bool>> &models)
    {
        // The models differ only in id and reasoning flag; name repeats the id and the other
        // fields are fixed filler. The ids passed in already carry the provider prefix, nothing is
        // added here.
        QJsonArray entries;
        for (const auto &[id, reasoning] : models)
            entries.append(QJsonObject{{"id", id}, {"name", id}, {"reasoning", reasoning}, {"input", QJsonArray{"text"}},
                                       {"cost", QJsonObject{{"input", 1}, {"output", 2}, {"cacheRead", 0}, {"cacheWrite", 0}}},
                                       {"contextWindow", 1000}, {"maxTokens", 100}});
        const QJsonObject preset{{"key", "acme"}, {"displayName", "Acme"}, {"baseUrl", "https://acme"},
                                 {"api", "openai-completions"}, {"models", entries}};
        return QJsonDocument(QJsonArray{preset}).toJson();
    }

private slots:
    // Each message stays up for its kind's full time, also when an earlier
    // one of the same kind was about to go.
    void eachToastStaysItsFullTime()
    {
        DashboardHarness h;
        h.build(); // error 200 ms, success 120 ms

        h.vm().showErrorMessage("first");
        // A success shown with it goes 80 ms before it: the first error is then about to go.
        h.vm().showSuccessMessage("first saved");
        QTRY_VERIFY(!h.vm().showSuccess());
        // toastsChanged can arrive without a visible difference, so only a new combination is
        // recorded. "error " with its trailing blank means the error alone, and an empty string
        // means that neither toast is up.
        QStringList shown;
        connect(&h.vm(), &DashboardViewModel::toastsChanged, this, [&] {
            const QString now = QStringLiteral("%1%2").arg(h.vm().showError() ? "error " : "", h.vm().showSuccess() ? "success" : "");
            if (shown.isEmpty() || shown.last() != now)
                shown.append(now);
        });
        h.vm().showErrorMessage("second");
        h.vm().showSuccessMessage("saved");
        QCOMPARE(h.vm().errorMessage(), QStringLiteral("second"));
        // About 80 ms of the first error's 200 ms are left when the second one is shown. If that
        // old time still counted, the error would go before the 120 ms success and the list would
        // hold "success" alone instead of a second "error ".
        QTRY_VERIFY(!h.vm().showError());
        // The success, shown last and shorter, goes first: the first error's time did not end the second.
        QCOMPARE(shown, (QStringList{"error ", "error success", "error ", ""}));
        // Hiding the toast clears showError but leaves the text in place.
        QCOMPARE(h.vm().errorMessage(), QStringLiteral("second"));
    }

    // The service is watched while the window's view lives, and no longer.
    void monitoringEndsWithTheWindowView()
    {
        DashboardHarness h;
        h.build();
        // Held by a unique_ptr so that the test decides when the view dies. Its destruction is the
        // only notice the view model gets here; no closing call is made.
        auto view = std::make_unique<QObject>();
        h.vm().windowAppeared(view.get());
        QVERIFY(h.service.isMonitoring());
        view.reset();
        QVERIFY(!h.service.isMonitoring());
    }

    // Listed before the window's views are made, the agents are not listed
    // again as those views appear; the next window's views list them afresh
    // (the app's own commander agent is registered at each listing).
    void agentsListedAheadServeOneWindow()
    {
        // Keeps the order of the list, so the comparisons below also check that commander comes
        // last.
        const auto ids = [](const AgentOptionList &agents) {
            QStringList list;
            for (const AgentOption &agent : agents)
                list.append(agent.id);
            return list;
        };
        DashboardHarness h;
        h.home.writeFile(".orvane/orvane.json", R"({"agents": {"list": [{"id": "main"}, {"id": "writer"}]}})");
        h.build();
        // This listing happens without a view and is kept for the first one that appears.
        h.vm().windowWillAppear();
        QCOMPARE(ids(h.nav().availableAgents()), (QStringList{"main", "writer", "commander"}));

        // Swapping writer for coder makes a new listing visible: whoever reads the file again gets
        // coder, whoever uses the earlier listing still shows writer.
        h.home.writeFile(".orvane/orvane.json", R"({"agents": {"list": [{"id": "main"}, {"id": "coder"}]}})");
        auto first = std::make_unique<QObject>();
        // The first view uses up the listing made ahead, so the changed file is not seen yet.
        h.vm().windowAppeared(first.get());
        QCOMPARE(ids(h.nav().availableAgents()), (QStringList{"main", "writer", "commander"}));
        auto second = std::make_unique<QObject>();
        // Nothing is left over from windowWillAppear now, so this view reads the file, even though
        // the first view is still alive.
        h.vm().windowAppeared(second.get());
        QCOMPARE(ids(h.nav().availableAgents()), (QStringList{"main", "coder", "commander"}));
    }

    // With a running service a connection is started only from a resting state, disconnected or
    // given up; one that is up or under way is left alone. Any other status in the table asks for
    // a disconnect, even when the connection is already down, as in the last row.
    void gatewayFollowsTheServiceStatus_data()
    {
        using Action = DashboardViewModel::GatewayFollowAction;
        QTest::addColumn<ServiceStatus>("status");
        QTest::addColumn<GatewayConnectionState>("connection");
        QTest::addColumn<Action>("action");

        QTest::newRow("running, disconnected") << ServiceStatus::Running << GatewayConnectionState::disconnected() << Action::connect;
        QTest::newRow("running, gave up") << ServiceStatus::Running << GatewayConnectionState::recoveryExhausted(5) << Action::connect;
        QTest::newRow("running, connecting") << ServiceStatus::Running << GatewayConnectionState::connecting() << Action::none;
        QTest::newRow("running, connected") << ServiceStatus::Running << GatewayConnectionState::connected() << Action::none;
        QTest::newRow("running, reconnecting") << ServiceStatus::Running << GatewayConnectionState::reconnecting(2, 5) << Action::none;
        QTest::newRow("starting") << ServiceStatus::Starting << GatewayConnectionState::connected() << Action::disconnect;
        QTest::newRow("stopped") << ServiceStatus::Stopped << GatewayConnectionState::connected() << Action::disconnect;
        QTest::newRow("unknown") << ServiceStatus::Unknown << GatewayConnectionState::disconnected() << Action::disconnect;
    }

    void gatewayFollowsTheServiceStatus()
    {
        QFETCH(ServiceStatus, status);
        QFETCH(GatewayConnectionState, connection);
        QFETCH(DashboardViewModel::GatewayFollowAction, action);
        QCOMPARE(DashboardViewModel::gatewayFollowAction(status, connection), action);
    }

    // A wake-up alone is no reason to dial the gateway; a run that is still live is. The same call
    // is made twice, and only the registered run differs between them.
    void aWakeWithLiveRunsForcesAFreshConnection()
    {
        DashboardHarness h;
        h.home.writeFile(".orvane/orvane.json", R"({"gateway": {"port": 9}})"); // nothing listens there
        h.build();
        GatewayClient *client = h.window.gateway;
        QSignalSpy states(client, &GatewayClient::connectionStateChanged);
        // Looks through the states recorded since the spy was made, so anything that happened
        // during h.build() does not count.
        const auto connectingSeen = [&states] {
            return std::any_of(states.cbegin(), states.cend(), [](const QList<QVariant> &arguments) {
                return arguments.first().value<GatewayConnectionState>().kind == GatewayConnectionState::Kind::connecting;
            });
        };

        h.window.sleepMonitor->didWake();
        // Checking that nothing happened means little until the queued work has had its turn, so
        // it is run first.
        PendingEvents::runChains();
        QVERIFY(!connectingSeen());

        // The default phase is streaming, which makes this a live run.
        h.window.chat->taskState()->registerRun(run(QUuid::createUuid()));
        h.window.sleepMonitor->didWake();
        QTRY_VERIFY(connectingSeen());
        // With nothing listening on the port the attempt cannot succeed, so it is ended here
        // instead of going on while the harness is torn down.
        client->disconnect();
    }

    // A chat is in sight only when it is the open one and the chat page is showing. The first half
    // varies the chat, the second half the page.
    void aReplyEndingOutOfSightMarksItsChatUnread()
    {
        DashboardHarness h;
        h.build();
        const QUuid open = h.window.sessions->createNewSession("main");
        const QUuid other = QUuid::createUuid();
        TaskActivityState &tasks = *h.window.chat->taskState();

        // Both runs complete in the same way, so the chat being open or not is the only thing that
        // can tell them apart.
        for (const QUuid &session : {open, other}) {
            const ChatRunState state = run(session);
            tasks.registerRun(state);
            tasks.applyRunEvent(state.identity.messageId, ChatRunEvent::of(ChatRunEvent::Case::completed));
        }
        QCOMPARE(h.nav().unreadSessionIds(), SessionIdSet{other});

        // The open chat stays selected but its page is no longer showing, so its next reply ends
        // out of sight too.
        h.vm().selectTab(DashboardTab::Status);
        const ChatRunState state = run(open);
        tasks.registerRun(state);
        // A failed run marks the chat just as a completed one does, and the mark set earlier on
        // the other chat stays.
        tasks.applyRunEvent(state.identity.messageId, ChatRunEvent::of(ChatRunEvent::Case::failed));
        QCOMPARE(h.nav().unreadSessionIds(), (SessionIdSet{other, open}));
    }

    // An effort is stored under the resolved model id, so switching models switches efforts and
    // coming back restores the earlier one.
    void composerRemembersTheEffortPerModel()
    {
        DashboardHarness h;
        // The reasoning model is listed as acme/Deep/GPT-5 while the overview below names
        // acme/gpt-5. The choices for the shorter, lower case id must still be the full list from
        // ThinkingEffortRules.
        h.home.writeFile(".orvane/providers_preset.json", presets({{"acme/Deep/GPT-5", true}, {"acme/plain", false}}));
        h.build();
        // The store outlives a harness, so a value left by an earlier run would show up as a
        // remembered effort.
        QSettings().remove(ThinkingEffortStore::key);
        ChatComposerState &composer = *h.window.composer;
        const ComposerEffortChoices efforts(h.window.presets);
        // An empty choice means that the composer follows the default model of the overview, which
        // is set next.
        h.window.composer->setActiveComposerModel("");
        ModelOverview overview;
        overview.defaultModel = "acme/gpt-5";
        h.window.models->state()->setModelOverview(overview);

        QCOMPARE(h.window.composer->resolvedComposerModelId(), QStringLiteral("acme/gpt-5"));
        QCOMPARE(efforts.supported(composer.resolvedComposerModelId()), ThinkingEffortRules::supported("acme/gpt-5"));
        // No model was picked explicitly, so the effort goes to the resolved default, acme/gpt-5.
        // It has to reach both the composer's own map and the saved store.
        h.window.composer->setActiveComposerEffort(ThinkingEffort::high);
        QCOMPARE(composer.thinkingDefaultByModel().value("acme/gpt-5"), ThinkingEffort::high);
        QCOMPARE(ThinkingEffortStore::load().value("acme/gpt-5"), ThinkingEffort::high);

        // This model does not reason, so auto is its only choice, and the high saved for the other
        // model must not leak into it.
        h.window.composer->setActiveComposerModel("plain");
        QCOMPARE(efforts.supported(composer.resolvedComposerModelId()), QList<ThinkingEffort>{ThinkingEffort::auto_});
        QCOMPARE(h.window.composer->activeComposerEffort(), ThinkingEffort::auto_);

        // Back on the default model, high returns without being set again.
        h.window.composer->setActiveComposerModel("");
        QCOMPARE(h.window.composer->activeComposerEffort(), ThinkingEffort::high);
        QSettings().remove(ThinkingEffortStore::key);
    }

    // The running app's composer panel lists what the model settings offer, and follows them.
    void composerModelPanelFollowsTheAvailableModelGroups()
    {
        DashboardHarness h;
        h.build();
        ModelSettingsViewModel *models = h.window.models->state();
        const ModelOption deep{"acme/deep", "acme/deep", {}, "acme/deep"};
        // The first argument holds the groups per provider, the second the flat list of models.
        // The group without models is there to show that the panel keeps it, hence two groups
        // below.
        models->setAvailableModels({{"acme", "Acme", {deep}}, {"empty", "Empty", {}}}, {deep});

        const QList<ComposerModelGroup> groups = h.window.composer->draft()->modelGroups();
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.first().providerKey, QStringLiteral("acme"));
        QCOMPARE(groups.first().displayName, QStringLiteral("Acme"));
        QCOMPARE(groups.first().models.first().runtimeId, QStringLiteral("acme/deep"));

        // The draft must drop its groups as well; a copy taken once would still show Acme.
        models->setAvailableModels({}, {});
        QVERIFY(h.window.composer->draft()->modelGroups().isEmpty());
    }

    void chatLogLinesCarryDayAndTime()
    {
        // A time given in UTC makes the expected text the same on every machine. The line carries
        // the day of the month but neither month nor year.
        const QDateTime at(QDate(2026, 3, 15), QTime(7, 11, 35), Qt::UTC);
        QCOMPARE(DashboardViewModel::chatLogLine(at, "hello"), QStringLiteral("[15T07:11:35Z] hello"));
    }
};

// The Q_OBJECT class is defined in a .cpp, so its moc file has to be included after it for the
// test to link.
QTEST_MAIN(tst_DashboardViewModel)
#include "tst_DashboardViewModel.moc"
