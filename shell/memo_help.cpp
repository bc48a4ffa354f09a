// The window listing the memorandum's editing keys (F1 in the editor).
#include "shell/memo.h"
#include "shell/message_box.h"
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
    static const TextBox box = {HELP_WIN_W,
                                HELP_WIN_H,
                                HELP_ATTR,
                                FRAME_SINGLE,
                                FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW,
                                "Help messages",
                                23,
                                HELP_LINES,
                                static_cast<int>(sizeof HELP_LINES / sizeof HELP_LINES[0]),
                                3};
    text_box(box, &memo_help_col, &memo_help_row);
}
