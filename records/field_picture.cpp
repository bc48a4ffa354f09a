// The picture editor: the cursor visits the picture positions ("!", "9",
// "A", "X") only; literals stay in place. Also the engine of the date and
// time editors.
#include <cctype>
#include <cstring>

#include "records/field_internal.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

bool is_pos(const char* pic, int i) {
    char c = pic[i];
    return c == '!' || c == '9' || c == 'A' || c == 'X';
}

int next_pos(const char* pic, int n, int i) {
    for (++i; i < n; ++i)
        if (is_pos(pic, i)) return i;
    return -1;
}

int prev_pos(const char* pic, int i) {
    for (--i; i >= 0; --i)
        if (is_pos(pic, i)) return i;
    return -1;
}

// The last position of the run of picture positions that holds i.
int run_end(const char* pic, int n, int i) {
    while (i + 1 < n && is_pos(pic, i + 1)) ++i;
    return i;
}

// The character as it goes into picture position i, or -1 when it does not fit.
int fit_char(char pc, int key) {
    if (key < 32 || key > 255 || key == 127) return -1;
    unsigned char c = static_cast<unsigned char>(key);
    if (c == ' ') return c;
    switch (pc) {
        case '9':
            return isdigit(c) ? c : -1;
        case 'A':
            return isalpha(c) ? c : -1;
        case '!':
            return toupper(c);
        default:
            return c;
    }
}

}  // namespace

int picture_edit(int col, int row, const char* pic, char* text, int start_end) {
    int n = static_cast<int>(strlen(pic));
    char orig[FIELD_MAX + 1];
    text_copy_n(orig, text, FIELD_MAX);
    int first = is_pos(pic, 0) ? 0 : next_pos(pic, n, 0);
    int last = n > 0 && is_pos(pic, n - 1) ? n - 1 : prev_pos(pic, n - 1);
    int pos = first;
    if (start_end) {  // on the last character typed, so that a pushed Del removes it
        for (int i = last; i >= 0 && i >= first; i = prev_pos(pic, i))
            if (text[i] != ' ') {
                pos = i;
                break;
            }
    }

    for (;;) {
        put_cells(col, row, edit_attr, text, n);
        cursor_set(col + (pos >= 0 ? pos : 0), row);
        int key = editor_key();
        int leave = 0;
        bool backspace = false;
        if (key == KEY_ESC) {
            strcpy(text, orig);
            return key;
        }
        if (is_exit_key(key)) {
            leave = key;
        } else if (pos < 0) {  // a picture of literals only
            if (key == KEY_LEFT || key == KEY_BACKSPACE)
                leave = KEY_LEFT;
            else if (key == KEY_RIGHT)
                leave = KEY_RIGHT;
            else
                beep();
            backspace = key == KEY_BACKSPACE;
        } else if (key >= 32 && key <= 255) {
            int c = fit_char(pic[pos], key);
            if (c < 0) {
                beep();
                continue;
            }
            if (insert_on()) {
                int end = run_end(pic, n, pos);
                memmove(text + pos + 1, text + pos, end - pos);
            }
            text[pos] = static_cast<char>(c);
            int next = next_pos(pic, n, pos);
            if (next < 0)
                leave = KEY_RIGHT;
            else
                pos = next;
        } else {
            switch (key) {
                case KEY_BACKSPACE: {
                    int prev = prev_pos(pic, pos);
                    if (prev < 0) {
                        leave = KEY_LEFT;
                        backspace = true;
                        break;
                    }
                    pos = prev;
                }
                    [[fallthrough]];
                case KEY_DEL: {  // close the gap within the run, a blank at its end
                    int end = run_end(pic, n, pos);
                    memmove(text + pos, text + pos + 1, end - pos);
                    text[end] = ' ';
                    break;
                }
                case KEY_CTRL_Y:
                    for (int i = pos; i >= 0; i = next_pos(pic, n, i)) text[i] = ' ';
                    break;
                case 0x0C:  // ^L
                    strcpy(text, orig);
                    break;
                case KEY_HOME:
                    pos = first;
                    break;
                case KEY_END: {  // after the last non-blank character
                    int at = first;
                    for (int i = last; i >= first; i = prev_pos(pic, i))
                        if (text[i] != ' ') {
                            int next = next_pos(pic, n, i);
                            at = next < 0 ? i : next;
                            break;
                        }
                    pos = at;
                    break;
                }
                case KEY_LEFT: {
                    int prev = prev_pos(pic, pos);
                    if (prev < 0)
                        leave = KEY_LEFT;
                    else
                        pos = prev;
                    break;
                }
                case KEY_RIGHT: {
                    int next = next_pos(pic, n, pos);
                    if (next < 0)
                        leave = KEY_RIGHT;
                    else
                        pos = next;
                    break;
                }
                default:
                    beep();
                    break;
            }
        }
        if (leave == 0) continue;
        // The value must fit its picture before the cursor may go; a refused
        // key is dropped and the cursor stays where it is, inside the field.
        if (!check_picture(pic, text)) continue;
        if (backspace) edit_left_by_backspace = 1;
        return leave;
    }
}

int edit_picture_text(FieldDesc* f) {
    const char* pic = field_picture(f);
    char* data = static_cast<char*>(f->data);
    int n = static_cast<int>(strlen(pic));
    if (n > FIELD_MAX) n = FIELD_MAX;
    if (f->length > 0 && n > f->length) n = f->length;  // never past the value's storage
    // The value as long as the picture: the picture's literals with the
    // stored characters over them (an empty value gets blank positions).
    char t[FIELD_MAX + 1];
    int dlen = static_cast<int>(strlen(data));
    for (int i = 0; i < n; ++i) t[i] = i < dlen ? data[i] : is_pos(pic, i) ? ' ' : pic[i];
    t[n] = '\0';
    char start[FIELD_MAX + 1];
    strcpy(start, t);
    char p[FIELD_MAX + 1];
    text_copy_n(p, pic, n);

    int back = editor_begin();
    int key = picture_edit(f->col, f->row, p, t, back);
    if (key == KEY_ESC) return key;
    if (f->length > n) memset(data + n, 0, f->length + 1 - n);  // nothing behind the NUL
    strcpy(data, t);
    field_changed = strcmp(t, start) != 0;
    return key;
}
