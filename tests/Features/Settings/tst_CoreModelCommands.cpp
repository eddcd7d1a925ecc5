/*
 * Checks the parsing of text printed by the core's model commands, and the shell lines and failure
 * rule used when a model setting is changed. The tests call static functions of CoreModelCommands
 * directly, so no process is started and no state passes from one test to the next. Where a test
 * has a matching _data function, Qt Test runs it once per row and QTEST compares the result with
 * the named column of that row.
 */
#include "Features/Settings/ProviderModels/Services/CoreModelCommands.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_CoreModelCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An absent default model is expected as the text "-", while an absent image model is an empty
    // optional, so the two columns differ in type.
    void statusLines_data()
    {
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<QString>("defaultModel");
        QTest::addColumn<std::optional<QString>>("imageModel");
        QTest::addColumn<QString>("fallbacks");
        QTest::addColumn<QString>("aliases");
        const std::optional<QString> none;

        // The count in parentheses belongs to the label, not to the value. A "-" gives an empty
        // fallback list but no image model at all.
        QTest::newRow("four lines") << std::optional<QString>(u"Default: a/b\nImage model: -\nFallbacks (0): -\nAliases (1): x -> y"_s)
                                    << u"a/b"_s << none << QString() << u"x -> y"_s;
        QTest::newRow("no output") << none << u"-"_s << none << QString() << QString();
        QTest::newRow("no colon anywhere") << std::optional<QString>(u"Default a/b\nnothing here"_s) << u"-"_s << none
                                           << QString() << QString();
        // Only the first colon splits the line: "prov:model" keeps its own colon, and the tab and
        // blanks around it are trimmed.
        QTest::newRow("value after the first colon") << std::optional<QString>(u"  Default:\tprov:model  "_s)
                                                     << u"prov:model"_s << none << QString() << QString();
        // Labels match in any letter case and CRLF endings leave no trace in the values. The
        // default goes from "-" to "p/late", and the last "Default:" line, being blank, does not
        // erase it.
        QTest::newRow("image model, fallbacks, later lines win")
            << std::optional<QString>(u"Default: -\r\nimage MODEL: p/img\r\nFallbacks (2): p/a, p/b\r\nDefault: p/late\r\nDefault:   "_s)
            << u"p/late"_s << std::optional<QString>(u"p/img"_s) << u"p/a, p/b"_s << QString();
    }

    void statusLines()
    {
        QFETCH(std::optional<QString>, output);
        const ModelOverview overview = CoreModelCommands::parseModelStatus(output);
        QTEST(overview.defaultModel, "defaultModel");
        QTEST(overview.imageModel, "imageModel");
        QTEST(overview.fallbacks, "fallbacks");
        QTEST(overview.aliases, "aliases");
    }

    void imageFallbacksLineIsNotTakenForFallbacks()
    {
        // The second label ends in the same word as the first. A loose match on "fallbacks" would
        // put "p/img" in the wrong field.
        const ModelOverview overview =
            CoreModelCommands::parseModelStatus(u"Fallbacks (0): -\nImage fallbacks (1): p/img"_s);
        QCOMPARE(overview.fallbacks, QString());
        QCOMPARE(overview.imageFallbacks, u"p/img"_s);
    }

    void modelTable()
    {
        // Cells belong to the title they stand under. "p/short" has nothing beyond its id and is
        // dropped, while "p/partial" stays: its Auth cell holds "y", which is not "yes", and its
        // tags are empty. Blank lines before and after the header are skipped.
        const QString table = u"\n"
                              "Model          Input       Ctx   Local  Auth  Tags\n"
                              "\n"
                              "p/alpha        text        128k  yes    no    default,configured\n"
                              "p/beta         text+image  1m    no     yes   configured\n"
                              "p/short\n"
                              "p/partial      text        32k   no     y\n"_s;
        const QList<ModelInfo> rows = CoreModelCommands::parseModelList(table);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].modelId, u"p/alpha"_s);
        QCOMPARE(rows[0].contextLength, u"128k"_s);
        QVERIFY(rows[0].local);
        QVERIFY(!rows[0].authenticated);
        QVERIFY(rows[0].isDefault);
        QVERIFY(!rows[0].supportsImage);
        QCOMPARE(rows[1].input, u"text+image"_s);
        QVERIFY(rows[1].supportsImage);
        QVERIFY(!rows[1].isDefault);
        QCOMPARE(rows[1].tags, u"configured"_s);
        QCOMPARE(rows[2].modelId, u"p/partial"_s);
        QVERIFY(!rows[2].authenticated);
        QCOMPARE(rows[2].tags, QString());
        // The row id is separate from the model id and must differ between rows.
        QVERIFY(rows[0].id != rows[1].id);
    }

    // Columns count user-perceived characters: a wide or combined id keeps the
    // cells under their titles.
    void modelTableWithWideCharacters()
    {
        // Input starts at column 10. The last row's id is 4 visible characters plus 6 blanks,
        // which makes 10, but it takes 6 UTF-16 units, so counting units would put its cells two
        // places off.
        const QString table = u"Model     Input  Ctx   Local  Auth  Tags\n"
                              "p/模型✓     text   200k  no     yes   default\n"
                              "p/🙂e\u0301      text   64k   no     yes   configured\n"_s;
        const QList<ModelInfo> rows = CoreModelCommands::parseModelList(table);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].modelId, u"p/模型✓"_s);
        QCOMPARE(rows[0].contextLength, u"200k"_s);
        QVERIFY(rows[0].authenticated);
        QCOMPARE(rows[1].modelId, u"p/🙂e\u0301"_s);
        QCOMPARE(rows[1].input, u"text"_s);
        QCOMPARE(rows[1].tags, u"configured"_s);
    }

    void modelTableWithoutLocalColumn()
    {
        // Without a Local title the later columns must still be found by their own titles, and
        // local falls back to false.
        const QString table = u"Model   Input  Ctx   Auth  Tags\n"
                              "p/a     text   128k  yes   default\n"_s;
        const QList<ModelInfo> rows = CoreModelCommands::parseModelList(table);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].modelId, u"p/a"_s);
        QCOMPARE(rows[0].contextLength, u"128k"_s);
        QVERIFY(!rows[0].local);
        QVERIFY(rows[0].authenticated);
        QVERIFY(rows[0].isDefault);
    }

    void modelTableWithoutHeaderOrOutput()
    {
        // Rows count only below a recognised header, so the line that looks like a model after the
        // error text yields nothing.
        QVERIFY(CoreModelCommands::parseModelList(std::nullopt).isEmpty());
        QVERIFY(CoreModelCommands::parseModelList(u"Error: gateway closed\np/a  text  128k"_s).isEmpty());
    }

    void contextLengths_data()
    {
        // Zero stands for any text that is not a whole number with an optional k or m directly
        // behind it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("tokens");
        QTest::newRow("k") << u"128k"_s << qint64(128000);
        QTest::newRow("m") << u"1m"_s << qint64(1000000);
        QTest::newRow("M") << u"1M"_s << qint64(1000000);
        QTest::newRow("digits") << u" 200000\t"_s << qint64(200000);
        QTest::newRow("plus sign") << u"+4k"_s << qint64(4000);
        QTest::newRow("decimal") << u"1.5m"_s << qint64(0);
        QTest::newRow("hyphen") << u"-"_s << qint64(0);
        QTest::newRow("empty") << QString() << qint64(0);
        QTest::newRow("space before suffix") << u"128 k"_s << qint64(0);
        // The digits alone still fit in a qint64, but multiplying them by 1,000,000 does not, so
        // the result must be 0 and not a wrapped number.
        QTest::newRow("beyond 64 bits") << u"9223372036854775807m"_s << qint64(0);
    }

    void contextLengths()
    {
        QFETCH(QString, text);
        QTEST(CoreModelCommands::parseContextLength(text), "tokens");
    }

    void fallbackLines()
    {
        // An entry needs a dash followed by a blank, so "-b" is passed over, as are "none" and an
        // empty entry. Indented entries are trimmed, and the repeated "a" stays because order and
        // repeats are preserved.
        QCOMPARE(CoreModelCommands::parseFallbackList(u"Fallbacks (3):\n- a\n-b\n- none\n- \n  - c  \n- a"_s),
                 (QStringList{u"a"_s, u"c"_s, u"a"_s}));
        QCOMPARE(CoreModelCommands::parseFallbackList(u"- a\n-b\n- none\n- "_s), QStringList{u"a"_s});
        QVERIFY(CoreModelCommands::parseFallbackList(std::nullopt).isEmpty());
    }

    void modelOrder()
    {
        const auto row = [](const QString &id, bool image, const QString &ctx) {
            ModelInfo info;
            info.modelId = id;
            info.supportsImage = image;
            info.contextLength = ctx;
            return info;
        };
        // "c" leads because it takes images, despite its smaller context. The other three tie, as
        // 200k and 200000 both mean 200,000 tokens, so the id decides without regard to case, and
        // "b" comes last.
        const QList<ModelInfo> sorted = CoreModelCommands::sortedModels(
            {row(u"b"_s, false, u"200k"_s), row(u"c"_s, true, u"128k"_s), row(u"A"_s, false, u"200k"_s),
             row(u"a"_s, false, u"200000"_s)});
        QStringList ids;
        for (const ModelInfo &info : sorted)
            ids.append(info.modelId);
        QCOMPARE(ids, (QStringList{u"c"_s, u"A"_s, u"a"_s, u"b"_s}));
    }

    void changingLines()
    {
        // A quote inside the id closes the quoted part, adds an escaped quote and opens it again,
        // so the shell reads p/it's as one argument. The 2>&1 sends error text into the same
        // output that changeFailed reads.
        QCOMPARE(CoreModelCommands::commandLine(CoreModelCommands::Change::setDefault, u"p/it's"_s),
                 u"orvane models set 'p/it'\\''s' 2>&1"_s);
        QCOMPARE(CoreModelCommands::commandLine(CoreModelCommands::Change::removeImageFallback, u"p/x"_s),
                 u"orvane models image-fallbacks remove 'p/x' 2>&1"_s);
    }

    void changeFailures_data()
    {
        QTest::addColumn<std::optional<QString>>("output");
        QTest::addColumn<bool>("ranToZeroExit");
        QTest::addColumn<bool>("failed");
        QTest::newRow("success line") << std::optional<QString>(u"Default model set to p/x"_s) << true << false;
        QTest::newRow("error line") << std::optional<QString>(u"Error: Unknown model: p/x"_s) << false << true;
        // Either sign is enough for failure: the word "error" in any letter case outweighs a zero
        // exit, and the "command not found" row has no such word but fails through its exit.
        QTest::newRow("error text, zero exit") << std::optional<QString>(u"ERROR somewhere"_s) << true << true;
        QTest::newRow("never ran") << std::optional<QString>() << false << true;
        QTest::newRow("command not found") << std::optional<QString>(u"zsh: command not found: orvane"_s) << false << true;
    }

    void changeFailures()
    {
        QFETCH(std::optional<QString>, output);
        QFETCH(bool, ranToZeroExit);
        QTEST(CoreModelCommands::changeFailed(output, ranToZeroExit), "failed");
    }
};

// The guiless main creates only a core application, which is enough for plain text parsing. The
// .moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_CoreModelCommands)
#include "tst_CoreModelCommands.moc"
