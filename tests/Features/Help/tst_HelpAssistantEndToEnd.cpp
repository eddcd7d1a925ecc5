// A question to the stand-in core's help agent, through its command line,
// from a temporary folder whose path holds a single quote.
#include "StandInCli.h"
#include "TestHome.h"

#include "Core/Command/CommandExecutor.h"
#include "Core/Command/OrvaneService.h"
#include "Features/Help/Services/HelpAgentSetup.h"
#include "Features/Help/ViewModels/HelpAssistantViewModel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_HelpAssistantEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theHelpAgentAnswersAQuestion()
    {
        if (!StandInCli::isAvailable())
            QSKIP("the stand-in core is not in this checkout");
        TestHome home;
        StandInCli cli(home);
        QTemporaryDir root;
        const QString tmp = root.filePath(u"it's tmp"_s);
        QDir().mkpath(tmp);
        const QByteArray previousTmp = qgetenv("TMPDIR");
        // Child processes inherit TMPDIR. A single quote in it would end a single-quoted shell
        // word, so any command line that carries the path has to escape it.
        qputenv("TMPDIR", tmp.toUtf8());
        home.writeFile(u".orvane/orvane.json"_s, R"({"agents": {"list": [{"id": "main", "default": true}]}})");

        CommandExecutor executor;
        OrvaneService service(&executor);
        HelpAssistantOperations operations;
        operations.isServiceRunning = [] { return true; };
        operations.appContext = [] {
            return std::optional(HelpAppContext{u"Status"_s, u"Running"_s, u"2026.7.2"_s, QString(), 18789});
        };
        // The lambda holds a reference to the service, which itself holds the executor. Both are
        // declared before the view model and so are destroyed after it.
        operations.core.runCommand = [&service](QString line, double timeout) {
            return service.runCommandDetailed(line, timeout);
        };
        operations.ensureHelpAgent = [] { HelpAgentSetup::ensureHelpAgent({}); };
        HelpAssistantViewModel assistant(std::move(operations));
        assistant.sendQuestion(u"How do I start?"_s);
        // sendQuestion() returns before the answer is there, so this spins the event loop for up
        // to 60 seconds until a second message, the answer, arrives.
        QTRY_COMPARE_WITH_TIMEOUT(assistant.messages().size(), 2, 60000);
        qputenv("TMPDIR", previousTmp);

        const QString answer = assistant.messages().at(1).content;
        // The reply repeats the question and the page title from appContext, which shows that both
        // reached the agent.
        QVERIFY2(answer.startsWith(u"Stand-in help assistant: you asked \"How do I start?\". Current page: Status."_s),
                 qPrintable(answer));
        QVERIFY(!assistant.isLoading());
        // Whatever the run put into the quoted folder must be gone again.
        QVERIFY(QDir(tmp).isEmpty());
        QFile config(home.filePath(u".orvane/orvane.json"_s));
        QVERIFY(config.open(QIODevice::ReadOnly));
        const QJsonArray list = QJsonDocument::fromJson(config.readAll()).object().value(u"agents"_s).toObject().value(u"list"_s).toArray();
        // The file began with "main" as its only agent, so a different last entry proves that the
        // setup added one.
        QCOMPARE(list.last().toObject().value(u"id"_s).toString(), u"help-assistant"_s);
    }
};

QTEST_GUILESS_MAIN(tst_HelpAssistantEndToEnd)
#include "tst_HelpAssistantEndToEnd.moc"
