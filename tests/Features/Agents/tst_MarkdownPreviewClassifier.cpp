/*
 * Checks how Markdown text becomes preview blocks, how inline markers become HTML, and how the
 * list model presents the result. Block tests feed whole texts to the parser and compare kind,
 * text and marker of each block, while the inline tests call the renderer directly on single
 * lines. Paragraph text in the block tests has already been through that inline step, which is why
 * the expected values there contain escaped HTML. The last test drives the same classification
 * through the model's roles.
 */
#include "Features/Agents/Persona/MarkdownPreviewClassifier.h"
#include "Features/Agents/Persona/MarkdownPreviewListModel.h"

#include <QAbstractItemModelTester>
#include <QTest>

using Kind = MarkdownPreviewBlock::Kind;
using Blocks = QList<MarkdownPreviewBlock>;

// Test columns store their values through Qt's meta type system. The macro has to stand at global
// scope, so it comes before the unnamed namespace.
Q_DECLARE_METATYPE(Blocks)

namespace {
// Text and marker default to null strings, which QString treats as equal to empty ones, so a row
// need not say which of the two the parser returns.
MarkdownPreviewBlock block(Kind kind, const QString &text = {}, const QString &marker = {})
{
    return {kind, text, marker};
}
MarkdownPreviewBlock paragraph(const QString &html)
{
    return block(Kind::Paragraph, html);
}
}

class tst_MarkdownPreviewClassifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void classifiesLines_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<Blocks>("expected");

        // Empty text gives one EmptyText block, while a lone line feed separates two empty lines
        // and gives two spacers. In the same way "hi" with a trailing line feed ends in a spacer.
        QTest::newRow("empty text") << QString() << Blocks{block(Kind::EmptyText)};
        QTest::newRow("lone line feed") << QStringLiteral("\n") << Blocks{block(Kind::Spacer), block(Kind::Spacer)};
        QTest::newRow("trailing line feed") << QStringLiteral("hi\n") << Blocks{paragraph("hi"), block(Kind::Spacer)};
        // A heading needs one to three signs followed by a space. Four signs, or a missing space,
        // leave the line a paragraph with its signs kept.
        QTest::newRow("headings") << QStringLiteral("# One\n## Two\n### Three\n#### Four\n#Five")
                                  << Blocks{block(Kind::Heading1, "One"), block(Kind::Heading2, "Two"),
                                            block(Kind::Heading3, "Three"), paragraph("#### Four"), paragraph("#Five")};
        // The word after the opening fence is dropped. Inside, indentation and ** stay as typed,
        // since code gets no inline styling.
        QTest::newRow("closed fence ignores language")
            << QStringLiteral("```js\nlet a = 1;\n  **b**\n```\nafter")
            << Blocks{block(Kind::Code, "let a = 1;\n  **b**"), paragraph("after")};
        QTest::newRow("unclosed fence runs to the end")
            << QStringLiteral("```\ncode\nmore") << Blocks{block(Kind::Code, "code\nmore")};
        QTest::newRow("empty fence pair") << QStringLiteral("```\n```") << Blocks{block(Kind::Code)};
        // A fence counts only at the start of the line. Here the indent is trimmed and the inline
        // step sees three backticks: the outer two form a code span around the middle one. No code
        // block is open, so the next line is still a bullet.
        QTest::newRow("indented fence is a paragraph")
            << QStringLiteral("  ```\n- item")
            << Blocks{paragraph("<span style=\"font-family:monospace;\">`</span>"), block(Kind::Bullet, "item")};
        // Spaces around a rule are ignored, but it takes exactly three characters; four hyphens
        // are a paragraph.
        QTest::newRow("rules") << QStringLiteral(" --- \n***\n___\n----")
                               << Blocks{block(Kind::Rule), block(Kind::Rule), block(Kind::Rule), paragraph("----")};
        // Leading spaces are dropped and the depth is not kept, so a nested item looks like a
        // top-level one.
        QTest::newRow("bullets") << QStringLiteral("- a\n* b\n-c\n    - nested")
                                 << Blocks{block(Kind::Bullet, "a"), block(Kind::Bullet, "b"), paragraph("-c"),
                                           block(Kind::Bullet, "nested")};
        // The marker keeps the number, the dot and all the spaces after it, as in "12.  " with
        // two. A number without following text, or one with a bracket, is a paragraph.
        QTest::newRow("numbered items") << QStringLiteral("1. one\n12.  two\n1.\n3) three")
                                        << Blocks{block(Kind::Numbered, "one", "1. "), block(Kind::Numbered, "two", "12.  "),
                                                  paragraph("1."), paragraph("3) three")};
        QTest::newRow("quote") << QStringLiteral("> said\n>not") << Blocks{block(Kind::Quote, "said"), paragraph("&gt;not")};
        QTest::newRow("html is shown escaped")
            << QStringLiteral("<b>x</b> & <img src=a>")
            << Blocks{paragraph("&lt;b&gt;x&lt;/b&gt; &amp; &lt;img src=a&gt;")};
        QTest::newRow("links stay as written")
            << QStringLiteral("[site](http://a.b)") << Blocks{paragraph("[site](http://a.b)")};
    }

    void classifiesLines()
    {
        QFETCH(QString, markdown);
        QFETCH(Blocks, expected);
        const Blocks blocks = MarkdownPreviewClassifier::parseLines(markdown);
        // Checked before the loop, because a failed QCOMPARE leaves the function and so keeps
        // expected[i] within range.
        QCOMPARE(blocks.size(), expected.size());
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            QCOMPARE(blocks[i].kind, expected[i].kind);
            QCOMPARE(blocks[i].text, expected[i].text);
            QCOMPARE(blocks[i].marker, expected[i].marker);
        }
    }

    void stylesInline_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("html");

        QTest::newRow("bold both ways") << QStringLiteral("**a** and __b__") << QStringLiteral("<b>a</b> and <b>b</b>");
        QTest::newRow("italic both ways") << QStringLiteral("*a* and _b_") << QStringLiteral("<i>a</i> and <i>b</i>");
        // Tags are not nested: the bold run is closed before the italic part and opened again
        // after it, so "it" is italic but not bold.
        QTest::newRow("italic inside bold keeps only italic")
            << QStringLiteral("**bold *it* more**") << QStringLiteral("<b>bold </b><i>it</i><b> more</b>");
        QTest::newRow("two identical bold spans") << QStringLiteral("**x** then **x**")
                                                  << QStringLiteral("<b>x</b> then <b>x</b>");
        // Underscores count inside words too, so the pair around "case" makes it italic and
        // disappears.
        QTest::newRow("snake_case") << QStringLiteral("snake_case_word") << QStringLiteral("snake<i>case</i>word");
        QTest::newRow("code") << QStringLiteral("run `ls -a` now")
                              << QStringLiteral("run <span style=\"font-family:monospace;\">ls -a</span> now");
        // The typed tags are escaped while the ones made from ** stay real, so escaping must not
        // run over the finished HTML.
        QTest::newRow("tag inside bold stays escaped")
            << QStringLiteral("**<b>x</b>**") << QStringLiteral("<b>&lt;b&gt;x&lt;/b&gt;</b>");
        QTest::newRow("unpaired markers stay") << QStringLiteral("2 * 3 = 6") << QStringLiteral("2 * 3 = 6");
    }

    void stylesInline()
    {
        QFETCH(QString, line);
        QFETCH(QString, html);
        QCOMPARE(MarkdownPreviewClassifier::renderInline(line), html);
    }

    void codeBackgroundAcceptsOnlyColourNames()
    {
        QVERIFY(MarkdownPreviewClassifier::renderInline(QStringLiteral("`a`"), QStringLiteral("#80ffffff"))
                    .contains(QStringLiteral("background-color:#80ffffff;")));
        // The colour is written into a quoted style attribute, which a quote in the value would
        // end early. Such a value drops the background altogether; the code span itself is still
        // produced.
        QVERIFY(!MarkdownPreviewClassifier::renderInline(QStringLiteral("`a`"), QStringLiteral("red\"><b"))
                     .contains(QStringLiteral("background")));
    }

    void listModelFollowsTheText()
    {
        MarkdownPreviewListModel model;
        // Attached before the first setMarkdown, so it watches both changes of content and reports
        // a broken model signal as a test failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMarkdown(QStringLiteral("# Title\n1. step"));
        QCOMPARE(model.rowCount(), 2);
        const QModelIndex second = model.index(1);
        QCOMPARE(model.data(second, MarkdownPreviewListModel::KindRole).toInt(), int(Kind::Numbered));
        QCOMPARE(model.data(second, MarkdownPreviewListModel::MarkerRole).toString(), QStringLiteral("1. "));
        model.setMarkdown(QString());
        QCOMPARE(model.rowCount(), 1);
        // A fresh index is needed, since indexes taken before a change of content may no longer be
        // valid. Empty text still gives one row, so a view always has something to show.
        QCOMPARE(model.data(model.index(0), MarkdownPreviewListModel::KindRole).toInt(), int(Kind::EmptyText));
    }
};

QTEST_GUILESS_MAIN(tst_MarkdownPreviewClassifier)
#include "tst_MarkdownPreviewClassifier.moc"
