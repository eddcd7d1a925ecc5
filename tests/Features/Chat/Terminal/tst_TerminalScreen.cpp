#include "Features/Chat/Terminal/TerminalScreen.h"

#include <QStringList>
#include <QTest>

#include <memory>

namespace {

QString lineText(const TerminalScreen::Line &cells)
{
    QString text;
    for (const VTermScreenCell &cell : cells) {
        if (cell.chars[0] == TerminalScreen::continuationCell)
            continue;
        if (cell.chars[0] == 0)
            text += QLatin1Char(' ');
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
    std::unique_ptr<VTerm, void (*)(VTerm *)> vterm;
    std::unique_ptr<TerminalScreen> screen;

    Terminal(int rows, int cols, int scrollbackLimit = 100)
        : vterm(vterm_new(rows, cols), vterm_free)
    {
        vterm_set_utf8(vterm.get(), 1);
        screen = std::make_unique<TerminalScreen>(vterm.get(), scrollbackLimit);
    }

    void write(const QByteArray &bytes) { vterm_input_write(vterm.get(), bytes.constData(), size_t(bytes.size())); }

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

    QTest::newRow("lines scroll off the top into the scrollback")
        << QByteArray("a\r\nb\r\nc\r\nd\r\ne") << QStringList{"b", "c", "d", "e"} << QStringList{"a"};
    QTest::newRow("several lines at once") << QByteArray("a\r\nb\r\nc\r\nd\033[3S")
                                           << QStringList{"d", "", "", ""} << QStringList{"a", "b", "c"};
    QTest::newRow("scroll region keeps the rows around it and the scrollback")
        << QByteArray("top\033[4;1Hend\033[2;3r\033[2;1Hx\r\ny\r\nz") << QStringList{"top", "y", "z", "end"}
        << QStringList{};
    QTest::newRow("region from the top row feeds the scrollback")
        << QByteArray("\033[1;2r\033[1;1Hp\r\nq\r\nr\033[4;1Hlast") << QStringList{"q", "r", "", "last"}
        << QStringList{"p"};
    QTest::newRow("insert lines") << QByteArray("a\r\nb\r\nc\033[2;1H\033[L") << QStringList{"a", "", "b", "c"}
                                  << QStringList{};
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
    QTest::newRow("selective erase keeps protected characters")
        << QByteArray("\033[1\"qab\033[0\"qcd\033[?2K") << QStringList{"ab", "", "", ""} << QStringList{};
    QTest::newRow("wide and combining characters")
        << QByteArray("\xe4\xb8\xad" "e\xcc\x81x") << QStringList{QString::fromUtf8("\xe4\xb8\xad" "e\xcc\x81x"), "", "", ""}
        << QStringList{};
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

// A flood far past the limit, in one write: the ring and the reused
// scrollback lines must still read in order.
void TerminalScreenTest::floodKeepsTheNewestLines()
{
    Terminal terminal(5, 20, 50);
    QByteArray flood;
    for (int i = 1; i <= 1000; ++i)
        flood += (i % 3 ? QByteArray::number(i) : QByteArray("long line ") + QByteArray::number(i)) + "\r\n";
    terminal.write(flood);
    const QStringList scrollback = terminal.scrollbackLines();
    QCOMPARE(scrollback.size(), 50);
    for (int i = 0; i < scrollback.size(); ++i) {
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
    terminal.screen->resize(2, 10);
    QCOMPARE(terminal.screenLines(), QStringList({"d", "e"}));
    QCOMPARE(terminal.scrollbackLines(), QStringList({"a", "b", "c"}));
    QCOMPARE(terminal.screen->cursorRow(), 1);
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
    terminal.screen->takeDamage();
    terminal.write("\033[4;1Hxy");
    TerminalScreen::Damage damage = terminal.screen->takeDamage();
    QCOMPARE(damage.firstRow, 1);
    QCOMPARE(damage.lastRow, 3);
    QVERIFY(!damage.scrolled);
    QVERIFY(terminal.screen->takeDamage().isEmpty());
    terminal.write("\r\n\r\n\r\n");
    QVERIFY(terminal.screen->takeDamage().scrolled);
}

QTEST_GUILESS_MAIN(TerminalScreenTest)
#include "tst_TerminalScreen.moc"
