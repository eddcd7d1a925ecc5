/*
 * Connects a shell session to a Qt Quick item, turning session cells into painted text and Qt
 * input into terminal input. A session is taken from the host during polish, once the view is
 * active and has a size, and its content signal then decides whether some rows or the whole item
 * are drawn again. Painting turns a row's cells into runs and draws the cursor last. Lines count
 * from the top of the live screen, so scrollback lines are negative, and painting, selection and
 * mouse hits share that numbering through the scroll offset. Font measurements must exist before a
 * grid size is worked out.
 */
#include "ShellTerminalView.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

constexpr int kDefaultFontPixels = 13;
constexpr int kWheelLinesPerStep = 3;

QFont defaultTerminalFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(kDefaultFontPixels);
    return font;
}

// An empty result means the key has no terminal code of its own; keyPressEvent then tries it as a
// Control combination or as text.
std::optional<VTermKey> terminalKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VTERM_KEY_ENTER;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VTERM_KEY_TAB;
    case Qt::Key_Backspace: return VTERM_KEY_BACKSPACE;
    case Qt::Key_Escape: return VTERM_KEY_ESCAPE;
    case Qt::Key_Up: return VTERM_KEY_UP;
    case Qt::Key_Down: return VTERM_KEY_DOWN;
    case Qt::Key_Left: return VTERM_KEY_LEFT;
    case Qt::Key_Right: return VTERM_KEY_RIGHT;
    case Qt::Key_Insert: return VTERM_KEY_INS;
    case Qt::Key_Delete: return VTERM_KEY_DEL;
    case Qt::Key_Home: return VTERM_KEY_HOME;
    case Qt::Key_End: return VTERM_KEY_END;
    case Qt::Key_PageUp: return VTERM_KEY_PAGEUP;
    case Qt::Key_PageDown: return VTERM_KEY_PAGEDOWN;
    default: break;
    }
    // Qt numbers F1 to F12 in sequence, so F5 gives a difference of 4 and, with the 1 added,
    // function key 5.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VTermKey(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
    return std::nullopt;
}

VTermModifier terminalModifiers(Qt::KeyboardModifiers modifiers)
{
    int result = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        result |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        result |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        result |= VTERM_MOD_CTRL;
    return VTermModifier(result);
}

bool hasMarks(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isMark(); });
}

// One ASCII character or none, one cell wide.
bool isPlainAscii(const VTermScreenCell &cell)
{
    // A zero in chars[1] means that no combining mark follows the character. Cells with marks must
    // fail here, because rowRuns copies just chars[0] on the strength of this test.
    return cell.width == 1 && (cell.chars[0] == 0 || (cell.chars[0] >= 0x20 && cell.chars[0] < 0x7f && cell.chars[1] == 0));
}

// The same colours and attributes, byte for byte.
bool looksAlike(const VTermScreenCell &cell, const VTermScreenCell &other)
{
    // A difference that does not show on screen costs only speed: the cell then takes the full
    // path in rowRuns, where resolved colours are compared.
    return std::memcmp(&cell.attrs, &other.attrs, sizeof cell.attrs) == 0
        && std::memcmp(&cell.fg, &other.fg, sizeof cell.fg) == 0 && std::memcmp(&cell.bg, &other.bg, sizeof cell.bg) == 0;
}

// Numbers left, middle and right 1 to 3. wheelEvent uses 4 and 5 for the wheel, so those numbers
// must stay free here.
int terminalButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
    }
}

} // namespace

// The view's own host is its child, so it is destroyed with the view, and it serves until setHost
// gives another one.
ShellTerminalView::ShellTerminalView(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_ownHost(new TerminalSessionHost(this))
    , m_host(m_ownHost)
    , m_font(defaultTerminalFont())
    , m_foreground(Qt::black)
    , m_background(Qt::white)
    , m_cursor(Qt::black)
    , m_selection(QColor(0, 122, 255, 80))
{
    setFlag(ItemAcceptsInputMethod, true);
    setAcceptedMouseButtons(Qt::LeftButton | Qt::MiddleButton | Qt::RightButton);
    // Motion without a button reaches a program that asks for every motion.
    setAcceptHoverEvents(true);
    setActiveFocusOnTab(false);
    // Opaque painting obliges paint to cover its whole dirty area, which it does with a background
    // fill before anything else.
    setOpaquePainting(true);
    // gridSize divides by the measured cell size, so this has to be done before the first layout.
    measureFont();
}

void ShellTerminalView::setHost(TerminalSessionHost *host)
{
    // Null is replaced before the comparison, so setting null while the view's own host is in use
    // counts as no change.
    if (!host)
        host = m_ownHost;
    if (m_host == host)
        return;
    // The old host is not told to close, so its shell is left as it is. With m_session now null,
    // the polish requested below opens a session on the new host.
    detachSession();
    m_host = host;
    if (m_active)
        polish();
    emit hostChanged();
}

void ShellTerminalView::setWorkspacePath(const QString &path)
{
    if (m_workspacePath == path)
        return;
    // The path is read when a session starts; a shell already running is not moved to the new
    // directory.
    m_workspacePath = path;
    emit workspacePathChanged();
}

void ShellTerminalView::setActive(bool active)
{
    if (m_active == active)
        return;
    // Starting waits for polish, when the size is known, while ending takes effect at once. The
    // flag is set first because updatePolish reads it.
    m_active = active;
    if (active)
        polish();
    else
        endSession();
    emit activeChanged();
}

void ShellTerminalView::setFont(const QFont &font)
{
    if (m_font == font)
        return;
    m_font = font;
    // Measuring comes before fitting, since the number of rows and columns follows from the new
    // cell size.
    measureFont();
    fitSessionToSize();
    repaintAll();
    emit appearanceChanged();
}

// Generates one setter per colour. Colours do not affect the grid, so a repaint is enough, unlike
// for the font and the padding.
#define ZORVATH_TERMINAL_COLOUR_SETTER(setter, member)                                                                \
    void ShellTerminalView::setter(const QColor &color)                                                                \
    {                                                                                                                  \
        if (member == color)                                                                                           \
            return;                                                                                                    \
        member = color;                                                                                                \
        repaintAll();                                                                                                  \
        emit appearanceChanged();                                                                                      \
    }
ZORVATH_TERMINAL_COLOUR_SETTER(setForegroundColor, m_foreground)
ZORVATH_TERMINAL_COLOUR_SETTER(setBackgroundColor, m_background)
ZORVATH_TERMINAL_COLOUR_SETTER(setCursorColor, m_cursor)
ZORVATH_TERMINAL_COLOUR_SETTER(setSelectionColor, m_selection)
#undef ZORVATH_TERMINAL_COLOUR_SETTER

void ShellTerminalView::setContentPadding(qreal padding)
{
    if (qFuzzyCompare(m_padding, padding))
        return;
    m_padding = padding;
    // Padding is taken off both sides of the item, so a change can alter the number of rows and
    // columns the shell has.
    fitSessionToSize();
    repaintAll();
    emit appearanceChanged();
}

// While a shell runs every key is the shell's: Control-End, say, must not
// scroll the chat behind the panel.
bool ShellTerminalView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && m_session) {
        // Accepting the override makes Qt deliver the key as an ordinary press instead of matching
        // it to a shortcut, so it arrives in keyPressEvent.
        event->accept();
        return true;
    }
    return QQuickPaintedItem::event(event);
}

// Started from polish, after bindings settled, so the path and size are the
// ones of the moment the panel opened. A running shell takes the view's size
// here too: however many sizes a window drag gives in one frame, the screen
// is laid out and the shell told once.
void ShellTerminalView::updatePolish()
{
    // Without a size nothing starts; geometryChange asks for polish again when one arrives. The
    // test is for a session, not for a running shell, so a finished shell whose session still
    // exists is not replaced here.
    if (m_active && !m_session && width() > 0 && height() > 0)
        startSession();
    else
        fitSessionToSize();
}

void ShellTerminalView::startSession()
{
    if (!m_host)
        return;
    // The QSize holds columns as width and rows as height, while open and resize take rows first.
    const QSize grid = gridSize();
    attachSession(m_host->open(grid.height(), grid.width(), m_workspacePath));
}

// Expects no session to be attached: updatePolish starts one only while m_session is null, and
// setHost detaches the old one first.
void ShellTerminalView::attachSession(TerminalSession *session)
{
    m_session = session;
    connect(m_session, &TerminalSession::contentChanged, this, &ShellTerminalView::onContentChanged);
    connect(m_session, &TerminalSession::finished, this, &ShellTerminalView::runningChanged);
    // A shell taken up keeps its lines; this view shows them from the bottom.
    fitSessionToSize();
    m_scrollOffset = 0;
    // Read after the fit, so later output is measured against whatever scrollback the resize left.
    m_knownScrollback = m_session->scrollbackCount();
    emit runningChanged();
    repaintAll();
}

// Lets go of the session without ending it; endSession adds the closing. The selection and the
// scroll offset refer to that session's lines and would point at unrelated text in the next one.
void ShellTerminalView::detachSession()
{
    if (!m_session)
        return;
    // Disconnected while the pointer is still set, because the sender is needed to find the
    // connections.
    disconnect(m_session, nullptr, this, nullptr);
    m_session = nullptr;
    m_selectionAnchor.reset();
    m_selectionEnd.reset();
    m_scrollOffset = 0;
    emit runningChanged();
    repaintAll();
}

void ShellTerminalView::endSession()
{
    if (!m_session)
        return;
    // Detached before the host closes, so signals sent by the ending session no longer reach this
    // view.
    detachSession();
    if (m_host)
        m_host->close();
}

// Measured once per font: every paint and every size asks for these.
void ShellTerminalView::measureFont()
{
    const QFontMetricsF metrics(m_font);
    // The height is rounded up so that rows are whole pixels apart: 15.3 becomes 16. The width
    // stays fractional, to match the font's real advance.
    m_cellSize = {metrics.horizontalAdvance(QLatin1Char('M')), std::ceil(metrics.height())};
    m_ascent = metrics.ascent();
    m_cellFont = m_font;
    m_cellFont.setKerning(false);
    // Without shaping, ligatures cannot merge characters that must each keep a cell of their own.
    m_cellFont.setStyleStrategy(QFont::StyleStrategy(m_cellFont.styleStrategy() | QFont::PreferNoShaping));
    // Comes last because it tests the finished cell font against the cell width set above.
    m_textStaysOnGrid = textStaysOnGrid(m_cellFont, m_cellSize.width());
}

QSizeF ShellTerminalView::cellSize() const
{
    return m_cellSize;
}

// Counts whole cells inside the padding. With a padding of 6 and cells of 8 by 16, an item of 652
// by 396 gives 640 / 8 = 80 columns and 384 / 16 = 24 rows. The minimum of 2 columns and 1 row
// keeps the grid usable in a tiny item.
QSize ShellTerminalView::gridSize() const
{
    const QSizeF cell = cellSize();
    const int cols = int((width() - 2 * m_padding) / cell.width());
    const int rows = int((height() - 2 * m_padding) / cell.height());
    return {std::max(cols, 2), std::max(rows, 1)};
}

void ShellTerminalView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // A mere move leaves both the grid and the drawn content valid.
    if (newGeometry.size() == oldGeometry.size())
        return;
    // A new size gets a new texture, which holds none of the rows drawn before.
    repaintAll();
    // An active view without a session is included because it may have been waiting for its first
    // size to start the shell.
    if (m_session || m_active)
        polish();
}

void ShellTerminalView::fitSessionToSize()
{
    // A view collapsed to nothing leaves the session at its last size instead of squeezing it to
    // the minimum grid.
    if (!m_session || width() <= 0 || height() <= 0)
        return;
    const QSize grid = gridSize();
    m_session->resize(grid.height(), grid.width());
}

void ShellTerminalView::onContentChanged()
{
    const TerminalScreen::Damage damage = m_session->takeDamage();
    const int scrollback = m_session->scrollbackCount();
    // With an offset of 10 and scrollback growing from 100 to 105, the offset becomes 15 and the
    // same lines stay in view. If scrollback shrinks, nothing is added and the upper bound pulls
    // the offset down to what is left.
    if (scrollback != m_knownScrollback) {
        // Keep a scrolled-back view on the same lines while output arrives.
        if (m_scrollOffset > 0)
            m_scrollOffset = std::min(m_scrollOffset + std::max(scrollback - m_knownScrollback, 0), scrollback);
        // Selected positions count from the top of the live screen, so once lines have moved into
        // scrollback the same numbers name other text.
        m_selectionAnchor.reset();
        m_selectionEnd.reset();
        m_knownScrollback = scrollback;
        repaintAll();
        return;
    }
    // Damage is given in live screen rows, which do not match the rows on display while the view
    // is scrolled back.
    if (damage.scrolled || m_scrollOffset > 0) {
        repaintAll();
    } else if (!damage.isEmpty()) {
        // Only the rows that changed are drawn again.
        const QSizeF cell = cellSize();
        // lastRow is included. With a padding of 6 and rows 16 high, damage to rows 2 and 3 covers
        // 38 to 70; toAlignedRect rounds outwards, so fractional edges are covered too.
        const qreal top = m_padding + damage.firstRow * cell.height();
        const qreal bottom = m_padding + (damage.lastRow + 1) * cell.height();
        repaintRows(QRectF(0, top, width(), bottom - top).toAlignedRect());
    }
}

void ShellTerminalView::repaintAll()
{
    // Stays set until paint clears it, which keeps repaintRows from narrowing the request in the
    // meantime.
    m_repaintAllPending = true;
    update();
}

// Qt narrows a pending whole-item update to the first rectangle asked for
// after it, so rows are asked for alone only when nothing whole is pending.
void ShellTerminalView::repaintRows(const QRect &rows)
{
    if (m_repaintAllPending)
        update();
    else
        update(rows);
}

void ShellTerminalView::scrollBy(int lines)
{
    if (!m_session)
        return;
    // Positive lines go back into history. 0 shows the live screen, and the scrollback count puts
    // the oldest line at the top. The selection survives scrolling because it is kept in lines,
    // not in view rows.
    const int next = std::clamp(m_scrollOffset + lines, 0, m_session->scrollbackCount());
    if (next == m_scrollOffset)
        return;
    m_scrollOffset = next;
    repaintAll();
}

// Called after input has been sent to the shell: returns to the live screen, where the answer
// appears, and drops the selection.
void ShellTerminalView::afterInput()
{
    m_scrollOffset = 0;
    m_selectionAnchor.reset();
    m_selectionEnd.reset();
    repaintAll();
}

void ShellTerminalView::typeText(const QString &text)
{
    if (!m_session)
        return;
    m_session->sendText(text);
    afterInput();
}

void ShellTerminalView::copySelection() const
{
    // Equal ends come from a click without a drag; the clipboard then keeps its content.
    if (!m_session || !m_selectionAnchor || !m_selectionEnd || *m_selectionAnchor == *m_selectionEnd)
        return;
    const auto [from, to] = std::minmax(*m_selectionAnchor, *m_selectionEnd);
    QGuiApplication::clipboard()->setText(m_session->textBetween(from.line, from.col, to.line, to.col));
}

void ShellTerminalView::pasteClipboard()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (!m_session || text.isEmpty())
        return;
    m_session->paste(text);
    afterInput();
}

// Terminal conventions: copy and paste take Shift with Control, so Control-C
// still interrupts; Shift with the page keys scrolls back.
bool ShellTerminalView::handleShortcut(const QKeyEvent *event)
{
    // Qt marks keys from the number pad with a modifier of their own, which would defeat the exact
    // comparisons below for Insert and the page keys there.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const Qt::KeyboardModifiers copyPaste = Qt::ControlModifier | Qt::ShiftModifier;
    if (modifiers == copyPaste && event->key() == Qt::Key_C) {
        // The key counts as handled even with nothing selected, so it never reaches the shell.
        copySelection();
        return true;
    }
    if ((modifiers == copyPaste && event->key() == Qt::Key_V)
        || (modifiers == Qt::ShiftModifier && event->key() == Qt::Key_Insert)) {
        pasteClipboard();
        return true;
    }
    // Tab belongs to the shell; Ctrl+Tab and Ctrl+Shift+Tab move the focus
    // on, so the keyboard alone can leave the terminal.
    const bool tabKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    // Shift+Tab without Control does not match and goes on to the shell.
    if (tabKey && (modifiers == Qt::ControlModifier || modifiers == copyPaste)) {
        const bool forward = modifiers == Qt::ControlModifier;
        if (QQuickItem *next = nextItemInFocusChain(forward); next && next != this)
            next->forceActiveFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    if (modifiers == Qt::ShiftModifier && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)) {
        // One row less than the view, so a line of the previous page stays visible: 24 rows scroll
        // by 23. A view of one row still moves by 1.
        const int page = std::max(gridSize().height() - 1, 1);
        scrollBy(event->key() == Qt::Key_PageUp ? page : -page);
        return true;
    }
    return false;
}

void ShellTerminalView::keyPressEvent(QKeyEvent *event)
{
    // Without a session the base class decides, so the key can pass on to other items. With one,
    // the key is accepted even if nothing is sent for it.
    if (!m_session) {
        QQuickPaintedItem::keyPressEvent(event);
        return;
    }
    event->accept();
    if (handleShortcut(event))
        return;
    const VTermModifier modifiers = terminalModifiers(event->modifiers());
    const int key = event->key();
    // Named keys are tried first because some, such as Return, also carry text and would otherwise
    // be sent as plain characters.
    if (const auto special = terminalKey(key)) {
        // Qt reports Shift+Tab as a key of its own, which terminalKey maps to plain Tab, so Shift
        // is put back here.
        const int withShift = key == Qt::Key_Backtab ? (modifiers | VTERM_MOD_SHIFT) : modifiers;
        m_session->sendKey(*special, VTermModifier(withShift));
    } else if ((event->modifiers() & Qt::ControlModifier) && key >= 0x20 && key <= 0x7e) {
        // With Control held, the event's text may already be a control character, so the key code
        // is used instead. Qt gives letters in upper case: Control-C arrives as "C" and is sent as
        // "c" with the Control modifier.
        m_session->sendText(QString(QChar(key)).toLower(), modifiers);
    } else if (!event->text().isEmpty()) {
        // The text already reflects Shift, so "A" is sent as it is; Alt is the one modifier passed
        // on.
        const int textModifiers = modifiers & VTERM_MOD_ALT;
        m_session->sendText(event->text(), VTermModifier(textModifiers));
    } else {
        // Bare modifier keys end here, before afterInput. Otherwise pressing Control or Shift on
        // the way to the copy shortcut would clear the selection.
        return;
    }
    afterInput();
}

void ShellTerminalView::inputMethodEvent(QInputMethodEvent *event)
{
    // Text still being composed is not sent; the shell gets it when the input method commits it.
    if (m_session && !event->commitString().isEmpty()) {
        m_session->sendText(event->commitString());
        afterInput();
    }
    event->accept();
}

QVariant ShellTerminalView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: {
        if (!m_session)
            return QRectF();
        const QSizeF cell = cellSize();
        // In item coordinates, so the input method can place its window beside the cursor.
        return QRectF(m_padding + m_session->cursorCol() * cell.width(), m_padding + m_session->cursorRow() * cell.height(),
                      cell.width(), cell.height());
    }
    case Qt::ImFont: return m_font;
    default: return QQuickPaintedItem::inputMethodQuery(query);
    }
}

ShellTerminalView::CellPosition ShellTerminalView::cellAt(QPointF point) const
{
    const QSizeF cell = cellSize();
    const QSize grid = gridSize();
    // The row is the one under the pointer, but the column is rounded to the nearest edge between
    // cells. With a padding of 6 and cells 8 wide, x = 25 gives 2.375, edge 2, and x = 27 gives
    // 2.625, edge 3. The column may equal the grid width, which is the edge after the last cell.
    const int row = std::clamp(int((point.y() - m_padding) / cell.height()), 0, grid.height() - 1);
    const int col = std::clamp(int(std::round((point.x() - m_padding) / cell.width())), 0, grid.width());
    // View row 2 at a scroll offset of 10 is line -8, which lies in scrollback.
    return {row - m_scrollOffset, col};
}

bool ShellTerminalView::selectionTouches(int line) const
{
    if (!m_selectionAnchor || !m_selectionEnd)
        return false;
    const auto [from, to] = std::minmax(*m_selectionAnchor, *m_selectionEnd);
    // Counts both end lines in full, even where no cell of the last one is selected; rowRuns uses
    // it just to decide how far along the line to go.
    return from.line <= line && line <= to.line;
}

bool ShellTerminalView::isSelected(int line, int col) const
{
    if (!m_selectionAnchor || !m_selectionEnd)
        return false;
    const auto [from, to] = std::minmax(*m_selectionAnchor, *m_selectionEnd);
    const CellPosition here{line, col};
    return from <= here && here < to;
}

// As in xterm: while the program asks for the mouse, it gets it, unless
// Shift is held, which keeps selecting and scrolling here; a view scrolled
// back shows old lines, so it keeps the mouse too.
bool ShellTerminalView::mouseGoesToProgram(Qt::KeyboardModifiers modifiers) const
{
    // A true result also guarantees a session, and callers use m_session on the strength of it.
    return m_session && m_session->mouseMode() != VTERM_PROP_MOUSE_NONE && !(modifiers & Qt::ShiftModifier)
        && m_scrollOffset == 0;
}

void ShellTerminalView::sendMouseMove(QPointF point, Qt::KeyboardModifiers modifiers)
{
    const QSizeF cell = cellSize();
    // Truncates the column where cellAt rounds it, because the program wants the cell under the
    // pointer, not the nearest edge. A session must be attached.
    m_session->sendMouseMove(int((point.y() - m_padding) / cell.height()), int((point.x() - m_padding) / cell.width()),
                             terminalModifiers(modifiers));
}

void ShellTerminalView::mousePressEvent(QMouseEvent *event)
{
    forceActiveFocus(Qt::MouseFocusReason);
    // Decided at the press and kept until the release, so letting go of Shift in the middle of a
    // drag does not hand half of it to the other side.
    m_mouseToProgram = mouseGoesToProgram(event->modifiers());
    if (m_mouseToProgram) {
        // The position goes first because the button call carries none.
        sendMouseMove(event->position(), event->modifiers());
        m_session->sendMouseButton(terminalButton(event->button()), true, terminalModifiers(event->modifiers()));
        return;
    }
    if (event->button() == Qt::RightButton) {
        // Ignored so that an item behind the view can handle the right button.
        event->ignore();
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        pasteClipboard();
        return;
    }
    // Anchor and end start out equal, which selects nothing and replaces any earlier selection.
    m_selectionAnchor = cellAt(event->position());
    m_selectionEnd = m_selectionAnchor;
    repaintAll();
}

void ShellTerminalView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mouseToProgram) {
        sendMouseMove(event->position(), event->modifiers());
        return;
    }
    // No anchor means that this drag began no selection, or that new output or input has cleared
    // it since; the rest of the drag then selects nothing.
    if (!m_selectionAnchor)
        return;
    m_selectionEnd = cellAt(event->position());
    repaintAll();
}

void ShellTerminalView::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is cleared even if the session went away during the drag, so the next press starts
    // afresh.
    if (std::exchange(m_mouseToProgram, false)) {
        if (m_session) {
            sendMouseMove(event->position(), event->modifiers());
            m_session->sendMouseButton(terminalButton(event->button()), false, terminalModifiers(event->modifiers()));
        }
        return;
    }
    if (m_selectionAnchor)
        m_selectionEnd = cellAt(event->position());
    repaintAll();
}

void ShellTerminalView::hoverMoveEvent(QHoverEvent *event)
{
    // Only the mode that asks for all motion gets moves without a button. The first test also
    // makes sure there is a session to ask.
    if (mouseGoesToProgram(event->modifiers()) && m_session->mouseMode() == VTERM_PROP_MOUSE_MOVE)
        sendMouseMove(event->position(), event->modifiers());
    QQuickPaintedItem::hoverMoveEvent(event);
}

void ShellTerminalView::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 per usual wheel notch, so 240 is 2 steps, or 6 lines when scrolling here.
    // Less than one notch gives 0 and is left to other items.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    if (mouseGoesToProgram(event->modifiers())) {
        sendMouseMove(event->position(), event->modifiers());
        // Terminals report the wheel as buttons, 4 for up and 5 for down: one press per step, with
        // no release.
        for (int step = 0; step < std::abs(steps); ++step)
            m_session->sendMouseButton(steps > 0 ? 4 : 5, true, terminalModifiers(event->modifiers()));
    } else {
        scrollBy(steps * kWheelLinesPerStep);
    }
    event->accept();
}

void ShellTerminalView::focusInEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusInEvent(event);
    // Focus changes the cursor's shape between a filled block and an outline.
    repaintAll();
}

void ShellTerminalView::focusOutEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusOutEvent(event);
    repaintAll();
}

ShellTerminalView::CellRun ShellTerminalView::runOf(const TerminalCell &cell, int line, int col) const
{
    CellRun run;
    run.col = col;
    run.width = cell.width;
    // A blank cell must still hold a character, so that text joined after it keeps its column.
    run.text = cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
    run.foreground = cell.foreground.value_or(m_foreground);
    run.background = cell.background;
    if (cell.reverse) {
        // Unset colours are resolved to the view's own before the swap, so a reversed cell always
        // ends up with a background to fill.
        const QColor swapped = run.background.value_or(m_background);
        run.background = run.foreground;
        run.foreground = swapped;
    }
    // Applied after the swap, so the selection colour also wins over reversed cells.
    if (isSelected(line, col))
        run.background = m_selection;
    run.bold = cell.bold;
    run.italic = cell.italic;
    run.underline = cell.underline;
    return run;
}

// Unshaped, a combining mark takes an advance of its own and lands on the
// next cell: a cell with marks is composed where it can be and shaped.
void ShellTerminalView::drawWithMarks(QPainter *painter, const CellRun &run, QPointF baseline) const
{
    // Starts from m_font because m_cellFont has shaping turned off. The painter keeps this font
    // afterwards, so the caller has to set its own again.
    QFont shaped = m_font;
    shaped.setKerning(false);
    shaped.setBold(run.bold);
    shaped.setItalic(run.italic);
    shaped.setUnderline(run.underline);
    painter->setFont(shaped);
    // Composition turns "e" followed by a combining acute accent into the single character "é"
    // where Unicode has one.
    painter->drawText(baseline, run.text.normalized(QString::NormalizationForm_C));
}

bool ShellTerminalView::textStaysOnGrid(const QFont &font, qreal cellWidth)
{
    const QString probe(16, QLatin1Char('M'));
    // Sixteen characters make small differences add up: 0.05 pixels each come to 0.8, past the
    // limit of half a pixel, and the text would drift off its cells.
    return QFontInfo(font).fixedPitch() && std::abs(QFontMetricsF(font).horizontalAdvance(probe) - 16 * cellWidth) < 0.5;
}

bool ShellTerminalView::CellRun::joins(const CellRun &next) const
{
    // A run at column 4 with width 3 is continued by a cell at column 7. The text is not looked
    // at, so the caller must make sure both sides are grid text.
    return next.col == col + width && foreground == next.foreground && background == next.background
        && bold == next.bold && italic == next.italic && underline == next.underline;
}

// Expects a session. Builds the runs of one line from left to right, extending the last run where
// it can and starting a new one otherwise.
QList<ShellTerminalView::CellRun> ShellTerminalView::rowRuns(int line, bool fixedPitch) const
{
    // Bold and italic are left out because only the plain font was measured against the grid.
    auto isGridText = [fixedPitch](const CellRun &run) {
        return fixedPitch && run.width == 1 && !run.bold && !run.italic && run.text.size() == 1
            && run.text.front().unicode() >= 0x20 && run.text.front().unicode() < 0x7f;
    };
    QList<CellRun> runs;
    bool lastIsGridText = false;
    // A line's plain blank end is the background already, unless selected.
    const int end = selectionTouches(line) ? m_session->cols() : m_session->drawnColumns(line);
    // Read again after rawCell has been called for the next column, so the pointers it returns
    // must stay valid that long.
    const VTermScreenCell *previous = nullptr;
    bool previousSelected = false;
    for (int col = 0; col < end; ++col) {
        // Most cells look like the one before: those extend its run as they are.
        const VTermScreenCell *raw = m_session->rawCell(line, col);
        const bool selected = isSelected(line, col);
        // The same raw look and selection state would give the same colours and style, so the
        // conversion through cellAt and runOf can be skipped.
        if (lastIsGridText && previous && raw && selected == previousSelected && isPlainAscii(*raw)
            && looksAlike(*raw, *previous)) {
            runs.back().text += raw->chars[0] ? QChar(char16_t(raw->chars[0])) : QLatin1Char(' ');
            runs.back().width += 1;
            previous = raw;
            continue;
        }
        previous = raw;
        previousSelected = selected;
        const TerminalCell cell = raw ? m_session->cellAt(line, col) : TerminalCell{};
        if (cell.width == 0) {
            // A cell of width 0 draws nothing itself. Forgetting it sends the next cell through
            // the full path instead of comparing against it.
            previous = nullptr;
            continue;
        }
        CellRun run = runOf(cell, line, col);
        const bool gridText = isGridText(run);
        // Catches cells whose raw values differ but whose resolved colours and style are equal.
        if (gridText && lastIsGridText && runs.back().joins(run)) {
            runs.back().text += run.text;
            runs.back().width += 1;
            continue;
        }
        runs.append(std::move(run));
        lastIsGridText = gridText;
    }
    return runs;
}

// Cells are drawn in runs that share colours and style: one fill and one
// text draw per run, not per cell. A run holds only plain single-width ASCII,
// unshaped, and only in a font whose text advances exactly one cell per
// character, so it stays on the grid; other text is drawn cell by cell.
void ShellTerminalView::paint(QPainter *painter)
{
    // Cleared at the start, so a repaint requested from here on counts as a new one.
    m_repaintAllPending = false;
    const QRectF dirty = painter->hasClipping() ? painter->clipBoundingRect() : QRectF(0, 0, width(), height());
    painter->fillRect(dirty, m_background);
    if (!m_session)
        return;
    const QSizeF cell = cellSize();
    // lastRow is excluded. A dirty area from 38 to 70, with a padding of 6 and rows 16 high, gives
    // rows 2 and 3. Rows that are partly covered are drawn in full.
    const int firstRow = std::max(int((dirty.top() - m_padding) / cell.height()), 0);
    const int lastRow = std::min(int(std::ceil((dirty.bottom() - m_padding) / cell.height())), m_session->rows());
    const qreal ascent = m_ascent;
    QFont cellFont = m_cellFont;
    const bool fixedPitch = m_textStaysOnGrid;
    painter->setFont(cellFont);
    for (int row = firstRow; row < lastRow; ++row) {
        const int line = row - m_scrollOffset;
        const qreal y = m_padding + row * cell.height();
        const QList<CellRun> runs = rowRuns(line, fixedPitch);
        for (const CellRun &run : runs) {
            // Uses the run's width in cells, so the fill also covers both halves of a wide
            // character.
            const QRectF box(m_padding + run.col * cell.width(), y, cell.width() * run.width, cell.height());
            if (run.background)
                painter->fillRect(box, *run.background);
            if (run.text.trimmed().isEmpty())
                continue;
            // The font is set again only when the style changes, since neighbouring runs often
            // share it.
            if (cellFont.bold() != run.bold || cellFont.italic() != run.italic || cellFont.underline() != run.underline) {
                cellFont.setBold(run.bold);
                cellFont.setItalic(run.italic);
                cellFont.setUnderline(run.underline);
                painter->setFont(cellFont);
            }
            painter->setPen(run.foreground);
            if (hasMarks(run.text)) {
                drawWithMarks(painter, run, QPointF(box.x(), y + ascent));
                painter->setFont(cellFont);
                continue;
            }
            painter->drawText(QPointF(box.x(), y + ascent), run.text);
        }
    }
    // The cursor belongs to the live screen, so a scrolled-back view shows none, nor does a view
    // whose shell has finished.
    if (m_scrollOffset > 0 || !m_session->cursorVisible() || !m_session->isRunning())
        return;
    const QRectF cursor(m_padding + m_session->cursorCol() * cell.width(), m_padding + m_session->cursorRow() * cell.height(),
                        cell.width(), cell.height());
    if (hasActiveFocus()) {
        painter->fillRect(cursor, m_cursor);
        // The block has just covered the character, so it is drawn again in the background colour
        // to stay readable.
        const TerminalCell under = m_session->cellAt(m_session->cursorRow(), m_session->cursorCol());
        painter->setFont(m_font);
        painter->setPen(m_background);
        painter->drawText(QPointF(cursor.x(), cursor.y() + ascent), under.text);
    } else {
        painter->setPen(m_cursor);
        // Moving in by half a pixel keeps the one-pixel outline inside the cursor's own cell.
        painter->drawRect(cursor.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}
