// The libvterm functions the terminal calls, each loading the library at the
// first call and handing on to it: the program does not link libvterm, so a
// start that opens no terminal never loads it.

#include "Platform/LazyModule.h"

#include <vterm.h>

// Names the library in one place. The wrappers bear the names and parameters declared in
// `vterm.h`, so callers need no change; a differing parameter list would define an overload and
// leave the declared function undefined at link time. Wrappers with a result have no `return` of
// their own, so the expansion must supply it.
#define ZORVATH_VTERM_CALL(name, ...) ZORVATH_FIRST_USE_CALL(ZORVATH_VTERM_LIBRARY, name, __VA_ARGS__)

// The first of these calls a new `TerminalSession` makes, so opening a terminal is what loads the
// library.
VTerm *vterm_new(int rows, int cols) { ZORVATH_VTERM_CALL(vterm_new, rows, cols); }

// `TerminalSession` passes this as the deleter of its `VTerm` pointer.
void vterm_free(VTerm *vt) { ZORVATH_VTERM_CALL(vterm_free, vt); }

void vterm_get_size(const VTerm *vt, int *rowsp, int *colsp) { ZORVATH_VTERM_CALL(vterm_get_size, vt, rowsp, colsp); }

void vterm_set_size(VTerm *vt, int rows, int cols) { ZORVATH_VTERM_CALL(vterm_set_size, vt, rows, cols); }

void vterm_set_utf8(VTerm *vt, int is_utf8) { ZORVATH_VTERM_CALL(vterm_set_utf8, vt, is_utf8); }

size_t vterm_input_write(VTerm *vt, const char *bytes, size_t len)
{
    ZORVATH_VTERM_CALL(vterm_input_write, vt, bytes, len);
}

void vterm_output_set_callback(VTerm *vt, VTermOutputCallback *func, void *user)
{
    ZORVATH_VTERM_CALL(vterm_output_set_callback, vt, func, user);
}

void vterm_keyboard_unichar(VTerm *vt, uint32_t c, VTermModifier mod)
{
    ZORVATH_VTERM_CALL(vterm_keyboard_unichar, vt, c, mod);
}

void vterm_keyboard_key(VTerm *vt, VTermKey key, VTermModifier mod) { ZORVATH_VTERM_CALL(vterm_keyboard_key, vt, key, mod); }

void vterm_keyboard_start_paste(VTerm *vt) { ZORVATH_VTERM_CALL(vterm_keyboard_start_paste, vt); }

void vterm_keyboard_end_paste(VTerm *vt) { ZORVATH_VTERM_CALL(vterm_keyboard_end_paste, vt); }

void vterm_mouse_move(VTerm *vt, int row, int col, VTermModifier mod)
{
    ZORVATH_VTERM_CALL(vterm_mouse_move, vt, row, col, mod);
}

void vterm_mouse_button(VTerm *vt, int button, bool pressed, VTermModifier mod)
{
    ZORVATH_VTERM_CALL(vterm_mouse_button, vt, button, pressed, mod);
}

// The state belongs to the `VTerm` and is freed with it, so callers must not free it or use it
// afterwards.
VTermState *vterm_obtain_state(VTerm *vt) { ZORVATH_VTERM_CALL(vterm_obtain_state, vt); }

void vterm_state_reset(VTermState *state, int hard) { ZORVATH_VTERM_CALL(vterm_state_reset, state, hard); }

// libvterm keeps the pointer to the table, not a copy, so the table must live as long as the state
// uses it.
void vterm_state_set_callbacks(VTermState *state, const VTermStateCallbacks *callbacks, void *user)
{
    ZORVATH_VTERM_CALL(vterm_state_set_callbacks, state, callbacks, user);
}

void vterm_state_set_unrecognised_fallbacks(VTermState *state, const VTermParserCallbacks *fallbacks, void *user)
{
    ZORVATH_VTERM_CALL(vterm_state_set_unrecognised_fallbacks, state, fallbacks, user);
}

void vterm_state_get_cursorpos(const VTermState *state, VTermPos *cursorpos)
{
    ZORVATH_VTERM_CALL(vterm_state_get_cursorpos, state, cursorpos);
}

void vterm_state_get_default_colors(const VTermState *state, VTermColor *default_fg, VTermColor *default_bg)
{
    ZORVATH_VTERM_CALL(vterm_state_get_default_colors, state, default_fg, default_bg);
}

// Overwrites `col` itself, so a caller that still needs the indexed colour has to pass a copy.
void vterm_state_convert_color_to_rgb(const VTermState *state, VTermColor *col)
{
    ZORVATH_VTERM_CALL(vterm_state_convert_color_to_rgb, state, col);
}

// Needs no `VTerm`: it breaks the scroll into calls of the two callbacks. Scrolling 24 full rows
// by 3 moves 21 and erases 3; a distance as large as the rectangle only erases.
void vterm_scroll_rect(VTermRect rect, int downward, int rightward,
                       int (*moverect)(VTermRect src, VTermRect dest, void *user),
                       int (*eraserect)(VTermRect rect, int selective, void *user), void *user)
{
    ZORVATH_VTERM_CALL(vterm_scroll_rect, rect, downward, rightward, moverect, eraserect, user);
}
