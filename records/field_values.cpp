// Module values of the field editor, the exit keys, picture checks, the
// previous-value copy and the clearing of records.
#include <cctype>
#include <cstring>

#include "records/dates.h"
#include "records/field_internal.h"
#include "shell/message_box.h"
#include "shell/screen.h"

// Holds the settings and results that the field editors share, and the helpers that work on values
// through their descriptors. Editors ask is_exit_key whether a key ends the edit, and the picture
// editor asks check_picture before it lets the cursor go. prev_value_copy must run before
// prev_value_restore for the same field, because there is a single buffer for all fields.
// clean_fields and clear_fields walk lists that end with a null pointer.
int16_t edit_attr = 0x4F;
int16_t show_attr = 0x1F;
// Read at each key by is_exit_key. Setting another key adds it to the exit keys; F10 stays one
// through the F2 to F10 range.
int16_t confirm_key = KEY_F10;
int16_t entered_backwards = 0;
int16_t field_changed = 0;
// FIELD_MAX + 1 bytes, the longest value with its NUL; stored_len limits copies to that.
char prev_value[256];
int16_t field_help_col = 10;
int16_t field_help_row = 5;

int edit_left_by_backspace = 0;

namespace {

// The same four characters as is_pos in the picture editor. The two must agree, or clearing would
// blank positions the cursor cannot visit.
int is_picture_char(char c) { return c == '!' || c == '9' || c == 'A' || c == 'X'; }

int stored_len(const FieldDesc* f) {
    if (f->type == FT_DATE || f->type == FT_TIME) return 8;
    int len = f->length;
    if (len < 0) len = 0;
    return len > FIELD_MAX ? FIELD_MAX : len;
}

bool one_byte_type(int type) { return type == FT_CHAR || type == FT_LOGICAL || type == FT_CHOICE; }

}  // namespace

// Left and Right are absent because the editors use them to move inside the field and decide
// themselves when they leave it.
int is_exit_key(int key) {
    switch (key) {
        case KEY_ENTER:
        case KEY_ESC:
        case KEY_UP:
        case KEY_DOWN:
        case KEY_PGUP:
        case KEY_PGDN:
        case KEY_CTRL_HOME:
        case KEY_CTRL_END:
        case KEY_CTRL_PGUP:
        case KEY_CTRL_PGDN:
            return 1;
        default:
            return (key >= KEY_F2 && key <= KEY_F10) || key == confirm_key;
    }
}

// Blanks fit everywhere, literals are not compared, and a text shorter than the picture passes.
// With "99/99", "1 /2" is accepted, while "1a" fails at its second character and brings up the
// message.
int check_picture(const char* picture, const char* text) {
    size_t tlen = strlen(text);
    for (size_t i = 0; picture[i] != '\0' && i < tlen; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ' || !is_picture_char(picture[i])) continue;
        bool fits = picture[i] == '9'   ? isdigit(c) != 0
                    : picture[i] == 'A' ? isalpha(c) != 0
                                        : true;
        if (!fits) {
            error_box("Invalid data format.");
            return 0;
        }
    }
    return 1;
}

void prev_value_copy(const FieldDesc* f) {
    if (f->type == FT_MEMO || f->type > FT_CHOICE || f->data == nullptr) return;
    const char* data = static_cast<const char*>(f->data);
    if (one_byte_type(f->type)) {
        prev_value[0] = data[0];
        prev_value[1] = '\0';
        return;
    }
    int len = stored_len(f);
    // Clears len + 1 bytes first, so a short value is followed by zeros up to the full length that
    // the restore copies.
    memset(prev_value, 0, len + 1);
    text_copy_n(prev_value, data, len);
}

void prev_value_restore(FieldDesc* f) {
    if (f->type == FT_MEMO || f->type > FT_CHOICE || f->data == nullptr) return;
    char* data = static_cast<char*>(f->data);
    if (one_byte_type(f->type)) {
        data[0] = prev_value[0];
        return;
    }
    // prev_value holds zero bytes behind the text: all of them go back, so no
    // tail of the refused value stays behind the NUL.
    memcpy(data, prev_value, stored_len(f) + 1);
}

// Zeroes what lies behind the NUL of text and number values in the record: "AB" in a field of
// length 10 has size 11, n 2, and 9 bytes cleared.
void clean_fields(FieldDesc* const* list, void* record, int bytes) {
    char* begin = static_cast<char*>(record);
    char* end = begin + (bytes > 0 ? bytes : 0);
    for (; *list != nullptr; ++list) {
        const FieldDesc* f = *list;
        if ((f->type != FT_TEXT && f->type != FT_NUMBER) || f->length <= 0) continue;
        char* data = static_cast<char*>(f->data);
        // A descriptor may point outside this record; such a field is skipped.
        if (data == nullptr || data < begin || data >= end) continue;
        size_t size = static_cast<size_t>(f->length) + 1;
        // Keeps the clearing of a field near the end inside the record.
        if (size > static_cast<size_t>(end - data)) size = static_cast<size_t>(end - data);
        size_t n = strnlen(data, size);
        if (n < size) memset(data + n, 0, size - n);
    }
}

void clear_fields(FieldDesc* const* list) {
    for (; *list != nullptr; ++list) {
        FieldDesc* f = *list;
        if (f->type < 0 || f->type > FT_CHOICE || f->data == nullptr) continue;
        char* data = static_cast<char*>(f->data);
        const char* pic = field_picture(f);
        switch (f->type) {
            case FT_TEXT:
                // The literals are put in place at once: "99/99" becomes two blanks, a slash and
                // two blanks.
                if (pic != nullptr) {
                    int i = 0;
                    for (; pic[i] != '\0' && i < FIELD_MAX; ++i)
                        data[i] = is_picture_char(pic[i]) ? ' ' : pic[i];
                    data[i] = '\0';
                } else {
                    memset(data, 0, f->length > 0 ? f->length : 0);
                }
                break;
            case FT_CHAR:
                data[0] = ' ';
                break;
            case FT_LOGICAL:
            case FT_CHOICE:
                data[0] = 0;
                break;
            case FT_DATE:
                // Dates and times are not emptied but start with the current day and time.
                strcpy(data, date_to_stored(today_date()));
                break;
            case FT_TIME:
                strcpy(data, now_time());
                break;
            default:  // number, memo link
                memset(data, 0, f->length > 0 ? f->length : 0);
                break;
        }
    }
}
