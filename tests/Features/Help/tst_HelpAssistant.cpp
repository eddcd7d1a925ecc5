// The help chat: offline answers, the agent's request and its reply filter,
// and the help agent prepared in the core's configuration.
#include "Features/Help/Services/HelpAgentSetup.h"
#include "Features/Help/Services/HelpFAQMatcher.h"
#include "Features/Help/ViewModels/HelpAssistantViewModel.h"

#include "TestHome.h"

#include <QCoro/QCoroSignal>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Holds a fake command until the test lets it finish.
class Gate : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void released();
};

// The provider is left empty on purpose; the context text prints "Not configured" for it.
HelpAppContext runningContext()
{
    return {u"Status"_s, u"Running"_s, u"2026.7.2"_s, QString(), 18789};
}

// A file that can't be opened and content that isn't a JSON object both give an empty object, so
// the caller's value checks fail instead of the read.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

} // namespace

// The tests replace the view model's links to the outside with lambdas: whether the service runs,
// what the dashboard shows, and how a command is run. A lambda often captures locals by reference,
// so those locals are declared before the assistant that stores it.
class tst_HelpAssistant : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void offlineQuestionsAreAnsweredFromTheTable_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("answer");
        // Picks the port entry by its position in the table; if entries are added before it or
        // reordered, this index has to follow.
        const FAQItem &ports = HelpFAQMatcher::faqItems().at(5);
        QTest::newRow("English, trimmed") << u"  which port? \n"_s << u"which port?"_s << ports.answerEn;
        QTest::newRow("Chinese") << u"端口在哪里改"_s << u"端口在哪里改"_s << ports.answerZh;
        // A question in Chinese that matches no entry still gets an answer, and that answer is in
        // Chinese too.
        QTest::newRow("Chinese without a match") << u"你好"_s << u"你好"_s
                                                 << u"抱歉，离线模式下无法回答此问题。请先到 Status 页面启动服务后重试，或直接在 Chat 页面向 AI 提问。"_s;
    }

    void offlineQuestionsAreAnsweredFromTheTable()
    {
        QFETCH(QString, question);
        QFETCH(QString, shown);
        QFETCH(QString, answer);
        // With the service reported as stopped no command is needed, so the other operations stay
        // unset.
        HelpAssistantViewModel assistant({.isServiceRunning = [] { return false; }});
        assistant.setInputText(question);
        assistant.sendQuestion(question);
        // No event loop runs between sending and this check: offline, the question and its answer
        // are both added before sendQuestion() returns.
        QCOMPARE(assistant.messages().size(), 2);
        QCOMPARE(assistant.messages().at(0).content, shown);
        QCOMPARE(assistant.messages().at(1).role, HelpMessage::HelpRole::Assistant);
        QCOMPARE(assistant.messages().at(1).content, answer);
        QVERIFY(assistant.inputText().isEmpty());
        QVERIFY(!assistant.isLoading());
    }

    // A running gateway without the dashboard's state to send still answers,
    // from the table, and the window says where answers come from.
    void aQuestionIsNeverLeftUnanswered()
    {
        bool running = true;
        HelpAssistantOperations operations;
        operations.isServiceRunning = [&running] { return running; };
        // An empty optional stands for a dashboard that has no state to give, although the service
        // reports that it is running.
        operations.appContext = [] { return std::optional<HelpAppContext>(); };
        // Finishes without suspending, so nothing in this test has to be waited for.
        operations.core.runCommand = [](QString, double) -> QCoro::Task<ShellResult> { co_return ShellResult{}; };
        HelpAssistantViewModel assistant(std::move(operations));
        QSignalSpy source(&assistant, &HelpAssistantViewModel::answersFromAgentChanged);
        assistant.sendQuestion(u"How do I change the port?"_s);
        // True although this answer came from the table: the property follows whether the service
        // runs, not where the last answer came from.
        QVERIFY(assistant.answersFromAgent());
        QCOMPARE(assistant.messages().size(), 2);
        QCOMPARE(assistant.messages().at(1).role, HelpMessage::HelpRole::Assistant);
        QVERIFY(!assistant.isLoading());

        running = false;
        // The flag is a plain bool behind a callback, so the view model learns of the change only
        // when it is told to ask again. The spy has then seen two changes, to true while sending
        // and to false here.
        assistant.refreshAnswerSource();
        QVERIFY(!assistant.answersFromAgent());
        QCOMPARE(source.count(), 2);
    }

    void aBlankQuestionChangesNothing()
    {
        HelpAssistantViewModel assistant({.isServiceRunning = [] { return false; }});
        assistant.setInputText(u" \n "_s);
        assistant.sendQuestion(u" \n "_s);
        QVERIFY(assistant.messages().isEmpty());
        // A sent question clears the input; a blank one is ignored before that happens, so the
        // typed whitespace stays.
        QCOMPARE(assistant.inputText(), u" \n "_s);
    }

    // The question reaches the agent in a private file named on the command
    // line; two questions at once keep the assistant loading until both end.
    void onlineQuestionsGoToTheHelpAgent()
    {
        TestHome home;
        Gate gate;
        QStringList lines;
        QStringList messages;
        int ensured = 0;
        bool othersCouldRead = false;
        double timeoutSeen = 0;
        HelpAssistantOperations operations;
        operations.isServiceRunning = [] { return true; };
        operations.appContext = [] { return std::optional(runningContext()); };
        operations.ensureHelpAgent = [&ensured] { ++ensured; };
        // The line is taken by value, so it lives in the coroutine's own frame across the wait.
        // All captured locals are used before the first suspension.
        operations.core.runCommand = [&](QString line, double timeout) -> QCoro::Task<ShellResult> {
            lines.append(line);
            // Takes the quoted path out of the command line and reads the file now, because it is
            // deleted once the command has finished.
            const QString path = QRegularExpression(u"cat '([^']+)'"_s).match(line).captured(1);
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                messages.append(QString::fromUtf8(file.readAll()));
            // Keeps a true value from an earlier call, so one readable file among several is
            // enough to fail the check below.
            othersCouldRead = othersCouldRead || (file.permissions() & (QFile::ReadGroup | QFile::ReadOther));
            timeoutSeen = timeout;
            // Both commands wait for the same signal, so a single emit lets both of them finish.
            co_await qCoro(&gate, &Gate::released);
            // The reply carries colour codes and a "[cli]" line so that the test also goes through
            // filterOutput(), which has to leave just the sentence.
            co_return ShellResult{u"\x1b[32mPress Start on the Status page.\x1b[0m\n[cli] done"_s, 0, false};
        };
        HelpAssistantViewModel assistant(std::move(operations));
        QSignalSpy loading(&assistant, &HelpAssistantViewModel::isLoadingChanged);
        assistant.sendQuestion(u"How do I start?"_s);
        assistant.sendQuestion(u"And stop?"_s);
        // Both commands are already running before either has ended: the second question doesn't
        // queue behind the first.
        QCOMPARE(lines.size(), 2);
        QCOMPARE(ensured, 2);
        QVERIFY(!othersCouldRead);
        QCOMPARE(timeoutSeen, 120.0);
        // The shell fills in the message from the file. Quotes or dollar signs in a question
        // therefore never become part of the command text.
        QVERIFY(lines.first().startsWith(u"orvane agent --agent 'help-assistant' -m \"$(cat '"_s));
        QVERIFY(lines.first().endsWith(u"')\" 2>&1"_s));
        QVERIFY(!lines.first().contains(u"How do I start?"_s));
        QCOMPARE(messages.first(), u"[Current App Context]\n"_s + HelpAssistantViewModel::buildContextInfo(runningContext())
                                       + u"\n\n[User Question]\nHow do I start?"_s);
        QVERIFY(assistant.isLoading());

        Q_EMIT gate.released();
        QTRY_COMPARE(assistant.messages().size(), 4);
        QVERIFY(!assistant.isLoading());
        // Two overlapping questions give just two changes, on with the first question and off
        // after the last answer. A plain flag reset by each answer would go off too early.
        QCOMPARE(loading.count(), 2);
        // Both questions were added before any reply could arrive, so they hold positions 0 and 1
        // and the replies 2 and 3.
        QCOMPARE(assistant.messages().at(3).content, u"Press Start on the Status page."_s);
        const QString firstPath = QRegularExpression(u"cat '([^']+)'"_s).match(lines.first()).captured(1);
        QVERIFY(!QFile::exists(firstPath));
    }

    // The quick questions follow the page shown; the automation page has the
    // scheduling ones, a page without its own the general ones.
    void quickQuestionsFollowThePage_data()
    {
        QTest::addColumn<int>("page"); // -1: no page
        QTest::addColumn<QString>("first");
        QTest::newRow("status") << int(DashboardTab::Status) << u"help.quick.startService"_s;
        QTest::newRow("automation") << int(DashboardTab::TasksLogs) << u"help.quick.scheduleJob"_s;
        QTest::newRow("multi-agent") << int(DashboardTab::SubAgents) << u"help.quick.createAgent"_s;
        QTest::newRow("market has none of its own") << int(DashboardTab::Market) << u"help.quick.startService"_s;
        QTest::newRow("no page") << -1 << u"help.quick.startService"_s;
    }

    void quickQuestionsFollowThePage()
    {
        QFETCH(int, page);
        QFETCH(QString, first);
        // Turns the table's -1 back into "no page"; the column is a plain int so that it can hold
        // that value beside the tab numbers.
        const auto tab = page < 0 ? std::nullopt : std::optional(DashboardTab(page));
        const QStringList keys = HelpAssistantViewModel::quickQuestionKeys(tab);
        QVERIFY(!keys.isEmpty());
        QCOMPARE(keys.first(), first);
    }

    // Without a context the text is empty, not a list of unknowns. Inside a context, an empty
    // version reads "Unknown" and an empty provider "Not configured".
    void contextLines()
    {
        QCOMPARE(HelpAssistantViewModel::buildContextInfo(std::nullopt), QString());
        QCOMPARE(HelpAssistantViewModel::buildContextInfo(HelpAppContext{u"Logs"_s, u"Error"_s, {}, {}, 18790}),
                 u"- Active page: Logs\n- Service status: Error\n- Orvane version: Unknown\n"
                 "- Configured provider: Not configured\n- Port: 18790"_s);
    }

    void filterOutput_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("answer");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("colour codes") << u"\x1b[1;33mUse the Logs page.\x1b[0m"_s << u"Use the Logs page."_s;
        // Every line here is a warning, so nothing is left and the result counts as no answer.
        QTest::newRow("only core warnings")
            << u"Config warnings:\n- plugins.entries.x: plugin not found (stale config entry ignored)\n"
               "- plugin weather detected\n  plugins.allow is empty; all plugins load\n"_s
            << QString();
        QTest::newRow("indented cli line") << u"   [cli] starting\nOpen Settings."_s << u"Open Settings."_s;
        // Blank lines are trimmed at both ends but kept between paragraphs, so the answer keeps
        // its layout.
        QTest::newRow("blank lines inside survive") << u"\n\nFirst.\n\nSecond.\n\n"_s << u"First.\n\nSecond."_s;
        QTest::newRow("progress bars") << u"\u25fb waiting\n\u2501\u2501\u2501\nDone: use /new."_s << u"Done: use /new."_s;
        QTest::newRow("default agents warning") << u"Multiple agents marked default; using main\nHi"_s << u"Hi"_s;
    }

    void filterOutput()
    {
        QFETCH(QString, output);
        QFETCH(QString, answer);
        // The filter returns an optional; value_or() makes "no answer" and an empty answer look
        // the same, which lets the table use plain strings.
        QCOMPARE(HelpAssistantViewModel::filterOutput(output).value_or(QString()), answer);
    }

    // The test home holds no configuration file, and in that case not even the agent's workspace
    // files may be created.
    void noConfigurationWritesNothing()
    {
        TestHome home;
        HelpAgentSetup::ensureHelpAgent({});
        QVERIFY(!QFile::exists(home.filePath(u".orvane/workspace-help-assistant/SOUL.md"_s)));
    }

    void theHelpAgentIsAddedOnceKeepingTheRest()
    {
        TestHome home;
        // Carries a setting outside the agents section and one existing agent, so that losing
        // either while rewriting the file would show.
        home.writeFile(u".orvane/orvane.json"_s,
                       R"({"gateway": {"port": 18789}, "agents": {"list": [{"id": "main", "default": true}]}})");
        HelpAgentSetup::ensureHelpAgent(u"Guide text"_s);
        const QJsonObject config = readJson(home.filePath(u".orvane/orvane.json"_s));
        QCOMPARE(config.value(u"gateway"_s).toObject().value(u"port"_s).toInt(), 18789);
        const QJsonArray list = config.value(u"agents"_s).toObject().value(u"list"_s).toArray();
        QCOMPARE(list.size(), 2);
        // The new agent goes after the existing one, which keeps its place at index 0.
        const QJsonObject entry = list.at(1).toObject();
        QCOMPARE(entry.value(u"id"_s).toString(), u"help-assistant"_s);
        // The fallback of true makes a missing key fail as well: "default" has to be written out
        // as false, so that "main" stays the default agent.
        QCOMPARE(entry.value(u"default"_s).toBool(true), false);
        QCOMPARE(entry.value(u"identity"_s).toObject().value(u"emoji"_s).toString(), u"\u2753"_s);
        QCOMPARE(entry.value(u"workspace"_s).toString(), home.filePath(u".orvane/workspace-help-assistant"_s));
        QVERIFY(QFile::exists(home.filePath(u".orvane/agents/help-assistant/agent"_s)));
        // Qt reports the current user's rights beside the owner's, so the user bits are masked out
        // first. What remains must be exactly read, write and execute for the owner, with nothing
        // for group or others.
        for (const QString &folder : {u"workspace-help-assistant"_s, u"agents"_s, u"agents/help-assistant"_s,
                                      u"agents/help-assistant/agent"_s})
            QCOMPARE(QFile::permissions(home.filePath(u".orvane/"_s + folder)) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QFile soul(home.filePath(u".orvane/workspace-help-assistant/SOUL.md"_s));
        QVERIFY(soul.open(QIODevice::ReadOnly));
        // The guide passed in is placed between two "---" lines at the very end of the file, with
        // no line break after the last one.
        QVERIFY(soul.readAll().endsWith("---\nGuide text\n---"));
    }

    // One row already has the agent, with a name of its own that must survive. In the others
    // "agents" or its list has a shape that an entry can't be added to without replacing what is
    // there.
    void anExistingEntryOrAnOddShapeLeavesTheConfigurationAsItIs_data()
    {
        QTest::addColumn<QByteArray>("config");
        QTest::newRow("already listed") << QByteArray(R"({"agents": {"list": [{"id": "help-assistant", "name": "mine"}]}})");
        QTest::newRow("agents not an object") << QByteArray(R"({"agents": 3})");
        QTest::newRow("list not an array") << QByteArray(R"({"agents": {"list": {"id": "main"}}})");
        QTest::newRow("list of strings") << QByteArray(R"({"agents": {"list": ["main"]}})");
    }

    void anExistingEntryOrAnOddShapeLeavesTheConfigurationAsItIs()
    {
        QFETCH(QByteArray, config);
        TestHome home;
        const QString path = home.writeFile(u".orvane/orvane.json"_s, config);
        HelpAgentSetup::ensureHelpAgent({});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares raw bytes, not parsed JSON, so rewriting the same content with other spacing or
        // key order would fail too.
        QCOMPARE(file.readAll(), config);
        // The workspace files are written even when the configuration is left alone, so an agent
        // that is already listed still gets them.
        QFile identity(home.filePath(u".orvane/workspace-help-assistant/IDENTITY.md"_s));
        QVERIFY(identity.open(QIODevice::ReadOnly));
        QVERIFY(identity.readAll().startsWith("# IDENTITY.md - Who Am I?"));
    }
};

// No windows are needed, but the coroutines and QTRY checks still need the event loop of a core
// application.
QTEST_GUILESS_MAIN(tst_HelpAssistant)
#include "tst_HelpAssistant.moc"
