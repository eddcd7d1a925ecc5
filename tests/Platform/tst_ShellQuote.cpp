/*
 * Checks quoting for a POSIX shell twice over the same rows: against the exact quoted text, and by
 * having /bin/sh print the value back. Inside single quotes the shell expands nothing, so the
 * single quote is the one character needing special treatment.
 */
#include "Platform/ShellQuote.h"

#include <QProcess>
#include <QTest>

class tst_ShellQuote : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quotes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "abc" << "'abc'";
        QTest::newRow("empty") << "" << "''";
        // The quotes close, an escaped quote follows and they open again: it's becomes 'it', \'
        // and 's', which the shell joins into one word.
        QTest::newRow("single quote") << "it's" << "'it'\\''s'";
        QTest::newRow("only quotes") << "''" << "''\\'''\\'''";
        QTest::newRow("blanks") << "a b\tc" << "'a b\tc'";
        QTest::newRow("dollar") << "$HOME" << "'$HOME'";
        QTest::newRow("backticks") << "`id`" << "'`id`'";
        QTest::newRow("command substitution") << "$(rm -rf x)" << "'$(rm -rf x)'";
        QTest::newRow("newline") << "a\nb" << "'a\nb'";
        QTest::newRow("semicolon and ampersand") << "a; b && c" << "'a; b && c'";
        QTest::newRow("unicode") << QString::fromUtf8("你好 🚀") << QString::fromUtf8("'你好 🚀'");
    }

    void quotes()
    {
        QFETCH(QString, value);
        QFETCH(QString, quoted);
        QCOMPARE(shellQuote(value), quoted);
    }

    // The shell must hand back exactly the value that was quoted.
    void shellReadsBackTheValue_data() { quotes_data(); }
    void shellReadsBackTheValue()
    {
        QFETCH(QString, value);
        QProcess shell;
        // printf %s adds no newline and leaves backslashes in its argument alone, so the output
        // can be compared with the value directly.
        shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("printf %s ") + shellQuote(value)});
        QVERIFY(shell.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(shell.readAllStandardOutput()), value);
    }

    void joinsQuotedValues()
    {
        QCOMPARE(shellQuoteJoined({QStringLiteral("a b"), QStringLiteral("c'd")}), QStringLiteral("'a b' 'c'\\''d'"));
    }
};

QTEST_GUILESS_MAIN(tst_ShellQuote)
#include "tst_ShellQuote.moc"
