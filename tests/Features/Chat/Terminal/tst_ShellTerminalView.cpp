/*
 * Runs a ShellTerminalView inside a shown QQuickWindow with a live bash under a temporary home,
 * and checks the text, pixels, clipboard and processes that result. Each test gets a new home and
 * window from init, then calls openView for a sized, active, focused view whose shell may still be
 * starting. Input enters as window events or through typeText, and the answer is read back from
 * the session's lines or from grabbed images. The shell is a separate process, so tests poll for
 * its effects before they look at rows or compare frames. The window owns the views, and cleanup
 * drops it before the home.
 */
#include "Features/Chat/Terminal/ShellTerminalView.h"
#include "TestHome.h"

#include <QClipboard>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QTest>
#include <QWheelEvent>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Upper bound for one polled wait. The QTRY macros go on as soon as their condition holds, so only
// a failing wait costs the full 15 seconds.
constexpr int kWaitMs = 15000;

// Compares whole lines, so a prompt with the typed command behind it does not pass for that
// command's output. Lines above the screen have negative numbers: with 3 scrollback lines and 10
// rows the search runs from -3 to 9.
bool screenHasLine(const TerminalSession *session, const QString &text)
{
    // A view has no session after it turns inactive; answering false lets a polling caller keep
    // waiting instead of dereferencing null.
    if (!session)
        return false;
    for (int line = -session->scrollbackCount(); line < session->rows(); ++line) {
        if (session->lineText(line) == text)
            return true;
    }
    return false;
}

// Signal 0 delivers nothing and only asks whether the pid exists. An exited child that nobody has
// waited for still exists, so this turns true only after the shell has been reaped. Any error
// other than ESRCH counts as still there.
bool processGone(pid_t pid)
{
    return kill(pid, 0) == -1 && errno == ESRCH;
}

} // namespace

class ShellTerminalViewTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsWhenActiveAndTakesTheKeyboard();
    void pasteAndCopyGoThroughTheClipboard();
    void tabGoesToTheShellAndCtrlTabLeaves();
    void rowsDrawnAsTheyChangeMatchAWholeDraw();
    void aNewSizeKeepingTheGridIsDrawnWhole();
    // Qt Test pairs this with the slot of the same name without _data: it fills the table once,
    // then the test runs for each row, with init and cleanup around every run.
    void aLinesBlankEndIsDrawnAsItShows_data();
    void aLinesBlankEndIsDrawnAsItShows();
    void mouseGoesToAProgramThatAsksForIt();
    void combiningMarkIsDrawnInItsCell();
    void turningInactiveOrDestroyingEndsTheShell();
    void aViewOverAHostTakesUpItsShell();

private:
    ShellTerminalView *openView();

    std::unique_ptr<TestHome> m_home;
    std::unique_ptr<QQuickWindow> m_window;
};

void ShellTerminalViewTest::init()
{
    m_home = std::make_unique<TestHome>();
    // Set before any view starts a shell. The tests type bash syntax and set PS1, so they must not
    // depend on the login shell of whoever runs them.
    qputenv("SHELL", "/bin/bash");
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(640, 320);
}

void ShellTerminalViewTest::cleanup()
{
    // Deleting the window deletes its content item and the views under it, so they are gone before
    // the home that holds their workspace directory.
    m_window.reset();
    m_home.reset();
}

// The returned view belongs to the window's content item, so callers need not delete it. Path and
// size are set before activation, and callers still have to wait for isRunning before they use the
// session.
ShellTerminalView *ShellTerminalViewTest::openView()
{
    const QString workspace = m_home->filePath(QStringLiteral(".orvane/workspace"));
    QDir().mkpath(workspace);
    auto *view = new ShellTerminalView(m_window->contentItem());
    view->setSize(QSizeF(640, 320));
    view->setWorkspacePath(workspace);
    view->setActive(true);
    m_window->show();
    // Key events sent to the window go to the item with active focus; without this the typed
    // characters would not reach the view.
    view->forceActiveFocus();
    return view;
}

void ShellTerminalViewTest::startsWhenActiveAndTakesTheKeyboard()
{
    ShellTerminalView *view = openView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    QVERIFY(view->session()->cols() > 40);
    // The workspace is .orvane/workspace, so one step up must print the home's .orvane. That shows
    // both the starting directory and that the keys arrived in order. The typed line holds $PWD
    // unexpanded and cannot match.
    for (const char key : QByteArrayLiteral("cd .. && echo \"at:$PWD\""))
        QTest::keyClick(m_window.get(), key);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(view->session(), QStringLiteral("at:") + m_home->filePath(QStringLiteral(".orvane"))),
                             kWaitMs);
    // A smaller view gives the shell a smaller terminal: of the sizes one
    // frame brings, the last.
    const int cols = view->session()->cols();
    for (const int width : {500, 400, 320})
        view->setWidth(width);
    QTRY_VERIFY_WITH_TIMEOUT(view->session()->cols() < cols, kWaitMs);
    // Whole cells that fit between the paddings, the fraction cut off: with a padding of 8 and
    // cells 8 wide, (320 - 16) / 8 gives 38. Stopping at the width of 500 or 400 would leave more
    // columns and fail here.
    QCOMPARE(view->session()->cols(), int((320 - 2 * view->contentPadding()) / QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('M'))));
    QVERIFY(!m_window->grabWindow().isNull());
}

void ShellTerminalViewTest::tabGoesToTheShellAndCtrlTabLeaves()
{
    // Tab order among siblings follows the order they were added, so this item must be created
    // before the view and the other one after it.
    auto *before = new QQuickItem(m_window->contentItem());
    before->setActiveFocusOnTab(true);
    ShellTerminalView *view = openView();
    auto *after = new QQuickItem(m_window->contentItem());
    after->setActiveFocusOnTab(true);
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    QTRY_VERIFY(view->hasActiveFocus());

    // A Tab completes in the shell and keeps the focus.
    for (const char key : QByteArrayLiteral("echo tab-ok"))
        QTest::keyClick(m_window.get(), key);
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QVERIFY(view->hasActiveFocus());
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(view->session(), QStringLiteral("tab-ok")), kWaitMs);

    QTest::keyClick(m_window.get(), Qt::Key_Tab, Qt::ControlModifier);
    QTRY_VERIFY(after->hasActiveFocus());
    // The step before moved the focus on to the item after the view; going backwards has to start
    // from the view again. Shift with Tab is sent as Key_Backtab, the key Qt reports for it.
    view->forceActiveFocus();
    QTest::keyClick(m_window.get(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(before->hasActiveFocus());
}

void ShellTerminalViewTest::pasteAndCopyGoThroughTheClipboard()
{
    ShellTerminalView *view = openView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    // The shell takes a bracketed paste as typed text: Return still runs it.
    QGuiApplication::clipboard()->setText(QStringLiteral("echo pas''ted"));
    // Bash drops the empty quotes in the pasted text, so the joined word appears only in the
    // output and not in the command line.
    QTest::keyClick(m_window.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(view->session(), QStringLiteral("pasted")), kWaitMs);

    int row = 0;
    while (view->session()->lineText(row) != QStringLiteral("pasted"))
        ++row;
    // The cell size is worked out from the font, width of an M by height rounded up to a whole
    // pixel, to aim the mouse at a given row and column.
    const QSizeF cell(QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('M')),
                      std::ceil(QFontMetricsF(view->font()).height()));
    const qreal y = view->contentPadding() + (row + 0.5) * cell.height();
    QTest::mousePress(m_window.get(), Qt::LeftButton, {}, QPoint(int(view->contentPadding()) + 1, int(y)));
    // Six cells right of the padding is the far edge of the six letters of "pasted". The clipboard
    // still holds the pasted command, so the final comparison passes only if the copy replaced it.
    QTest::mouseMove(m_window.get(), QPoint(int(view->contentPadding() + 6 * cell.width()), int(y)));
    QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, QPoint(int(view->contentPadding() + 6 * cell.width()), int(y)));
    QTest::keyClick(m_window.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pasted"));
}

// Output that does not scroll redraws only the rows it touched: what builds
// up that way must be what drawing the whole view again gives.
void ShellTerminalViewTest::rowsDrawnAsTheyChangeMatchAWholeDraw()
{
    ShellTerminalView *view = openView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    view->typeText(QStringLiteral("clear; PS1='ready> '\r"));
    QTRY_VERIFY_WITH_TIMEOUT(view->session()->lineText(view->session()->cursorRow()) == QStringLiteral("ready>"), kWaitMs);
    // Eight x are overwritten by "ab" and the rest erased, then a word comes in reverse video.
    // Leftover x or a wrongly coloured cell would show if a touched row were not redrawn in full.
    view->typeText(QStringLiteral("printf 'xxxxxxxx\\rab\\033[K\\n\\033[7mshown\\033[0m\\n'\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(view->session(), QStringLiteral("shown")), kWaitMs);
    // With the prompt back the command has ended, so no late output can change the screen between
    // the two grabs.
    QTRY_VERIFY_WITH_TIMEOUT(view->session()->lineText(view->session()->cursorRow()) == QStringLiteral("ready>"), kWaitMs);
    QVERIFY(screenHasLine(view->session(), QStringLiteral("ab")));
    const QImage built = m_window->grabWindow();
    view->update();
    QCOMPARE(m_window->grabWindow(), built);
}

// A new size brings a new texture: a row that changes before its first frame
// must not leave the rows around it undrawn, even when the grid stays.
void ShellTerminalViewTest::aNewSizeKeepingTheGridIsDrawnWhole()
{
    ShellTerminalView *view = openView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    view->typeText(QStringLiteral("clear; PS1='ready> '; echo above\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(view->session(), QStringLiteral("above"))
                                 && view->session()->lineText(view->session()->cursorRow()) == QStringLiteral("ready>"),
                             kWaitMs);
    // Makes sure a frame was drawn at the old size first, so that the change below replaces an
    // existing picture.
    QVERIFY(!m_window->grabWindow().isNull());
    const int cols = view->session()->cols();
    const qreal cellWidth = QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('M'));
    // Half a cell more than the grid needs: 79 columns ask for 79.5 cells, which still cuts down
    // to 79. Should that be the present width, nothing would resize, so a further quarter makes it
    // 79.75 with the same grid.
    const qreal sameGrid = 2 * view->contentPadding() + (cols + 0.5) * cellWidth;
    view->setWidth(qFuzzyCompare(sameGrid, view->width()) ? sameGrid + 0.25 * cellWidth : sameGrid);
    view->session()->showNotice(QStringLiteral("notice"));
    const QImage built = m_window->grabWindow();
    QCOMPARE(view->session()->cols(), cols);
    view->update();
    QCOMPARE(m_window->grabWindow(), built);
}

void ShellTerminalViewTest::aLinesBlankEndIsDrawnAsItShows_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<bool>("showsBackground");
    QTest::newRow("plain") << u"marked"_s << false << true;
    // The line is erased while the red background is set and the colour is reset before the text,
    // so only the blanks keep the red.
    QTest::newRow("erased in a colour") << u"\\033[41m\\033[K\\033[0mmarked"_s << false << false;
    QTest::newRow("reverse video") << u"\\033[?5hmarked"_s << false << false;
    QTest::newRow("selected") << u"marked"_s << true << false;
}

// Past its text a line is background only while nothing colours its blanks.
void ShellTerminalViewTest::aLinesBlankEndIsDrawnAsItShows()
{
    QFETCH(QString, output);
    QFETCH(bool, selected);
    QFETCH(bool, showsBackground);
    ShellTerminalView *view = openView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    // The output is put into printf's format inside single quotes, so a row of the table must not
    // contain a quote or a percent sign.
    view->typeText(u"clear; PS1='ready> '; printf '%1\\n'\r"_s.arg(output));
    QTRY_VERIFY_WITH_TIMEOUT(view->session()->lineText(view->session()->cursorRow()) == u"ready>"_s, kWaitMs);
    int row = 0;
    while (row < view->session()->rows() && view->session()->lineText(row) != u"marked"_s)
        ++row;
    QVERIFY(row < view->session()->rows());
    const QSizeF cell(QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('M')),
                      std::ceil(QFontMetricsF(view->font()).height()));
    // The row gets its half added here but the column does not: column 0 is the left edge of the
    // text, and cols - 0.5 is the middle of the last cell.
    const auto cellCentre = [&](int atRow, double atCol) {
        return QPointF(view->contentPadding() + atCol * cell.width(), view->contentPadding() + (atRow + 0.5) * cell.height());
    };
    if (selected) {
        QTest::mousePress(m_window.get(), Qt::LeftButton, {}, cellCentre(row, 0).toPoint());
        // Dragging to the start of the next row takes in the whole line with its blank end, not
        // just the word.
        QTest::mouseMove(m_window.get(), cellCentre(row + 1, 0).toPoint());
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, {}, cellCentre(row + 1, 0).toPoint());
    }
    const QImage shown = m_window->grabWindow();
    const QColor end = shown.pixelColor(cellCentre(row, view->session()->cols() - 0.5).toPoint());
    QCOMPARE(end == view->backgroundColor(), showsBackground);
}

// A program that asks for the mouse (here the terminal's own echo shows what
// it gets) receives clicks and the wheel in the encoding it chose; Shift
// keeps a click for selection, as in xterm.
void ShellTerminalViewTest::mouseGoesToAProgramThatAsksForIt()
{
    ShellTerminalView *view = openView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    // Mode 1000 asks for clicks and 1006 for the SGR encoding. cat then holds the terminal without
    // reading keys itself, so the tty echoes the reports, with ESC shown as ^[.
    view->typeText(QStringLiteral("clear; printf '\\033[?1000h\\033[?1006hready\\n'; cat\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(view->session(), QStringLiteral("ready")), kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(view->session()->mouseMode(), int(VTERM_PROP_MOUSE_CLICK), kWaitMs);
    const QSizeF cell(QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('M')),
                      std::ceil(QFontMetricsF(view->font()).height()));
    // The middle of zero-based column 4 and row 6; reports count from one, hence 5;7 in the
    // expected text.
    const QPointF at(view->contentPadding() + 4.5 * cell.width(), view->contentPadding() + 6.5 * cell.height());
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, at.toPoint());
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::ShiftModifier, at.toPoint());
    QWheelEvent wheel(at, m_window->mapToGlobal(at), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QGuiApplication::sendEvent(m_window.get(), &wheel);
    // M is the press, m the release, and 64 the wheel turned up. The wheel comes last, so an
    // unbroken line also shows that the Shift click between them sent nothing.
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(view->session(), QStringLiteral("^[[<0;5;7M^[[<0;5;7m^[[<64;5;7M")), kWaitMs);
}

// "e" with a combining acute is drawn as the composed "é": on its cell, not
// with the accent over the next one.
void ShellTerminalViewTest::combiningMarkIsDrawnInItsCell()
{
    ShellTerminalView *view = openView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    view->typeText(QStringLiteral("clear; printf 'e\\314\\201 \\n\\303\\251 \\n'\r"));
    const QString decomposed = QString::fromUtf8("e\xcc\x81");
    const QString composed = QString::fromUtf8("\xc3\xa9");
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(view->session(), decomposed) && screenHasLine(view->session(), composed), kWaitMs);
    int row = 0;
    while (view->session()->lineText(row) != decomposed)
        ++row;
    QCOMPARE(view->session()->lineText(row + 1), composed);
    const QSizeF cell(QFontMetricsF(view->font()).horizontalAdvance(QLatin1Char('M')),
                      std::ceil(QFontMetricsF(view->font()).height()));
    const QImage shown = m_window->grabWindow();
    // Three cells are compared, not one, so that an accent drawn over a neighbouring cell would
    // make the rows differ. The whole-pixel cell height lets both rows fall on the pixel grid
    // alike.
    const auto cellsAt = [&](int at) {
        return shown.copy(QRectF(view->contentPadding(), view->contentPadding() + at * cell.height(), 3 * cell.width(),
                                 cell.height())
                              .toRect());
    };
    QCOMPARE(cellsAt(row), cellsAt(row + 1));
}

void ShellTerminalViewTest::turningInactiveOrDestroyingEndsTheShell()
{
    ShellTerminalView *view = openView();
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    // The pid is read now because the session is gone right after setActive(false), while the
    // process itself may take a moment to end.
    const pid_t first = view->session()->processId();
    view->setActive(false);
    QVERIFY(!view->session());
    QTRY_VERIFY_WITH_TIMEOUT(processGone(first), kWaitMs);

    // Opening again starts a fresh shell.
    view->setActive(true);
    QTRY_VERIFY_WITH_TIMEOUT(view->isRunning(), kWaitMs);
    const pid_t second = view->session()->processId();
    QVERIFY(second != first);
    delete view;
    QTRY_VERIFY_WITH_TIMEOUT(processGone(second), kWaitMs);
}

// A view going away leaves the host's shell running; the next view over the
// host shows it with its lines, and turning that one inactive ends it.
void ShellTerminalViewTest::aViewOverAHostTakesUpItsShell()
{
    TerminalSessionHost host;
    ShellTerminalView *first = openView();
    first->setHost(&host);
    QTRY_VERIFY_WITH_TIMEOUT(first->isRunning(), kWaitMs);
    const pid_t shell = first->session()->processId();
    // The shell works out the sum, so "kept-42" can come only from output that really ran, not
    // from the typed line.
    first->typeText(QStringLiteral("echo kept-$((40+2))\r"));
    QTRY_VERIFY_WITH_TIMEOUT(screenHasLine(first->session(), QStringLiteral("kept-42")), kWaitMs);
    delete first;
    QVERIFY(host.session());
    QVERIFY(!processGone(shell));

    ShellTerminalView *second = openView();
    second->setHost(&host);
    QTRY_VERIFY_WITH_TIMEOUT(second->isRunning(), kWaitMs);
    QCOMPARE(second->session(), host.session());
    QCOMPARE(second->session()->processId(), shell);
    // Checked without waiting: nothing was typed into the second view, so the line must already be
    // in the session it took over.
    QVERIFY(screenHasLine(second->session(), QStringLiteral("kept-42")));
    second->setActive(false);
    QVERIFY(!host.session());
    QTRY_VERIFY_WITH_TIMEOUT(processGone(shell), kWaitMs);
}

// Window, clipboard and fonts need a QGuiApplication, which this main creates. The moc include
// below is needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(ShellTerminalViewTest)
#include "tst_ShellTerminalView.moc"
