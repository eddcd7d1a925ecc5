/*
 * Checks the file name that chatExportFileName derives from a chat title. The rows pair titles
 * with exact names, and the test body then applies the general rules to every result: at most 255
 * bytes, the .md ending, no leading dot, no slash and no control characters. Most of the long rows
 * are chosen around the cut, where the ending leaves 252 bytes for the title.
 */
#include "Features/Sessions/Models/ChatExportFileName.h"
#include "Features/Sessions/Models/ChatSession.h"

#include <QTest>

#include <algorithm>

class tst_ChatExportFileName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleBecomesOneSafeBoundedName_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        const QString fallback = ChatSession::defaultTitle() + QStringLiteral(".md");
        // One byte short of the 252 that remain once the three bytes of ".md" are taken from 255.
        const QString a251(251, u'a');
        QTest::newRow("plain") << QStringLiteral("Plan my week") << QStringLiteral("Plan my week.md");
        QTest::newRow("slashes") << QStringLiteral("Plans/ideas/2") << QStringLiteral("Plans_ideas_2.md");
        QTest::newRow("empty") << QString() << fallback;
        QTest::newRow("only spaces") << QStringLiteral("   ") << fallback;
        QTest::newRow("only dots") << QStringLiteral(". ..") << fallback;
        QTest::newRow("leading dots") << QStringLiteral("..hidden") << QStringLiteral("hidden.md");
        QTest::newRow("surrounding spaces") << QStringLiteral("  Notes  ") << QStringLiteral("Notes.md");
        // A NUL is dropped without a replacement, unlike line breaks and tabs, which turn into
        // spaces further down.
        QTest::newRow("NUL inside") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << QStringLiteral("abcd.md");
        QTest::newRow("NUL at the end") << QStringLiteral("abc") + QChar(0) << QStringLiteral("abc.md");
        QTest::newRow("only NUL") << QString(QChar(0)) << fallback;
        QTest::newRow("line breaks and tabs") << QStringLiteral("Plan\nmy\tweek\r") << QStringLiteral("Plan my week.md");
        // Only the control characters themselves go. The printable rest of the escape sequence,
        // `[31m`, stays in the name.
        QTest::newRow("escape and C1 controls") << QStringLiteral("a\x1b[31mb") + QChar(0x85) + QChar(0x9b) << QStringLiteral("a[31mb.md");
        QTest::newRow("long ASCII") << QString(300, u'a') << QString(252, u'a') + QStringLiteral(".md");
        // 84 characters of 3 bytes fill the 252 bytes exactly.
        QTest::newRow("long CJK, 3 bytes each") << QString(100, QChar(0x4F1A)) << QString(84, QChar(0x4F1A)) + QStringLiteral(".md");
        QString emoji;
        for (int i = 0; i < 100; ++i)
            emoji += QStringLiteral("\U0001F600");
        // The letter and 62 emoji take 1 + 62 * 4 = 249 bytes, and one more emoji would make 253.
        // The expected text is cut at 62 * 2 because each emoji occupies two UTF-16 units in a
        // QString.
        QTest::newRow("long emoji, 4 bytes each") << QStringLiteral("a") + emoji << QStringLiteral("a") + emoji.left(62 * 2) + QStringLiteral(".md");
        // The `e` alone would fit as byte 252, but its accent needs two more. The pair is one
        // visible character, so both are dropped.
        QTest::newRow("combining mark across the cut") << a251 + QStringLiteral("e\u0301z") << a251 + QStringLiteral(".md");
        // The space fits as byte 252 but would then end the name, so it is trimmed after the cut.
        QTest::newRow("space before the cut") << a251 + QStringLiteral(" bbbb") << a251 + QStringLiteral(".md");
        QTest::newRow("exactly 255 bytes") << QString(252, u'b') << QString(252, u'b') + QStringLiteral(".md");
    }

    void titleBecomesOneSafeBoundedName()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        const QString name = chatExportFileName(title);
        QCOMPARE(name, expected);
        // Measured in UTF-8 bytes, since the length of a QString would let the CJK and emoji names
        // pass when they are too long.
        QVERIFY(name.toUtf8().size() <= 255);
        QVERIFY(name.endsWith(QStringLiteral(".md")));
        QVERIFY(!name.startsWith(u'.'));
        QVERIFY(!name.contains(u'/'));
        QVERIFY(std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.category() == QChar::Other_Control; }));
    }
};

QTEST_APPLESS_MAIN(tst_ChatExportFileName)
#include "tst_ChatExportFileName.moc"
