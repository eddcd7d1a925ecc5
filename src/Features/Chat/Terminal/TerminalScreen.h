#pragma once

#include "TerminalSequenceScanner.h"

#include <array>
#include <deque>
#include <optional>
#include <vector>

#include <vterm.h>

// The screen and scrollback a terminal's state machine writes into. Rows are
// kept in a ring, so a scroll of the whole screen (every line of a flood)
// turns the ring and blanks one row instead of moving every cell; a scrolled
// off line goes to the scrollback without its plain blank end. Output goes
// in through `write`, which handles first what libvterm 0.1 lacks or gets
// wrong: REP, SL and SR, DA3, the colon form of truecolour, the cursor
// report in origin mode, the character sets a saved cursor keeps, and the
// clear that a switch of columns demands.
class TerminalScreen
{
public:
    using Line = std::vector<VTermScreenCell>;
    // The first character of the cell a wide character covers on its right.
    static constexpr uint32_t continuationCell = 0xFFFFFFFFu;

    // Rows changed since the last `takeDamage`; `scrolled` means every row moved.
    struct Damage
    {
        int firstRow = -1;
        int lastRow = -1;
        bool scrolled = false;
        bool isEmpty() const { return firstRow < 0 && !scrolled; }
    };

    TerminalScreen(VTerm *vterm, int scrollbackLimit);
    TerminalScreen(const TerminalScreen &) = delete;
    TerminalScreen &operator=(const TerminalScreen &) = delete;

    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    // Grows by popping scrollback into the top, shrinks by pushing the top into it.
    void resize(int rows, int cols);
    void reset();
    // Feeds the terminal's output to the state machine.
    void write(QByteArrayView bytes);
    // Where the screen's own replies go, as libvterm's go to its output.
    void setReplySink(VTermOutputCallback *sink, void *user);

    const VTermScreenCell &cell(int row, int col) const { return rowCells(row)[size_t(col)]; }
    // Cells of the row from here on are plain blanks.
    int usedEnd(int row) const
    {
        const Buffer &active = buffer();
        return active.rows[active.index(row)].usedEnd;
    }
    const std::deque<Line> &scrollback() const { return m_scrollback; }
    bool reverseVideo() const { return m_reverseVideo; }
    int cursorRow() const { return m_cursorRow; }
    int cursorCol() const { return m_cursorCol; }
    bool cursorVisible() const { return m_cursorVisible; }
    // The mouse events the program asked for: a VTERM_PROP_MOUSE_* value.
    int mouseMode() const { return m_mouseMode; }
    Damage takeDamage();

private:
    struct Row
    {
        Line cells;
        std::vector<unsigned char> protectedCells;
        // Cells from here on are plain blanks, so a flood of short lines
        // never looks at the rest of the row.
        int usedEnd = 0;
    };

    static int onPutGlyph(VTermGlyphInfo *info, VTermPos pos, void *user);
    static int onMoveCursor(VTermPos pos, VTermPos oldPos, int visible, void *user);
    static int onScrollRect(VTermRect rect, int downward, int rightward, void *user);
    static int onMoveRect(VTermRect dest, VTermRect src, void *user);
    static int onErase(VTermRect rect, int selective, void *user);
    static int onInitPen(void *user);
    static int onSetPenAttr(VTermAttr attr, VTermValue *value, void *user);
    static int onTermProp(VTermProp prop, VTermValue *value, void *user);
    static int onResize(int rows, int cols, VTermPos *delta, void *user);
    static int onUnrecognisedSequence(const char *leader, const long args[], int argCount, const char *intermediates,
                                      char command, void *user);

    // What a saved cursor keeps beside what libvterm keeps itself.
    struct CharacterSets
    {
        std::array<char, 4> designated{};
        char shift = 0x0f;
    };
    struct SavedCursor
    {
        CharacterSets sets;
        bool originMode = false;
    };

    void feed(QByteArrayView bytes);
    void reply(const QByteArray &bytes);
    void takeSequence(TerminalSequenceScanner::Kind kind, QByteArrayView bytes);
    void takeEscape(QByteArrayView bytes);
    void takeControlSequence(QByteArrayView bytes);
    void saveCursor();
    void restoreCursor();
    void repeatLastCharacter(int count);
    void scrollSideways(int rightward);
    void resetTracking();

    // Rows in a ring: screen row r is rows[(top + r) % rows.size()].
    struct Buffer
    {
        std::vector<Row> rows;
        int top = 0;
        size_t index(int row) const;
        void unwrap();
    };

    Buffer &buffer() { return m_altActive ? m_alt : m_primary; }
    const Buffer &buffer() const { return m_altActive ? m_alt : m_primary; }
    Row &row(int row);
    const Line &rowCells(int row) const;
    VTermScreenCell blankCell() const;
    VTermScreenCell defaultBlank() const;
    void eraseCells(Row &target, int fromCol, int toCol, bool selective);
    void pushToScrollback(const Row &row);
    void scrollWhole(int downward);
    void moveRows(int startRow, int endRow, int downward);
    void damageRows(int first, int last);
    void resizeBuffer(Buffer &target, int newRows, int newCols, VTermPos *delta, bool takesScrollback);
    Row blankRow(int cols) const;

    VTerm *m_vterm;
    VTermState *m_state;
    int m_scrollbackLimit;
    int m_rows;
    int m_cols;
    Buffer m_primary;
    Buffer m_alt;
    bool m_altActive = false;
    std::deque<Line> m_scrollback;
    VTermScreenCellAttrs m_penAttrs{};
    VTermColor m_penForeground{};
    VTermColor m_penBackground{};
    bool m_reverseVideo = false;
    int m_cursorRow = 0;
    int m_cursorCol = 0;
    bool m_cursorVisible = true;
    int m_mouseMode = VTERM_PROP_MOUSE_NONE;
    Damage m_damage;
    TerminalSequenceScanner m_scanner;
    VTermOutputCallback *m_replySink = nullptr;
    void *m_replyUser = nullptr;
    std::array<uint32_t, VTERM_MAX_CHARS_PER_CELL> m_lastCharacter{};
    CharacterSets m_sets;
    std::optional<SavedCursor> m_savedCursor;
    bool m_originMode = false;
    int m_scrollTop = 0;
    // One past the region's last row; -1 for the screen's end.
    int m_scrollBottom = -1;
};

// Inline, with no division: these run for every character of a flood.
inline size_t TerminalScreen::Buffer::index(int row) const
{
    const int at = top + row;
    return size_t(at >= int(rows.size()) ? at - int(rows.size()) : at);
}

inline TerminalScreen::Row &TerminalScreen::row(int row)
{
    Buffer &active = buffer();
    return active.rows[active.index(row)];
}

inline const TerminalScreen::Line &TerminalScreen::rowCells(int row) const
{
    const Buffer &active = buffer();
    return active.rows[active.index(row)].cells;
}
