// The window listing the memorandum's editing keys (F1 in the editor).
#include "shell/keyboard.h"
#include "shell/memo.h"
#include "shell/screen.h"

int memo_help_col = 9;
int memo_help_row = 5;

namespace {

enum : int {
    HELP_ATTR = 0x40,  // black on red
    HELP_WIN_W = 59,   // frame
    HELP_WIN_H = 15,
    HELP_SAVE_W = 61,  // frame and shadow
    HELP_SAVE_H = 16,
};

// 0x1B, 0x1A, 0x18 and 0x19 are the cp437 arrows left, right, up and down.
const char* const HELP_LINES[] = {
    " \x1B/^S    : Character left   \x1A/^D    : Character right",
    " \x18/^E    : Previous line    \x19/^X    : Next line",
    "^W       : Scroll up       ^Z       : Scroll down",
    " Home    : Begin line       End     : End line",
    " PgUp/^R : Previous page    PgDn/^C : Next page",
    "^Home    : Top window      ^End     : Bottom window",
    "^PgUp    : First line      ^PgDn    : Last line",
    " BS/^H   : Delete left      Del/^G  : Delete character",
    "^T       : Delete to end   ^BS      : Delete to begin",
    "^Y       : Delete line     ^N       : Insert line",
    " F10     : Confirm entry    Esc     : Cancel or Retreat",
};

}  // namespace

void memo_help() {
    const int cursor = cursor_get();
    cursor_hide();
    SavedRect saved = save_rect(memo_help_col, memo_help_row, HELP_SAVE_W, HELP_SAVE_H);
    explode_frame(memo_help_col, memo_help_row, HELP_WIN_W, HELP_WIN_H, HELP_ATTR, FRAME_SINGLE,
                  FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW);
    put_text(memo_help_col + 23, memo_help_row + 1, HELP_ATTR, "Help messages");
    int r = 0;
    for (const char* text : HELP_LINES) {
        put_text(memo_help_col + 2, memo_help_row + 3 + r, HELP_ATTR, "%s", text);
        r++;
    }

    for (;;) {
        const int key = get_key();
        if (key == KEY_ESC) break;
        const int arrow = key == KEY_LEFT || key == KEY_RIGHT || key == KEY_UP || key == KEY_DOWN;
        if ((kbd_flags & KF_SCROLL) && arrow) {
            move_window(key, &memo_help_col, &memo_help_row, HELP_SAVE_W, HELP_SAVE_H, 1, saved);
        } else {
            beep();
        }
    }

    restore_rect(memo_help_col, memo_help_row, HELP_SAVE_W, HELP_SAVE_H, saved);
    free_rect(saved);
    cursor_restore(cursor);
}
