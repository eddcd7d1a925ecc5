/*
 * Checks the parts behind the budget page one by one: number formatting, the page model that
 * splits snapshots into a global overview and an agent list, the rule list, and the deletion of an
 * agent's session files. Models are fed directly through setSnapshots() and setRules() and read
 * back through their roles. The two probe factories adapt the list models to a shared check of
 * keyed refreshes. Only the session reset cases touch the disk, inside a temporary home.
 */
#include "Features/Budget/Models/BudgetFormat.h"
#include "Features/Budget/Services/AgentSessionReset.h"
#include "Features/Budget/ViewModels/AgentBudgetListModel.h"
#include "Features/Budget/ViewModels/BudgetPageModel.h"
#include "Features/Budget/ViewModels/BudgetRuleListModel.h"
#include "KeyedListModelCheck.h"
#include "TestHome.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Uses the id as the label too. A limit of 0 means no limit, so the percentage is set to 0 instead
// of dividing by it; 5 used of 10 gives 0.5.
BudgetSnapshot snapshot(const QString &id, BudgetScope scope, qint64 used, qint64 limit)
{
    BudgetSnapshot result;
    result.id = id;
    result.label = id;
    result.scope = scope;
    result.tokensUsed = used;
    result.tokenLimit = limit;
    result.tokenPercent = limit > 0 ? double(used) / double(limit) : 0;
    return result;
}

// An enabled agent rule with no cost limit and a warn ratio of 0.8; the id doubles as the label.
BudgetRule rule(const QString &id, qint64 limit)
{
    return BudgetRule{id, BudgetScope::Agent, id, limit, 0, 0.8, true};
}

// Collects one role over all rows in row order, so a single comparison covers both the values and
// their order.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values.append(model.index(row, 0).data(role).toString());
    return values;
}

// Wraps the model for the shared keyed check: the model, a function that loads rows into it, and
// the roles that hold key and text. The owner is the model's parent and must outlive the probe,
// whose lambda keeps a plain pointer to the model.
KeyedListModelProbe agentBudgets(QObject *owner)
{
    auto *model = new AgentBudgetListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<BudgetSnapshot> snapshots;
                for (const KeyedRow &row : rows) {
                    // The key becomes the agent id and the text becomes the label, so a changed
                    // text under the same key is an update of that row and not a new one.
                    BudgetSnapshot agentSnapshot = snapshot(row.key, BudgetScope::Agent, 1, 0);
                    agentSnapshot.label = row.text;
                    snapshots.append(agentSnapshot);
                }
                model->setSnapshots(snapshots);
            },
            AgentBudgetListModel::AgentIdRole, AgentBudgetListModel::LabelRole};
}

// The same adapter for the rule list, with the rule id as key and the label as text.
KeyedListModelProbe budgetRules(QObject *owner)
{
    auto *model = new BudgetRuleListModel(owner);
    return {model,
            [model](const QList<KeyedRow> &rows) {
                QList<BudgetRule> rules;
                for (const KeyedRow &row : rows) {
                    BudgetRule agentRule = rule(row.key, 1);
                    agentRule.label = row.text;
                    rules.append(agentRule);
                }
                model->setRules(rules);
            },
            BudgetRuleListModel::RuleIdRole, BudgetRuleListModel::LabelRole};
}

} // namespace

class tst_BudgetPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokenCounts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("negative") << qint64(-5) << "-5";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1.0K";
        QTest::newRow("1500") << qint64(1500) << "1.5K";
        // The unit is picked from the raw count before rounding: 999999 is below a million, so it
        // is divided by 1000 and 999.999 rounds up to 1000.0K.
        QTest::newRow("999999") << qint64(999999) << "1000.0K";
        QTest::newRow("1000000") << qint64(1000000) << "1.0M";
        QTest::newRow("12345678") << qint64(12345678) << "12.3M";
    }

    void tokenCounts()
    {
        QFETCH(qint64, count);
        QTEST(BudgetFormat::tokenCount(count), "text");
    }

    void percents()
    {
        // The fraction of a percent is cut off, not rounded: 85.9 shows as 85%, so 100% does not
        // appear before the limit is reached.
        QCOMPARE(BudgetFormat::percent(0.859), QStringLiteral("85%"));
        QCOMPARE(BudgetFormat::percent(1.0), QStringLiteral("100%"));
        // 12.0 would be 1200%; the text stops at 999%.
        QCOMPARE(BudgetFormat::percent(12.0), QStringLiteral("999%"));
    }

    void overviewShowsTheFirstGlobalSnapshot()
    {
        BudgetPageModel page;
        // The tester watches the model's signals during the changes below and fails the test if
        // they break the item model rules.
        QAbstractItemModelTester tester(page.agentBudgets());
        QVERIFY(!page.hasGlobalSnapshot());

        page.setSnapshots({snapshot(QStringLiteral("writer"), BudgetScope::Agent, 10, 0)});
        QVERIFY(!page.hasGlobalSnapshot());
        QVERIFY(page.hasAgentBudgets());

        // Two global snapshots at once: the first one supplies the overview, so the text is 1.5K
        // and not 1. The writer of the previous call is gone, because a call replaces the whole
        // set.
        page.setSnapshots({snapshot(QStringLiteral("global"), BudgetScope::Global, 1500, 0),
                           snapshot(QStringLiteral("second"), BudgetScope::Global, 1, 10)});
        QVERIFY(page.hasGlobalSnapshot());
        QCOMPARE(page.globalUsedText(), QStringLiteral("1.5K"));
        QVERIFY(!page.globalHasLimit());
        QCOMPARE(page.globalLimitText(), QStringLiteral("No Limit"));
        QVERIFY(!page.hasAgentBudgets());
        QCOMPARE(page.agentBudgets()->rowCount(), 0);
    }

    void agentListFollowsTheSnapshots()
    {
        AgentBudgetListModel model;
        QAbstractItemModelTester tester(&model);
        const auto a = snapshot(QStringLiteral("a"), BudgetScope::Agent, 1, 10);
        const auto b = snapshot(QStringLiteral("b"), BudgetScope::Agent, 2, 10);
        const auto c = snapshot(QStringLiteral("c"), BudgetScope::Agent, 3, 0);
        model.setSnapshots({snapshot(QStringLiteral("global"), BudgetScope::Global, 5, 10), a, b});
        QCOMPARE(column(model, AgentBudgetListModel::AgentIdRole), QStringList({"a", "b"}));
        // One refresh combines an insertion between two kept rows with a changed value in the last
        // row; the order must follow the new list.
        auto grown = b;
        grown.tokensUsed = 2000;
        model.setSnapshots({a, c, grown});
        QCOMPARE(column(model, AgentBudgetListModel::AgentIdRole), QStringList({"a", "c", "b"}));
        QCOMPARE(column(model, AgentBudgetListModel::TokensUsedTextRole), QStringList({"1", "3", "2.0K"}));
        QVERIFY(!model.index(1, 0).data(AgentBudgetListModel::HasLimitRole).toBool());
        model.setSnapshots({});
        QCOMPARE(model.rowCount(), 0);
    }

    void ruleRowsShowTheirLimit()
    {
        BudgetRuleListModel model;
        QAbstractItemModelTester tester(&model);
        // The three kinds of limit: a positive one is formatted, 0 reads as no limit, and a
        // negative one gives an empty text.
        model.setRules({rule(QStringLiteral("a"), 10'000'000), rule(QStringLiteral("b"), 0), rule(QStringLiteral("c"), -1)});
        QCOMPARE(column(model, BudgetRuleListModel::TokenLimitTextRole),
                 QStringList({"Token: 10.0M", "No limit set", ""}));
        model.setRules({rule(QStringLiteral("a"), 999), rule(QStringLiteral("c"), -1)});
        QCOMPARE(column(model, BudgetRuleListModel::TokenLimitTextRole), QStringList({"Token: 999", ""}));
    }

    void resetDeletesTheIndexAndTranscriptsOnly()
    {
        TestHome home;
        const QString folder = QStringLiteral(".orvane/agents/writer/sessions/");
        // Besides the index and two transcripts, the folder holds near misses: another extension,
        // the suffix in capitals, and the suffix followed by more text.
        for (const char *name : {"sessions.json", "a.jsonl", "b.jsonl", "notes.txt", "x.JSONL", "y.jsonl.bak"})
            home.writeFile(folder + QLatin1String(name), "{}");
        // The count is the number of deleted files: the index plus a.jsonl and b.jsonl. The suffix
        // is matched case-sensitively, so x.JSONL stays.
        QCOMPARE(AgentSessionReset::removeSessionFiles(QStringLiteral("writer")), 3);
        QCOMPARE(QDir(home.filePath(folder)).entryList(QDir::Files, QDir::Name),
                 QStringList({"notes.txt", "x.JSONL", "y.jsonl.bak"}));
        // A second reset finds nothing left to delete, and an agent without a folder gives the
        // same 0; neither is an error.
        QCOMPARE(AgentSessionReset::removeSessionFiles(QStringLiteral("writer")), 0);
        QCOMPARE(AgentSessionReset::removeSessionFiles(QStringLiteral("nobody")), 0);
    }

    void resetRefusesIdsThatLeaveTheAgentsFolder_data()
    {
        QTest::addColumn<QString>("agentId");
        QTest::newRow("parent") << "..";
        QTest::newRow("nested path") << "../../victim";
        QTest::newRow("empty") << "";
    }

    void resetRefusesIdsThatLeaveTheAgentsFolder()
    {
        QFETCH(QString, agentId);
        TestHome home;
        // Where each id would lead: ~/victim/sessions, ~/.orvane/agents/sessions, ~/.orvane/sessions.
        home.writeFile(QStringLiteral("victim/sessions/sessions.json"), "{}");
        home.writeFile(QStringLiteral(".orvane/agents/sessions/sessions.json"), "{}");
        home.writeFile(QStringLiteral(".orvane/sessions/a.jsonl"), "{}");
        // The returned 0 alone would not show that nothing was deleted, so the files at the three
        // destinations are checked as well.
        QCOMPARE(AgentSessionReset::removeSessionFiles(agentId), 0);
        QVERIFY(QFile::exists(home.filePath(QStringLiteral("victim/sessions/sessions.json"))));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral(".orvane/agents/sessions/sessions.json"))));
        QVERIFY(QFile::exists(home.filePath(QStringLiteral(".orvane/sessions/a.jsonl"))));
    }

    void keyedRefreshes_data()
    {
        QTest::addColumn<KeyedListModelFactory>("factory");
        QTest::newRow("agent budgets") << KeyedListModelFactory(agentBudgets);
        QTest::newRow("budget rules") << KeyedListModelFactory(budgetRules);
    }

    void keyedRefreshes()
    {
        QFETCH(KeyedListModelFactory, factory);
        // Parent of the model the factory creates; the model is deleted with it when the case
        // ends.
        QObject owner;
        checkKeyedRefreshes(factory(&owner));
    }
};

QTEST_GUILESS_MAIN(tst_BudgetPage)
#include "tst_BudgetPage.moc"
