/*
 * Checks the chain that colours source text: an extension chooses a rule list, the rules build a
 * map with one role per UTF-16 unit, and the highlighter paints every text block from its slice of
 * that map. The map is tested as a string of letters, the highlighter through the formats it
 * leaves in block layouts. Another group of tests covers when the highlighter reports an edit,
 * which depends on whether the document already has a layout. Caret line and column arithmetic is
 * tested separately from the colours.
 */
#include "Features/FileEditor/Editor/CaretPosition.h"
#include "Features/FileEditor/Syntax/SyntaxHighlighter.h"
#include "Features/FileEditor/Syntax/SyntaxPaintMap.h"
#include "Features/FileEditor/Syntax/SyntaxPalette.h"
#include "Features/FileEditor/Syntax/SyntaxRules.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

using namespace Qt::StringLiterals;
using Family = SyntaxRules::Family;

namespace {

// One letter per UTF-16 unit: '.' uncoloured, K keyword, S string, C comment,
// N number, T type, F function, O constant, G tag, A attribute, H heading.
QString paint(const QString &text, const QString &extension)
{
    // Indexed by the numeric value of SyntaxRole, so the letters must stand in the enum's order,
    // with the uncoloured role at 0. A new or moved role needs the same change here.
    static const QString letters = u".KSCNTFOGAH"_s;
    const SyntaxPaintMap map = SyntaxPaintMap::build(text, extension);
    QString mask;
    for (SyntaxRole role : map.roles())
        mask.append(letters.at(qsizetype(role)));
    return mask;
}

} // namespace

// Slots ending in _data fill the table for the test of the same name, which then runs once per
// row.
class tst_SyntaxHighlighting : public QObject
{
    Q_OBJECT

private slots:
    void laterRulesPaintOverEarlierOnes_data();
    void laterRulesPaintOverEarlierOnes();
    void extensionsChooseTheirLists_data();
    void extensionsChooseTheirLists();
    void everyPatternCompiles();
    void highlighterPaintsEachBlockWithItsSlice();
    void editsKeepColoursOnTheirCharacters();
    void repaintsAreNotEdits();
    void textSetBeforeLayoutIsAnEdit();
    void caretPositions_data();
    void caretPositions();
};

void tst_SyntaxHighlighting::laterRulesPaintOverEarlierOnes_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mask");
    // The comment rule colours all seven units, then the keyword rule repaints "if" and the number
    // rule "42". Only the hash and the two spaces keep C.
    QTest::newRow("python comment with a keyword and a number") << u"py"_s << u"# if 42"_s << u"CCKKCNN"_s;
    // The two slashes at offset 10 start a comment that runs to the end, offset 17. The string,
    // offsets 4 to 13, is painted later and takes its part back, which leaves C on the last four
    // units, " + y".
    QTest::newRow("javascript string holding two slashes")
        << u"js"_s << u"s = \"http://x\" + y"_s << u"....SSSSSSSSSSCCCC"_s;
    // The block comment covers nine units, the line break among them. The line comment stops
    // before its line break, so the final "\ny" stays uncoloured.
    QTest::newRow("javascript block comment over lines, line comment to its end")
        << u"js"_s << u"/* a\nb */ x // c\ny"_s << u"CCCCCCCCC...CCCC.."_s;
    QTest::newRow("markdown bold") << u"md"_s << u"**bold**"_s << u"KOOOOOOK"_s;
    QTest::newRow("markdown heading and list") << u"md"_s << u"# Title\n- item"_s << u"HHHHHHH.GG...."_s;
    QTest::newRow("json keys end as strings") << u"json"_s << u"{\"a\": \"b\", \"n\": 1}"_s << u".SSS..SSS..SSS..N."_s;
    // The long bracket is painted as a string over the comment, line break included, and only the
    // two dashes stay C.
    QTest::newRow("lua block comment") << u"lua"_s << u"--[[ a\nb ]]"_s << u"CCSSSSSSSSS"_s;
    QTest::newRow("sql in any case") << u"sql"_s << u"select COUNT(*) From t"_s << u"KKKKKK.FFFFF....KKKK.."_s;
    // "on" is also a word for true in YAML, but before a colon it has to come out as a key, here
    // F.
    QTest::newRow("yaml constants in any case") << u"yml"_s << u"on: YES"_s << u"FF..OOO"_s;
    QTest::newRow("unicode words") << u"py"_s << u"naïve(x)"_s << u"FFFFF..."_s;
    QTest::newRow("fallback") << u"txt"_s << u"x = 1 # note"_s << u"....N.CCCCCC"_s;
    QTest::newRow("empty") << u"py"_s << QString() << QString();
}

// The mask has one letter per role in the map, so the comparison also fails if the map is longer
// or shorter than the text.
void tst_SyntaxHighlighting::laterRulesPaintOverEarlierOnes()
{
    QFETCH(QString, extension);
    QFETCH(QString, text);
    QFETCH(QString, mask);
    QCOMPARE(paint(text, extension), mask);
    // Painting is pure: a second run gives the same colours.
    QCOMPARE(paint(text, extension), mask);
}

// Mixed-case rows show that case is ignored. The "htm", "markdown" and "mjs" rows pin down that
// near relatives of known extensions get the fallback list.
void tst_SyntaxHighlighting::extensionsChooseTheirLists_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<Family>("family");
    QTest::newRow("PY") << u"PY"_s << Family::Python;
    QTest::newRow("Tsx") << u"Tsx"_s << Family::TypeScript;
    QTest::newRow("hpp") << u"hpp"_s << Family::C;
    QTest::newRow("kt") << u"kt"_s << Family::Java;
    QTest::newRow("xml") << u"xml"_s << Family::Html;
    QTest::newRow("conf") << u"conf"_s << Family::Config;
    QTest::newRow("dockerfile") << u"dockerfile"_s << Family::Dockerfile;
    QTest::newRow("htm") << u"htm"_s << Family::Fallback;
    QTest::newRow("markdown") << u"markdown"_s << Family::Fallback;
    QTest::newRow("mjs") << u"mjs"_s << Family::Fallback;
    QTest::newRow("txt") << u"txt"_s << Family::Fallback;
    QTest::newRow("empty") << QString() << Family::Fallback;
}

void tst_SyntaxHighlighting::extensionsChooseTheirLists()
{
    QFETCH(QString, extension);
    QFETCH(Family, family);
    QCOMPARE(SyntaxRules::family(extension), family);
}

// An invalid QRegularExpression matches nothing and raises no error, so a typing slip would only
// show as missing colours; here it fails with the pattern and its error text.
void tst_SyntaxHighlighting::everyPatternCompiles()
{
    // One rule count per family, in enum order, with Fallback last because the loop ends there.
    // Adding a rule or a family means updating this list.
    const QList<qsizetype> sizes{11, 10, 10, 10, 4, 10, 9, 10, 8, 10, 10, 6, 10, 8, 6, 8, 8, 9, 5, 6, 6};
    for (int family = 0; family <= int(Family::Fallback); ++family) {
        const QList<SyntaxRule> &rules = SyntaxRules::rules(Family(family));
        QCOMPARE(rules.size(), sizes.at(family));
        for (const SyntaxRule &rule : rules)
            QVERIFY2(rule.expression.isValid(), qPrintable(rule.expression.pattern() + u": "_s + rule.expression.errorString()));
    }
}

void tst_SyntaxHighlighting::highlighterPaintsEachBlockWithItsSlice()
{
    QTextDocument document;
    document.setPlainText(u"x = 1\n# done"_s);
    // The highlighter is given the document and never deleted here. The formats are read straight
    // after setPaintMap(), so painting has to happen inside that call.
    auto *highlighter = new SyntaxHighlighter(&document);
    highlighter->setPaintMap(SyntaxPaintMap::build(document.toPlainText(), u"py"_s));

    const QList<QTextLayout::FormatRange> first = document.firstBlock().layout()->formats();
    QCOMPARE(first.size(), 1);
    // Starts are counted within the block: "1" is the fifth character of "x = 1". The second block
    // begins at offset 6 of the map, yet its format is read from the block's own layout.
    QCOMPARE(first.constFirst().start, 4);
    QCOMPARE(first.constFirst().format.foreground().color(), SyntaxPalette::color(SyntaxRole::Number, false));
    const QList<QTextLayout::FormatRange> second = document.lastBlock().layout()->formats();
    QCOMPARE(second.size(), 1);
    QCOMPARE(second.constFirst().length, 6);
    QCOMPARE(second.constFirst().format.foreground().color(), SyntaxPalette::color(SyntaxRole::Comment, false));

    // Only the palette changes; the map set earlier is painted again in the dark colours.
    highlighter->setDark(true);
    QCOMPARE(document.lastBlock().layout()->formats().constFirst().format.foreground().color(),
             SyntaxPalette::color(SyntaxRole::Comment, true));
    // The document's own text and formats stay as they were.
    QCOMPARE(document.toPlainText(), u"x = 1\n# done"_s);
}

void tst_SyntaxHighlighting::editsKeepColoursOnTheirCharacters()
{
    QTextDocument document;
    // A document reports its edits only once it has a layout, as an editor's always has.
    document.documentLayout();
    document.setPlainText(u"# note"_s);
    auto *highlighter = new SyntaxHighlighter(&document);
    highlighter->setPaintMap(SyntaxPaintMap::build(document.toPlainText(), u"py"_s));
    // The highlighter's first whole-document pass comes on the event loop's next turn.
    QCoreApplication::processEvents();

    // A new cursor stands at position 0, so three characters go in before the comment. Its six
    // roles move from offsets 0 to 5 to offsets 3 to 8, and the first three become None.
    QTextCursor cursor(&document);
    cursor.insertText(u"ab "_s);
    // Until the next map, the comment keeps its colour at its new place and the typed text has none.
    const QList<QTextLayout::FormatRange> formats = document.firstBlock().layout()->formats();
    QCOMPARE(formats.size(), 1);
    QCOMPARE(formats.constFirst().start, 3);
    QCOMPARE(formats.constFirst().length, 6);
    QCOMPARE(highlighter->paintMap().roleAt(0), SyntaxRole::None);
    QCOMPARE(highlighter->paintMap().roleAt(3), SyntaxRole::Comment);
}

void tst_SyntaxHighlighting::repaintsAreNotEdits()
{
    QTextDocument document;
    document.documentLayout();
    document.setPlainText(u"x = 1\n# done"_s);
    auto *highlighter = new SyntaxHighlighter(&document);
    // Connected before the first map is set, so that signals from that first painting would be
    // counted as well.
    QSignalSpy edits(highlighter, &SyntaxHighlighter::textEdited);
    const SyntaxPaintMap map = SyntaxPaintMap::build(document.toPlainText(), u"py"_s);
    highlighter->setPaintMap(map);
    // Lets the highlighter's delayed first pass run while the spy is watching; otherwise a false
    // edit from it could go unseen.
    QCoreApplication::processEvents();
    highlighter->setDark(true);

    // New formats reach the document as changes; they move no colour and start no new colouring.
    QCOMPARE(edits.count(), 0);
    QCOMPARE(highlighter->paintMap().roles(), map.roles());
    QCOMPARE(document.lastBlock().layout()->formats().constFirst().format.foreground().color(),
             SyntaxPalette::color(SyntaxRole::Comment, true));

    // A real insertion must still be reported, and once. Without this the zero above would also
    // hold for a highlighter that never signals.
    QTextCursor(&document).insertText(u"y"_s);
    QCOMPARE(edits.count(), 1);
    // A highlighter removed from a live document clears its formats without touching freed colours.
    delete highlighter;
    QVERIFY(document.lastBlock().layout()->formats().isEmpty());
}

// An editor's document has no layout until it is drawn, and then reports its text without positions.
void tst_SyntaxHighlighting::textSetBeforeLayoutIsAnEdit()
{
    // documentLayout() is deliberately not called here, unlike in the two tests before this one.
    QTextDocument document;
    auto *highlighter = new SyntaxHighlighter(&document);
    QSignalSpy edits(highlighter, &SyntaxHighlighter::textEdited);
    document.setPlainText(u"# note"_s);
    QCOMPARE(edits.count(), 1);
}

// Location is an offset in UTF-16 units, while line and column count from 1. Together the rows say
// that only a line feed adds to the line, and that the column is the distance from the last break
// plus one.
void tst_SyntaxHighlighting::caretPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("location");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("start") << u"abc"_s << 0 << 1 << 1;
    QTest::newRow("after a line feed") << u"ab\ncd"_s << 3 << 2 << 1;
    QTest::newRow("CRLF, after the LF") << u"ab\r\ncd"_s << 4 << 2 << 1;
    // A carriage return followed by a line feed is an ordinary character: three units lie before
    // the caret, so the column is 4.
    QTest::newRow("CRLF, between CR and LF") << u"ab\r\ncd"_s << 3 << 1 << 4;
    QTest::newRow("CRLF, second line") << u"ab\r\ncd"_s << 6 << 2 << 3;
    QTest::newRow("lone CR keeps the line") << u"ab\rcd"_s << 3 << 1 << 1;
    QTest::newRow("lone CR, later") << u"ab\rcd"_s << 5 << 1 << 3;
    QTest::newRow("line separator restarts the column") << u"ab\u2028c"_s << 4 << 1 << 2;
    QTest::newRow("surrogate pair counts two") << u"a\U0001F600b"_s << 3 << 1 << 4;
    // An offset past the text is cut to its length: 10 becomes 2, which gives column 3.
    QTest::newRow("beyond the end") << u"ab"_s << 10 << 1 << 3;
}

void tst_SyntaxHighlighting::caretPositions()
{
    QFETCH(QString, text);
    QFETCH(int, location);
    QFETCH(int, line);
    QFETCH(int, column);
    const CaretPosition position = CaretPosition::at(text, location);
    QCOMPARE(position.line, line);
    QCOMPARE(position.column, column);
}

QTEST_MAIN(tst_SyntaxHighlighting)
#include "tst_SyntaxHighlighting.moc"
