// The F1 windows of the field and the grid editor.
#include "platform/pc.h"
#include "records/field_internal.h"
#include "records/form_editor.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

// Shows the key help of the two editors as boxes of fixed lines. Each entry point passes its own
// table, size and remembered position to help_window, which lets text_box run the window and then
// stores the place where the user left it, so that it opens there the next time.
constexpr int HELP_ATTR = 0x40;  // black on red

// cp437 arrows and the Enter sign
#define L_ "\x1B"
#define R_ "\x1A"
#define U_ "\x18"
#define D_ "\x19"
// Two characters, so a line using it has one blank fewer before the colon than a line with a
// single arrow.
#define ENTER_ "\x1B\xD9"

// A ^ takes the first column, which other lines leave blank, so the key names line up. The table
// has no end marker: help_window passes a fixed count of 11 for both tables.
const char* const FIELD_LINES[] = {
    " " L_ "     : Character left     " R_ "     : Character right",
    " " U_ "     : Previous field     " D_ "     : Next field",
    " " L_ "/BS  : Delete left        Del   : Delete character",
    "^Y     : Erase field       ^L     : Restore field",
    " Home  : First character    End   : Last character",
    "^Home  : First field       ^End   : Last field",
    " PgUp  : Previous record    PgDn  : Next record",
    "^PgUp  : First record      ^PgDn  : Last record",
    " " ENTER_ "    : Accept entry       Ins   : Insert mode on/off",
    " F10   : Confirm entries    Esc   : Cancel or Retreat",
    " Alt-M : Memorandum         Alt-C : Pop-Up Calculator",
};

const char* const GRID_LINES[] = {
    " " L_ "     : Previous field    " R_ "     : Next field",
    "^" L_ "     : Scroll left      ^" R_ "     : Scroll right",
    " " U_ "     : Previous item     " D_ "     : Next item",
    " Home  : Begin screen      End   : End screen",
    "^Home  : First field      ^End   : Last field",
    " PgUp  : Previous page     PgDn  : Next page",
    "^PgUp  : First item       ^PgDn  : Last item",
    "^Y     : Delete item      ^N     : Insert item",
    " " ENTER_ "    : Accept entry      Ins   : Insert mode on/off",
    " F10   : Confirm save      Esc   : Cancel or Retreat",
    " Alt-M : Memorandum        Alt-C : Pop-Up Calculator",
};

// A w x h box at *col, *row; the position follows the user's moves.
void help_window(int16_t* col, int16_t* row, int w, int h, int title_at, const char* const* lines) {
    const TextBox box = {w,
                         h,
                         HELP_ATTR,
                         FRAME_SINGLE,
                         FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW,
                         "Help Messages",
                         title_at,
                         lines,
                         11,
                         3};
    // text_box works on int positions, the stored ones are int16_t, hence the copies.
    int x = *col, y = *row;
    text_box(box, &x, &y);
    *col = static_cast<int16_t>(x);
    *row = static_cast<int16_t>(y);
}

}  // namespace

// The box is 4 cells wider than its longest line: the Enter line has 54 characters here, and 53 in
// the grid table with its box of 57.
void field_help() { help_window(&field_help_col, &field_help_row, 58, 15, 22, FIELD_LINES); }

void grid_help() { help_window(&grid_help_col, &grid_help_row, 57, 15, 24, GRID_LINES); }
