/*
 * Fills the navigation, chat and model state of a harness-built dashboard, puts a
 * SessionDetailsPanelModel on top of it through sessionDetailsSources() and checks the texts,
 * lists and actions of the panel. Most panel tests set the state first and create the panel
 * afterwards; some then change the state again to see that the panel follows. Formatting and the
 * choice of recent activity are static functions, tested without a panel. Whether the panel is
 * expanded is saved in QSettings, which the tests share, so the key is removed before and after
 * each of them.
 */
#include "DashboardHarness.h"

#include "Features/Agents/SubAgents/SubAgentsViewModel.h"
#include "Features/Chat/Composer/ModelPickerOptionListModel.h"
#include "Features/Dashboard/SessionDetails/SessionActivityListModel.h"
#include "Features/Dashboard/SessionDetails/SessionDetailsPanelModel.h"
#include "Features/Dashboard/Sidebar/SidebarAgentListModel.h"
#include "Features/Settings/ProviderModels/ViewModels/ModelSettingsViewModel.h"
#include "Localization/I18n.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <limits>

// What the session details panel shows of the dashboard, its formatting rules
// and its two actions that change the dashboard.
class tst_SessionDetailsPanel : public QObject
{
    Q_OBJECT

private:
    // A file that cannot be opened gives empty bytes, the same as an empty file. A caller
    // comparing two reads must therefore know that the file exists.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Even numbers come from the user, odd ones from the assistant, and the text is the index.
    // Position and sender can thus be read off a message's text.
    static QList<ChatMessage> numbered(int count)
    {
        QList<ChatMessage> messages;
        for (int i = 0; i < count; ++i)
            messages.append(i % 2 ? DashboardHarness::reply(QString::number(i)) : DashboardHarness::user(QString::number(i)));
        return messages;
    }

    static AgentOption agent(const QString &id, const QString &name, const QString &description = {},
                             const QString &model = {})
    {
        // The two fields left empty play no part in these tests.
        return {id, name, {}, description, model, {}};
    }

private Q_SLOTS:
    // Runs before each test and each data row, so the panel starts from its default even if an
    // earlier run was cut off before cleanup().
    void init() { QSettings().remove(QLatin1String(SessionDetailsPanelModel::expandedKey)); }
    void cleanup() { init(); }

    // The compact text keeps only the largest full unit, rounded down. The full text always has
    // hours, minutes and seconds, and its hours go on past 24.
    void uptimeTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("full");
        QTest::newRow("zero") << 0.0 << "—" << "00:00:00";
        QTest::newRow("negative") << -5.0 << "—" << "00:00:00";
        // A comparison with NaN is false, so a plain test for zero or less would let it through to
        // the arithmetic.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "—" << "00:00:00";
        QTest::newRow("under a minute") << 59.9 << "<1m" << "00:00:59";
        QTest::newRow("last minute") << 3599.0 << "59m" << "00:59:59";
        QTest::newRow("one hour") << 3600.0 << "1h" << "01:00:00";
        QTest::newRow("last hour") << 86399.0 << "23h" << "23:59:59";
        QTest::newRow("one day") << 86400.0 << "1d" << "24:00:00";
        // 90061 seconds are 25 hours (90000), one minute and one second. The compact text drops
        // everything beyond the one full day.
        QTest::newRow("hours beyond a day") << 90061.0 << "1d" << "25:01:01";
    }
    void uptimeTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, compact);
        QFETCH(QString, full);
        QCOMPARE(SessionDetailsPanelModel::formatUptimeCompact(seconds), compact);
        QCOMPARE(SessionDetailsPanelModel::formatUptime(seconds), full);
    }

    // The first eight and the last four characters remain, joined by a single ellipsis character,
    // U+2026.
    void shortIdKeepsBothEndsInLowerCase()
    {
        const QUuid id(QStringLiteral("123E4567-E89B-12D3-A456-426614174000"));
        QCOMPARE(SessionDetailsPanelModel::shortId(id), QStringLiteral("123e4567\u20264000"));
    }

    // "-" stands for a default that was not read yet and gives an empty text like no default at
    // all. Otherwise the part after the last slash is shown, so hosted/openai/gpt-5 becomes gpt-5
    // and not openai/gpt-5.
    void resolvedDefaultModel_data()
    {
        QTest::addColumn<QString>("defaultModel");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("not read yet") << "-" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("two slashes") << "hosted/openai/gpt-5" << "gpt-5";
        QTest::newRow("no slash") << "sonnet" << "sonnet";
    }
    void resolvedDefaultModel()
    {
        QFETCH(QString, defaultModel);
        QFETCH(QString, resolved);
        QCOMPARE(SessionDetailsPanelModel::resolvedDefaultModel(defaultModel), resolved);
    }

    // Of the messages 0 to 24 the last twenty are 5 to 24, turned round so that 24 comes first. 24
    // is even and so from the user, 5 is odd and so a reply.
    void activityIsTheLastTwentyNewestFirst()
    {
        const auto items = SessionActivityListModel::recentActivity(numbered(25));
        QCOMPARE(items.size(), 20);
        QCOMPARE(items.first().subtitle, QStringLiteral("24"));
        QCOMPARE(items.last().subtitle, QStringLiteral("5"));
        QVERIFY(items.first().isUser);
        QVERIFY(!items.last().isUser);
        QVERIFY(SessionActivityListModel::recentActivity({}).isEmpty());
    }

    void activityStatusAndSubtitle()
    {
        // 60 a's, a line end and 139 b's are 200 characters. The subtitle keeps 80 of them with
        // the line end turned into a blank: 60 + 1 + 19, with no ellipsis at the cut.
        ChatMessage message = DashboardHarness::message(ChatMessage::ChatRole::assistant,
                                                        QString(60, u'a') + u'\n' + QString(139, u'b'),
                                                        ChatMessage::TaskStatus::timedOut);
        const auto items = SessionActivityListModel::recentActivity({message});
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().status, SessionActivityListModel::TimedOut);
        QCOMPARE(items.first().subtitle, QString(60, u'a') + u' ' + QString(19, u'b'));
        QCOMPARE(items.first().id, message.id);
    }

    // Streaming replaces the reply many times a second: rows move by inserts,
    // removals and changes, never by a reset.
    void activityRowsFollowTheChatWithoutReset()
    {
        SessionActivityListModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Exactly twenty messages fill the list, so the next one must also push the oldest row
        // out.
        QList<ChatMessage> messages = numbered(20);
        model.setMessages(messages);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

        // The placeholder a reply starts with, before its text arrives.
        messages.append(DashboardHarness::message(ChatMessage::ChatRole::assistant, QStringLiteral("…"),
                                                  ChatMessage::TaskStatus::loading));
        model.setMessages(messages);
        // Same message id with new text and status, so this has to be a change of the existing row
        // rather than a removal and an insert.
        messages.last().content = QStringLiteral("Done.");
        messages.last().taskStatus = ChatMessage::TaskStatus::completed;
        model.setMessages(messages);

        QCOMPARE(resets.size(), 0);
        // The one change comes from the finished reply; the step before it only added and removed
        // rows.
        QCOMPARE(changes.size(), 1);
        // However the rows were moved, the result must equal a list computed from scratch.
        QCOMPARE(model.items(), SessionActivityListModel::recentActivity(messages));
        model.setMessages({});
        QCOMPARE(model.rowCount(), 0);
    }

    void detailsFollowTheSelectedAgentAndChat()
    {
        DashboardHarness h;
        h.build();
        ChatSessionMetadata meta;
        meta.id = QUuid(QStringLiteral("123e4567-e89b-12d3-a456-426614174000"));
        meta.agentId = QStringLiteral("writer");
        meta.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 5), Qt::LocalTime);
        h.nav().setAvailableAgents({agent(QStringLiteral("main"), QStringLiteral("Main")),
                                    agent(QStringLiteral("writer"), QStringLiteral("Writer"), QStringLiteral("Drafts texts"),
                                          QStringLiteral("sonnet"))});
        // Three settings lead to the open chat: the sessions of each agent, the session selected
        // for that agent and the selected agent. The panel finds the chat only if all three agree.
        h.nav().setSessionsByAgent({{meta.agentId, {meta}}});
        h.nav().setSelectedSessionIdByAgent({{meta.agentId, meta.id}});
        h.nav().setSelectedAgentId(meta.agentId);
        h.chat().setMessages(meta.agentId, numbered(3));

        SessionDetailsPanelModel panel(sessionDetailsSources(h.window));
        QAbstractItemModelTester tester(panel.activity(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(panel.hasCurrentAgent());
        QCOMPARE(panel.agentName(), QStringLiteral("Writer"));
        QCOMPARE(panel.agentDescription(), QStringLiteral("Drafts texts"));
        QCOMPARE(panel.currentAgentModel(), QStringLiteral("sonnet"));
        QCOMPARE(panel.messageCount(), 3);
        QCOMPARE(panel.createdText(), QStringLiteral("2026-03-01 09:05"));
        QCOMPARE(panel.sessionShortId(), QStringLiteral("123e4567\u20264000"));
        QCOMPARE(panel.agents()->count(), 2);

        // Made after the panel was filled, so it counts only what the new message causes. How
        // often the signal comes is left open; that it comes at all is the rule.
        QSignalSpy changed(&panel, &SessionDetailsPanelModel::changed);
        h.chat().appendMessage(meta.agentId, DashboardHarness::user(QStringLiteral("more")));
        QVERIFY(!changed.isEmpty());
        QCOMPARE(panel.messageCount(), 4);
        QCOMPARE(panel.activity()->rowCount(), 4);

        // Starts from the current overview and replaces only the default model, so the other
        // values stay as they were.
        ModelOverview overview = h.window.models->state()->modelOverview();
        overview.defaultModel = QStringLiteral("hosted/gpt-5");
        h.window.models->state()->setModelOverview(overview);
        QCOMPARE(panel.resolvedDefaultModel(), QStringLiteral("gpt-5"));
    }

    // An agent id the list does not know, and no open chat.
    void missingAgentAndChatFallBack()
    {
        DashboardHarness h;
        h.build();
        h.nav().setAvailableAgents({agent(QStringLiteral("main"), QStringLiteral("Main"))});
        // With no session selected for any agent there is no open chat, so created date and short
        // id show a dash instead of an empty text.
        h.nav().setSelectedSessionIdByAgent({});
        h.nav().setSelectedAgentId(QStringLiteral("ghost"));
        SessionDetailsPanelModel panel(sessionDetailsSources(h.window));
        QVERIFY(!panel.hasCurrentAgent());
        // The id itself serves as the name when the list has no such agent, and the description
        // comes from the translations.
        QCOMPARE(panel.agentName(), QStringLiteral("ghost"));
        QCOMPARE(panel.agentDescription(), I18n::t(QStringLiteral("dashboard.agent.fallbackDescription")));
        QCOMPARE(panel.currentAgentModel(), QString());
        QCOMPARE(panel.createdText(), QStringLiteral("—"));
        QCOMPARE(panel.sessionShortId(), QStringLiteral("—"));
        QCOMPARE(panel.messageCount(), 0);
    }

    // Clearing works on the selected agent only. An agent without an entry gets an empty one, so
    // afterwards it counts as known and empty.
    void clearingCreatesAnEmptyEntry()
    {
        DashboardHarness h;
        h.build();
        h.nav().setSelectedAgentId(QStringLiteral("fresh"));
        // Makes sure the entry seen later was created by clearConversation() and was not there
        // from the start.
        QVERIFY(!h.chat().chatMessagesByAgent().contains(QStringLiteral("fresh")));
        h.chat().setMessages(QStringLiteral("main"), numbered(2));
        SessionDetailsPanelModel panel(sessionDetailsSources(h.window));
        panel.clearConversation();
        QVERIFY(h.chat().chatMessagesByAgent().contains(QStringLiteral("fresh")));
        QVERIFY(h.chat().messages(QStringLiteral("fresh")).isEmpty());
        QCOMPARE(h.chat().messages(QStringLiteral("main")).size(), 2);
    }

    // Picking the agent that is already selected must not even emit the signal, so nothing that
    // listens to it runs for nothing.
    void switcherSelectsOnlyAnotherAgent()
    {
        DashboardHarness h;
        h.build();
        h.nav().setAvailableAgents({agent(QStringLiteral("main"), QStringLiteral("Main")),
                                    agent(QStringLiteral("writer"), QStringLiteral("Writer"))});
        h.nav().setSelectedAgentId(QStringLiteral("main"));
        SessionDetailsPanelModel panel(sessionDetailsSources(h.window));
        // Created after the first selection, so that setup step is not counted.
        QSignalSpy selected(&h.nav(), &SessionNavigationState::selectedAgentIdChanged);
        panel.selectAgent(QStringLiteral("main"));
        QCOMPARE(selected.size(), 0);
        panel.selectAgent(QStringLiteral("writer"));
        QCOMPARE(h.nav().selectedAgentId(), QStringLiteral("writer"));
    }

    // The panel has no settings or skills page of its own; both buttons change the dashboard's
    // view model, where the results are read.
    void editAndSkillsButtonsReachTheDashboard()
    {
        DashboardHarness h;
        DashboardViewModel &vm = h.build();
        SessionDetailsPanelModel panel(sessionDetailsSources(h.window));
        panel.editAgent();
        QVERIFY(vm.agentSettingsOpen());
        panel.showSkillsPage();
        QCOMPARE(vm.selectedTab(), DashboardTab::Skills);
    }

    // The settings belong to the agent that was selected when they were opened. No panel exists
    // here, so it is the dashboard itself that closes them.
    void anotherAgentClosesTheAgentSettings()
    {
        DashboardHarness h;
        DashboardViewModel &vm = h.build();
        h.nav().setAvailableAgents({agent(QStringLiteral("main"), QStringLiteral("Main")),
                                    agent(QStringLiteral("writer"), QStringLiteral("Writer"))});
        h.nav().setSelectedAgentId(QStringLiteral("main"));
        vm.setAgentSettingsOpen(true);
        h.nav().setSelectedAgentId(QStringLiteral("writer"));
        QVERIFY(!vm.agentSettingsOpen());
    }

    // The agent's model picker: the default first, then a configured model no
    // list offers, then the offered models; only a pick that differs writes.
    void modelPickerOffersTheDefaultAndWritesOnlyARealPick()
    {
        DashboardHarness h;
        h.build();
        const QString configPath = SubAgentsViewModel::configPath();
        // The folder may not exist yet in a fresh home, and opening a file for writing does not
        // create it.
        QDir().mkpath(QFileInfo(configPath).absolutePath());
        QFile config(configPath);
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(R"({"agents": {"list": [{"id": "writer", "model": "p/custom-x"}]}})");
        // Closing writes the buffered text to disk. Without it the reads below could still find an
        // empty file.
        config.close();
        // The model has to match the one in the file, because the panel takes the current model
        // from this list while a pick is written to the file.
        h.nav().setAvailableAgents({agent(QStringLiteral("writer"), QStringLiteral("Writer"), {}, QStringLiteral("p/custom-x"))});
        h.nav().setSelectedAgentId(QStringLiteral("writer"));
        ModelOverview overview = h.window.models->state()->modelOverview();
        overview.defaultModel = QStringLiteral("hosted/gpt-5");
        h.window.models->state()->setModelOverview(overview);
        // Only p/a is offered, so the agent's p/custom-x is in no list and has to be added by the
        // picker itself.
        h.window.models->state()->setAvailableModels({}, {{QStringLiteral("p/a"), QStringLiteral("p/a"), {}, QStringLiteral("p/a")}});

        SessionDetailsPanelModel panel(sessionDetailsSources(h.window));
        ModelPickerOptionListModel *options = panel.modelOptions();
        QAbstractItemModelTester tester(options, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString defaultTitle = I18n::format(QStringLiteral("dashboard.model.defaultWithValue"), std::nullopt,
                                                  {QStringLiteral("gpt-5")});
        // The value of the default entry is empty, which means that the agent has no model of its
        // own. The titles drop the provider, the values keep it.
        QCOMPARE(options->options(), (QList<ComposerModelRules::PickerOption>{
                                         {defaultTitle, QString()},
                                         {QStringLiteral("custom-x"), QStringLiteral("p/custom-x")},
                                         {QStringLiteral("a"), QStringLiteral("p/a")},
                                     }));
        // Without the added entry the current model would not be found and the picker would have
        // nothing to mark.
        QCOMPARE(options->indexOfValue(panel.currentAgentModel()), 1);

        // Compared byte for byte, so even rewriting the same content in another layout would be
        // noticed.
        const QByteArray before = readAll(configPath);
        panel.pickAgentModel(QStringLiteral("p/custom-x"));
        QCOMPARE(readAll(configPath), before);

        panel.pickAgentModel(QStringLiteral("p/a"));
        // Read back from the file, since that is where the pick must end up and not just in the
        // panel.
        const QJsonArray list = QJsonDocument::fromJson(readAll(configPath)).object()
                                    .value(QStringLiteral("agents")).toObject().value(QStringLiteral("list")).toArray();
        QCOMPARE(list.at(0).toObject().value(QStringLiteral("model")).toString(), QStringLiteral("p/a"));

        // Without a known default the first option inherits it.
        overview.defaultModel = QStringLiteral("-");
        // The panel was created long before this change, and its option list must take on the new
        // title by itself.
        h.window.models->state()->setModelOverview(overview);
        QCOMPARE(options->options().constFirst().title, I18n::t(QStringLiteral("dashboard.model.defaultInherit")));
    }

    // The first panel is destroyed before the second is made, so the saved key is the only thing
    // that can carry the collapsed state over.
    void expandedSurvivesANewPanel()
    {
        {
            // A panel without sources still works for its own state. It starts expanded because
            // init() removed the key.
            SessionDetailsPanelModel panel({});
            QVERIFY(panel.expanded());
            panel.setExpanded(false);
        }
        SessionDetailsPanelModel again({});
        QVERIFY(!again.expanded());
        QCOMPARE(again.tab(), SessionDetailsPanelModel::Details);
    }
};

// The tests build a full dashboard, so they run with the application object QTEST_MAIN sets up
// rather than the GUI-less one.
QTEST_MAIN(tst_SessionDetailsPanel)
#include "tst_SessionDetailsPanel.moc"
