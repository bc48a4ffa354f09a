// edit_field and the frame every editor shares: cursor, Insert state, F1 and
// the way out of a field.
#include "platform/pc.h"
#include "records/field_internal.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

// Cursor shapes by scan lines: a block while Insert is on, else an underline.
void cursor_shape_insert() { bios_cursor_shape(0, 7); }
void cursor_shape_normal() { bios_cursor_shape(6, 7); }

}  // namespace

int insert_on() { return (kbd_flags & KF_INSERT) != 0; }

// Consumes entered_backwards, so the request to start at the last position serves one editor only;
// the caller must keep the returned 1 or 0, since a second call gives 0.
int editor_begin() {
    int back = entered_backwards != 0;
    entered_backwards = 0;
    field_changed = 0;
    return back;
}

int editor_key() {
    for (;;) {
        // Chosen anew before each key, so a change of the Insert state shows in the cursor at the
        // next read.
        if (insert_on())
            cursor_shape_insert();
        else
            cursor_shape_normal();
        int key = get_key();
        // F1 is handled here and the loop reads on, so no editor gets it as a key.
        if (key != KEY_F1) return key;
        field_help();
    }
}

void editor_end(const FieldDesc* f, int key) {
    show_field(f->col, f->row, show_attr, f);
    if (key == KEY_LEFT) {
        entered_backwards = 1;
        if (edit_left_by_backspace) key_push(KEY_DEL);
    } else {
        edit_left_by_backspace = 0;
    }
}

int edit_field(FieldDesc* f) {
    int cursor = cursor_get();
    // A mark left from an earlier field would make editor_end push a Del on a plain Left.
    edit_left_by_backspace = 0;
    int key = KEY_ENTER;
    switch (f->type) {
        case FT_TEXT:
            key = field_picture(f) != nullptr ? edit_picture_text(f) : edit_free_text(f);
            break;
        case FT_NUMBER:
            key = edit_number(f);
            break;
        case FT_CHAR:
            key = edit_char(f);
            break;
        case FT_LOGICAL:
            key = edit_logical(f);
            break;
        case FT_DATE:
        case FT_TIME:
            key = edit_date_time(f);
            break;
        case FT_MEMO:
            key = edit_memo(f);
            break;
        case FT_CHOICE:
            key = edit_choice(f);
            break;
        default:
            // Leaves before editor_end, so entered_backwards and field_changed keep their earlier
            // values.
            return key;  // nothing to edit
    }
    // Esc reports no change, even if the editor had already set the flag.
    if (key == KEY_ESC) field_changed = 0;
    editor_end(f, key);
    cursor_shape_normal();
    cursor_restore(cursor);
    return key;
}
