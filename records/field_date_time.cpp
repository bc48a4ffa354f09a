// Dates and times: edited in their display form through the picture editor,
// until the value is a valid date (or time) or the user presses Esc.
#include <cstring>

#include "records/dates.h"
#include "records/field_internal.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

// Missing digits become zeros; a single digit typed before a separator (or
// the end) is the units digit: "1 /5 /93" -> "01/05/93".
void fill_zeros(const char* text, char* out) {
    strcpy(out, text);
    int n = static_cast<int>(strlen(out));
    for (int i = 1; i < n + 1; ++i) {
        bool before_sep = i == n || out[i] == '/' || out[i] == ':';
        if (before_sep && out[i - 1] == ' ' && i >= 2 && out[i - 2] >= '0' && out[i - 2] <= '9') {
            out[i - 1] = out[i - 2];
            out[i - 2] = ' ';
        }
    }
    for (int i = 0; i < n; ++i)
        if (out[i] == ' ') out[i] = '0';
}

}  // namespace

int edit_date_time(FieldDesc* f) {
    bool date = f->type == FT_DATE;
    const char* pic = date ? "99/99/99" : "99:99:99";
    char* data = static_cast<char*>(f->data);
    char t[9];
    if (strlen(data) >= 8)
        text_copy_n(t, date ? date_to_display(data) : data, 8);
    else
        strcpy(t, date ? "  /  /  " : "  :  :  ");
    char orig[9];
    text_copy_n(orig, data, 8);

    int back = editor_begin();
    for (;;) {
        int key = picture_edit(f->col, f->row, pic, t, back);
        back = 0;
        if (key == KEY_ESC) return key;
        char full[9];
        fill_zeros(t, full);
        if (date ? valid_date(full) : valid_time(full)) {
            strcpy(data, date ? date_to_stored(full) : full);
            field_changed = strcmp(data, orig) != 0;
            return key;
        }
        error_box(date ? "Invalid date" : "Invalid time");
        edit_left_by_backspace = 0;
    }
}
