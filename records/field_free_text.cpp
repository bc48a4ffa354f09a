// The free-text editor: length L characters shown in width W cells; the value
// scrolls sideways inside its cells.
#include <cstring>

#include "records/field_internal.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

// Edits a text value in a local copy and writes it back when a key other than Esc ends the edit.
// Each round of the loop scrolls until the cursor is visible, draws, then takes a key that changes
// the copy, moves the cursor or ends the loop. The cursor may stand beyond the text, but not
// beyond the last of the L positions. The storage behind f->data must hold L + 1 bytes, since all
// of them are rewritten.
int edit_free_text(FieldDesc* f) {
    char* data = static_cast<char*>(f->data);
    int len_max = f->length < 1 ? 1 : f->length > FIELD_MAX ? FIELD_MAX : f->length;
    int cells = f->width > 0 ? f->width : len_max;
    char orig[FIELD_MAX + 1];
    char t[FIELD_MAX + 2];
    text_copy_n(orig, data, len_max);
    strcpy(t, orig);

    int back = editor_begin();
    int len = static_cast<int>(strlen(t));
    int pos = back ? (len > 0 ? len - 1 : 0) : 0;  // 0-based cursor, 0 .. L - 1
    if (pos > len_max - 1) pos = len_max - 1;
    int scroll = 0;
    int key = 0;
    for (;;) {
        if (pos < scroll) scroll = pos;
        // With 10 cells and scroll 0, position 10 gives scroll 1, so the cursor sits in the last
        // cell.
        if (pos >= scroll + cells) scroll = pos - cells + 1;
        len = static_cast<int>(strlen(t));
        // Right can take the cursor past the text, so scroll may lie behind the NUL.
        put_cells(f->col, f->row, edit_attr, scroll < len ? t + scroll : "", cells);
        cursor_set(f->col + pos - scroll, f->row);

        key = editor_key();
        // Must come before is_exit_key, which also accepts Esc and would lead to the write-back.
        if (key == KEY_ESC) return key;
        if (is_exit_key(key)) break;
        if (key >= 32 && key <= 126) {
            if (insert_on()) {
                // A full text gives up its last character, so the insert cannot grow it beyond
                // len_max.
                if (len >= len_max) t[len_max - 1] = '\0';
                text_insert_char(key, t, pos + 1);
            } else {
                text_put_char(key, t, pos + 1);
            }
            if (pos == len_max - 1) {
                key = KEY_RIGHT;
                break;
            }
            ++pos;
            continue;
        }
        switch (key) {
            case KEY_BACKSPACE:
                if (pos == 0) {
                    edit_left_by_backspace = 1;
                    key = KEY_LEFT;
                    goto done;
                }
                text_delete(t, pos, 1);
                --pos;
                break;
            case KEY_DEL:
                text_delete(t, pos + 1, 1);
                break;
            case KEY_CTRL_Y:
                text_delete(t, pos + 1, len_max);
                break;
            case 0x0C:  // ^L
                strcpy(t, orig);
                break;
            case KEY_HOME:
                pos = 0;
                break;
            case KEY_END:
                // With L = 10, a text of 4 characters gives position 4, a full one gives 9.
                pos = len < len_max ? len : len_max - 1;
                break;
            case KEY_LEFT:
                if (pos == 0) goto done;
                --pos;
                break;
            case KEY_RIGHT:
                if (pos == len_max - 1) goto done;
                ++pos;
                break;
            default:
                beep();
                break;
        }
    }
done:
    // The text, then zero bytes to the end of the field: a shortened value
    // leaves nothing of the old one behind its NUL (keys compare it all).
    memset(data, 0, len_max + 1);
    strcpy(data, t);
    field_changed = strcmp(t, orig) != 0;
    return key;
}
