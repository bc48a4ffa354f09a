// The one-cell editors (character, logical) and the memo link.
#include "records/field_internal.h"
#include "records/memo_file.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

// Keys that leave a one-cell field sideways; 0 for any other key.
int sideways(int key) {
    // Backspace is reported as Left; the flag is what tells the two apart afterwards.
    if (key == KEY_BACKSPACE) {
        edit_left_by_backspace = 1;
        return KEY_LEFT;
    }
    return key == KEY_LEFT || key == KEY_RIGHT ? key : 0;
}

// A zero byte shows as a blank. If the descriptor is wider than one cell, put_cells blanks the
// rest, and the cursor stays on the first cell.
void show_cell(const FieldDesc* f, int ch) {
    char text[2] = {static_cast<char>(ch == 0 ? ' ' : ch), '\0'};
    put_cells(f->col, f->row, edit_attr, text, field_cells(f));
    cursor_set(f->col, f->row);
}

}  // namespace

// Works on cur and stores it only on leaving, so Esc needs no undo. A typed character ends the
// edit at once as if Right had been pressed, since there is no second position to go to.
int edit_char(FieldDesc* f) {
    unsigned char* data = static_cast<unsigned char*>(f->data);
    unsigned char orig = data[0];
    unsigned char cur = orig;
    // The start position is of no use with one cell, but the call must still be made: it clears
    // entered_backwards and field_changed.
    editor_begin();
    int key;
    for (;;) {
        show_cell(f, cur);
        key = editor_key();
        if (key == KEY_ESC) return key;
        if (is_exit_key(key)) break;
        if (key >= 32 && key <= 255) {
            cur = static_cast<unsigned char>(key);
            key = KEY_RIGHT;
            break;
        }
        if (int side = sideways(key)) {
            key = side;
            break;
        }
        // Blanking does not leave the field, so ^L can still bring the old character back.
        if (key == KEY_DEL || key == KEY_CTRL_Y)
            cur = ' ';
        else if (key == 0x0C)
            cur = orig;  // ^L
        else
            beep();
    }
    data[0] = cur;
    field_changed = cur != orig;
    return key;
}

// T and Y mean true, F and N false, in either case; such a key ends the edit as Right. Other
// letters beep.
int edit_logical(FieldDesc* f) {
    unsigned char* data = static_cast<unsigned char*>(f->data);
    unsigned char orig = data[0];
    int shown = orig != 0 ? 'T' : 'F';  // ' ' once blanked
    editor_begin();
    int key;
    for (;;) {
        show_cell(f, shown);
        key = editor_key();
        if (key == KEY_ESC) return key;
        if (is_exit_key(key)) break;
        int up = key >= 'a' && key <= 'z' ? key - 32 : key;
        if (up == 'T' || up == 'Y' || up == 'F' || up == 'N') {
            shown = up == 'T' || up == 'Y' ? 'T' : 'F';
            key = KEY_RIGHT;
            break;
        }
        if (int side = sideways(key)) {
            key = side;
            break;
        }
        if (key == KEY_DEL || key == KEY_CTRL_Y)
            shown = ' ';
        else if (key == 0x0C)
            shown = orig != 0 ? 'T' : 'F';  // ^L
        else
            beep();
    }
    // A blanked cell is stored as 0, like F: a value of 1 cleared with Del and left with Enter
    // becomes 0 and counts as changed.
    data[0] = shown == 'T' ? 1 : 0;
    field_changed = data[0] != orig;
    return key;
}

// Moves a cursor over the word shown for the link; the link itself is handed to memo_edit and not
// touched here. Esc needs no test of its own, as is_exit_key covers it and there is no working
// copy to drop.
int edit_memo(FieldDesc* f) {
    uint8_t* link = static_cast<uint8_t*>(f->data);
    int pos = editor_begin() ? 3 : 0;  // over the four letters of "memo"
    for (;;) {
        put_cells(f->col, f->row, edit_attr, "memo", field_cells(f));
        cursor_set(f->col + pos, f->row);
        int key = editor_key();
        if (is_exit_key(key)) return key;
        switch (key) {
            case KEY_ALT_M:
                // Saving the memo ends the field as if the confirm key had been pressed. With
                // another result the cursor stays in the field.
                if (memo_edit(link) == KEY_F10) {  // saved: the link counts as changed
                    field_changed = 1;
                    return confirm_key;
                }
                break;
            case KEY_BACKSPACE:
            case KEY_LEFT:
                // Only at the first letter do these keys leave; further right, Backspace just
                // moves and deletes nothing.
                if (pos == 0) return sideways(key);
                --pos;
                break;
            case KEY_RIGHT:
                if (pos == 3) return key;
                ++pos;
                break;
            case KEY_HOME:
                pos = 0;
                break;
            case KEY_END:
                pos = 3;
                break;
            default:
                beep();
                break;
        }
    }
}
