/*
 * Checks the conversion of Markdown to HTML fragments, the complete pages built around them and
 * the background builder that produces either one. The conversion tests are tables that compare
 * the whole output, so a stray space or tag fails a row. The page tests look for marker strings in
 * the result of buildHTML. The builder test depends on order: it blocks the worker, queues
 * requests, lets the worker go and then reads the answers in sequence.
 */
#include "Features/Markdown/MarkdownHTML.h"
#include "Features/Markdown/MarkdownPageBuilder.h"
#include "Features/Markdown/MathRenderAssets.h"

#include <QSemaphore>
#include <QTest>

class tst_MarkdownHTML : public QObject
{
    Q_OBJECT

private slots:
    // While the worker is busy, a view's newer requests replace its waiting
    // one: only the newest is built; other views keep theirs; a view gone
    // before its build finished gets no answer.
    void builderBuildsOnlyTheNewestWaitingRequestPerView()
    {
        MarkdownPageBuilder builder;
        QObject first;
        QObject second;
        auto *gone = new QObject;
        QList<std::pair<QObject *, MarkdownPageBuilder::Result>> answers;
        connect(&builder, &MarkdownPageBuilder::built, this,
                [&answers](QObject *view, const MarkdownPageBuilder::Result &result) { answers.append({view, result}); });

        // The semaphore starts at zero, so this job holds the worker until release() below.
        // Without it the first requests could be built before the newer ones replace them.
        QSemaphore release;
        builder.pool()->start([&release] { release.acquire(); });
        // Generations 1, 2 and 3 all wait for the same view, and only 3 may be answered.
        for (int generation = 1; generation <= 3; ++generation)
            builder.request(&first, {generation, QStringLiteral("# Step %1").arg(generation), false, false, false, {}});
        // With its flags and nonce set, this request comes back as a whole page with an empty
        // body. The requests with all flags false get a body and no page.
        builder.request(&second, {7, QStringLiteral("**page**"), true, true, false, QStringLiteral("n0nce")});
        builder.request(gone, {1, QStringLiteral("text"), false, false, false, {}});
        // The view dies while its request is still waiting, so its pointer must not turn up among
        // the answers.
        delete gone;
        release.release();

        // Requests are built in turn: one made now is answered after any
        // answer still to come for those above.
        QTRY_COMPARE(answers.size(), 2);
        QObject last;
        // A late answer for the deleted view or for generation 1 or 2 would arrive before this one
        // and push it out of index 2.
        builder.request(&last, {1, QStringLiteral("end"), false, false, false, {}});
        QTRY_COMPARE(answers.size(), 3);
        QCOMPARE(answers[2].first, &last);
        QCOMPARE(answers[0].first, &first);
        QCOMPARE(answers[0].second.generation, 3);
        QCOMPARE(answers[0].second.body, QStringLiteral("<h1>Step 3</h1>"));
        QVERIFY(answers[0].second.page.isEmpty());
        QCOMPARE(answers[1].first, &second);
        QCOMPARE(answers[1].second.generation, 7);
        QVERIFY(answers[1].second.page.startsWith(QLatin1String("<!DOCTYPE html>")));
        QVERIFY(answers[1].second.page.contains(QLatin1String("<strong>page</strong>")));
        QVERIFY(answers[1].second.body.isEmpty());
    }

    void convertsBlocksAndInlineMarkup_data();
    void convertsBlocksAndInlineMarkup();
    void keepsOnlySafeLinkTargetsAndImageSources_data();
    void keepsOnlySafeLinkTargetsAndImageSources();
    void byteTests();
    void pageIsStandardsModeWithContentSecurityPolicy();
    void pageCarriesKatexOnlyWhenTextHasMath_data();
    void pageCarriesKatexOnlyWhenTextHasMath();
    void themesUseTheirOwnColours();
};

// Each row holds Markdown and the exact fragment expected for it. Blocks follow one another
// without line breaks between them.
void tst_MarkdownHTML::convertsBlocksAndInlineMarkup_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");

    QTest::newRow("empty") << "" << "";
    QTest::newRow("heading") << "# Title" << "<h1>Title</h1>";
    QTest::newRow("heading level 6") << "###### Six" << "<h6>Six</h6>";
    // Six hashes is the deepest heading. A seventh, a missing text or a missing space after the
    // hashes leaves the line as a paragraph.
    QTest::newRow("seven hashes are text") << "####### x" << "<p>####### x</p>";
    QTest::newRow("lone hash") << "#" << "<p>#</p>";
    QTest::newRow("hash tag") << "#tag" << "<p>#tag</p>";
    QTest::newRow("lines join with br") << "one\ntwo" << "<p>one<br>two</p>";
    QTest::newRow("blank line splits paragraphs") << "one\n\ntwo" << "<p>one</p><p>two</p>";
    QTest::newRow("html escaped") << "a & b <script>x</script> \"q\" 'single'"
                                  << "<p>a &amp; b &lt;script&gt;x&lt;/script&gt; &quot;q&quot; 'single'</p>";
    QTest::newRow("bold and italic") << "**bold** and *it*" << "<p><strong>bold</strong> and <em>it</em></p>";
    QTest::newRow("underscore emphasis") << "__b__ _i_" << "<p><strong>b</strong> <em>i</em></p>";
    // An underscore between word characters is no emphasis mark, so identifiers survive.
    QTest::newRow("snake case untouched") << "snake_case_name" << "<p>snake_case_name</p>";
    QTest::newRow("strikethrough") << "~~gone~~" << "<p><s>gone</s></p>";
    // Backticks do not shield emphasis marks, although they do shield dollars, as the row on
    // dollars inside code shows.
    QTest::newRow("emphasis inside code is converted") << "`a*b*c`" << "<p><code>a<em>b</em>c</code></p>";
    // Indentation makes no nested list, and "-" and "+" items share one list. Only a change
    // between numbered and bulleted items starts a new one, as in the next row.
    QTest::newRow("flat bulleted list") << "- a\n  - b\n+ c" << "<ul><li>a</li><li>b</li><li>c</li></ul>";
    QTest::newRow("numbered then bulleted") << "1. a\n- b" << "<ol><li>a</li></ol><ul><li>b</li></ul>";
    QTest::newRow("item number not kept") << "7. x" << "<ol><li>x</li></ol>";
    QTest::newRow("list ends paragraph") << "text\n- item" << "<p>text</p><ul><li>item</li></ul>";
    // The separator decides what is a header: the row above it gets th cells and the row below it
    // td cells. The alignment colons leave no trace. Without a separator every row is made of th
    // cells, as the next case shows.
    QTest::newRow("table with separator")
        << "| A | B |\n|:--|--:|\n| 1 | 2 |" << "<table><tr><th>A</th><th>B</th></tr><tr><td>1</td><td>2</td></tr></table>";
    QTest::newRow("table without separator")
        << "| A |\n| 1 |" << "<table><tr><th>A</th></tr><tr><th>1</th></tr></table>";
    // Spaces between the marks are allowed, but all marks of a rule must be the same character.
    QTest::newRow("rules") << "- - -\n***\n___" << "<hr><hr><hr>";
    QTest::newRow("mixed markers are no rule") << "-*-" << "<p>-*-</p>";
    // Quoted lines are joined with br and their block markup is not read. The empty ">" line is
    // kept as an empty line, hence two br in a row, and the space after ">" is optional.
    QTest::newRow("block quote stays flat") << "> # not a heading\n>\n>x" << "<blockquote># not a heading<br><br>x</blockquote>";
    // Blank lines are dropped only at the start of the block. The indentation of later lines is
    // kept and "<" is escaped.
    QTest::newRow("code fence drops language and leading blank lines")
        << "```cpp\n\n\nint a = 1 < 2;\n  indented\n```\nafter"
        << "<pre><code>int a = 1 &lt; 2;\n  indented</code></pre><p>after</p>";
    // A fence that is never closed runs to the end of the text, so the heading mark in it stays
    // code. On the last line it gives an empty block.
    QTest::newRow("unclosed fence takes the rest") << "```\ncode\n# still code" << "<pre><code>code\n# still code</code></pre>";
    QTest::newRow("fence on last line") << "text\n```" << "<p>text</p><pre><code></code></pre>";
    // Line breaks inside $$ stay as they are, while those around it become br. The "<" is still
    // escaped, so the browser hands the math renderer a plain "a < b".
    QTest::newRow("display math across lines comes back whole")
        << "Before\n$$\na < b\n$$\nafter" << "<p>Before<br>$$\na &lt; b\n$$<br>after</p>";
    QTest::newRow("display math in code fence is code") << "```\n$$x$$\n```" << "<pre><code>$$x$$</code></pre>";
    QTest::newRow("two display maths keep their order") << "$$a$$ and $$b$$" << "<p>$$a$$ and $$b$$</p>";
    QTest::newRow("bracket inline math stays") << "\\(x\\)" << "<p>\\(x\\)</p>";
    // Single dollars are rewritten to \( \) here, during conversion. In the next row two dollars
    // also enclose text, "5 and ", yet that must not be taken for math.
    QTest::newRow("single dollar math becomes bracket math") << "Let $x^2$ be the root" << "<p>Let \\(x^2\\) be the root</p>";
    QTest::newRow("prices stay as written") << "$5 and $10" << "<p>$5 and $10</p>";
    QTest::newRow("dollars inside code stay") << "`$x$`" << "<p><code>$x$</code></p>";
    QTest::newRow("link") << "[site](https://a.example/x?a=1&b=2)"
                          << "<p><a href=\"https://a.example/x?a=1&amp;b=2\">site</a></p>";
    // Image syntax contains link syntax after its "!". Were links converted first, this would
    // become a "!" followed by a link.
    QTest::newRow("image before link") << "![alt](https://a.example/i.png)"
                                       << "<p><img src=\"https://a.example/i.png\" alt=\"alt\"></p>";
    // A no-break space does not count as blank, so the hash is not at the start of the line and no
    // heading is made.
    QTest::newRow("no-break space is not trimmed") << QStringLiteral("\u00a0# x") << QStringLiteral("<p>\u00a0# x</p>");
}

void tst_MarkdownHTML::convertsBlocksAndInlineMarkup()
{
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    QCOMPARE(MarkdownHTML::convertMarkdown(markdown), html);
}

// A link whose target is refused shrinks to its label, and a refused image to its alt text, so the
// reader still sees the words.
void tst_MarkdownHTML::keepsOnlySafeLinkTargetsAndImageSources_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("html");

    QTest::newRow("http") << "[a](http://x.example)" << "<p><a href=\"http://x.example\">a</a></p>";
    QTest::newRow("mailto") << "[a](mailto:me@x.example)" << "<p><a href=\"mailto:me@x.example\">a</a></p>";
    // The qvxfile scheme passes as a link target, while a plain file: target, a few rows down,
    // does not.
    QTest::newRow("file reference") << "[a](qvxfile:///w/a.txt)" << "<p><a href=\"qvxfile:///w/a.txt\">a</a></p>";
    QTest::newRow("javascript") << "[a](javascript:void0)" << "<p>a</p>";
    // Case and leading spaces must not get a target past the scheme test.
    QTest::newRow("javascript upper case") << "[a](JavaScript:x)" << "<p>a</p>";
    QTest::newRow("file") << "[a](file:///etc/passwd)" << "<p>a</p>";
    QTest::newRow("relative") << "[a](notes.md)" << "<p>a</p>";
    QTest::newRow("leading space hides no scheme") << "[a]( javascript:x)" << "<p>a</p>";
    // The quotes in the target are escaped, so the onclick text stays part of the href value
    // instead of becoming an attribute.
    QTest::newRow("quote cannot leave the attribute")
        << "[a](https://x.example/\" onclick=\"x)" << "<p><a href=\"https://x.example/&quot; onclick=&quot;x\">a</a></p>";
    // A data: source is kept for an image type but not for text/html. Plain http is fine for a
    // link and refused for an image.
    QTest::newRow("data image") << "![i](data:image/png;base64,AAAA)" << "<p><img src=\"data:image/png;base64,AAAA\" alt=\"i\"></p>";
    QTest::newRow("http image shows alt") << "![i](http://x.example/i.png)" << "<p>i</p>";
    QTest::newRow("file image shows alt") << "![i](file:///etc/x.png)" << "<p>i</p>";
    QTest::newRow("data html image shows alt") << "![i](data:text/html,x)" << "<p>i</p>";
}

void tst_MarkdownHTML::keepsOnlySafeLinkTargetsAndImageSources()
{
    QFETCH(QString, markdown);
    QFETCH(QString, html);
    QCOMPARE(MarkdownHTML::convertMarkdown(markdown), html);
}

void tst_MarkdownHTML::byteTests()
{
    // Space, tab, carriage return and line feed are cut from both ends. Text made only of these
    // becomes empty.
    QCOMPARE(MarkdownHTML::fastTrim(QStringLiteral(" \t\r\nx \n")), QStringLiteral("x"));
    QCOMPARE(MarkdownHTML::fastTrim(QStringLiteral(" \t\r\n")), QString());
    // A rule needs at least three marks of one kind with nothing but spaces between them. So "--"
    // is too short, "-*-" mixes marks and "--x" has another character.
    QVERIFY(MarkdownHTML::isHorizontalRule(QStringLiteral("- - -")));
    QVERIFY(MarkdownHTML::isHorizontalRule(QStringLiteral("_____")));
    QVERIFY(!MarkdownHTML::isHorizontalRule(QStringLiteral("--")));
    QVERIFY(!MarkdownHTML::isHorizontalRule(QStringLiteral("-*-")));
    QVERIFY(!MarkdownHTML::isHorizontalRule(QStringLiteral("--x")));
}

void tst_MarkdownHTML::pageIsStandardsModeWithContentSecurityPolicy()
{
    // The text holds math so that the page carries scripts. Without one, the search for "<script"
    // below would find nothing and the order check would fail.
    const QString page = MarkdownHTML::buildHTML(QStringLiteral("$$x^2$$"), false, QStringLiteral("n0nce"));
    QVERIFY2(page.startsWith(QLatin1String("<!DOCTYPE html>")), qPrintable(page.left(40)));
    const qsizetype policy = page.indexOf(QLatin1String("Content-Security-Policy"));
    QVERIFY(policy > 0);
    // A policy given inside the page governs only what comes after it, so it has to stand before
    // the first script.
    QVERIFY(policy < page.indexOf(QLatin1String("<script")));
    QVERIFY(page.contains(QLatin1String("script-src 'nonce-n0nce'")));
    QVERIFY(page.contains(QLatin1String("default-src 'none'")));
    QVERIFY(page.contains(QLatin1String("img-src https: data:")));
    // Every script the page carries is one of its own.
    QCOMPARE(page.count(QLatin1String("<script")), page.count(QLatin1String("<script nonce=\"n0nce\">")));
    QVERIFY(page.endsWith(QLatin1String("</body></html>")));
}

void tst_MarkdownHTML::pageCarriesKatexOnlyWhenTextHasMath_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<bool>("math");

    QTest::newRow("display") << "$$x$$" << true;
    QTest::newRow("bracket display") << "\\[x\\]" << true;
    QTest::newRow("parenthesis inline") << "\\(x\\)" << true;
    QTest::newRow("environment") << "\\begin{align}x\\end{align}" << true;
    QTest::newRow("single dollar") << "Let $x$ be" << true;
    QTest::newRow("prices") << "$5 and $10" << false;
    QTest::newRow("plain") << "just text" << false;
}

void tst_MarkdownHTML::pageCarriesKatexOnlyWhenTextHasMath()
{
    QFETCH(QString, markdown);
    QFETCH(bool, math);
    // The rows with math depend on the KaTeX files being there, so their absence is reported here
    // and not as a confusing mismatch below.
    QVERIFY(MathRenderAssets::isAvailable());
    const QString page = MarkdownHTML::buildHTML(markdown, true, QStringLiteral("n"));
    // The renderer, the call that runs it and its fonts come together or not at all.
    QCOMPARE(page.contains(QLatin1String("renderMathInElement")), math);
    QCOMPARE(page.contains(QLatin1String("window.__qvxRenderMath(document.body)")), math);
    QCOMPARE(page.contains(QLatin1String("@font-face")), math);
    // The fonts come from the page scheme, never from a relative path.
    QVERIFY(!page.contains(QLatin1String("url(fonts/")));
}

void tst_MarkdownHTML::themesUseTheirOwnColours()
{
    // Both pages have the same text and nonce, so the second argument, false for light and true
    // for dark, is the only difference.
    const QString light = MarkdownHTML::buildHTML(QStringLiteral("x"), false, QStringLiteral("n"));
    const QString dark = MarkdownHTML::buildHTML(QStringLiteral("x"), true, QStringLiteral("n"));
    QVERIFY(light.contains(QLatin1String("color: #1d1d1f;")));
    QVERIFY(light.contains(QLatin1String("a { color: #0366d6;")));
    QVERIFY(dark.contains(QLatin1String("color: #e0e0e0;")));
    QVERIFY(dark.contains(QLatin1String("a { color: #6cb6ff;")));
}

QTEST_GUILESS_MAIN(tst_MarkdownHTML)
#include "tst_MarkdownHTML.moc"
