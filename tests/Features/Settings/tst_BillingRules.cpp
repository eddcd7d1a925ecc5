/*
 * Pins down the arithmetic and wording behind the billing displays: budget status and fill for a
 * key card, masked key text, shortened token counts, and the summary and meter of the shortcut
 * rows. The functions under test take plain values and return plain values, so there are no files,
 * no event loop work and no order between tests. Most cases are table rows that sit on a boundary,
 * such as spend equal to budget, a budget of zero or a missing value. A changed threshold or
 * rounding rule shows up as a failing row.
 */
#include "Features/Settings/Account/KeyBillingCardRules.h"
#include "Features/Settings/Shortcut/SettingsShortcutSummaries.h"

#include <QTest>

using KeyBillingCardRules::SpendStatus;
using OptionalDouble = std::optional<double>;

class tst_BillingRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyCard_data()
    {
        QTest::addColumn<double>("spend");
        QTest::addColumn<OptionalDouble>("maxBudget");
        QTest::addColumn<SpendStatus>("status");
        // Values for this column must be written as qint64(...): QTest compares a row's types with
        // the declared ones and rejects a plain int.
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<double>("fill");
        QTest::addColumn<bool>("statusBorder");
        // The warning begins at exactly 80 percent: 8 / 10 = 0.8 already counts.
        QTest::newRow("8 of 10") << 8.0 << OptionalDouble(10) << SpendStatus::Warning << qint64(80) << 0.8 << true;
        // 79.9 percent is cut to 79, not rounded to 80, so the number shown never reaches the
        // warning level before the status does. The bar keeps the unrounded 0.799.
        QTest::newRow("7.99 of 10") << 7.99 << OptionalDouble(10) << SpendStatus::Ok << qint64(79) << 0.799 << false;
        // Spending the whole budget counts as over budget; it need not be exceeded.
        QTest::newRow("10 of 10") << 10.0 << OptionalDouble(10) << SpendStatus::OverBudget << qint64(100) << 1.0 << true;
        // 25 / 10 would be 250 percent; both the number and the bar stop at full.
        QTest::newRow("25 of 10") << 25.0 << OptionalDouble(10) << SpendStatus::OverBudget << qint64(100) << 1.0 << true;
        // Zero, negative and absent budgets all behave as "no budget", which also keeps the ratio
        // from dividing by zero.
        QTest::newRow("budget 0") << 3.0 << OptionalDouble(0) << SpendStatus::Ok << qint64(0) << 0.0 << false;
        QTest::newRow("negative budget") << 3.0 << OptionalDouble(-5) << SpendStatus::Ok << qint64(0) << 0.0 << false;
        QTest::newRow("no budget") << 3.0 << OptionalDouble() << SpendStatus::Ok << qint64(0) << 0.0 << false;
        // The percentage has no lower limit, so -2 of 10 reads -20, while the bar stops at 0
        // because it cannot have a negative length.
        QTest::newRow("negative spend") << -2.0 << OptionalDouble(10) << SpendStatus::Ok << qint64(-20) << 0.0 << false;
    }
    void keyCard()
    {
        QFETCH(double, spend);
        QFETCH(OptionalDouble, maxBudget);
        QFETCH(SpendStatus, status);
        QFETCH(qint64, percent);
        QFETCH(double, fill);
        QFETCH(bool, statusBorder);
        QCOMPARE(KeyBillingCardRules::spendStatus(spend, maxBudget), status);
        QCOMPARE(KeyBillingCardRules::percentage(spend, maxBudget), percent);
        // qFuzzyCompare works relative to the size of its arguments and is of no use around zero,
        // so 1.0 is added to both sides for the rows that expect 0.
        QVERIFY(qFuzzyCompare(1.0 + KeyBillingCardRules::barFillFraction(spend, maxBudget), 1.0 + fill));
        QCOMPARE(KeyBillingCardRules::hasStatusBorder(spend, maxBudget), statusBorder);
    }

    // The two lists are never merged: with a plan list present, "c" is left out entirely, and the
    // key's list serves only when the plan's is empty.
    void planModelsWinOverTheKeys()
    {
        const QStringList plan{QStringLiteral("a"), QStringLiteral("b")};
        const QStringList key{QStringLiteral("c")};
        QCOMPARE(KeyBillingCardRules::modelsToShow(plan, key), plan);
        QCOMPARE(KeyBillingCardRules::modelsToShow({}, key), key);
    }

    void keyChipNeverShowsAFullKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("shown");
        const QStringList fullKeys{QStringLiteral("sk-abcdefghijklmnop1234"), QStringLiteral("sk-short")};
        QTest::newRow("masked by the service") << QStringLiteral("sk-...1234") << QStringLiteral("sk-...1234");
        // The first 7 and last 4 characters stay, with an ellipsis between them.
        QTest::newRow("a full key") << QStringLiteral("sk-abcdefghijklmnop1234") << QStringLiteral("sk-abcd…1234");
        // At 8 characters, keeping 7 and 4 would reveal the whole key, so stars replace it
        // completely.
        QTest::newRow("a short full key") << QStringLiteral("sk-short") << QStringLiteral("********");
        QTest::newRow("empty") << QString() << QString();
    }
    void keyChipNeverShowsAFullKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, shown);
        // Tells full keys from text that is already masked. "sk-...1234" is not in the list and
        // must come back unchanged, not masked a second time.
        const QStringList fullKeys{QStringLiteral("sk-abcdefghijklmnop1234"), QStringLiteral("sk-short")};
        QCOMPARE(KeyBillingCardRules::maskedKeyText(key, fullKeys), shown);
    }

    void formatTokenCount_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << qint64(999) << QStringLiteral("999");
        QTest::newRow("1000") << qint64(1000) << QStringLiteral("1.0K");
        // The unit is picked before rounding: 999999 is below a million, so it stays in K, and
        // 999.999 rounds to 1000.0.
        QTest::newRow("999999") << qint64(999999) << QStringLiteral("1000.0K");
        QTest::newRow("1234567") << qint64(1234567) << QStringLiteral("1.2M");
        QTest::newRow("10000000") << qint64(10000000) << QStringLiteral("10.0M");
        // Negative counts get no unit here and pass through as plain digits.
        QTest::newRow("-5") << qint64(-5) << QStringLiteral("-5");
    }
    void formatTokenCount()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(SettingsShortcutSummaries::formatTokenCount(count), text);
    }

    void billingRow_data()
    {
        QTest::addColumn<OptionalDouble>("spend");
        QTest::addColumn<OptionalDouble>("maxBudget");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<OptionalDouble>("meter");
        // Before loading, the row shows "--"; the next row differs only in the loaded flag and
        // says that there is no data.
        QTest::newRow("nothing known") << OptionalDouble() << OptionalDouble() << false << QStringLiteral("--")
                                       << OptionalDouble();
        QTest::newRow("no keys") << OptionalDouble() << OptionalDouble() << true << QStringLiteral("No billing data yet")
                                 << OptionalDouble();
        QTest::newRow("spend only") << OptionalDouble(3.5) << OptionalDouble() << true << QStringLiteral("$3.50")
                                    << OptionalDouble();
        QTest::newRow("against budget") << OptionalDouble(3.5) << OptionalDouble(10) << true
                                        << QStringLiteral("$3.50 / $10.00") << OptionalDouble(0.35);
        // A zero budget still appears in the text but yields no meter, since 3.5 / 0 has no usable
        // ratio.
        QTest::newRow("budget 0") << OptionalDouble(3.5) << OptionalDouble(0) << true << QStringLiteral("$3.50 / $0.00")
                                  << OptionalDouble();
        // 12.34 / 5 is about 2.47, so the meter is held at 1 while the text keeps the real
        // amounts.
        QTest::newRow("over") << OptionalDouble(12.34) << OptionalDouble(5) << true << QStringLiteral("$12.34 / $5.00")
                              << OptionalDouble(1);
    }
    void billingRow()
    {
        QFETCH(OptionalDouble, spend);
        QFETCH(OptionalDouble, maxBudget);
        QFETCH(bool, loaded);
        QFETCH(QString, summary);
        QFETCH(OptionalDouble, meter);
        // Filled by position, so reordering the struct's fields would mix up spend and budget
        // without a compile error, as both have the same type.
        const SettingsShortcutBillingSnapshot snapshot{spend, maxBudget, loaded, std::nullopt};
        QCOMPARE(SettingsShortcutSummaries::billingSummary(snapshot), summary);
        QCOMPARE(SettingsShortcutSummaries::billingMeter(snapshot), meter);
    }

    void budgetRowShowsTheFirstGlobalRule()
    {
        BudgetSnapshot agent;
        agent.scope = BudgetScope::Agent;
        agent.tokensUsed = 5;
        agent.tokenLimit = 10;
        // scope is not set, so this test relies on a default-constructed snapshot counting as
        // global.
        BudgetSnapshot global;
        global.tokensUsed = 1234567;
        global.tokenLimit = 10000000;
        // Despite its name this is a fraction: 1234567 / 10000000 = 0.1234567, not 12.3.
        global.tokenPercent = 0.1234567;
        // The agent rule comes first in the list but is passed over. Its 5 of 10 would give "5 /
        // 10" and 0.5, so a wrong choice cannot go unnoticed.
        QCOMPARE(SettingsShortcutSummaries::budgetSummary({agent, global}), QStringLiteral("1.2M / 10.0M"));
        QCOMPARE(SettingsShortcutSummaries::budgetMeter({agent, global}), OptionalDouble(0.1234567));
        // A list with agent rules alone reads the same as having no rule.
        QCOMPARE(SettingsShortcutSummaries::budgetSummary({agent}), QStringLiteral("No local budget rule"));
        QCOMPARE(SettingsShortcutSummaries::budgetMeter({}), OptionalDouble());

        // A limit of 0 means there is nothing to measure against: the text drops the second half,
        // and the meter disappears although tokenPercent still holds 0.1234567.
        global.tokenLimit = 0;
        QCOMPARE(SettingsShortcutSummaries::budgetSummary({global}), QStringLiteral("1.2M"));
        QCOMPARE(SettingsShortcutSummaries::budgetMeter({global}), OptionalDouble());
        global.tokenLimit = 100;
        global.tokenPercent = 2.5;
        QCOMPARE(SettingsShortcutSummaries::budgetMeter({global}), OptionalDouble(1));
    }

    // Arguments are fraction, full width and minimum width. 0 still draws 4, 0.1234567 of 44 is
    // about 5.43 and stays as it is, and 3 is held to the full 44.
    void meterKeepsItsMinimumWidth()
    {
        QCOMPARE(SettingsShortcutSummaries::meterFillWidth(0, 44, 4), 4.0);
        QCOMPARE(SettingsShortcutSummaries::meterFillWidth(0.1234567, 44, 4), 44 * 0.1234567);
        QCOMPARE(SettingsShortcutSummaries::meterFillWidth(3, 44, 4), 44.0);
    }

    // Falls back from e-mail to nickname to user id. Each row empties one more field, and "User"
    // appears when none is left, so the result is never blank.
    void displayName_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("nickname");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("e-mail first") << QStringLiteral("a@b.c") << QStringLiteral("Ann") << QStringLiteral("42")
                                      << QStringLiteral("a@b.c");
        QTest::newRow("nickname without e-mail") << QString() << QStringLiteral("Ann") << QStringLiteral("42")
                                                 << QStringLiteral("Ann");
        QTest::newRow("user id last") << QString() << QString() << QStringLiteral("42") << QStringLiteral("42");
        QTest::newRow("nothing known") << QString() << QString() << QString() << QStringLiteral("User");
    }
    void displayName()
    {
        QFETCH(QString, email);
        QFETCH(QString, nickname);
        QFETCH(QString, userId);
        QFETCH(QString, shown);
        QCOMPARE(SettingsShortcutSummaries::accountDisplayName(email, nickname, userId), shown);
    }
};

QTEST_GUILESS_MAIN(tst_BillingRules)
#include "tst_BillingRules.moc"
