/*
 * Covers the budget service from its file to its notices. The constructor loads the budgets file
 * or writes a default one; changes to the rules and switches are saved, and a file that could not
 * be fully read is first kept under another name. evaluate() takes a usage summary and model
 * prices, makes one graded snapshot per enabled rule, and compares with the previous round to
 * decide on notices. TestHome therefore comes before the service in each case that makes one, and
 * the order of evaluate() calls matters.
 */
#include "Features/Budget/Services/BudgetService.h"
#include "Platform/DesktopNotifier.h"
#include "TestHome.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>

namespace {

// Stands in for the desktop: each notice becomes one string, title and body joined by a bar, so a
// comparison covers both.
class RecordingNotifier : public DesktopNotifier
{
public:
    using DesktopNotifier::DesktopNotifier;
    void post(const QString &title, const QString &body) override { notices.append(title + QStringLiteral(" | ") + body); }
    QStringList notices;
};

// One agent rule with the "extra" member, which the rule format does not know, and with
// notifyOnOver off, so the values differ from the defaults.
const QByteArray validFile = R"({"notifyOnOver":false,"notifyOnWarn":true,"rules":[
    {"costLimit":0,"enabled":true,"id":"writer","label":"Writer","scope":"agent","tokenLimit":500,"warnRatio":0.5,"extra":1}]})";

// An enabled rule that uses its id as label. By default there is no cost limit and the warning
// starts at 0.8.
BudgetRule rule(const QString &id, BudgetScope scope, qint64 tokenLimit, double costLimit = 0, double warnRatio = 0.8)
{
    return BudgetRule{id, scope, id, tokenLimit, costLimit, warnRatio, true};
}

// Splits the total evenly into input and output. An odd total loses one token in the halves, while
// totalTokens keeps it.
SessionsSummary summary(qint64 total, QList<AgentSessionInfo> agents = {})
{
    SessionsSummary result;
    result.totalInput = total / 2;
    result.totalOutput = total / 2;
    result.totalTokens = total;
    result.agents = std::move(agents);
    return result;
}

// The total is passed separately, so a case can make it differ from input plus output.
AgentSessionInfo agent(const QString &id, qint64 input, qint64 output, qint64 total)
{
    AgentSessionInfo info;
    info.agentId = id;
    info.inputTokens = input;
    info.outputTokens = output;
    info.totalTokens = total;
    return info;
}

// A model that carries nothing but its prices, given per million tokens.
PresetModel priced(double input, double output)
{
    PresetModel model;
    model.cost.input = input;
    model.cost.output = output;
    return model;
}

} // namespace

class tst_BudgetService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTheDefaultWhenNoFileExists()
    {
        TestHome home;
        BudgetService service;
        QCOMPARE(service.config(), BudgetConfig());
        // The constructor has already written the file; no save was asked for.
        const QByteArray written = home.readFile(QStringLiteral(".orvane/budgets.json"));
        QCOMPARE(BudgetConfig::read(written)->config, BudgetConfig());
        // Sorted keys, pretty-printed.
        QVERIFY(written.indexOf("\"notifyOnOver\"") < written.indexOf("\"notifyOnWarn\""));
        QVERIFY(written.indexOf("\"costLimit\"") < written.indexOf("\"warnRatio\""));
        QVERIFY(written.contains('\n'));
        QCOMPARE(service.config().rules.first().tokenLimit, 10'000'000);
    }

    void loadsAFileAndDropsUnknownMembersOnSave()
    {
        TestHome home;
        home.writeFile(QStringLiteral(".orvane/budgets.json"), validFile);
        BudgetService service;
        QCOMPARE(service.config().rules.size(), 1);
        QCOMPARE(service.config().rules.first().scope, BudgetScope::Agent);
        QVERIFY(!service.config().notifyOnOver);
        // The toggle is there to cause a save. The file is written from the decoded rules, so a
        // member that was not decoded is lost.
        service.toggleRule(QStringLiteral("writer"));
        QVERIFY(!home.readFile(QStringLiteral(".orvane/budgets.json")).contains("extra"));
    }

    void undecodableFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("malformed") << QByteArray("{not json");
        QTest::newRow("notifyOnOver not a boolean") << QByteArray(R"({"notifyOnOver":"no","notifyOnWarn":true,"rules":[]})");
        QTest::newRow("rules not a list") << QByteArray(R"({"notifyOnOver":true,"notifyOnWarn":true,"rules":{}})");
    }

    // The configuration in memory stays; the file stays until the next save,
    // which keeps the broken file beside the new one.
    void undecodableFiles()
    {
        QFETCH(QByteArray, content);
        TestHome home;
        home.writeFile(QStringLiteral(".orvane/budgets.json"), content);
        BudgetService service;
        QCOMPARE(service.config(), BudgetConfig());
        // Loading alone leaves the unreadable file as it was, byte for byte.
        QCOMPARE(home.readFile(QStringLiteral(".orvane/budgets.json")), content);

        // The first change triggers the save, and with it the moving aside of the old content.
        service.setNotifyOnWarn(false);
        QVERIFY(!BudgetConfig::read(home.readFile(QStringLiteral(".orvane/budgets.json")))->config.notifyOnWarn);
        const QStringList asides = QDir(home.filePath(QStringLiteral(".orvane")))
                                       .entryList({QStringLiteral("budgets.json.corrupt-*")}, QDir::Files);
        QCOMPARE(asides.size(), 1);
        // The copy holds the original bytes, so the user's text can still be recovered after the
        // new file has taken its place.
        QCOMPARE(home.readFile(QStringLiteral(".orvane/") + asides.first()), content);
    }

    void aMissingSwitchTakesItsDefault_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("notifyOnWarn");
        QTest::addColumn<bool>("notifyOnOver");
        const QByteArray rules =
            R"("rules":[{"costLimit":0,"enabled":true,"id":"writer","label":"Writer","scope":"agent","tokenLimit":500,"warnRatio":0.5}])";
        // The expected values follow the content: the absent switch becomes true, while the one
        // present keeps its false.
        QTest::newRow("no notifyOnWarn") << "{\"notifyOnOver\":false," + rules + "}" << true << false;
        QTest::newRow("no notifyOnOver") << "{\"notifyOnWarn\":false," + rules + "}" << false << true;
        QTest::newRow("neither switch") << "{" + rules + "}" << true << true;
    }

    // The rules load, and the next save writes both switches without setting the file aside.
    void aMissingSwitchTakesItsDefault()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, notifyOnWarn);
        QFETCH(bool, notifyOnOver);
        TestHome home;
        home.writeFile(QStringLiteral(".orvane/budgets.json"), content);
        BudgetService service;
        QCOMPARE(service.config().rules.size(), 1);
        QCOMPARE(service.config().rules.first().id, QStringLiteral("writer"));
        QCOMPARE(service.config().notifyOnWarn, notifyOnWarn);
        QCOMPARE(service.config().notifyOnOver, notifyOnOver);

        service.toggleRule(QStringLiteral("writer"));
        const QByteArray saved = home.readFile(QStringLiteral(".orvane/budgets.json"));
        QVERIFY(saved.contains("\"notifyOnWarn\"") && saved.contains("\"notifyOnOver\""));
        QCOMPARE(BudgetConfig::read(saved)->config, service.config());
        // The pattern matches both kinds of kept copies, corrupt and partial, so an empty list
        // shows that a missing switch counts as neither.
        QCOMPARE(QDir(home.filePath(QStringLiteral(".orvane"))).entryList({QStringLiteral("budgets.json.*")}, QDir::Files),
                 QStringList());
    }

    void aBadRuleCostsOnlyItself_data()
    {
        QTest::addColumn<QByteArray>("badRule");
        const QByteArray good =
            R"({"costLimit":0,"enabled":true,"id":"bad","label":"Bad","scope":"agent","tokenLimit":500,"warnRatio":0.5})";
        // Each row spoils one part of an otherwise valid rule. Scope names are case-sensitive, so
        // "Agent" is not accepted for "agent".
        QTest::newRow("scope in other case") << QByteArray(good).replace("\"agent\"", "\"Agent\"");
        // A token limit must be a whole number; 1.5 is not rounded, the rule is skipped.
        QTest::newRow("fractional tokenLimit") << QByteArray(good).replace("500", "1.5");
        QTest::newRow("label not a string") << QByteArray(good).replace("\"Bad\"", "7");
        QTest::newRow("rule not an object") << QByteArray("1");
    }

    // The good rule loads; the file as it was is copied aside once, on the
    // first save, which then holds the good rule alone.
    void aBadRuleCostsOnlyItself()
    {
        QFETCH(QByteArray, badRule);
        TestHome home;
        // Splices the bad rule in behind the good one, so it stands at index 1, the position the
        // warning names.
        const QByteArray content = QByteArray(validFile).replace("\"extra\":1}", "\"extra\":1}," + badRule);
        home.writeFile(QStringLiteral(".orvane/budgets.json"), content);
        // Has to come before the constructor, which is where the file is read. The case also fails
        // if this warning does not appear.
        QTest::ignoreMessage(QtWarningMsg, "phase=budget_rule_skipped entry=rules[1] reason=\"does not decode\"");
        BudgetService service;
        QCOMPARE(service.config().rules.size(), 1);
        QCOMPARE(service.config().rules.first().id, QStringLiteral("writer"));

        // Two saves in a row: the first makes the copy, and the second finds a clean configuration
        // and adds no other.
        service.setNotifyOnWarn(false);
        service.setNotifyOnOver(true);
        const QStringList copies = QDir(home.filePath(QStringLiteral(".orvane")))
                                       .entryList({QStringLiteral("budgets.json.partial-*")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(home.readFile(QStringLiteral(".orvane/") + copies.first()), content);
        const auto saved = BudgetConfig::read(home.readFile(QStringLiteral(".orvane/budgets.json")));
        QCOMPARE(saved->config.rules, service.config().rules);
        // The saved file decodes without skipped rules, so a later start has nothing to set aside.
        QVERIFY(saved->skippedRules.isEmpty());
    }

    void emptyRulesLoad()
    {
        TestHome home;
        home.writeFile(QStringLiteral(".orvane/budgets.json"), R"({"notifyOnOver":true,"notifyOnWarn":true,"rules":[]})");
        BudgetService service;
        QVERIFY(service.config().rules.isEmpty());
        // Usage without rules yields no snapshots at all, not an unlimited one.
        QVERIFY(service.evaluate(summary(100), {}).isEmpty());
    }

    void ruleOperations()
    {
        TestHome home;
        BudgetService service;
        const QString file = QStringLiteral(".orvane/budgets.json");

        BudgetRule duplicate = BudgetRule::defaultGlobal();
        duplicate.tokenLimit = 5;
        // With the file gone, any write would bring it back, which makes the missing save visible.
        QFile::remove(home.filePath(file));
        service.addRule(duplicate); // same id: nothing changes, nothing is written
        QVERIFY(!QFile::exists(home.filePath(file)));
        QCOMPARE(service.config().rules.first().tokenLimit, 10'000'000);

        service.addRule(rule(QStringLiteral("writer"), BudgetScope::Agent, 100));
        QCOMPARE(service.config().rules.size(), 2);
        QCOMPARE(BudgetConfig::read(home.readFile(file))->config.rules.last().id, QStringLiteral("writer"));

        // The update finds its rule by id and replaces everything else, here the scope, limit and
        // enabled flag.
        BudgetRule changed = rule(QStringLiteral("writer"), BudgetScope::Global, 7);
        changed.enabled = false;
        service.updateRule(changed);
        QCOMPARE(service.config().rules.last(), changed);
        // An id that no rule has is ignored; the rule is not added.
        service.updateRule(rule(QStringLiteral("nobody"), BudgetScope::Agent, 1));
        QCOMPARE(service.config().rules.size(), 2);

        // Toggled twice, the rule is back in its first state, enabled.
        service.toggleRule(QStringLiteral("global"));
        service.toggleRule(QStringLiteral("global"));
        QVERIFY(service.config().rules.first().enabled);
        service.removeRules(QStringLiteral("global"));
        QCOMPARE(BudgetConfig::read(home.readFile(file))->config.rules.size(), 1);
    }

    void grades_data()
    {
        QTest::addColumn<qint64>("tokenLimit");
        QTest::addColumn<double>("costLimit");
        QTest::addColumn<double>("warnRatio");
        QTest::addColumn<qint64>("used");
        // The statuses are compared as numbers: 0 for Ok, 1 for Warn and 2 for over the limit.
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<int>("costStatus");
        QTest::addColumn<int>("overall");
        QTest::addColumn<double>("tokenPercent");
        // Models price 1 per million in and out: cost = used / 1e6.
        QTest::newRow("no limits") << qint64(0) << 0.0 << 0.8 << qint64(1'000'000'000) << 0 << 0 << 0 << 0.0;
        // Reaching the limit already counts as over: 100 / 100 = 1.0.
        QTest::newRow("exactly at limit") << qint64(100) << 0.0 << 0.8 << qint64(100) << 2 << 0 << 2 << 1.0;
        // Reaching the ratio is enough for the warning: 80 / 100 = 0.8; one token less in the next
        // row stays at Ok.
        QTest::newRow("at warn ratio") << qint64(100) << 0.0 << 0.8 << qint64(80) << 1 << 0 << 1 << 0.8;
        QTest::newRow("below warn ratio") << qint64(100) << 0.0 << 0.8 << qint64(79) << 0 << 0 << 0 << 0.79;
        // With a ratio of 1 the warning starts where the limit does, and there the over status
        // wins, so 99 of 100 is still Ok.
        QTest::newRow("warn ratio 1 skips warn") << qint64(100) << 0.0 << 1.0 << qint64(99) << 0 << 0 << 0 << 0.99;
        // 0 / 100 is already at the ratio of 0, so a rule without usage warns.
        QTest::newRow("warn ratio 0 warns at zero") << qint64(100) << 0.0 << 0.0 << qint64(0) << 1 << 0 << 1 << 0.0;
        // Token and cost are graded separately: 900,000 tokens cost 0.9, which is past 0.8 of the
        // limit of 1, while the token share is only 0.0009.
        QTest::newRow("cost warns alone") << qint64(1'000'000'000) << 1.0 << 0.8 << qint64(900'000) << 0 << 1 << 1 << 0.0009;
        // The overall status is the worse of the two: tokens are at 0.5 and warn, the cost of 1.0
        // meets its limit and is over.
        QTest::newRow("cost over, tokens warn") << qint64(2'000'000) << 1.0 << 0.5 << qint64(1'000'000) << 1 << 2 << 2 << 0.5;
        // The share is not capped at 1: 30 / 10 stays 3.0.
        QTest::newRow("three times over") << qint64(10) << 0.0 << 0.8 << qint64(30) << 2 << 0 << 2 << 3.0;
    }

    void grades()
    {
        QFETCH(qint64, tokenLimit);
        QFETCH(double, costLimit);
        QFETCH(double, warnRatio);
        QFETCH(qint64, used);
        TestHome home;
        BudgetService service;
        BudgetConfig config;
        config.rules = {rule(QStringLiteral("global"), BudgetScope::Global, tokenLimit, costLimit, warnRatio)};
        service.setConfig(config);
        RecordingNotifier notifier;
        service.setNotifier(&notifier);

        const QList<BudgetSnapshot> snapshots = service.evaluate(summary(used), {priced(1, 1)});
        QCOMPARE(snapshots.size(), 1);
        const BudgetSnapshot &snapshot = snapshots.first();
        QTEST(int(snapshot.tokenStatus), "tokenStatus");
        QTEST(int(snapshot.costStatus), "costStatus");
        QTEST(int(snapshot.overallStatus), "overall");
        QTEST(snapshot.tokenPercent, "tokenPercent");
        QCOMPARE(snapshot.tokensUsed, used);
        // evaluate() also keeps its result, so snapshots() gives the same list until the next
        // round.
        QCOMPARE(service.snapshots(), snapshots);
    }

    void agentRulesCountTheirAgentOnly()
    {
        TestHome home;
        BudgetService service;
        BudgetConfig config;
        BudgetRule disabled = rule(QStringLiteral("off"), BudgetScope::Agent, 10);
        disabled.enabled = false;
        // Four rules but three snapshots: the disabled one is left out although its agent has
        // usage, and the others keep the order of the rules.
        config.rules = {rule(QStringLiteral("global"), BudgetScope::Global, 1000),
                        rule(QStringLiteral("writer"), BudgetScope::Agent, 100), disabled,
                        rule(QStringLiteral("idle"), BudgetScope::Agent, 100)};
        service.setConfig(config);
        service.setNotifier(nullptr);

        // The global rule takes the summary's own total of 500, not the sum of the agents (90 +
        // 50). The writer's 90 of 100 passes its warn ratio of 0.8.
        const auto snapshots = service.evaluate(summary(500, {agent(QStringLiteral("writer"), 30, 20, 90),
                                                              agent(QStringLiteral("off"), 1, 1, 50)}),
                                                {});
        QCOMPARE(snapshots.size(), 3);
        QCOMPARE(snapshots.at(0).tokensUsed, 500);
        QCOMPARE(snapshots.at(1).tokensUsed, 90); // the core's total, not input plus output
        QCOMPARE(snapshots.at(1).inputTokens, 30);
        QCOMPARE(snapshots.at(1).overallStatus, BudgetStatus::Warn);
        QCOMPARE(snapshots.at(2).id, QStringLiteral("idle"));
        // An agent that is absent from the summary counts as unused, and its rule still gets a
        // snapshot.
        QCOMPARE(snapshots.at(2).tokensUsed, 0);
        QCOMPARE(snapshots.at(2).overallStatus, BudgetStatus::Ok);

        // Without a summary every usage is zero.
        for (const BudgetSnapshot &snapshot : service.evaluate(std::nullopt, {}))
            QCOMPARE(snapshot.tokensUsed, 0);
    }

    void estimatesCostFromMeanPrices()
    {
        // The mean prices are (3 + 1) / 2 = 2 for input and (15 + 5) / 2 = 10 for output; 2
        // million in cost 4 and 0.1 million out cost 1, together 5.
        QCOMPARE(BudgetService::estimateCost(2'000'000, 100'000, {priced(3, 15), priced(1, 5)}), 5.0);
        // Without models there is no mean to take, and the cost is 0.
        QCOMPARE(BudgetService::estimateCost(2'000'000, 100'000, {}), 0.0);
    }

    void notifiesOnEntryAndGrowth()
    {
        TestHome home;
        BudgetService service;
        BudgetConfig config;
        config.rules = {rule(QStringLiteral("global"), BudgetScope::Global, 100)};
        service.setConfig(config);
        RecordingNotifier notifier;
        service.setNotifier(&notifier);

        service.evaluate(summary(120), {});
        QCOMPARE(notifier.notices, QStringList{QStringLiteral("⚠️ Budget Exceeded! | global: 120 / 100 tokens used")});
        service.evaluate(summary(120), {}); // unchanged: no second notice
        QCOMPARE(notifier.notices.size(), 1);
        // The status is still over, but usage went from 120 to 130, and growth beyond the limit is
        // reported again.
        service.evaluate(summary(130), {}); // grown while over
        QCOMPARE(notifier.notices.size(), 2);

        notifier.notices.clear();
        // 130 / 1000 = 0.13. Falling back to ok sends nothing, yet the round is needed so that the
        // next one enters the warning from ok.
        config.rules.first().tokenLimit = 1000; // raised: falls to ok
        service.setConfig(config);
        service.evaluate(summary(130), {});
        QVERIFY(notifier.notices.isEmpty());
        // 130 / 150 = 0.8667; the notice cuts the fraction off and says 86%.
        config.rules.first().tokenLimit = 150; // from ok to warn at 86 %
        service.setConfig(config);
        service.evaluate(summary(130), {});
        QCOMPARE(notifier.notices, QStringList{QStringLiteral("Budget Warning | global: usage at 86% of limit")});

        notifier.notices.clear();
        // Both switches are off, so 200 of 100 goes over without a notice, although the status
        // changes and usage grows.
        config.notifyOnWarn = false;
        config.notifyOnOver = false;
        config.rules.first().tokenLimit = 100;
        service.setConfig(config);
        service.evaluate(summary(200), {});
        QVERIFY(notifier.notices.isEmpty());
    }

    void fallFromOverToWarnSendsAWarning()
    {
        TestHome home;
        BudgetService service;
        BudgetConfig config;
        config.rules = {rule(QStringLiteral("global"), BudgetScope::Global, 100)};
        service.setConfig(config);
        RecordingNotifier notifier;
        service.setNotifier(&notifier);
        service.evaluate(summary(200), {});
        // Raising the limit moves the same usage from over to warn. Entering a status from above
        // counts as entry too, so a warning follows.
        config.rules.first().tokenLimit = 234; // 200 / 234 = 0.8547
        service.setConfig(config);
        service.evaluate(summary(200), {});
        // The first notice is the one for going over at 200 of 100; the warning comes second, with
        // 85.47 cut to 85%.
        QCOMPARE(notifier.notices.size(), 2);
        QCOMPARE(notifier.notices.last(), QStringLiteral("Budget Warning | global: usage at 85% of limit"));
    }
};

QTEST_GUILESS_MAIN(tst_BudgetService)
#include "tst_BudgetService.moc"
