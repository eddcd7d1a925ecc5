/*
 * Feeds byte sequences to a TerminalScreen on top of a libvterm terminal and compares the text,
 * scrollback, replies, colours and damage with fixed expectations. No shell or window is involved,
 * so results are there as soon as a write returns. The Terminal helper ties together the VTerm,
 * the screen and one buffer of replies; bytes go in through write, and cells come back as plain
 * strings by way of lineText. Each case starts from a new Terminal, because modes, margins and
 * character sets would otherwise carry over.
 */
#include "Features/Chat/Terminal/TerminalScreen.h"

#include <QStringList>
#include <QTest>

#include <memory>

namespace {

// Turns cells into comparable text. Trailing blanks are cut, so an erased cell and a written space
// at the end of a row look the same to the tests.
QString lineText(const TerminalScreen::Line &cells)
{
    QString text;
    for (const VTermScreenCell &cell : cells) {
        // A wide character fills two cells, the second holding only this marker; appending it
        // would put a bogus code point after the character.
        if (cell.chars[0] == TerminalScreen::continuationCell)
            continue;
        if (cell.chars[0] == 0)
            text += QLatin1Char(' ');
        // A cell holds a base character and its combining marks, ended by zero. A completely full
        // cell has no zero, so the count bounds the loop too.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
            const char32_t codePoint = cell.chars[i];
            text += QString::fromUcs4(&codePoint, 1);
        }
    }
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

struct Terminal
{
    // Declared before the screen so that it is destroyed after it: the screen was built on this
    // raw pointer. The callbacks also keep the address of replies, so a Terminal must stay where
    // it was constructed.
    std::unique_ptr<VTerm, void (*)(VTerm *)> vterm;
    std::unique_ptr<TerminalScreen> screen;

    // What the terminal sends back, from libvterm and from the screen alike.
    QByteArray replies;

    Terminal(int rows, int cols, int scrollbackLimit = 100)
        : vterm(vterm_new(rows, cols), vterm_free)
    {
        // Has to be on before the first write, or the bytes of a multi-byte character would be
        // taken as separate characters.
        vterm_set_utf8(vterm.get(), 1);
        vterm_output_set_callback(vterm.get(), &Terminal::collect, &replies);
        screen = std::make_unique<TerminalScreen>(vterm.get(), scrollbackLimit);
        // Both sources append to the same array, so a test sees all replies in the order they were
        // sent and notices one that is answered twice.
        screen->setReplySink(&Terminal::collect, &replies);
    }

    // Static, to fit a C callback; the user pointer carries the array. It appends because one
    // reply may come in several calls, and it goes by length, not by a closing zero.
    static void collect(const char *bytes, size_t length, void *user)
    {
        static_cast<QByteArray *>(user)->append(bytes, qsizetype(length));
    }

    void write(const QByteArray &bytes) { screen->write(bytes); }

    // Gives one string per row, empty rows included, so an expected list needs as many entries as
    // the terminal has rows.
    QStringList screenLines() const
    {
        QStringList lines;
        for (int row = 0; row < screen->rows(); ++row) {
            TerminalScreen::Line cells;
            for (int col = 0; col < screen->cols(); ++col)
                cells.push_back(screen->cell(row, col));
            lines << lineText(cells);
        }
        return lines;
    }

    QStringList scrollbackLines() const
    {
        QStringList lines;
        for (const TerminalScreen::Line &line : screen->scrollback())
            lines << lineText(line);
        return lines;
    }
};

} // namespace

class TerminalScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void writesAndMoves_data();
    void writesAndMoves();
    void answersAndDrawsWhatXtermDoes_data();
    void answersAndDrawsWhatXtermDoes();
    void colonTruecolourSetsTheColour();
    void floodKeepsTheNewestLines();
    void resizeMovesLinesThroughTheScrollback();
    void damageNamesTheChangedRows();
};

// Each way a program moves text on screen, against what a terminal shows.
void TerminalScreenTest::writesAndMoves_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("screen");
    QTest::addColumn<QStringList>("scrollback");

    // Five lines on four rows: the last line feed pushes "a" out at the top. With no line feed
    // after "e", it stays on the bottom row.
    QTest::newRow("lines scroll off the top into the scrollback")
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne") << QStringList{"b", "c", "d", "e"} << QStringList{"a"};
    QTest::newRow("several lines at once") << QByteArray("a\r\nb\r\nc\r\nd\033[3S")
                                           << QStringList{"d", "", "", ""} << QStringList{"a", "b", "c"};
    // The region is rows 2 to 3, so the third line pushes "x" out of it. As the region does not
    // begin at the top row, "x" is lost and not kept in the scrollback.
    QTest::newRow("scroll region keeps the rows around it and the scrollback")
        << QByteArray("top\033[4;1Hend\033[2;3r\033[2;1Hx\r\ny\r\nz") << QStringList{"top", "y", "z", "end"}
        << QStringList{};
    // Here the region does begin at row 1, so the "p" pushed out of it goes to the scrollback
    // although rows 3 and 4 stand still.
    QTest::newRow("region from the top row feeds the scrollback")
        << QByteArray("\033[1;2r\033[1;1Hp\r\nq\r\nr\033[4;1Hlast") << QStringList{"q", "r", "", "last"}
        << QStringList{"p"};
    QTest::newRow("insert lines") << QByteArray("a\r\nb\r\nc\033[2;1H\033[L") << QStringList{"a", "", "b", "c"}
                                  << QStringList{};
    // Deleted lines vanish: "b" and "c" must not turn up in the scrollback, unlike lines that
    // scroll off.
    QTest::newRow("delete lines") << QByteArray("a\r\nb\r\nc\r\nd\033[2;1H\033[2M") << QStringList{"a", "d", "", ""}
                                  << QStringList{};
    QTest::newRow("reverse index at the top") << QByteArray("a\r\nb\033[1;1H\033M")
                                              << QStringList{"", "a", "b", ""} << QStringList{};
    QTest::newRow("insert characters") << QByteArray("abcdef\033[1;2H\033[2@") << QStringList{"a  bcdef", "", "", ""}
                                       << QStringList{};
    QTest::newRow("delete characters") << QByteArray("abcdef\033[1;2H\033[2P") << QStringList{"adef", "", "", ""}
                                       << QStringList{};
    QTest::newRow("erase in line") << QByteArray("abcdef\033[1;3H\033[K") << QStringList{"ab", "", "", ""}
                                   << QStringList{};
    // Only "ab" is written with the protected attribute; the selective erase covers the whole line
    // but may take only "cd".
    QTest::newRow("selective erase keeps protected characters")
        << QByteArray("\033[1\"qab\033[0\"qcd\033[?2K") << QStringList{"ab", "", "", ""} << QStringList{};
    // The literal is split before the e because e is a hex digit and would otherwise be read as
    // part of the \xad escape.
    QTest::newRow("wide and combining characters")
        << QByteArray("\xe4\xb8\xad" "e\xcc\x81x") << QStringList{QString::fromUtf8("\xe4\xb8\xad" "e\xcc\x81x"), "", "", ""}
        << QStringList{};
    // The alternate screen gets more line feeds than its four rows hold, so it scrolls; none of
    // those lines may reach the scrollback, and "main" must come back.
    QTest::newRow("alternate screen leaves the main one as it was")
        << QByteArray("main\033[?1049halt\r\nmore\r\n\r\n\r\n\r\nx\033[?1049l") << QStringList{"main", "", "", ""}
        << QStringList{};
    QTest::newRow("lines wrap at the edge") << QByteArray("0123456789abcdefghij") << QStringList{"0123456789", "abcdefghij", "", ""}
                                            << QStringList{};
}

void TerminalScreenTest::writesAndMoves()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, screen);
    QFETCH(QStringList, scrollback);
    Terminal terminal(4, 10);
    terminal.write(input);
    QCOMPARE(terminal.screenLines(), screen);
    QCOMPARE(terminal.scrollbackLines(), scrollback);
}

void TerminalScreenTest::answersAndDrawsWhatXtermDoes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("screen");
    QTest::addColumn<QByteArray>("replies");

    QTest::newRow("REP repeats the last character") << QByteArray("ab\033[3b") << QStringList{"abbbb", "", "", ""} << QByteArray();
    QTest::newRow("REP once by default") << QByteArray("a\033[b") << QStringList{"aa", "", "", ""} << QByteArray();
    // One x and 12 repeats make 13: ten fill the first row and three go on the next.
    QTest::newRow("REP wraps at the edge")
        << QByteArray("x\033[12b") << QStringList{"xxxxxxxxxx", "xxx", "", ""} << QByteArray();
    QTest::newRow("REP of a wide character")
        << QByteArray("\xe6\x96\x87\033[2b") << QStringList{QString::fromUtf8("\xe6\x96\x87\xe6\x96\x87\xe6\x96\x87"), "", "", ""}
        << QByteArray();
    // In the line-drawing set q stands for a horizontal line. The repeat has to give that line
    // again, not the letter q.
    QTest::newRow("REP of a line-drawing character")
        << QByteArray("\033(0q\033[2b\033(B") << QStringList{QString::fromUtf8("\xe2\x94\x80\xe2\x94\x80\xe2\x94\x80"), "", "", ""}
        << QByteArray();
    // Every row of the region moves by two columns, not just the one with the cursor: "abcdef"
    // becomes "cdef" and "ghij" becomes "ij".
    QTest::newRow("SL scrolls the region left") << QByteArray("abcdef\r\nghij\033[2 @")
                                               << QStringList{"cdef", "ij", "", ""} << QByteArray();
    QTest::newRow("SR scrolls the region right") << QByteArray("abcdef\033[3 A")
                                                << QStringList{"   abcdef", "", "", ""} << QByteArray();
    QTest::newRow("SL keeps rows outside the region")
        << QByteArray("top\033[2;3r\033[2;1Habc\033[3;1Hdef\033[1 @") << QStringList{"top", "bc", "ef", ""} << QByteArray();
    // With origin mode on, rows count from the top margin: the cursor is on screen row 3, but with
    // the region starting at row 2 the report says 2.
    QTest::newRow("cursor report in origin mode counts from the region")
        << QByteArray("\033[2;4r\033[?6h\033[2;3H\033[6n") << QStringList{"", "", "", ""} << QByteArray("\033[2;3R");
    // Turning origin mode on moves the cursor to the region's first cell, so it reports 1;1; the
    // third number is the page that this form adds.
    QTest::newRow("extended cursor report in origin mode")
        << QByteArray("\033[2;4r\033[?6h\033[?6n") << QStringList{"", "", "", ""} << QByteArray("\033[?1;1;1R");
    QTest::newRow("cursor report without origin mode")
        << QByteArray("\033[2;4r\033[3;2H\033[6n") << QStringList{"", "", "", ""} << QByteArray("\033[3;2R");
    QTest::newRow("origin mode off again")
        << QByteArray("\033[2;4r\033[?6h\033[?6l\033[3;2H\033[6n") << QStringList{"", "", "", ""} << QByteArray("\033[3;2R");
    QTest::newRow("DA3 reports the unit id") << QByteArray("\033[=c\033[=0c") << QStringList{"", "", "", ""}
                                            << QByteArray("\033P!|00000000\033\\\033P!|00000000\033\\");
    // The screen has to pass this query through, so that libvterm's answer comes out exactly once.
    QTest::newRow("DA1 still from libvterm") << QByteArray("\033[c") << QStringList{"", "", "", ""} << QByteArray("\033[?1;2c");
    // Saving happens with line drawing chosen and restoring after it was switched back, so q and x
    // must draw lines again. An octal escape takes at most three digits, so \0337 is ESC followed
    // by 7.
    QTest::newRow("restore brings back the line-drawing set")
        << QByteArray("\033(0\0337\033(B\0338qx") << QStringList{QString::fromUtf8("\xe2\x94\x80\xe2\x94\x82"), "", "", ""}
        << QByteArray();
    // SO brings in G1, which holds line drawing; the restore must bring back that shift as well as
    // the set. After the last SI the q is a plain letter again.
    QTest::newRow("restore brings back a shifted G1")
        << QByteArray("\033)0\016\0337\017\0338q\017q") << QStringList{QString::fromUtf8("\xe2\x94\x80q"), "", "", ""}
        << QByteArray();
    QTest::newRow("restore of ANSI.SYS save")
        << QByteArray("\033(0\033[s\033(B\033[uq") << QStringList{QString::fromUtf8("\xe2\x94\x80"), "", "", ""} << QByteArray();
    QTest::newRow("132-column switch clears and homes")
        << QByteArray("abc\r\ndef\033[?3hX") << QStringList{"X", "", "", ""} << QByteArray();
    QTest::newRow("80-column switch resets the margins")
        << QByteArray("\033[2;3r\033[?3l\033[4;1H\033[6n") << QStringList{"", "", "", ""} << QByteArray("\033[4;1R");
    QTest::newRow("combining mark stays in its cell")
        << QByteArray("e\xcc\x81x") << QStringList{QString::fromUtf8("e\xcc\x81x"), "", "", ""} << QByteArray();
    // The title contains what looks like a device query. Everything up to the BEL belongs to the
    // string, so no reply may come and only "ok" is drawn.
    QTest::newRow("strings pass whole")
        << QByteArray("\033]0;title \033[=c\007ok") << QStringList{"ok", "", "", ""} << QByteArray();
}

// The sequences libvterm 0.1 lacks or gets wrong, against what xterm draws and
// answers, written at once and a byte at a time.
void TerminalScreenTest::answersAndDrawsWhatXtermDoes()
{
    QFETCH(QByteArray, input);
    QFETCH(QStringList, screen);
    QFETCH(QByteArray, replies);
    // Byte by byte, each escape sequence and UTF-8 character is split between writes, so the
    // parser must keep its state from one call to the next and end up with the same result.
    for (const bool byBytes : {false, true}) {
        Terminal terminal(4, 10);
        if (byBytes) {
            for (const char byte : std::as_const(input))
                terminal.write(QByteArray(1, byte));
        } else {
            terminal.write(input);
        }
        QCOMPARE(terminal.screenLines(), screen);
        QCOMPARE(terminal.replies, replies);
    }
    // lineText joins the cells, so the string comparison cannot tell which cell holds the mark.
    // The cells are looked at directly: the accent with the e in cell 0, the x in cell 1.
    Terminal combining(4, 10);
    combining.write("e\xcc\x81x");
    QCOMPARE(combining.screen->cell(0, 0).chars[1], uint32_t(0x301));
    QCOMPARE(combining.screen->cell(0, 1).chars[0], uint32_t('x'));
}

void TerminalScreenTest::colonTruecolourSetsTheColour()
{
    Terminal terminal(4, 10);
    // Covers three ways to write the colour space field: empty, 0, and left out. Taking the empty
    // field for red would shift the first colour to 0, 10, 20.
    terminal.write("\033[38:2::10:20:30;48:2:0:40:50:60mA\033[38:2:1:2:3mB");
    const VTermColor first = terminal.screen->cell(0, 0).fg;
    const VTermColor background = terminal.screen->cell(0, 0).bg;
    const VTermColor second = terminal.screen->cell(0, 1).fg;
    // VTermColor is a union, so the rgb members mean something only once the type is known to be
    // RGB.
    QVERIFY(VTERM_COLOR_IS_RGB(&first) && VTERM_COLOR_IS_RGB(&background) && VTERM_COLOR_IS_RGB(&second));
    QCOMPARE((QList<int>{first.rgb.red, first.rgb.green, first.rgb.blue}), (QList<int>{10, 20, 30}));
    QCOMPARE((QList<int>{background.rgb.red, background.rgb.green, background.rgb.blue}), (QList<int>{40, 50, 60}));
    QCOMPARE((QList<int>{second.rgb.red, second.rgb.green, second.rgb.blue}), (QList<int>{1, 2, 3}));
}

// A flood far past the limit, in one write: the ring and the reused
// scrollback lines must still read in order.
void TerminalScreenTest::floodKeepsTheNewestLines()
{
    Terminal terminal(5, 20, 50);
    QByteArray flood;
    // Every third line is longer, so a reused scrollback line that kept cells of its former text
    // would show.
    for (int i = 1; i <= 1000; ++i)
        flood += (i % 3 ? QByteArray::number(i) : QByteArray("long line ") + QByteArray::number(i)) + "\r\n";
    terminal.write(flood);
    const QStringList scrollback = terminal.scrollbackLines();
    QCOMPARE(scrollback.size(), 50);
    for (int i = 0; i < scrollback.size(); ++i) {
        // The last line feed leaves the bottom row blank, so 997 to 1000 are on screen and 996 is
        // the newest line above it. Fifty lines ending there begin at 947.
        const int value = 947 + i;
        QCOMPARE(scrollback[i], value % 3 ? QString::number(value) : QStringLiteral("long line %1").arg(value));
    }
    QCOMPARE(terminal.screenLines(), QStringList({"997", "998", "long line 999", "1000", ""}));
    QCOMPARE(terminal.screen->cursorRow(), 4);
}

void TerminalScreenTest::resizeMovesLinesThroughTheScrollback()
{
    Terminal terminal(4, 10);
    terminal.write("a\r\nb\r\nc\r\nd\r\ne");
    // The screen held b to e with the cursor at the bottom. Halving it keeps the cursor's row in
    // view, so "b" and "c" join "a" in the scrollback.
    terminal.screen->resize(2, 10);
    QCOMPARE(terminal.screenLines(), QStringList({"d", "e"}));
    QCOMPARE(terminal.scrollbackLines(), QStringList({"a", "b", "c"}));
    QCOMPARE(terminal.screen->cursorRow(), 1);
    // Four more rows take all three lines back from the scrollback and leave one blank at the
    // bottom; the cursor moves down by three, from row 1 to row 4, and stays with "e".
    terminal.screen->resize(6, 12);
    QCOMPARE(terminal.screenLines(), QStringList({"a", "b", "c", "d", "e", ""}));
    QVERIFY(terminal.scrollbackLines().isEmpty());
    QCOMPARE(terminal.screen->cursorRow(), 4);
    // Rows below the cursor go before any line above it.
    terminal.screen->resize(5, 12);
    QCOMPARE(terminal.screenLines(), QStringList({"a", "b", "c", "d", "e"}));
}

void TerminalScreenTest::damageNamesTheChangedRows()
{
    Terminal terminal(6, 10);
    terminal.write("a\r\nb");
    // Clears the damage of the first write, which left the cursor on row 1.
    terminal.screen->takeDamage();
    terminal.write("\033[4;1Hxy");
    TerminalScreen::Damage damage = terminal.screen->takeDamage();
    // The text lands on row 3 only, but the range starts at row 1, the row the cursor left.
    QCOMPARE(damage.firstRow, 1);
    QCOMPARE(damage.lastRow, 3);
    QVERIFY(!damage.scrolled);
    QVERIFY(terminal.screen->takeDamage().isEmpty());
    // From row 3 of six, two line feeds reach the bottom row and the third one scrolls.
    terminal.write("\r\n\r\n\r\n");
    QVERIFY(terminal.screen->takeDamage().scrolled);
}

// Nothing here draws, so a main without a GUI application is enough and the test needs no display.
QTEST_GUILESS_MAIN(TerminalScreenTest)
#include "tst_TerminalScreen.moc"
