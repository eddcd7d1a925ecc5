/*
 * Pins the rules for agent ids typed by a user and the layout of agent cards in rows of three. For
 * ids, one function cleans the text, one judges it and one is applied while typing; their results
 * are checked side by side. For cards, the list of rows and the lookup from a position to its row
 * must agree.
 */
#include "Features/Agents/SubAgents/AgentCardRows.h"
#include "Features/Agents/SubAgents/AgentIdText.h"

#include <QTest>

class tst_AgentIdText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sanitizesAndValidates_data()
    {
        // Validity is asked about the typed text, not the cleaned one: "My Agent_01!" counts as
        // valid because it cleans to "myagent01".
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sanitized");
        QTest::addColumn<bool>("valid");

        QTest::newRow("mixed case and punctuation") << "My Agent_01!" << "myagent01" << true;
        QTest::newRow("spaces around") << " Foo-Bar " << "foo-bar" << true;
        QTest::newRow("tabs around") << "\tbot\t" << "bot" << true;
        // These characters are dropped, which leaves nothing and so no valid id. Letters outside
        // ASCII are not barred as such: the accented and Cyrillic rows keep theirs.
        QTest::newRow("only Chinese characters") << QStringLiteral("智能体") << "" << false;
        // Cleaning keeps hyphens at the ends and leaves it to the validity check to refuse them.
        // Inside an id even a double hyphen passes.
        QTest::newRow("leading hyphen") << "-agent" << "-agent" << false;
        QTest::newRow("trailing hyphen") << "agent-" << "agent-" << false;
        QTest::newRow("lone hyphen") << "-" << "-" << false;
        QTest::newRow("double hyphen") << "a--b" << "a--b" << true;
        QTest::newRow("all digits") << "007" << "007" << true;
        QTest::newRow("accented letter") << QStringLiteral("é-1") << QStringLiteral("é-1") << true;
        QTest::newRow("cyrillic upper case") << QStringLiteral("ЯБ") << QStringLiteral("яб") << true;
        QTest::newRow("dots and slashes dropped") << "../etc" << "etc" << true;
        QTest::newRow("empty") << "" << "" << false;
    }

    void sanitizesAndValidates()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sanitized);
        QFETCH(bool, valid);
        QCOMPARE(AgentIdText::sanitizedId(typed), sanitized);
        QCOMPARE(AgentIdText::isIdValid(typed), valid);
    }

    // A hyphen at the end has to survive while typing, or "data-bot" could not be entered letter
    // by letter. Normalising twice must change nothing, since text already normalised can come
    // round again with the next keystroke.
    void typingKeepsHyphensAndDropsBlanks()
    {
        QCOMPARE(AgentIdText::normalizedWhileTyping(QStringLiteral("Data Bot")), QStringLiteral("databot"));
        QCOMPARE(AgentIdText::normalizedWhileTyping(QStringLiteral("-x-")), QStringLiteral("-x-"));
        const QString once = AgentIdText::normalizedWhileTyping(QStringLiteral("My Agent_01!"));
        QCOMPARE(AgentIdText::normalizedWhileTyping(once), once);
    }

    void rowsOfThree_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<QList<int>>>("rows");
        QTest::newRow("none") << 0 << QList<QList<int>>{};
        QTest::newRow("one") << 1 << QList<QList<int>>{{0}};
        QTest::newRow("three") << 3 << QList<QList<int>>{{0, 1, 2}};
        QTest::newRow("four") << 4 << QList<QList<int>>{{0, 1, 2}, {3}};
        QTest::newRow("eight") << 8 << QList<QList<int>>{{0, 1, 2}, {3, 4, 5}, {6, 7}};
    }

    void rowsOfThree()
    {
        QFETCH(int, count);
        QFETCH(QList<QList<int>>, rows);
        QCOMPARE(AgentCardRows::rows(count), rows);
        // Checks the lookup against the layout: with eight cards, position 7 lies in {6, 7}, so
        // its row is 2.
        for (int row = 0; row < rows.size(); ++row) {
            for (int position : rows[row])
                QCOMPARE(AgentCardRows::rowOf(position, count), row);
        }
        // The position just past the last card has no row. With a count of 0 this is the only
        // lookup tested, as the loop does not run.
        QCOMPARE(AgentCardRows::rowOf(count, count), -1);
    }
};

QTEST_GUILESS_MAIN(tst_AgentIdText)
#include "tst_AgentIdText.moc"
