#include "Features/Chat/Composer/ChatComposerViewModel.h"
#include "Features/Chat/Composer/ChatKeyMonitor.h"
#include "Features/Chat/AnswerRendering/AnswerBlockColumn.h"
#include "Features/Chat/AnswerRendering/AssistantMessageRenderer.h"
#include "Features/Chat/AnswerRendering/MessageTextItem.h"
#include "Features/Chat/AnswerRendering/StreamingTextPieces.h"
#include "Features/Chat/ViewModels/ChatViewModel.h"
#include "Features/Markdown/MarkdownRichText.h"
#include "Features/Markdown/MarkdownSyntax.h"
#include "Features/Markdown/MarkdownWebContext.h"
#include "Features/Markdown/WebViewMarkdownSelectionRegistry.h"
#include "Platform/WebProfiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QTimer>

#include <QCoro/QCoroTask>

using Mode = AssistantMessageRenderer::RenderMode;
using LinkAction = AssistantMessageRenderer::LinkAction;

// Stands in for the web view: answers a selection request a moment later.
class FakeSelectionView : public QQuickItem
{
    Q_OBJECT

public:
    // Not owned, and it must be set before readSelection is called.
    WebViewMarkdownSelectionRegistry *registry = nullptr;
    QString selection;
    Q_INVOKABLE void readSelection()
    {
        // The zero timer answers from the event loop, after the caller has returned, and reads
        // selection at that moment. With the view as context, a view deleted in the meantime
        // delivers nothing.
        QTimer::singleShot(0, this, [this] { registry->deliverSelection(this, selection); });
    }
};

class tst_AssistantMessageRendering : public QObject
{
    Q_OBJECT

private slots:
    void choosesRenderMode_data();
    void choosesRenderMode();
    void detectsMathSyntax_data();
    void detectsMathSyntax();
    void detectsHtmlBlockTags_data();
    void detectsHtmlBlockTags();
    void routesLinksBySchemeOnly_data();
    void routesLinksBySchemeOnly();
    void richTextIsSafeGitHubMarkdown();
    void richTextDrawsCodeQuotesAndLinksInTheGivenColours();
    void taskListsShowTheirBoxesOnce_data();
    void taskListsShowTheirBoxesOnce();
    void tablesHaveRuledCells();
    void richTextShowsWhatTheMarkdownSays_data();
    void richTextShowsWhatTheMarkdownSays();
    void longAnswersAreCutBetweenBlocks();
    void piecesStackAsOneDocument_data();
    void piecesStackAsOneDocument();
    void streamedTextIsCutIntoBoundedPieces_data();
    void streamedTextIsCutIntoBoundedPieces();
    void streamingReplyRelaysOutOnlyAShortTail_data();
    void streamingReplyRelaysOutOnlyAShortTail();
    void streamedReplyEndingAtACutShowsNoEmptyLine();
    void stripsCodeFenceLines();
    void estimatesInitialHeight_data();
    void estimatesInitialHeight();
    void appliesMeasuredHeightsAndRemembersThem();
    void cachesPagesWithoutMathOnly();
    void limitsLiveWebViews();
    void copyReportsWhetherItCopied();
    void copyActiveSelectionNeedsAFocusedView();
    void copyKeyCopiesTheNativeOrTheWebSelection();
    void keyMonitorOutlivesItsWindow();
    void piecesWaitForALoadingDelegate();
};

// The rows fix the order of precedence: streaming first, then full selection, then rich content if
// it is allowed, and the Markdown view for the rest.
void tst_AssistantMessageRendering::choosesRenderMode_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("streaming");
    QTest::addColumn<bool>("allowsRich");
    QTest::addColumn<bool>("fullSelection");
    QTest::addColumn<Mode>("mode");

    // This content would go to the web view if allowed, so a different mode in the rows below is
    // due to the flags.
    const QString math = QStringLiteral("$$x^2$$");
    QTest::newRow("streaming wins over everything") << math << true << true << true << Mode::PlainText;
    QTest::newRow("math without rich allowance") << math << false << false << false << Mode::MarkdownView;
    QTest::newRow("full selection wins over rich") << math << false << true << true << Mode::CrossBlockSelection;
    QTest::newRow("math with rich allowance") << math << false << true << false << Mode::WebView;
    QTest::newRow("html block with rich allowance") << "<table>" << false << true << false << Mode::WebView;
    QTest::newRow("plain text with rich allowance") << "hello" << false << true << false << Mode::MarkdownView;
}

void tst_AssistantMessageRendering::choosesRenderMode()
{
    QFETCH(QString, content);
    QFETCH(bool, streaming);
    QFETCH(bool, allowsRich);
    QFETCH(bool, fullSelection);
    QFETCH(Mode, mode);
    QCOMPARE(AssistantMessageRenderer::renderMode(content, streaming, allowsRich, fullSelection), mode);
}

// A single dollar sign is ambiguous, so most of these rows mark the line between a formula and a
// sum of money or stray text.
void tst_AssistantMessageRendering::detectsMathSyntax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("math");

    QTest::newRow("display dollars") << "$$x$$" << true;
    QTest::newRow("parenthesis") << "\\(x\\)" << true;
    QTest::newRow("bracket") << "\\[x\\]" << true;
    QTest::newRow("environment") << "\\begin{matrix}" << true;
    QTest::newRow("single dollar span") << "Let $x$ be the root" << true;
    // "$5 and $" looks like a span, but the digit after its closing dollar shows that the second
    // dollar opens an amount.
    QTest::newRow("digit after closing dollar") << "$5 and $10" << false;
    QTest::newRow("letter before opening dollar") << "a$x$ b" << false;
    QTest::newRow("span of 160") << "$" + QString(160, u'a') + "$" << true;
    // One character over the longest span accepted, so two dollars far apart in prose do not count
    // as math.
    QTest::newRow("span of 161") << "$" + QString(161, u'a') + "$" << false;
    QTest::newRow("span across a line break") << "$a\nb$" << false;
    QTest::newRow("no dollar") << "plain" << false;
    // Two dollars are enough by themselves; no closing pair is needed.
    QTest::newRow("display dollars at the end") << "sum: $$" << true;
    // The text ends on the backslash, so the search has no next character to look at and must stop
    // there.
    QTest::newRow("lone backslash at the end") << "path C:\\" << false;
    // The first backslash starts no math, and the search has to go on to the later one instead of
    // giving up.
    QTest::newRow("environment after other backslashes") << "a\\n b \\begin{align}" << true;
    QTest::newRow("begin without brace") << "\\begin align" << false;
}

void tst_AssistantMessageRendering::detectsMathSyntax()
{
    QFETCH(QString, text);
    QFETCH(bool, math);
    QCOMPARE(MarkdownSyntax::containsMathSyntax(text), math);
}

void tst_AssistantMessageRendering::detectsHtmlBlockTags_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("match");

    QTest::newRow("upper case") << "<TABLE>" << true;
    // White space between the bracket and the name is accepted, which is why the comparison row
    // below needs checking as well.
    QTest::newRow("space after bracket") << "< div" << true;
    QTest::newRow("br") << "a<br/>b" << true;
    QTest::newRow("details") << "<details><summary>x</summary></details>" << true;
    QTest::newRow("inline tag") << "<b>" << false;
    QTest::newRow("longer tag name") << "<image" << false;
    // "< b" reads like the start of a tag, but b is not among the block tags.
    QTest::newRow("comparison") << "a < b" << false;
}

void tst_AssistantMessageRendering::detectsHtmlBlockTags()
{
    QFETCH(QString, text);
    QFETCH(bool, match);
    QCOMPARE(MarkdownSyntax::containsHtmlBlockTag(text), match);
}

// Every link that is not clearly wanted is dropped, relative ones included.
void tst_AssistantMessageRendering::routesLinksBySchemeOnly_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<LinkAction>("action");

    QTest::newRow("https") << "https://a.example" << LinkAction::OpenExternally;
    // QUrl lowers the case of a scheme, so capitals make no difference.
    QTest::newRow("http") << "HTTP://a.example" << LinkAction::OpenExternally;
    QTest::newRow("mailto") << "mailto:me@a.example" << LinkAction::OpenExternally;
    // The one case where more than the scheme counts: a second recipient makes the link drop.
    QTest::newRow("mailto with two addresses") << "mailto:me@a.example,you@a.example" << LinkAction::Drop;
    // The app's own scheme for files opens as a reference, while a plain file link in the next row
    // is dropped.
    QTest::newRow("file reference") << "qvxfile:///w/a.txt" << LinkAction::OpenFileReference;
    QTest::newRow("file") << "file:///etc/passwd" << LinkAction::Drop;
    QTest::newRow("javascript") << "javascript:alert(1)" << LinkAction::Drop;
    QTest::newRow("custom app") << "zoommtg://join" << LinkAction::Drop;
    QTest::newRow("relative") << "notes.md" << LinkAction::Drop;
}

void tst_AssistantMessageRendering::routesLinksBySchemeOnly()
{
    QFETCH(QString, link);
    QFETCH(LinkAction, action);
    QCOMPARE(AssistantMessageRenderer::linkAction(QUrl(link)), action);
}

void tst_AssistantMessageRendering::richTextIsSafeGitHubMarkdown()
{
    // One document holds the GitHub extensions that must work (table, strikethrough, bare web
    // address, task box) next to the raw HTML and script link that must not come through.
    const QString html = MarkdownRichText::toHtml(QStringLiteral(
        "| a | b |\n|---|---|\n| 1 | 2 |\n\n~~gone~~ www.a.example\n\n- [x] done\n\n<script>alert(1)</script>\n\n"
        "<div onclick=x>raw</div>\n\n[bad](javascript:alert(1)) [file](qvxfile:///w/a.txt)"));
    QVERIFY(html.contains(QLatin1String("<table>")));
    QVERIFY(html.contains(QLatin1String("<del>gone</del>")));
    // A bare www address is given a scheme, without which it would be a relative link.
    QVERIFY(html.contains(QLatin1String("href=\"http://www.a.example\"")));
    QVERIFY(html.contains(QLatin1String("checkbox")));
    QVERIFY(!html.contains(QLatin1String("<script")));
    QVERIFY(!html.contains(QLatin1String("onclick")));
    QVERIFY(!html.contains(QLatin1String("javascript:")));
    // The filter that removes the javascript target has to let the app's own file links pass.
    QVERIFY(html.contains(QLatin1String("href=\"qvxfile:///w/a.txt\"")));
}

// Qt's rich text draws a code block's background and a quote's bar only as
// table cells: the document must really hold them, in the palette's colours.
void tst_AssistantMessageRendering::richTextDrawsCodeQuotesAndLinksInTheGivenColours()
{
    // Four different colours, so a colour used in the wrong role fails a comparison.
    const MarkdownRichText::Palette palette{QColor(0x30, 0x30, 0x34), QColor(0x80, 0x80, 0x88), QColor(0x4d, 0xa3, 0xff),
                                           QColor(0xc8, 0xc8, 0xcc)};
    const QString html = MarkdownRichText::styled(
        MarkdownRichText::toHtml(QStringLiteral("```sh\nrun --now\n```\n\n> quoted\n\nSee [docs](https://example.org) "
                                                "and `code`.\n\n<pre>raw</pre>\n\n- [x] done ~~gone~~\n")),
        palette);
    // The raw pre element written in the Markdown must not survive as HTML; the code block that
    // does appear comes from the fence.
    QVERIFY(!html.contains(QLatin1String("<pre>raw")));
    // The box of a task is drawn as a character, looked for further down, and not as a form field.
    QVERIFY(!html.contains(QLatin1String("<input")));

    QTextDocument document;
    document.setHtml(html);
    QList<QTextTable *> tables;
    // childFrames() gives the top-level frames in document order, so the code block's table comes
    // before the quote's.
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            tables.append(table);
    }
    // One table for the fence and one for the quote; the raw pre element must not add a third.
    QCOMPARE(tables.size(), 2);
    QCOMPARE(tables.at(0)->format().background().color(), palette.codeBackground);
    QVERIFY(tables.at(0)->cellAt(0, 0).firstCursorPosition().block().text().contains(QLatin1String("run --now")));
    // The bar is the coloured background of the first cell, and the quoted text sits two columns
    // further on.
    QCOMPARE(tables.at(1)->cellAt(0, 0).format().background().color(), palette.quoteBar);
    QVERIFY(tables.at(1)->cellAt(0, 2).firstCursorPosition().block().text().contains(QLatin1String("quoted")));

    // find() returns a cursor with the match selected, and charFormat() describes the character
    // just before the cursor, so the format read is that of the word's last letter.
    const QTextCursor link = document.find(QStringLiteral("docs"));
    QVERIFY(!link.isNull());
    QVERIFY(link.charFormat().isAnchor());
    QCOMPARE(link.charFormat().foreground().color(), palette.link);
    // The fenced block does not contain this word, so the first match is the inline code span.
    const QTextCursor code = document.find(QStringLiteral("code"));
    QCOMPARE(code.charFormat().background().color(), palette.codeBackground);
    QVERIFY(!document.find(QStringLiteral("\u2611 done")).isNull());
    QVERIFY(document.find(QStringLiteral("gone")).charFormat().fontStrikeOut());
}

namespace {

// Shared by the later tests and helpers that need styled HTML but are not about the choice of
// colours.
const MarkdownRichText::Palette testPalette{QColor(0x30, 0x30, 0x34), QColor(0x80, 0x80, 0x88), QColor(0x4d, 0xa3, 0xff),
                                           QColor(0xc8, 0xc8, 0xcc)};

// The list marker style of the block showing `text`; -1 outside a list.
int markerOf(const QTextDocument &document, const QString &text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Rich text keeps the line break before a closing tag as a space.
        if (block.text().trimmed() == text)
            return block.textList() ? int(block.textList()->format().style()) : -1;
    }
    return -2;
}


// The answer as a reader sees it: the text of each laid-out line, list
// numbers and bullets included, the blocks that share a line (a number cell
// and its item) joined with a space; and every link as "text -> target".
struct ShownText
{
    QStringList lines;
    QStringList links;
};

// Lays the styled answer out in a document, takes each block with its position, then sorts and
// joins them into visual lines. Reading blocks in document order would not do, since a number and
// its item can be separate table cells on one line.
ShownText shownText(const QString &markdown)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setHtml(MarkdownRichText::styled(MarkdownRichText::toHtml(markdown), testPalette));
    // Wide enough that the short samples do not wrap, so blocks that belong side by side stay on
    // one line.
    document.setTextWidth(2000);
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    struct Shown
    {
        qreal y;
        qreal x;
        QString text;
    };
    std::vector<Shown> blocks;
    ShownText shown;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString text = block.text();
        // Lets the expected lines in the data rows be typed with ordinary spaces.
        text.replace(QChar::Nbsp, u' ');
        text = text.trimmed();
        // A list's number or bullet is drawn by the list and is not part of the block's text, so
        // it is added here: itemText() yields "3." for a numbered item.
        if (QTextList *list = block.textList())
            text.prepend(list->format().style() == QTextListFormat::ListDecimal ? list->itemText(block) + u' '
                                                                                 : QStringLiteral("\u2022 "));
        // Trims again because an empty item now reads as a bullet and a space, while the rows
        // expect the bullet alone.
        text = text.trimmed();
        // Drops blocks that show neither text nor marker; they would turn up as empty lines.
        if (!text.isEmpty()) {
            const QRectF rect = layout->blockBoundingRect(block);
            const QTextLine first = block.layout()->lineAt(0);
            // Uses the top of the first text line, not of the block, so that blocks with different
            // space above their text still compare as level.
            blocks.push_back({rect.top() + (first.isValid() ? first.y() : 0), rect.left(), text});
        }
        // A fragment is a run of text in one format, so a link's text comes as a piece of its own
        // with its target.
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            if (fragment.fragment().charFormat().isAnchor())
                shown.links << fragment.fragment().text() + QStringLiteral(" -> ") + fragment.fragment().charFormat().anchorHref();
        }
    }
    // Tops within one unit count as the same line, which absorbs rounding; on one line the blocks
    // go from left to right. The stable sort keeps document order for equal places.
    std::stable_sort(blocks.begin(), blocks.end(), [](const Shown &a, const Shown &b) {
        return std::abs(a.y - b.y) > 1 ? a.y < b.y : a.x < b.x;
    });
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        // Compares with the block just before in sorted order: "1." and "foo" at the same height
        // become "1. foo".
        if (index > 0 && std::abs(blocks[index].y - blocks[index - 1].y) <= 1)
            shown.lines.last() += u' ' + blocks[index].text;
        else
            shown.lines << blocks[index].text;
    }
    return shown;
}
} // namespace

// A task list shows each box alone, on the line of its text, outside any
// list (Qt Quick would draw a bullet beside it); a list that mixes tasks and
// plain items keeps its bullets.
// Every block of a long answer lands in exactly one piece, whole: a list, a
// table or a code block is never cut, and link references still resolve in
// pieces after the one defining them.
void tst_AssistantMessageRendering::longAnswersAreCutBetweenBlocks()
{
    constexpr int steps = 30;
    QString markdown;
    for (int step = 1; step <= steps; ++step) {
        // Each step mixes the kinds of block that must stay whole. The fence holds an empty line,
        // where a cut made on the Markdown text alone could split it.
        markdown += QStringLiteral("## Step %1\n\nSee [the guide][guide] and `code`.\n\n- one\n- two\n\n"
                                   "| a | b |\n|---|---|\n| 1 | 2 |\n\n```sh\nrun %1\n\nagain\n```\n\n")
                        .arg(step);
    }
    // The definition comes after all its uses, so the links resolve only if the whole answer is
    // read before it is cut.
    markdown += QStringLiteral("[guide]: https://guide.example\n");
    const QStringList pieces = MarkdownRichText::toHtmlPieces(markdown, 200);
    QVERIFY(pieces.size() > 10);
    // Each piece ends at its last tag: a line break there would show as a
    // trailing space.
    QCOMPARE(pieces.join(u'\n') + u'\n', MarkdownRichText::toHtml(markdown));
    for (const QString &piece : pieces) {
        QVERIFY2(piece.startsWith(u'<'), qPrintable(piece.left(40)));
        QVERIFY2(piece.endsWith(u'>'), qPrintable(piece.right(40)));
        // An opening tag without its closing tag in the same piece would mean a cut inside that
        // block.
        QCOMPARE(piece.count(QLatin1String("<ul>")), piece.count(QLatin1String("</ul>")));
        QCOMPARE(piece.count(QLatin1String("<table>")), piece.count(QLatin1String("</table>")));
        QCOMPARE(piece.count(QLatin1String("<pre>")), piece.count(QLatin1String("</pre>")));
    }
    QCOMPARE(pieces.join(QString()).count(QLatin1String("href=\"https://guide.example\"")), steps);
    // An answer below the limit stays one piece, equal to the full HTML without its final line
    // break.
    QCOMPARE(MarkdownRichText::toHtmlPieces(QStringLiteral("short *answer*"), 200),
             QStringList{MarkdownRichText::toHtml(QStringLiteral("short *answer*")).trimmed()});

    const QStringList styled = AssistantMessageRenderer::richTextPieces(markdown, {}, testPalette);
    QVERIFY(styled.size() > 1);
    QVERIFY(styled.join(QString()).contains(QLatin1String("Step 30")));
    // One for the fenced block of each step, so styling reaches every piece and the inline code is
    // coloured by other means.
    QCOMPARE(styled.join(QString()).count(QLatin1String("bgcolor=")), steps);
}

void tst_AssistantMessageRendering::piecesStackAsOneDocument_data()
{
    QTest::addColumn<QString>("markdown");
    const QList<std::pair<const char *, const char *>> blocks{
        {"paragraph", "Some words here."},
        {"heading", "## A heading"},
        {"empty heading", "##"},
        {"bullets", "- one\n- two"},
        {"lone bullet", "-"},
        {"numbers", "3. three\n4. four"},
        {"loose numbers", "1. one\n\n2. two"},
        {"tasks", "- [x] done\n- [ ] todo"},
        {"bullet with a quote", "* > quoted\n* b"},
        {"code", "```\ncode\n```"},
        {"quote", "> quoted"},
        {"table", "| a |\n|---|\n| 1 |"},
        {"rule", "***"},
    };
    // Pairs each of the 13 kinds with each kind, itself included, since the space at an edge
    // depends on both neighbours: up to 169 rows, less the pairs that merge.
    for (const auto &[aboveName, above] : blocks) {
        for (const auto &[belowName, below] : blocks) {
            const QString markdown = QString::fromUtf8(above) + QStringLiteral("\n\n") + QString::fromUtf8(below);
            // Two lists of one kind are one list.
            if (MarkdownRichText::toHtmlPieces(markdown, 1).size() == 2)
                QTest::addRow("%s, %s", aboveName, belowName) << markdown;
        }
    }
}

// An answer cut into pieces, each laid out alone with the column's gap
// between them, is as tall as the answer in one document: an edge adds or
// drops nothing, and an empty last block keeps its line.
void tst_AssistantMessageRendering::piecesStackAsOneDocument()
{
    QFETCH(QString, markdown);
    // Measures a piece as the column would stack it. Without a margin of zero, two documents would
    // add theirs twice and the sum could not equal the whole.
    const auto height = [](const QString &html) {
        QTextDocument document;
        document.setDocumentMargin(0);
        document.setTextWidth(400);
        document.setHtml(html);
        return document.size().height();
    };
    // With a limit of 1 a cut falls between the two blocks however short they are.
    QStringList pieces = MarkdownRichText::toHtmlPieces(markdown, 1);
    QCOMPARE(pieces.size(), 2);
    for (QString &piece : pieces)
        piece = MarkdownRichText::styled(piece, testPalette);
    // The gap is worked out from the styled HTML on both sides of the cut; it must stand for the
    // space one document would leave there.
    const qreal stacked = height(pieces.at(0)) + AnswerBlockColumn::gapBetweenPieces(pieces.at(0), pieces.at(1))
        + height(pieces.at(1));
    const qreal whole = height(MarkdownRichText::styled(MarkdownRichText::toHtml(markdown), testPalette));
    // One unit of slack allows for rounding in the separate layouts.
    QVERIFY2(std::abs(stacked - whole) <= 1, qPrintable(QStringLiteral("%1 stacked, %2 whole").arg(stacked).arg(whole)));
}

void tst_AssistantMessageRendering::streamedTextIsCutIntoBoundedPieces_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("cutAtLineEnds");
    // Fills %1 with the running index where the part has one, so that misplaced text cannot go
    // unnoticed among identical repeats.
    const auto repeated = [](const QString &part, int times) {
        QString text;
        for (int index = 0; index < times; ++index)
            text += part.contains(QLatin1String("%1")) ? part.arg(index) : part;
        return text;
    };
    QTest::newRow("paragraphs") << repeated(QStringLiteral("Paragraph %1 says a little more about the build.\n\n\n"), 60) << true;
    // There is no line end to cut at, so the cuts have to fall after spaces.
    QTest::newRow("long paragraph") << repeated(QStringLiteral("sentence %1 of one paragraph that never ends. "), 80) << false;
    QTest::newRow("long list") << repeated(QStringLiteral("- item %1 of a list with no blank line\n"), 100) << true;
    QTest::newRow("long code block")
        << QStringLiteral("```cpp\n") + repeated(QStringLiteral("    step(%1, \"value\");\n"), 150) << true;
    QTest::newRow("CRLF") << repeated(QStringLiteral("line %1 ends the Windows way\r\n"), 120) << true;
    // Neither line ends nor spaces: the size bound alone forces a cut inside the run.
    QTest::newRow("long line with no break") << QString(2500, QLatin1Char('x')) << false;
    // Each of these characters takes two UTF-16 units, and a cut by unit count alone could part
    // them.
    QTest::newRow("surrogate pairs") << repeated(QStringLiteral("\U0001F600"), 1200) << false;
    QTest::newRow("combining marks") << repeated(QStringLiteral("e\u0301"), 1200) << false;
    // Cuts fall between grapheme clusters only, counted from the reply's start.
    QTest::newRow("flags") << QStringLiteral("x") + repeated(QStringLiteral("\U0001F1E9\U0001F1EA"), 700) << false;
    QTest::newRow("flags after a space")
        << repeated(QStringLiteral("\U0001F1EF\U0001F1F5\U0001F1EB\U0001F1F7\U0001F1FA\U0001F1F8 "), 200) << false;
    // Four people held together by three joiners make one visible character of 11 units.
    QTest::newRow("families")
        << repeated(QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"), 300) << false;
    // A single character of 28 units: a base letter with 27 marks.
    QTest::newRow("many combining marks")
        << repeated(QStringLiteral("a") + QString(25, QChar(0x0301)) + QStringLiteral("\u0302\u0303"), 120) << false;
    // The mark attaches to the space before it, so a cut right after that space would tear the two
    // apart.
    QTest::newRow("space before a combining mark") << repeated(QStringLiteral("ab \u0301"), 900) << false;
    // Three jamo form one syllable, and no surrogate or mark hints at it; only the grapheme rules
    // do.
    QTest::newRow("Hangul syllables from jamo") << repeated(QStringLiteral("\u1100\u1161\u11A8"), 900) << false;
    // A lone CR stands before each CR LF pair, and the pair has to stay together.
    QTest::newRow("CRLF with no space") << repeated(QStringLiteral("\r\r\n"), 900) << true;
    // The first line is 449 + 1 + 2 = 452 units, just past the bound of 450 that a minimum of 300
    // gives. Taking in the line end is worth those two units.
    QTest::newRow("line end just past the bound") << repeated(QString(449, QLatin1Char('x')) + QStringLiteral("%1\r\n"), 6) << true;
    QTest::newRow("mixed")
        << repeated(QStringLiteral("Intro %1.\n\n- a\n- b\n\n```\ncode\n```\n"), 30) + QString(900, QChar(0x6587))
               + repeated(QStringLiteral("word%1 "), 200)
        << false;
}

// While a reply streams, pieces before its last stay as they were, so their
// items keep their layout, and none grows past a bound whatever the reply's
// shape; joined, they are the text, cut where no line, character or CR LF
// pair is split.
void tst_AssistantMessageRendering::streamedTextIsCutIntoBoundedPieces()
{
    QFETCH(QString, reply);
    QFETCH(bool, cutAtLineEnds);
    constexpr qsizetype minimum = 300;
    QStringList earlier;
    // Grows by one UTF-16 unit at a time, so drafts also end inside surrogate pairs, clusters and
    // CR LF pairs, as a stream may.
    for (qsizetype length = 1; length <= reply.size(); ++length) {
        const QString draft = reply.left(length);
        const QStringList pieces = AssistantMessageRenderer::plainTextPieces(draft, minimum);
        QCOMPARE(pieces.join(QString()), draft);
        // Pieces before the last of the earlier draft must be unchanged; the last one was still
        // growing and is left out.
        for (qsizetype index = 0; index + 1 < earlier.size(); ++index)
            QCOMPARE(pieces.at(index), earlier.at(index));
        // At most 451 units for a minimum of 300; beyond that the piece should already have been
        // cut.
        QVERIFY(pieces.constLast().size() <= minimum * 3 / 2 + 1);
        earlier = pieces;
    }
    QVERIFY(earlier.size() > 4);
    // Boundaries are looked up in the complete reply, since where a cluster ends can depend on the
    // text before it.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, reply);
    qsizetype cut = 0;
    for (qsizetype index = 0; index + 1 < earlier.size(); ++index) {
        const QString &piece = earlier.at(index);
        QVERIFY2(piece.size() >= minimum && piece.size() <= minimum * 3 / 2 + 2, qPrintable(QString::number(piece.size())));
        if (cutAtLineEnds)
            QVERIFY(piece.endsWith(QLatin1Char('\n')));
        cut += piece.size();
        graphemes.setPosition(cut);
        QVERIFY2(graphemes.isAtBoundary(), qPrintable(QString::number(cut)));
        // A line end that directly follows the cut belongs to the finished piece; at the head of
        // the next one it would show as an empty line.
        if (!piece.endsWith(QLatin1Char('\n')))
            QVERIFY(!earlier.at(index + 1).startsWith(QLatin1Char('\n')) && !earlier.at(index + 1).startsWith(QLatin1String("\r\n")));
        // After a space, unless a mark holds that space to the next character.
        const QString &next = earlier.at(index + 1);
        const bool spaceWithMark = next.size() > 1 && next.front() == u' ' && next.at(1).isMark();
        // Looks back 150 units, half the minimum. If a space lies there, the cut must have been
        // moved back to it instead of splitting a word.
        if (!piece.endsWith(QLatin1Char('\n')) && reply.mid(cut - minimum / 2, minimum / 2).contains(QLatin1Char(' ')))
            QVERIFY(piece.endsWith(QLatin1Char(' ')) || spaceWithMark);
    }
    // A blank line alone is no reason to cut while the text is below the minimum.
    QCOMPARE(AssistantMessageRenderer::plainTextPieces(QStringLiteral("one\n\ntwo"), 300), QStringList{"one\n\ntwo"});
}

void tst_AssistantMessageRendering::streamingReplyRelaysOutOnlyAShortTail_data()
{
    streamedTextIsCutIntoBoundedPieces_data();
}

// Delta by delta, every piece but the last only grows at its end (its item
// appends and lays out the new lines alone), and the last stays short where
// the reply has line ends: the growing piece's settled lines are split off
// at line ends only, so no line is broken that the longer cut keeps whole.
void tst_AssistantMessageRendering::streamingReplyRelaysOutOnlyAShortTail()
{
    QFETCH(QString, reply);
    // Doubled, so that the drafts run further past the lengths at which cuts are made.
    const QString draftLong = reply + reply;
    // Line ends are not counted. For a reply without them this is the whole text, so the bound on
    // the last piece then asks for nothing.
    qsizetype longestLine = 0;
    for (const QStringView line : QStringView(draftLong).split(u'\n'))
        longestLine = std::max(longestLine, line.size());
    // Declared before the source that holds a pointer to it, so it is destroyed after it.
    MessageTextItem message;
    StreamingTextPieces source;
    source.setMessage(&message);
    QStringList earlier;
    bool splitTail = false;
    // A step of 37 units stands for one delta; it does not line up with lines or characters.
    for (qsizetype length = 1; length <= draftLong.size(); length += 37) {
        const QString draft = draftLong.left(length);
        message.setContent(draft);
        const QStringList pieces = source.pieces();
        QCOMPARE(pieces.join(QString()), draft);
        // A prefix check, not equality: an earlier piece may have gained lines since, but must not
        // lose or change what it had.
        for (qsizetype index = 0; index + 1 < earlier.size(); ++index)
            QVERIFY2(pieces.at(index).startsWith(earlier.at(index)), qPrintable(QString::number(index)));
        // The tail can go over its length by the line still being written, plus that line's end.
        QVERIFY(pieces.constLast().size() <= AssistantMessageRenderer::plainTailLength + longestLine + 1);

        QList<qsizetype> longCuts;
        qsizetype at = 0;
        // Collects running end positions: pieces of 500 and 300 units would give 500 and 800. The
        // settled cuts are then compared by position, not by piece.
        for (const QString &piece : AssistantMessageRenderer::plainTextPieces(draft, AssistantMessageRenderer::plainPieceLength))
            longCuts.append(at += piece.size());
        at = 0;
        for (const QString &piece : pieces) {
            at += piece.size();
            // An end that is not in the longer cut is an extra split, and those are allowed at a
            // line end only.
            QVERIFY2(longCuts.contains(at) || piece.endsWith(QLatin1Char('\n')), qPrintable(QString::number(at)));
        }
        // Remembers whether an extra split ever happened in this reply, so the rule above cannot
        // pass merely because the tail was left alone.
        splitTail = splitTail || pieces.size() > longCuts.size();
        earlier = pieces;
    }
    QCOMPARE(splitTail, reply.contains(QLatin1Char('\n')));
}

// The empty piece after a cut would show as an empty line under the reply
// until the next delta.
void tst_AssistantMessageRendering::streamedReplyEndingAtACutShowsNoEmptyLine()
{
    // Twenty lines of 100 units make 2000, a length at which the plain cut falls exactly at the
    // end of the text and leaves an empty last piece.
    const QString lines = QString(QString(99, u'x') + u'\n').repeated(20);
    QCOMPARE(AssistantMessageRenderer::plainTextPieces(lines, AssistantMessageRenderer::plainPieceLength),
             (QStringList{lines, QString()}));
    MessageTextItem message;
    StreamingTextPieces source;
    source.setMessage(&message);
    message.setContent(lines);
    // The source leaves that empty piece out, so there is no item for it.
    QCOMPARE(source.pieces(), QStringList{lines});
    message.setContent(lines + QStringLiteral("more"));
    // The next delta becomes a piece of its own, and the first piece is the same as before.
    QCOMPARE(source.pieces(), (QStringList{lines, QStringLiteral("more")}));
}

void tst_AssistantMessageRendering::taskListsShowTheirBoxesOnce_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("marker");

    const int outsideList = -1;
    const int disc = int(QTextListFormat::ListDisc);
    QTest::newRow("tight task list") << "- [x] done\n- [ ] todo" << "\u2610 todo" << outsideList;
    // In a loose list the item's text is wrapped in a paragraph, so the box reaches the text by a
    // different path than in a tight one.
    QTest::newRow("loose task list") << "- [x] done\n\n- [ ] todo" << "\u2611 done" << outsideList;
    QTest::newRow("numbered task list") << "1. [x] one\n2. [ ] two" << "\u2611 one" << outsideList;
    QTest::newRow("mixed list keeps bullets") << "- plain\n- [x] done" << "\u2611 done" << disc;
    QTest::newRow("plain list") << "- plain\n- other" << "plain" << disc;
    QTest::newRow("tasks under a plain item") << "- parent\n  - [x] child" << "\u2611 child" << outsideList;
    QTest::newRow("plain under a task") << "- [x] parent\n  - child" << "child" << disc;
}

void tst_AssistantMessageRendering::taskListsShowTheirBoxesOnce()
{
    QFETCH(QString, markdown);
    QFETCH(QString, line);
    QFETCH(int, marker);
    QTextDocument document;
    // The box is part of the block's text while a bullet belongs to the list, so the two can be
    // looked up separately.
    document.setHtml(MarkdownRichText::styled(MarkdownRichText::toHtml(markdown), testPalette));
    QCOMPARE(markerOf(document, line), marker);
}

void tst_AssistantMessageRendering::tablesHaveRuledCells()
{
    QTextDocument document;
    document.setHtml(MarkdownRichText::styled(MarkdownRichText::toHtml(QStringLiteral("| a | b |\n|---|--:|\n| 1 | 2 |")),
                                              testPalette));
    QTextTable *table = nullptr;
    // Keeps the first table among the top-level frames and passes over later ones.
    for (QTextFrame *frame : document.rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable *>(frame);
    QVERIFY(table);
    // The header counts as a row; the delimiter line gives only the alignment.
    QCOMPARE(table->rows(), 2);
    QVERIFY(table->format().border() >= 1);
    // Collapsed borders draw one rule between neighbouring cells instead of two.
    QVERIFY(table->format().borderCollapse());
    QCOMPARE(table->format().borderBrush().color(), testPalette.tableRule);
}

void tst_AssistantMessageRendering::richTextShowsWhatTheMarkdownSays_data()
{
    QTest::addColumn<QString>("markdown");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("start number") << "3. ok" << QStringList{"3. ok"} << QStringList{};
    // Both lines are items of one list. Its first number sets the start, and the later 003 is
    // ignored, so the second item shows 1.
    QTest::newRow("start zero, leading zeros") << "0. ok\n\n003. ok" << QStringList{"0. ok", "1. ok"} << QStringList{};
    // Nine digits are the most that Markdown takes as a list number.
    QTest::newRow("nine digits") << "123456789. ok" << QStringList{"123456789. ok"} << QStringList{};
    // The paragraph ends the first list, so the second one starts from its own number, 7.
    QTest::newRow("list interrupted by a paragraph")
        << "3. a\n4. b\n\npara\n\n7. c\n8. d" << QStringList{"3. a", "4. b", "para", "7. c", "8. d"} << QStringList{};
    // A changed delimiter begins a new list at 3, yet the number is shown with a dot.
    QTest::newRow("changed delimiter starts a new list")
        << "1. a\n2. b\n3) c" << QStringList{"1. a", "2. b", "3. c"} << QStringList{};
    QTest::newRow("empty ordered item")
        << "1. foo\n2.\n3. bar" << QStringList{"1. foo", "2.", "3. bar"} << QStringList{};
    QTest::newRow("empty bullet item") << "- foo\n-\n- bar" << QStringList{"\u2022 foo", "\u2022", "\u2022 bar"} << QStringList{};
    QTest::newRow("item starting with blank line")
        << "1.\n   foo\n2. bar" << QStringList{"1. foo", "2. bar"} << QStringList{};
    // The item's second paragraph is a line of its own without a number.
    QTest::newRow("loose items") << "1. a\n\n   b\n2. c" << QStringList{"1. a", "b", "2. c"} << QStringList{};
    QTest::newRow("nested ordered list")
        << "2. a\n\n   5. inner\n   6. more\n3. b" << QStringList{"2. a", "5. inner", "6. more", "3. b"} << QStringList{};
    QTest::newRow("ordered list in a bullet")
        << "- a\n\n  4. x" << QStringList{"\u2022 a", "4. x"} << QStringList{};
    // The second source line has no quote mark but still continues the quoted paragraph, and the
    // line break between them shows as a space.
    QTest::newRow("item that starts with a quote")
        << "1. > Blockquote\ncontinued here." << QStringList{"1. Blockquote continued here."} << QStringList{};
    QTest::newRow("bullet that starts with a quote")
        << "- > quoted\n- b" << QStringList{"\u2022 quoted", "\u2022 b"} << QStringList{};
    // The number or bullet must share a line with the block's text even when that block is itself
    // drawn as a table.
    QTest::newRow("bullet that starts with code")
        << "- ```\n  code\n  ```\n- b" << QStringList{"\u2022 code", "\u2022 b"} << QStringList{};
    QTest::newRow("item that starts with code")
        << "1. ```\n   code\n   ```\n2. b" << QStringList{"1. code", "2. b"} << QStringList{};
    // One space on each side of the span and two inside it add up to four; collapsing them would
    // show just one.
    QTest::newRow("code span of spaces") << "a `  ` b" << QStringList{"a    b"} << QStringList{};
    QTest::newRow("code span keeps inner runs") << "`a   b`" << QStringList{"a   b"} << QStringList{};
    QTest::newRow("link in a numbered item")
        << "5. see [docs](https://docs.example)" << QStringList{"5. see docs"}
        << QStringList{"docs -> https://docs.example"};
    // The definition line yields a target but no visible text.
    QTest::newRow("reference link") << "[a.md]\n\n[a.md]: https://x.example/a" << QStringList{"a.md"}
                                    << QStringList{"a.md -> https://x.example/a"};
}

// A finished answer shows its list numbers, empty items and code spans as
// the Markdown writes them.
void tst_AssistantMessageRendering::richTextShowsWhatTheMarkdownSays()
{
    QFETCH(QString, markdown);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, links);
    const ShownText shown = shownText(markdown);
    // Joined into one string, so a failure prints the full list of lines and not just the first
    // that differs.
    QCOMPARE(shown.lines.join(u'|'), lines.join(u'|'));
    QCOMPARE(shown.links.join(u'|'), links.join(u'|'));
}

void tst_AssistantMessageRendering::stripsCodeFenceLines()
{
    AssistantMessageRenderer renderer;
    // The fence lines go together with their line breaks, whether indented or carrying a language
    // name, and the code between them stays.
    QCOMPARE(renderer.strippingCodeFences(QStringLiteral("a\n  ```swift\nlet x = 1\n```\nb")),
             QStringLiteral("a\nlet x = 1\nb"));
    // Text without a fence comes back as it was, down to the trailing line breaks.
    QCOMPARE(renderer.strippingCodeFences(QStringLiteral("no fence\n\n")), QStringLiteral("no fence\n\n"));
}

void tst_AssistantMessageRendering::estimatesInitialHeight_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<qreal>("height");

    QTest::newRow("one word") << "word" << 25.0;
    // The heights fit 4 + 21 per line: one line gives 25, two give 46 and these three give 67.
    QTest::newRow("130 characters on one line wrap to three") << QString(130, u'x') << 67.0;
    // Two lines' worth of height, so the blank line between them is not counted.
    QTest::newRow("two lines with blank between") << "a\n\nb" << 46.0;
    // By the same sum 200 lines would come to 4204; the cap keeps a long answer from reserving
    // that much.
    QTest::newRow("200 lines are capped") << QString(QStringLiteral("line\n")).repeated(200) << 600.0;
    // Empty content still gets the height of one line.
    QTest::newRow("empty") << "" << 25.0;
}

void tst_AssistantMessageRendering::estimatesInitialHeight()
{
    QFETCH(QString, content);
    QFETCH(qreal, height);
    QCOMPARE(MarkdownWebContext::estimatedHeight(content), height);
}

void tst_AssistantMessageRendering::appliesMeasuredHeightsAndRemembersThem()
{
    MarkdownWebContext context;
    const QString content = QStringLiteral("answer");
    // The third argument is the height in use and the result is the one to use next. 101 is far
    // from the estimate for one word, so it is taken.
    qreal height = context.applyHeight(content, 101, context.initialHeight(content));
    QCOMPARE(height, 101.0);
    // One unit from the height in use is too little to act on, so the view does not shift for it.
    height = context.applyHeight(content, 102, height);
    QCOMPARE(height, 101.0);
    QCOMPARE(context.initialHeight(content), 102.0); // stored even when not applied
    // Four units from the 101 still in use is enough to apply.
    QCOMPARE(context.applyHeight(content, 105, height), 105.0);
}

void tst_AssistantMessageRendering::cachesPagesWithoutMathOnly()
{
    MarkdownWebContext context;
    const QUrl plain = context.pageUrl(QStringLiteral("plain"), false);
    QCOMPARE(plain.scheme(), QStringLiteral("qvxmarkdown"));
    // Passing false files the page under the prefix "l:", and the check below makes sure that "d:"
    // was not filled as well.
    QVERIFY(context.hasCachedPage(QStringLiteral("l:") + MarkdownWebContext::cacheKey(QStringLiteral("plain"))));
    QVERIFY(!context.hasCachedPage(QStringLiteral("d:") + MarkdownWebContext::cacheKey(QStringLiteral("plain"))));
    context.pageUrl(QStringLiteral("$$x$$"), false);
    // A page with math is made without being kept, so asking for it leaves no cache entry.
    QVERIFY(!context.hasCachedPage(QStringLiteral("l:") + MarkdownWebContext::cacheKey(QStringLiteral("$$x$$"))));
    // The address is new for each request even when the page itself comes from the cache.
    QVERIFY(context.pageUrl(QStringLiteral("plain"), false) != plain);
}

void tst_AssistantMessageRendering::limitsLiveWebViews()
{
    MarkdownWebContext context;
    // The context is the parent of the holders, so those still alive at the end are deleted with
    // it.
    QList<QObject *> holders;
    for (int i = 0; i < 8; ++i)
        holders << new QObject(&context);
    for (int i = 0; i < 6; ++i)
        QVERIFY(context.reserveWebView(holders[i]));
    // Six places are taken, so the seventh holder is refused.
    QVERIFY(!context.reserveWebView(holders[6]));
    QVERIFY(context.reserveWebView(holders[0])); // a holder keeps its place
    context.releaseWebView(holders[0]);
    QVERIFY(context.reserveWebView(holders[6]));
    QVERIFY(!context.reserveWebView(holders[7]));
    // A holder that dies without giving its place back must not block it; the place has to be free
    // for the next one.
    delete holders[1];
    QVERIFY(context.reserveWebView(holders[7]));
}

void tst_AssistantMessageRendering::copyReportsWhetherItCopied()
{
    WebViewMarkdownSelectionRegistry registry;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    // Both the selection and the fallback are blank, so the call reports failure and leaves the
    // clipboard as it was.
    QVERIFY(!registry.copyText(QStringLiteral("  \n"), QString()));
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    // A selection of nothing but white space counts as empty, and the fallback is copied instead.
    QVERIFY(registry.copyText(QStringLiteral(" \t"), QStringLiteral("fallback")));
    QCOMPARE(clipboard->text(), QStringLiteral("fallback"));
    // Blankness is only tested for: the copied text keeps its outer spaces.
    QVERIFY(registry.copyText(QStringLiteral(" picked "), QStringLiteral("fallback")));
    QCOMPARE(clipboard->text(), QStringLiteral(" picked "));
}

void tst_AssistantMessageRendering::copyActiveSelectionNeedsAFocusedView()
{
    WebViewMarkdownSelectionRegistry registry;
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // No view has been set yet. waitFor() runs an event loop until the task is done, which later
    // also lets the fake view's timer fire.
    QVERIFY(!QCoro::waitFor(registry.copyActiveSelection()));

    QQuickWindow window;
    auto *view = new FakeSelectionView;
    view->registry = &registry;
    // The parent item decides where the view is shown, not who deletes it, so the test deletes it
    // by hand below.
    view->setParentItem(window.contentItem());
    registry.setActiveView(view);
    view->selection = QStringLiteral("chosen");
    QVERIFY(!QCoro::waitFor(registry.copyActiveSelection())); // not focused
    window.show();
    window.requestActivate();
    // An item has active focus only in an active window, so the focus request comes after this
    // wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->forceActiveFocus();
    QVERIFY(view->hasActiveFocus());

    view->selection = QStringLiteral("  ");
    // The view is focused and answers, but with blanks: that is a failed copy, and the clipboard
    // keeps its text.
    QVERIFY(!QCoro::waitFor(registry.copyActiveSelection()));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    view->selection = QStringLiteral("chosen");
    QVERIFY(QCoro::waitFor(registry.copyActiveSelection()));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("chosen"));

    delete view;
    // The registry has to notice the deletion by itself and not hold on to a dangling view.
    QVERIFY(!registry.activeView());
    QVERIFY(!QCoro::waitFor(registry.copyActiveSelection()));
}

// Ctrl+C copies the focused text item's selection, else the focused answer
// page's, and is consumed; with nothing selected it goes on to the focused item.
void tst_AssistantMessageRendering::copyKeyCopiesTheNativeOrTheWebSelection()
{
    QQmlEngine engine;
    QQmlComponent textComponent(&engine);
    // The text item is made from inline QML because the C++ class behind TextEdit is not public.
    textComponent.setData("import QtQuick\nTextEdit { width: 200; height: 40; text: 'native words' }", QUrl());
    QQuickWindow window;
    auto *text = qobject_cast<QQuickItem *>(textComponent.create());
    // create() gives null when the QML does not load, and the component's error text then tells
    // why.
    QVERIFY2(text, qPrintable(textComponent.errorString()));
    text->setParentItem(window.contentItem());
    WebViewMarkdownSelectionRegistry registry;
    auto *page = new FakeSelectionView;
    page->registry = &registry;
    page->setParentItem(window.contentItem());
    page->selection = QStringLiteral("web words");
    registry.setActiveView(page);
    ChatComposerViewModel composer;
    ChatKeyMonitor monitor;
    monitor.setWindow(&window);
    monitor.setActive(true);
    monitor.setComposer(&composer);
    monitor.setSelectionRegistry(&registry);
    window.show();
    window.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Handed straight to handleKeyPress, so the return value shows whether the key was consumed.
    const QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
    QClipboard *clipboard = QGuiApplication::clipboard();

    text->forceActiveFocus();
    clipboard->setText(QStringLiteral("before"));
    QVERIFY(!monitor.handleKeyPress(copy)); // nothing selected: the item's own copy
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    // Called by name through the meta-object, as the item's type is not known to C++ here.
    QMetaObject::invokeMethod(text, "selectAll");
    QVERIFY(monitor.handleKeyPress(copy));
    QCOMPARE(clipboard->text(), QStringLiteral("native words"));

    page->forceActiveFocus();
    // The key counts as consumed at once although the page answers later, so the clipboard is
    // polled on the next line.
    QVERIFY(monitor.handleKeyPress(copy));
    QTRY_COMPARE(clipboard->text(), QStringLiteral("web words"));

    // Away from the chat screen the window's keys are not looked at.
    monitor.setActive(false);
    clipboard->setText(QStringLiteral("before"));
    QSignalSpy delivered(&registry, &WebViewMarkdownSelectionRegistry::selectionDelivered);
    // Goes through the window as a real key press, since here it is the monitor's watching of the
    // window that is tested.
    QTest::keyClick(&window, Qt::Key_C, Qt::ControlModifier);
    // A read asked for now is answered after any the key had asked for.
    FakeSelectionView probe;
    probe.registry = &registry;
    probe.readSelection();
    // Each delivery carries the answering view as its first argument; once the probe's is the last
    // one, earlier requests have been answered too.
    QTRY_VERIFY(!delivered.isEmpty() && delivered.constLast().first().value<QQuickItem *>() == &probe);
    // The probe's own answer is the only one, so the key did not ask the page for anything.
    QCOMPARE(delivered.size(), 1);
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    // Neither item has an owner, as a parent item does not delete its children, and both go before
    // the window and the engine.
    delete text;
    delete page;
}

// The window goes first at every exit; the monitor still filters its last
// events and is left watching nothing.
void tst_AssistantMessageRendering::keyMonitorOutlivesItsWindow()
{
    ChatKeyMonitor monitor;
    // On the heap, so the test can destroy it while the monitor is still alive.
    auto *window = new QQuickWindow;
    monitor.setWindow(window);
    monitor.setActive(true);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    delete window;
    // The monitor must have dropped its pointer; using it after this would touch freed memory.
    QVERIFY(!monitor.window());
    // Switching off and on again makes the monitor attach with no window there, which has to be
    // harmless.
    monitor.setActive(false);
    monitor.setActive(true);
    // With nothing to watch the key is not consumed, so it would go on its normal way.
    QVERIFY(!monitor.handleKeyPress(QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier)));
}

// A delegate that is not ready yet makes no piece and no warning; its pieces
// are built as soon as it is.
void tst_AssistantMessageRendering::piecesWaitForALoadingDelegate()
{
    // Turns a matching warning into a failure, so an attempt to create an item too early is caught
    // even if the counts come out right.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Component is not ready")));
    QQmlEngine engine;
    QQuickWindow window;
    MessageTextItem message;
    message.setContent(QStringLiteral("First paragraph.\n\nSecond paragraph, still growing"));
    StreamingTextPieces pieces;
    pieces.setMessage(&message);
    // A component without any source yet is not ready, which gives the same state as one still
    // loading.
    QQmlComponent delegate(&engine);
    auto *column = new AnswerBlockColumn;
    // An item made in C++ has no QML context of its own; this gives it the engine's root context,
    // in which delegates can be created.
    QQmlEngine::setContextForObject(column, engine.rootContext());
    column->setSource(&pieces);
    column->setDelegate(&delegate);
    column->setWidth(300);
    column->setParentItem(window.contentItem());
    window.resize(320, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Pieces in view are built as a frame is polished, the rest one a frame
    // later: after two frames any would have been.
    QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
    for (int frame = 1; frame <= 2; ++frame) {
        window.update();
        // At least that many, since the window may also draw frames that the test did not ask for.
        QTRY_VERIFY(swapped.size() >= frame);
    }
    QCOMPARE(column->builtCount(), 0);

    // Setting the source makes the component ready on the spot. Each item must be given its text
    // through the required property.
    delegate.setData("import QtQuick\nText { required property string piece; text: piece }", QUrl());
    QVERIFY(delegate.isReady());
    QTRY_COMPARE(column->builtCount(), int(column->pieces().size()));
    // Without this the comparison above could pass with nothing built and nothing to build.
    QVERIFY(!column->pieces().isEmpty());
    // The column uses the source and the delegate, which are locals, so it is deleted before they
    // go out of scope.
    delete column;
}

int main(int argc, char *argv[])
{
    // Has to stay ahead of the application object: Qt WebEngine expects its process-wide set-up to
    // be done before one exists. QTEST_MAIN would create the application first.
    WebProfiles::prepareProcess();
    QGuiApplication application(argc, argv);
    tst_AssistantMessageRendering test;
    // Returns the number of failed tests, capped by Qt Test, so the process ends with zero only
    // when none failed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_AssistantMessageRendering.moc"
