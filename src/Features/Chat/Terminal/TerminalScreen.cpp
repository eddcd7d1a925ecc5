/*
 * Turns a terminal's bytes into two grids of cells, primary and alternate, plus a scrollback of
 * lines that left the primary's top. Bytes pass from write through the sequence scanner, whose
 * pieces are fed to libvterm or handled here first; libvterm's state layer then calls the static
 * callbacks, which edit rows and widen the damage that takeDamage hands over. Character sets,
 * origin mode and scroll margins are tracked here as well, because cursor restores, cursor reports
 * and sideways scrolls need them. A buffer's rows form a ring that begins at `top`, so a
 * whole-screen scroll moves no cells.
 */
#include "TerminalScreen.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// A blank that reads and draws like a cell past the end of a line.
bool isPlainBlank(const VTermScreenCell &cell)
{
    // A printed space holds 0x20 in chars[0] and so is not plain; neither is an erased cell with a
    // background colour, which has to survive trimming.
    return cell.chars[0] == 0 && cell.width == 1 && VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)
        && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) && !cell.attrs.bold && !cell.attrs.italic
        && cell.attrs.underline == VTERM_UNDERLINE_OFF && !cell.attrs.reverse;
}

// Scrollback keeps a line without its plain blank end: a flood of short lines
// then costs a cell or two per line, not a screen width.
size_t usedCols(const TerminalScreen::Line &cells, int usedEnd)
{
    // usedEnd is an upper bound on the columns in use, so the search starts there and not at the
    // full width. In a 200-column row with usedEnd 5 whose last two used cells are plain, it looks
    // at three cells and returns 3.
    size_t cols = std::min(cells.size(), size_t(std::max(usedEnd, 0)));
    while (cols > 0 && isPlainBlank(cells[cols - 1]))
        --cols;
    return cols;
}

// Cells are plain data: one is written, then copied in doubling blocks, which
// is several times faster than a fill of each cell of a flood's rows.
void fillCells(TerminalScreen::Line::iterator first, TerminalScreen::Line::iterator last, const VTermScreenCell &value)
{
    const size_t count = size_t(last - first);
    if (count == 0)
        return;
    VTermScreenCell *cells = &*first;
    cells[0] = value;
    for (size_t done = 1; done < count;) {
        // A block is no longer than what is already written, so source and destination do not
        // overlap. Ten cells are filled by the first write and then copies of 1, 2, 4 and 2.
        const size_t block = std::min(done, count - done);
        std::memcpy(cells + done, cells, block * sizeof(VTermScreenCell));
        done += block;
    }
}

// Looks at text alone: a row erased in a coloured pen still counts as empty, and resizeBuffer may
// drop it.
bool isEmptyRow(const TerminalScreen::Line &cells)
{
    return std::all_of(cells.begin(), cells.end(), [](const VTermScreenCell &cell) { return cell.chars[0] == 0; });
}

} // namespace

void TerminalScreen::Buffer::unwrap()
{
    // Puts screen row 0 back at index 0, which resizeBuffer needs because it adds and removes rows
    // at the vector's ends. With four rows and top at 1, storage order 0 1 2 3 becomes 1 2 3 0.
    std::rotate(rows.begin(), rows.begin() + top, rows.end());
    top = 0;
}

TerminalScreen::TerminalScreen(VTerm *vterm, int scrollbackLimit)
    : m_vterm(vterm)
    , m_state(vterm_obtain_state(vterm))
    , m_scrollbackLimit(scrollbackLimit)
{
    vterm_get_size(vterm, &m_rows, &m_cols);
    vterm_state_get_default_colors(m_state, &m_penForeground, &m_penBackground);
    m_primary.rows.assign(size_t(m_rows), blankRow(m_cols));
    m_alt.rows.assign(size_t(m_rows), blankRow(m_cols));
    // Static, because libvterm keeps the pointer to the table and does not copy it.
    static const VTermStateCallbacks callbacks = [] {
        VTermStateCallbacks c{};
        c.putglyph = &TerminalScreen::onPutGlyph;
        c.movecursor = &TerminalScreen::onMoveCursor;
        c.scrollrect = &TerminalScreen::onScrollRect;
        c.moverect = &TerminalScreen::onMoveRect;
        c.erase = &TerminalScreen::onErase;
        c.initpen = &TerminalScreen::onInitPen;
        c.setpenattr = &TerminalScreen::onSetPenAttr;
        c.settermprop = &TerminalScreen::onTermProp;
        c.resize = &TerminalScreen::onResize;
        return c;
    }();
    vterm_state_set_callbacks(m_state, &callbacks, this);
    static const VTermParserCallbacks fallbacks = [] {
        VTermParserCallbacks c{};
        c.csi = &TerminalScreen::onUnrecognisedSequence;
        return c;
    }();
    vterm_state_set_unrecognised_fallbacks(m_state, &fallbacks, this);
    // Comes last: libvterm's hard reset runs the callbacks just installed, and they write into the
    // buffers sized above.
    reset();
}

void TerminalScreen::reset()
{
    // The 1 asks for a hard reset, which also erases the screen through onErase and sets the pen
    // through onInitPen.
    vterm_state_reset(m_state, 1);
    m_scanner.reset();
    resetTracking();
}

void TerminalScreen::resetTracking()
{
    m_sets = {};
    m_savedCursor.reset();
    m_originMode = false;
    m_scrollTop = 0;
    // -1 stands for the bottom of the screen, whatever its height; scrollSideways turns it into
    // m_rows.
    m_scrollBottom = -1;
}

void TerminalScreen::setReplySink(VTermOutputCallback *sink, void *user)
{
    m_replySink = sink;
    m_replyUser = user;
}

void TerminalScreen::write(QByteArrayView bytes)
{
    m_scanner.scan(bytes, [this](TerminalSequenceScanner::Kind kind, QByteArrayView piece) { takeSequence(kind, piece); });
}

void TerminalScreen::feed(QByteArrayView bytes)
{
    // Goes past the scanner, so sequences this class composes itself are not tracked: a caller
    // that feeds one must update the tracked state by hand.
    vterm_input_write(m_vterm, bytes.data(), size_t(bytes.size()));
}

void TerminalScreen::reply(const QByteArray &bytes)
{
    if (m_replySink)
        m_replySink(bytes.constData(), size_t(bytes.size()), m_replyUser);
}

void TerminalScreen::takeSequence(TerminalSequenceScanner::Kind kind, QByteArrayView bytes)
{
    switch (kind) {
    case TerminalSequenceScanner::Kind::Text:
        feed(bytes);
        break;
    case TerminalSequenceScanner::Kind::Shift:
        // The shift is kept as the byte that made it, so restoreCursor can send it again.
        m_sets.shift = bytes.front();
        feed(bytes);
        break;
    case TerminalSequenceScanner::Kind::Escape:
        takeEscape(bytes);
        break;
    case TerminalSequenceScanner::Kind::ControlSequence:
        takeControlSequence(bytes);
        break;
    }
}

void TerminalScreen::takeEscape(QByteArrayView bytes)
{
    static constexpr QByteArrayView designators("()*+");
    if (bytes.size() == 3 && designators.contains(bytes[1])) {
        // The middle byte picks the slot and the last one names the set: ESC ( 0 stores '0' in
        // slot 0.
        m_sets.designated[size_t(designators.indexOf(bytes[1]))] = bytes[2];
    } else if (bytes == "\x1b" "7") {
        saveCursor();
    } else if (bytes == "\x1b" "8") {
        // libvterm restores first, and the character sets are then sent on top of its result. The
        // return keeps the sequence from being fed a second time below.
        feed(bytes);
        restoreCursor();
        return;
    } else if (bytes == "\x1b" "c") {
        resetTracking();
    } else if (bytes == "\x1bn" || bytes == "\x1bo") {
        // Stored as the letter without its ESC; restoreCursor adds the ESC back when the shift is
        // neither SO nor SI.
        m_sets.shift = bytes[1];
    }
    feed(bytes);
}

void TerminalScreen::saveCursor()
{
    m_savedCursor = SavedCursor{m_sets, m_originMode};
}

// libvterm restores the cursor and pen: the character sets in use then, and
// the origin mode, are put back here.
void TerminalScreen::restoreCursor()
{
    // With nothing saved, the tracked state stays as it is.
    if (!m_savedCursor)
        return;
    m_sets = m_savedCursor->sets;
    m_originMode = m_savedCursor->originMode;
    QByteArray sets;
    for (size_t index = 0; index < m_sets.designated.size(); ++index) {
        // A zero marks a slot that was not designated, and nothing is sent for it. With '0' in
        // slot 0 and SI as the shift, the bytes sent are ESC ( 0 followed by 0x0f.
        if (m_sets.designated[index])
            sets += QByteArray("\x1b") + "()*+"[index] + m_sets.designated[index];
    }
    // SI and SO shift by themselves, LS2 and LS3 are escapes.
    if (m_sets.shift != 0x0e && m_sets.shift != 0x0f)
        sets += '\x1b';
    sets += m_sets.shift;
    feed(sets);
}

namespace {

struct ControlSequence
{
    char leader = 0;
    QByteArrayView parameters;
    QByteArrayView intermediates;
    char command = 0;
    // The first value of each parameter; -1 where it is left out.
    std::vector<int> values;

    int value(size_t index, int fallback) const
    {
        // Zero counts as left out, so "CSI 0 b" and "CSI b" both repeat once.
        return index < values.size() && values[index] > 0 ? values[index] : fallback;
    }
    bool plain() const { return leader == 0 && intermediates.isEmpty(); }
};

ControlSequence parsed(QByteArrayView bytes)
{
    ControlSequence sequence;
    // Cuts off the two-byte introducer and the final byte, so at least three bytes are required.
    // "ESC [ ? 2 5 h" leaves "?25", which splits into leader '?', parameters "25" and the single
    // value 25, with command 'h'.
    QByteArrayView body = bytes.sliced(2, bytes.size() - 3);
    sequence.command = bytes.back();
    // The range holds the private markers < = > and ?.
    if (!body.isEmpty() && body.front() >= 0x3c && body.front() <= 0x3f) {
        sequence.leader = body.front();
        body = body.sliced(1);
    }
    qsizetype end = 0;
    // The range holds the digits, ':' and ';'. What follows the run is taken as intermediates.
    while (end < body.size() && body[end] >= 0x30 && body[end] <= 0x3b)
        ++end;
    sequence.parameters = body.first(end);
    sequence.intermediates = body.sliced(end);
    if (sequence.parameters.isEmpty())
        return sequence;
    for (const QByteArrayView parameter : QByteArray(sequence.parameters.toByteArray()).split(';')) {
        // Sub-parameters after a colon are left out of the values: "4:3" gives 4. They remain
        // readable in `parameters`.
        const QByteArrayView first = parameter.first(parameter.indexOf(':') < 0 ? parameter.size() : parameter.indexOf(':'));
        bool ok = false;
        const int number = first.toInt(&ok);
        // Empty text and numbers too large for an int both fail toInt and become -1; others are
        // capped at 1048576, which keeps later arithmetic on them small.
        sequence.values.push_back(ok ? std::min(number, 1 << 20) : -1);
    }
    return sequence;
}

// "38:2::r:g:b", with the colour space left empty or given, is the form
// ISO 8613-6 writes; libvterm reads only "38:2:r:g:b".
QByteArray withoutColourSpace(QByteArrayView parameters)
{
    QList<QByteArray> groups = parameters.toByteArray().split(';');
    for (QByteArray &group : groups) {
        QList<QByteArray> parts = group.split(':');
        // Six parts mean a colour space is present: "38:2::10:20:30" splits into 38, 2, an empty
        // part, 10, 20 and 30, and dropping index 2 gives "38:2:10:20:30". A group of five parts
        // is already in the short form and passes through unchanged.
        if (parts.size() == 6 && (parts[0] == "38" || parts[0] == "48" || parts[0] == "58") && parts[1] == "2") {
            parts.removeAt(2);
            group = parts.join(':');
        }
    }
    return groups.join(';');
}

} // namespace

void TerminalScreen::takeControlSequence(QByteArrayView bytes)
{
    const ControlSequence sequence = parsed(bytes);
    const char command = sequence.command;
    // The branches that return early replace libvterm's handling; a sequence that reaches the feed
    // further down is handled by libvterm and then tracked here.
    if (sequence.plain() && command == 'b') {
        repeatLastCharacter(sequence.value(0, 1));
        return;
    }
    if (sequence.leader == '=' && command == 'c' && sequence.intermediates.isEmpty()) {
        reply(QByteArrayLiteral("\x1bP!|00000000\x1b\\"));
        return;
    }
    if (sequence.plain() && command == 'm' && sequence.parameters.contains(':')) {
        feed(QByteArray("\x1b[" + withoutColourSpace(sequence.parameters) + "m"));
        return;
    }
    // In origin mode the row is reported relative to the top margin: with m_scrollTop 4, a cursor
    // on row 9 counted from zero is reported as row 6. Outside origin mode the request goes on to
    // libvterm.
    if ((sequence.plain() || sequence.leader == '?') && command == 'n' && sequence.value(0, 0) == 6 && m_originMode) {
        VTermPos cursor{};
        vterm_state_get_cursorpos(m_state, &cursor);
        const QByteArray position = QByteArray::number(cursor.row - m_scrollTop + 1) + ';' + QByteArray::number(cursor.col + 1);
        reply(sequence.leader == '?' ? QByteArray("\x1b[?" + position + ";1R") : QByteArray("\x1b[" + position + 'R'));
        return;
    }
    // libvterm acts before the tracking does, so the clear for a column switch runs after the
    // modes are in force.
    feed(bytes);
    if (sequence.leader == '?' && sequence.intermediates.isEmpty() && (command == 'h' || command == 'l')) {
        bool columnsSwitched = false;
        // One sequence can carry several modes, as in "CSI ? 3 ; 6 h", so the whole list is
        // searched.
        for (const int mode : sequence.values) {
            m_originMode = mode == 6 ? command == 'h' : m_originMode;
            columnsSwitched = columnsSwitched || mode == 3;
        }
        // The panel keeps its width, but the switch clears as it demands:
        // margins reset, cursor home, screen erased.
        if (columnsSwitched) {
            // This feed does not come back through takeControlSequence, so the tracked margins are
            // reset by hand to match the "CSI r" in it.
            feed("\x1b[r\x1b[H\x1b[2J");
            m_scrollTop = 0;
            m_scrollBottom = -1;
        }
    } else if (sequence.plain() && command == 'r') {
        const int top = sequence.value(0, 1);
        const int bottom = std::min(sequence.value(1, m_rows), m_rows);
        // Margins arrive counted from one with the bottom included, and are kept counted from zero
        // with the bottom excluded: "CSI 5 ; 20 r" gives 4 and 20.
        if (top < bottom) {
            m_scrollTop = top - 1;
            m_scrollBottom = bottom;
        }
    } else if (sequence.leader == 0 && sequence.intermediates == "!" && command == 'p') {
        // A soft reset returns the modes and margins to their defaults but keeps m_savedCursor,
        // unlike resetTracking.
        m_sets = {};
        m_originMode = false;
        m_scrollTop = 0;
        m_scrollBottom = -1;
    } else if (sequence.plain() && sequence.parameters.isEmpty() && command == 's') {
        // The bare form alone is a save: with parameters, the same final byte sets left and right
        // margins.
        saveCursor();
    } else if (sequence.plain() && sequence.parameters.isEmpty() && command == 'u') {
        restoreCursor();
    }
}

// libvterm's own REP neither wraps nor repeats a wide character: the
// character goes in again, as often as asked, up to a screenful.
void TerminalScreen::repeatLastCharacter(int count)
{
    // A zero first code point means there is no character to repeat.
    if (m_lastCharacter[0] == 0)
        return;
    QString character;
    for (const uint32_t codePoint : m_lastCharacter) {
        // The zero ends a shorter character; one that fills the array has no terminator, and the
        // loop's own bound ends it.
        if (codePoint == 0)
            break;
        const char32_t point = codePoint;
        character += QString::fromUcs4(&point, 1);
    }
    // Fed as ordinary text, the copies wrap and take the current pen. An e with a combining acute
    // is three bytes in UTF-8, so three repeats feed nine. On a screen of 24 by 80 the count stops
    // at 1920.
    feed(character.toUtf8().repeated(std::min(count, m_rows * m_cols)));
}

int TerminalScreen::onUnrecognisedSequence(const char *leader, const long args[], int argCount, const char *intermediates,
                                           char command, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    // The space intermediate is what sets these apart from "CSI @" and "CSI A", which insert
    // blanks and move the cursor up. Returning 0 tells libvterm that the sequence was not handled.
    const bool scrollsSideways = !(leader && leader[0]) && intermediates && QByteArrayView(intermediates) == " "
        && (command == '@' || command == 'A');
    if (!scrollsSideways)
        return 0;
    // CSI_ARG_COUNT turns a missing or zero argument into 1.
    const int count = argCount > 0 ? int(CSI_ARG_COUNT(args[0])) : 1;
    // In libvterm's sense a positive value moves the content left and opens blanks at the right
    // edge, which is what '@' asks for.
    self->scrollSideways(command == '@' ? count : -count);
    return 1;
}

// SL and SR move the scroll region's columns; what comes in is blank.
void TerminalScreen::scrollSideways(int rightward)
{
    const int bottom = m_scrollBottom < 0 ? m_rows : std::min(m_scrollBottom, m_rows);
    const VTermRect region{m_scrollTop, bottom, 0, m_cols};
    vterm_scroll_rect(
        region, 0, rightward,
        // libvterm passes the destination first, whatever its header names them.
        [](VTermRect dest, VTermRect src, void *user) { return onMoveRect(dest, src, user); },
        [](VTermRect rect, int selective, void *user) { return onErase(rect, selective, user); }, this);
}

void TerminalScreen::resize(int rows, int cols)
{
    // The buffers change in onResize, which libvterm calls back. At least one row is needed
    // because scrollWhole divides by m_rows.
    vterm_set_size(m_vterm, std::max(rows, 1), std::max(cols, 1));
}

TerminalScreen::Damage TerminalScreen::takeDamage()
{
    // Leaves fresh damage behind, so a change is handed over once.
    return std::exchange(m_damage, Damage{});
}

void TerminalScreen::damageRows(int first, int last)
{
    // Most calls are for a row already damaged: each glyph of a line.
    if (first >= m_damage.firstRow && last <= m_damage.lastRow && m_damage.firstRow >= 0)
        return;
    first = std::max(first, 0);
    last = std::min(last, m_rows - 1);
    if (first > last)
        return;
    // A negative firstRow means no row is damaged yet. The damage is one range, so rows 2 and 10
    // together also cover the rows between them.
    m_damage.firstRow = m_damage.firstRow < 0 ? first : std::min(m_damage.firstRow, first);
    m_damage.lastRow = std::max(m_damage.lastRow, last);
}

// What an erase leaves: no text, in the current pen, as the terminal's
// background-colour erase asks.
VTermScreenCell TerminalScreen::blankCell() const
{
    VTermScreenCell cell{};
    cell.width = 1;
    cell.attrs = m_penAttrs;
    cell.fg = m_penForeground;
    cell.bg = m_penBackground;
    return cell;
}

// Serves rows and columns that a resize or the constructor adds: they take the default colours,
// whatever the pen is at that moment.
VTermScreenCell TerminalScreen::defaultBlank() const
{
    VTermScreenCell cell{};
    cell.width = 1;
    vterm_state_get_default_colors(m_state, &cell.fg, &cell.bg);
    return cell;
}

TerminalScreen::Row TerminalScreen::blankRow(int cols) const
{
    // A usedEnd of 0 says the whole row is plain blanks. Code that changes cells must keep those
    // at or past usedEnd plain, because eraseCells skips them and usedCols trims them unseen.
    return Row{Line(size_t(cols), defaultBlank()), std::vector<unsigned char>(size_t(cols), 0), 0};
}

void TerminalScreen::eraseCells(Row &target, int fromCol, int toCol, bool selective)
{
    fromCol = std::max(fromCol, 0);
    toCol = std::min(toCol, m_cols);
    const VTermScreenCell blank = blankCell();
    const bool plain = isPlainBlank(blank);
    // Past the used end the row is plain blanks already.
    if (plain && !selective)
        toCol = std::min(toCol, std::max(target.usedEnd, fromCol));
    if (fromCol >= toCol)
        return;
    if (selective) {
        for (int col = fromCol; col < toCol; ++col) {
            if (!target.protectedCells[size_t(col)])
                target.cells[size_t(col)] = blank;
        }
    } else {
        fillCells(target.cells.begin() + fromCol, target.cells.begin() + toCol, blank);
        std::fill(target.protectedCells.begin() + fromCol, target.protectedCells.begin() + toCol, 0);
    }
    // Coloured blanks count as used and push the end outwards. A plain erase that reaches the end
    // pulls it back: with usedEnd 12, erasing from column 5 to the edge leaves 5, while erasing 3
    // to 6 leaves 12. A selective erase may have left protected cells standing, so it does not
    // pull the end back.
    if (!plain)
        target.usedEnd = std::max(target.usedEnd, toCol);
    else if (!selective && toCol >= target.usedEnd)
        target.usedEnd = std::min(target.usedEnd, fromCol);
}

void TerminalScreen::pushToScrollback(const Row &row)
{
    Line line;
    if (m_scrollback.size() >= size_t(m_scrollbackLimit)) {
        // The oldest line lends its storage, so a flood allocates nothing per line.
        line = std::move(m_scrollback.front());
        m_scrollback.pop_front();
    }
    // Stored lines have differing lengths; resizeBuffer pads them to the screen width when it
    // takes them back.
    line.assign(row.cells.begin(), row.cells.begin() + std::ptrdiff_t(usedCols(row.cells, row.usedEnd)));
    m_scrollback.push_back(std::move(line));
}

// The whole screen moves in one step: the ring turns and only the rows that
// came in are blanked.
void TerminalScreen::scrollWhole(int downward)
{
    Buffer &active = buffer();
    const int count = std::min(std::abs(downward), m_rows);
    if (downward > 0) {
        // The lines are saved before `top` moves, while row(0) is still the oldest line on screen.
        // The alternate screen adds nothing to the scrollback.
        if (!m_altActive) {
            for (int r = 0; r < count; ++r)
                pushToScrollback(row(r));
        }
        // With 24 rows, top at 22 and a count of 3, the new top is 1. The old top rows are now the
        // last rows on screen, and blanking them reuses their storage.
        active.top = (active.top + count) % m_rows;
        for (int r = m_rows - count; r < m_rows; ++r)
            eraseCells(row(r), 0, m_cols, false);
    } else {
        // Adding m_rows first keeps the dividend from going negative: with 24 rows, top at 1 and a
        // count of 3 give 22.
        active.top = (active.top + m_rows - count) % m_rows;
        for (int r = 0; r < count; ++r)
            eraseCells(row(r), 0, m_cols, false);
    }
    m_damage.scrolled = true;
}

// Full-width rows inside a scroll region trade places; no cell is copied.
void TerminalScreen::moveRows(int startRow, int endRow, int downward)
{
    const int height = endRow - startRow;
    const int count = std::min(std::abs(downward), height);
    if (downward > 0) {
        // Lines leaving a region that starts below row 0 are dropped, since they are not the top
        // of the screen.
        if (startRow == 0 && !m_altActive) {
            for (int r = 0; r < count; ++r)
                pushToScrollback(row(r));
        }
        // With a region of rows 2 to 5 and a count of 1, the swaps are 2-3, 3-4 and 4-5: old row 2
        // ends at 5, where it is erased.
        for (int r = startRow; r + count < endRow; ++r)
            std::swap(row(r), row(r + count));
        for (int r = endRow - count; r < endRow; ++r)
            eraseCells(row(r), 0, m_cols, false);
    } else {
        // Runs from the bottom up, so a row is moved to its place before the one above it needs
        // the slot.
        for (int r = endRow - 1; r - count >= startRow; --r)
            std::swap(row(r), row(r - count));
        for (int r = startRow; r < startRow + count; ++r)
            eraseCells(row(r), 0, m_cols, false);
    }
    damageRows(startRow, endRow - 1);
}

int TerminalScreen::onScrollRect(VTermRect rect, int downward, int rightward, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    // Sideways and part-width moves go cell by cell through moverect and erase.
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != self->m_cols)
        return 0;
    // A scroll of the full screen can turn the ring; a smaller region cannot, because the rows
    // outside it must stay where they are.
    if (rect.start_row == 0 && rect.end_row == self->m_rows)
        self->scrollWhole(downward);
    else
        self->moveRows(rect.start_row, rect.end_row, downward);
    return 1;
}

int TerminalScreen::onMoveRect(VTermRect dest, VTermRect src, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    const int height = dest.end_row - dest.start_row;
    const int width = dest.end_col - dest.start_col;
    // Overlapping rectangles: copy away from the side being written.
    const bool rowsBackward = dest.start_row > src.start_row;
    // When a row shifts right by one, starting at the left would copy the first cell over the
    // second before the second was read, and smear it along the row.
    const bool colsBackward = dest.start_col > src.start_col;
    for (int i = 0; i < height; ++i) {
        const int r = rowsBackward ? height - 1 - i : i;
        Row &to = self->row(dest.start_row + r);
        const Row &from = self->row(src.start_row + r);
        for (int j = 0; j < width; ++j) {
            const int c = colsBackward ? width - 1 - j : j;
            to.cells[size_t(dest.start_col + c)] = from.cells[size_t(src.start_col + c)];
            to.protectedCells[size_t(dest.start_col + c)] = from.protectedCells[size_t(src.start_col + c)];
        }
        // The copied cells are not examined, so the full width is assumed. Too large a value costs
        // some extra filling and trimming; too small a one would let eraseCells leave old text
        // behind.
        to.usedEnd = self->m_cols;
    }
    self->damageRows(dest.start_row, dest.end_row - 1);
    return 1;
}

int TerminalScreen::onErase(VTermRect rect, int selective, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    // Rows are clamped here and columns in eraseCells.
    for (int r = std::max(rect.start_row, 0); r < std::min(rect.end_row, self->m_rows); ++r)
        self->eraseCells(self->row(r), rect.start_col, rect.end_col, selective);
    self->damageRows(rect.start_row, rect.end_row - 1);
    return 1;
}

int TerminalScreen::onPutGlyph(VTermGlyphInfo *info, VTermPos pos, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    if (pos.row < 0 || pos.row >= self->m_rows || pos.col < 0 || pos.col >= self->m_cols)
        return 1;
    Row &target = self->row(pos.row);
    VTermScreenCell &cell = target.cells[size_t(pos.col)];
    // The character is kept for REP as it goes in: a copy of the whole
    // cell's characters per glyph is a library call in a flood.
    int i = 0;
    for (; i < VTERM_MAX_CHARS_PER_CELL && info->chars[i]; ++i)
        cell.chars[i] = self->m_lastCharacter[size_t(i)] = info->chars[i];
    // A cell filled to the maximum has no terminator, so readers of chars must stop at the array's
    // size too.
    if (i < VTERM_MAX_CHARS_PER_CELL)
        cell.chars[i] = self->m_lastCharacter[size_t(i)] = 0;
    cell.width = char(info->width);
    cell.attrs = self->m_penAttrs;
    cell.attrs.dwl = info->dwl;
    cell.attrs.dhl = info->dhl;
    cell.fg = self->m_penForeground;
    cell.bg = self->m_penBackground;
    target.protectedCells[size_t(pos.col)] = info->protected_cell;
    // A glyph of width 2 at column 5 sets the end to at least 7, so the column it spills into
    // counts as used; the inner max gives a glyph of width 0 one column.
    target.usedEnd = std::max(target.usedEnd, std::min(pos.col + std::max(info->width, 1), self->m_cols));
    // The remaining columns of a wide glyph are marked as continuations, stopping at the right
    // edge.
    for (int col = 1; col < info->width && pos.col + col < self->m_cols; ++col)
        target.cells[size_t(pos.col + col)].chars[0] = continuationCell;
    self->damageRows(pos.row, pos.row);
    return 1;
}

int TerminalScreen::onMoveCursor(VTermPos pos, VTermPos oldPos, int visible, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    // The old row needs redrawing to remove the cursor, the new one to show it.
    self->damageRows(oldPos.row, oldPos.row);
    self->damageRows(pos.row, pos.row);
    self->m_cursorRow = pos.row;
    self->m_cursorCol = pos.col;
    self->m_cursorVisible = visible;
    return 1;
}

int TerminalScreen::onInitPen(void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    self->m_penAttrs = {};
    // These colours carry libvterm's default-colour flags, which isPlainBlank tests; a matching
    // RGB value without the flag would not be plain.
    vterm_state_get_default_colors(self->m_state, &self->m_penForeground, &self->m_penBackground);
    return 1;
}

int TerminalScreen::onSetPenAttr(VTermAttr attr, VTermValue *value, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    // The pen applies to glyphs and erases that come later; cells already written keep their own
    // copy of it.
    VTermScreenCellAttrs &pen = self->m_penAttrs;
    switch (attr) {
    case VTERM_ATTR_BOLD: pen.bold = value->boolean; break;
    case VTERM_ATTR_UNDERLINE: pen.underline = unsigned(value->number); break;
    case VTERM_ATTR_ITALIC: pen.italic = value->boolean; break;
    case VTERM_ATTR_BLINK: pen.blink = value->boolean; break;
    case VTERM_ATTR_REVERSE: pen.reverse = value->boolean; break;
    case VTERM_ATTR_STRIKE: pen.strike = value->boolean; break;
    case VTERM_ATTR_FONT: pen.font = unsigned(value->number); break;
    case VTERM_ATTR_FOREGROUND: self->m_penForeground = value->color; break;
    case VTERM_ATTR_BACKGROUND: self->m_penBackground = value->color; break;
    default: return 0;
    }
    return 1;
}

int TerminalScreen::onTermProp(VTermProp prop, VTermValue *value, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE: self->m_cursorVisible = value->boolean; break;
    case VTERM_PROP_ALTSCREEN: self->m_altActive = value->boolean; break;
    case VTERM_PROP_REVERSE: self->m_reverseVideo = value->boolean; break;
    // The mouse mode changes nothing on screen, so it returns before the damage is set.
    case VTERM_PROP_MOUSE: self->m_mouseMode = value->number; return 1;
    default: return 1;
    }
    self->m_damage.scrolled = true;
    return 1;
}

int TerminalScreen::onResize(int rows, int cols, VTermPos *delta, void *user)
{
    auto *self = static_cast<TerminalScreen *>(user);
    // The scrollback trades lines with the primary buffer, and just while that buffer is the one
    // shown.
    self->resizeBuffer(self->m_primary, rows, cols, delta, !self->m_altActive);
    self->resizeBuffer(self->m_alt, rows, cols, self->m_altActive ? delta : nullptr, false);
    self->m_rows = rows;
    self->m_cols = cols;
    self->m_scrollTop = 0;
    self->m_scrollBottom = -1;
    self->m_damage.scrolled = true;
    return 1;
}

// The active buffer keeps the cursor's line on screen: a shrink drops empty
// rows below the cursor first, then moves top rows into the scrollback; a
// growth takes lines back from the scrollback before adding empty rows.
void TerminalScreen::resizeBuffer(Buffer &target, int newRows, int newCols, VTermPos *delta, bool takesScrollback)
{
    target.unwrap();
    std::vector<Row> &rows = target.rows;
    VTermPos cursor{};
    vterm_state_get_cursorpos(m_state, &cursor);
    // With 24 rows and the cursor on row 10, a shrink to 20 drops four empty rows from the bottom.
    // A shrink to 8 can drop rows down to 11, then takes three from the top; delta becomes -3 and
    // the cursor lands on row 7. Without a delta there is no cursor to keep, so empty rows go
    // regardless of it.
    while (int(rows.size()) > newRows && (!delta || int(rows.size()) - 1 > cursor.row) && isEmptyRow(rows.back().cells))
        rows.pop_back();
    while (int(rows.size()) > newRows) {
        if (takesScrollback)
            pushToScrollback(rows.front());
        rows.erase(rows.begin());
        if (delta)
            --delta->row;
    }
    const VTermScreenCell blank = defaultBlank();
    while (int(rows.size()) < newRows) {
        // The newest line comes back first and goes in above the others, which keeps the lines in
        // order; the cursor's delta grows with each one.
        if (takesScrollback && !m_scrollback.empty()) {
            Row popped{std::move(m_scrollback.back()), {}, 0};
            m_scrollback.pop_back();
            // Read before the padding below: a 12-cell line in an 80-column screen keeps usedEnd
            // 12, where the padded size would give 80.
            popped.usedEnd = int(popped.cells.size());
            popped.cells.resize(size_t(newCols), blank);
            popped.protectedCells.assign(size_t(newCols), 0);
            rows.insert(rows.begin(), std::move(popped));
            if (delta)
                ++delta->row;
        } else {
            rows.push_back(blankRow(newCols));
        }
    }
    for (Row &row : rows) {
        // Lines are not wrapped again: a narrower screen cuts off the columns past its edge. Added
        // columns are default blanks, so they may lie past usedEnd.
        row.cells.resize(size_t(newCols), blank);
        row.protectedCells.resize(size_t(newCols), 0);
        row.usedEnd = std::min(row.usedEnd, newCols);
    }
}
