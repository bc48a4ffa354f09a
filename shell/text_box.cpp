// The movable box of text lines: the help windows of the menu, the editors
// and the memorandum.
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

void text_box(const TextBox& b, int* col, int* row) {
    int cursor = cursor_get();
    cursor_hide();
    SavedRect saved = save_rect(*col, *row, b.w + 2, b.h + 1);
    explode_frame(*col, *row, b.w, b.h, b.attr, b.frame, b.flags);
    put_text(*col + b.title_col, *row + 1, b.attr, "%s", b.title);
    for (int i = 0; i < b.count; ++i)
        put_text(*col + 2, *row + b.first_row + i, b.attr, "%s", b.lines[i]);
    for (;;) {
        int key = get_key();
        if (key == KEY_ESC) break;
        if (!scroll_move(key, col, row, b.w + 2, b.h + 1, saved)) beep();
    }
    restore_rect(*col, *row, b.w + 2, b.h + 1, saved);
    free_rect(saved);
    cursor_restore(cursor);
}
