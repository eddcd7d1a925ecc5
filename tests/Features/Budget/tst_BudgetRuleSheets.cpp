/*
 * Covers how typed text becomes a budget rule. BudgetRuleForm parses limits and percentages and
 * builds the edited rule; the add and edit sheet models sit on top, start from the rules of a
 * BudgetService, and write back to it on add() or save(). Cases that use the service create a
 * TestHome first, because the service reads or writes its file as soon as it is constructed.
 */
#include "Features/Budget/Models/BudgetRuleForm.h"
#include "Features/Budget/Services/BudgetService.h"
#include "Features/Budget/ViewModels/AddBudgetRuleSheetModel.h"
#include "Features/Budget/ViewModels/EditBudgetRuleSheetModel.h"
#include "TestHome.h"

#include <QSignalSpy>
#include <QTest>

namespace {

AgentOption agent(const QString &id, const QString &name)
{
    AgentOption option;
    option.id = id;
    option.name = name;
    return option;
}

// Replaces the whole configuration, including the default global rule a new service starts with;
// both notification switches take their defaults.
void setRules(BudgetService &service, const QList<BudgetRule> &rules)
{
    BudgetConfig config;
    config.rules = rules;
    service.setConfig(config);
}

// An enabled rule of 100 tokens without a cost limit, labelled with its own id.
BudgetRule agentRule(const QString &id)
{
    return BudgetRule{id, BudgetScope::Agent, id, 100, 0, 0.8, true};
}

} // namespace

class tst_BudgetRuleSheets : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenLimitTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("plain") << "100000" << qint64(100000);
        QTest::newRow("plus sign") << "+500" << qint64(500);
        QTest::newRow("negative") << "-5" << qint64(-5);
        // Text that is not a plain whole number gives 0, the value for no limit; it is not read up
        // to the first odd character, which would give 1 here.
        QTest::newRow("group separator") << "1,000" << qint64(0);
        QTest::newRow("leading space") << " 100" << qint64(0);
        QTest::newRow("exponent") << "1e5" << qint64(0);
        // One above the largest 64-bit value: it becomes 0 and is not clamped to the maximum. The
        // next row shows that the maximum itself still parses.
        QTest::newRow("beyond 64 bits") << "9223372036854775808" << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << std::numeric_limits<qint64>::max();
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("sign alone") << "+" << qint64(0);
        // Digits of other scripts are refused; 12 written this way gives 0.
        QTest::newRow("arabic-indic digits") << QStringLiteral("١٢") << qint64(0);
    }

    void tokenLimitTexts()
    {
        QFETCH(QString, text);
        QTEST(BudgetRuleForm::tokenLimit(text), "limit");
    }

    void warnPercentTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("ratio");
        // Text that is no number falls back to the default ratio of 0.8, unlike the token limit,
        // which falls back to 0.
        QTest::newRow("empty") << "" << 0.8;
        QTest::newRow("decimal comma") << "80,5" << 0.8;
        QTest::newRow("leading space") << " 80" << 0.8;
        QTest::newRow("word") << "abc" << 0.8;
        // Here, unlike in the token limit, a decimal point and an exponent are accepted; the
        // number is divided by 100, so 80.5 becomes 0.805.
        QTest::newRow("decimal point") << "80.5" << 0.805;
        QTest::newRow("exponent") << "8e1" << 0.8;
        // The ratio is not clamped to the range from 0 to 1: 150 gives 1.5, and -10 below gives
        // -0.1.
        QTest::newRow("over a hundred") << "150" << 1.5;
        QTest::newRow("negative") << "-10" << -0.1;
        QTest::newRow("trailing space") << "80 " << 0.8;
    }

    void warnPercentTexts()
    {
        QFETCH(QString, text);
        QTEST(BudgetRuleForm::warnRatio(text), "ratio");
    }

    void effectiveIdTrimsSpacesAndTabsOnly()
    {
        // A global rule has one fixed id, so the typed text is ignored.
        QCOMPARE(BudgetRuleForm::effectiveId(BudgetScope::Global, QStringLiteral("x")), QStringLiteral("global"));
        // The no-break space is trimmed along with the tab and the ordinary space, but a line
        // break in the next check stays part of the id.
        QCOMPARE(BudgetRuleForm::effectiveId(BudgetScope::Agent, QStringLiteral("\t writer\u00a0")), QStringLiteral("writer"));
        QCOMPARE(BudgetRuleForm::effectiveId(BudgetScope::Agent, QStringLiteral("writer\n")), QStringLiteral("writer\n"));
    }

    void addSheetWithNoRulesAddsTheGlobalRule()
    {
        TestHome home;
        BudgetService service;
        // Removes the default global rule, so that the sheet starts with the global scope still
        // free.
        setRules(service, {});
        AddBudgetRuleSheetModel sheet(&service, {agent(QStringLiteral("main"), QStringLiteral("Main"))});
        QVERIFY(!sheet.perAgent());
        QVERIFY(!sheet.showsGlobalExistsNote());
        QCOMPARE(sheet.tokenLimitText(), QStringLiteral("100000"));
        QCOMPARE(sheet.warnPercentText(), QStringLiteral("80"));
        QVERIFY(sheet.canAdd());
        QSignalSpy changed(&sheet, &AddBudgetRuleSheetModel::rulesChanged);
        sheet.add();
        QCOMPARE(changed.size(), 1);
        // The prefilled texts end up as numbers: "100000" becomes the token limit and "80" becomes
        // the ratio 0.8.
        QCOMPARE(service.config().rules,
                 QList<BudgetRule>({BudgetRule{QStringLiteral("global"), BudgetScope::Global, QStringLiteral("Global"),
                                               100000, 0, 0.8, true}}));
    }

    void addSheetWithAGlobalRuleStartsPerAgent()
    {
        TestHome home;
        BudgetService service; // the default global rule
        AddBudgetRuleSheetModel sheet(&service, {agent(QStringLiteral("writer"), QStringLiteral("Writer")),
                                                 agent(QStringLiteral("coder"), QStringLiteral("Coder"))});
        // The global rule is already there, so the sheet starts on the agent scope with the first
        // agent chosen.
        QVERIFY(sheet.perAgent());
        QCOMPARE(sheet.agentId(), QStringLiteral("writer"));
        QVERIFY(sheet.validationMessage().isEmpty());
        sheet.setPerAgent(false);
        QVERIFY(sheet.showsGlobalExistsNote());
        QVERIFY(!sheet.canAdd());
        QVERIFY(sheet.validationMessage().isEmpty()); // the note stands in its place
        sheet.setPerAgent(true);
        // Choosing by index sets the agent's id, and the agent's name becomes the label of the new
        // rule.
        sheet.setAgentIndex(1);
        sheet.add();
        QCOMPARE(service.config().rules.last().id, QStringLiteral("coder"));
        QCOMPARE(service.config().rules.last().label, QStringLiteral("Coder"));
    }

    void addSheetRefusesATakenOrEmptyId()
    {
        TestHome home;
        BudgetService service;
        setRules(service, {BudgetRule::defaultGlobal(), agentRule(QStringLiteral("main"))});
        AddBudgetRuleSheetModel sheet(&service, {agent(QStringLiteral("main"), QStringLiteral("Main"))});
        QCOMPARE(sheet.validationMessage(), QStringLiteral("A rule for \"main\" already exists."));
        QVERIFY(!sheet.canAdd());
        // Spaces and tabs are trimmed before the check, so this counts as empty and gets the
        // message for a missing agent.
        sheet.setAgentId(QStringLiteral(" \t"));
        QCOMPARE(sheet.validationMessage(), QStringLiteral("Please select an Agent."));
        QVERIFY(!sheet.canAdd());
    }

    void addSheetWithoutAgentsUsesMain()
    {
        TestHome home;
        BudgetService service;
        AddBudgetRuleSheetModel sheet(&service, {});
        // With no agents to choose from the id falls back to "main"; there is no name to use, so
        // the label is the id as well.
        QCOMPARE(sheet.agentId(), QStringLiteral("main"));
        sheet.add();
        QCOMPARE(service.config().rules.last().id, QStringLiteral("main"));
        QCOMPARE(service.config().rules.last().label, QStringLiteral("main"));
    }

    void editSheetRoundTrip()
    {
        TestHome home;
        BudgetService service;
        // Values finer than the edit fields can show: a cost with three decimals and a ratio with
        // half a percent.
        BudgetRule rule{QStringLiteral("writer"), BudgetScope::Agent, QStringLiteral("Writer"), 5000, 12.345, 0.805, false};
        setRules(service, {rule});
        EditBudgetRuleSheetModel sheet(&service, rule);
        QCOMPARE(sheet.label(), QStringLiteral("Writer"));
        QCOMPARE(sheet.tokenLimitText(), QStringLiteral("5000"));
        QCOMPARE(sheet.warnPercentText(), QStringLiteral("80"));
        // An emptied label does not blank the rule; the old one, "Writer", is kept on saving.
        sheet.setLabel(QString());
        sheet.save();
        const BudgetRule saved = service.config().rules.first();
        QCOMPARE(saved.label, QStringLiteral("Writer"));
        QCOMPARE(saved.scope, BudgetScope::Agent);
        QVERIFY(!saved.enabled);
        QCOMPARE(saved.tokenLimit, 5000);
        // Saving an untouched field still stores the text it shows: 12.345 was shown with two
        // decimals, and 0.805 as "80", which comes back as 0.8.
        QCOMPARE(saved.costLimit, 12.35);
        QCOMPARE(saved.warnRatio, 0.8);
    }

    void editFieldsOfOddRules()
    {
        BudgetRule rule = agentRule(QStringLiteral("a"));
        // A negative limit has no text of its own: the field is empty, and an empty field is saved
        // as 0.
        rule.tokenLimit = -3;
        rule.costLimit = 0.001;
        rule.warnRatio = 1e300; // no whole percentage: the field stays empty
        const BudgetRuleForm::EditFields fields = BudgetRuleForm::editFields(rule);
        QVERIFY(fields.tokenLimit.isEmpty());
        // The cost field keeps two decimals, so 0.001 is shown as 0.00 and saved as 0.
        QCOMPARE(fields.costLimit, QStringLiteral("0.00"));
        QVERIFY(fields.warnPercent.isEmpty());
        const BudgetRule saved = BudgetRuleForm::editedRule(rule, fields);
        QCOMPARE(saved.tokenLimit, 0);
        QCOMPARE(saved.costLimit, 0.0);
        QCOMPARE(saved.warnRatio, 0.8);
    }

    void editOfARemovedRuleChangesNothing()
    {
        TestHome home;
        BudgetService service;
        // The service holds just the default global rule, so the id "gone" matches nothing.
        EditBudgetRuleSheetModel sheet(&service, agentRule(QStringLiteral("gone")));
        QSignalSpy changed(&sheet, &EditBudgetRuleSheetModel::rulesChanged);
        sheet.save();
        // The signal is sent even though no rule was changed, and the edited rule is not added to
        // the configuration.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(service.config(), BudgetConfig());
    }
};

QTEST_GUILESS_MAIN(tst_BudgetRuleSheets)
#include "tst_BudgetRuleSheets.moc"
