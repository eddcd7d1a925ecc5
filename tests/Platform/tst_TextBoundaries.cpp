/*
 * Checks that truncatedToCharacters counts characters as a reader sees them and not as QString
 * stores them.
 */
#include "Platform/TextBoundaries.h"

#include <QTest>

class tst_TextBoundaries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cutsWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxCharacters");
        QTest::addColumn<QString>("expected");
        // Three emoji held together by two joiners: eight UTF-16 units, yet one character to the
        // reader.
        const QString family = QStringLiteral("👨‍👩‍👧");
        const QString accented = QStringLiteral("e\u0301");
        QTest::newRow("empty") << QString() << 3 << QString();
        QTest::newRow("exactly the limit") << "abc" << 3 << "abc";
        // The ellipsis comes on top of the limit, so a limit of 3 gives three characters and the
        // mark. Text that fits gets none.
        QTest::newRow("one over") << "abcd" << 3 << QStringLiteral("abc…");
        QTest::newRow("joined emoji count once") << family.repeated(3) << 2 << family.repeated(2) + QStringLiteral("…");
        QTest::newRow("combining marks stay on") << accented.repeated(2) << 1 << accented + QStringLiteral("…");
        QTest::newRow("within the limit with marks") << accented.repeated(3) << 3 << accented.repeated(3);
    }
    void cutsWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, maxCharacters);
        QFETCH(QString, expected);
        QCOMPARE(truncatedToCharacters(text, maxCharacters), expected);
    }
};

QTEST_GUILESS_MAIN(tst_TextBoundaries)
#include "tst_TextBoundaries.moc"
