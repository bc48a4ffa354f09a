// The number editor: the value is edited in its display form (format_number)
// with the cursor on the picture's "9" positions; leaving keeps only digits,
// "." and "-".
#include <cstring>

#include "records/field_internal.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

struct Number {
    const char* pic;
    int n;    // width of the picture and the working text
    int dot;  // the picture's last ".", or -1
};

bool is_nine(const Number& m, int i) { return i >= 0 && i < m.n && m.pic[i] == '9'; }

int next_nine(const Number& m, int i) {
    for (++i; i < m.n; ++i)
        if (is_nine(m, i)) return i;
    return -1;
}

int prev_nine(const Number& m, int i) {
    for (--i; i >= 0; --i)
        if (is_nine(m, i)) return i;
    return -1;
}

// The "9" positions that move together with i: those of its side of the
// decimal point, from i to the end of that side. Commas stay in place.
int side_end(const Number& m, int i) { return m.dot >= 0 && i < m.dot ? m.dot : m.n; }

void shift_right(const Number& m, char* t, int i) {
    int end = side_end(m, i);
    int to = -1;
    for (int k = i; k >= 0 && k < end; k = next_nine(m, k)) to = k;
    for (int k = to; k > i;) {
        int from = prev_nine(m, k);
        t[k] = t[from];
        k = from;
    }
}

void shift_left(const Number& m, char* t, int i) {
    int end = side_end(m, i);
    int k = i;
    for (int next = next_nine(m, k); next >= 0 && next < end; next = next_nine(m, k)) {
        t[k] = t[next];
        k = next;
    }
    t[k] = ' ';
}

// Digits, "." and "-" of text, in order.
void keep_number_chars(const char* text, char* out, int max) {
    int n = 0;
    for (; *text != '\0' && n < max; ++text)
        if ((*text >= '0' && *text <= '9') || *text == '.' || *text == '-') out[n++] = *text;
    out[n] = '\0';
}

// The working text of a value: its display with a leading "$" on the first
// position; an empty value shows the picture's point and nothing else.
void working_text(const Number& m, int width, int decimals, const char* value, char* t) {
    bool dollar = m.pic[0] == '$';
    if (value[0] != '\0') {
        text_copy_n(t, format_number(dollar ? -1 : width, decimals, m.pic, value), m.n);
        return;
    }
    text_copy_n(t, format_number(dollar ? -1 : width, decimals, m.pic, "0"), m.n);
    for (char* c = t; *c != '\0'; ++c)
        if (*c >= '0' && *c <= '9') *c = ' ';
}

}  // namespace

int edit_number(FieldDesc* f) {
    char* data = static_cast<char*>(f->data);
    int width = f->length < 1 ? 1 : f->length > FIELD_MAX ? FIELD_MAX : f->length;
    int decimals = f->width;
    char pic[FIELD_MAX + 1];
    if (field_picture(f) != nullptr) {
        text_copy_n(pic, field_picture(f), FIELD_MAX);
    } else {  // width characters, "9"s with a "." before the last `decimals`
        int whole = decimals > 0 && decimals < width ? width - decimals - 1 : width;
        memset(pic, '9', width);
        if (whole < width) pic[whole] = '.';
        pic[width] = '\0';
    }
    Number m{pic, static_cast<int>(strlen(pic)), -1};
    const char* dot = strrchr(pic, '.');
    if (dot != nullptr) m.dot = static_cast<int>(dot - pic);

    char t[FIELD_MAX + 1];
    working_text(m, width, decimals, data, t);
    char start[FIELD_MAX + 1];
    strcpy(start, t);

    int first = is_nine(m, 0) ? 0 : next_nine(m, 0);
    int last = is_nine(m, m.n - 1) ? m.n - 1 : prev_nine(m, m.n - 1);
    int back = editor_begin();
    int pos = back ? last : first;
    bool typed = false;
    bool moved = false;
    int key = 0;
    for (;;) {
        put_cells(f->col, f->row, edit_attr, t, m.n);
        cursor_set(f->col + (pos >= 0 ? pos : 0), f->row);
        key = editor_key();
        if (key == KEY_ESC) return key;
        if (is_exit_key(key)) break;
        if (pos < 0) {  // no digit positions at all
            if (key == KEY_LEFT || key == KEY_BACKSPACE) {
                edit_left_by_backspace = key == KEY_BACKSPACE;
                key = KEY_LEFT;
                break;
            }
            if (key == KEY_RIGHT) break;
            beep();
            continue;
        }
        int was = pos;
        switch (key) {
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7':
            case '8':
            case '9':
            case '-': {
                if (insert_on()) shift_right(m, t, pos);
                t[pos] = static_cast<char>(key);
                typed = true;
                int next = next_nine(m, pos);
                if (next < 0) {
                    key = KEY_RIGHT;
                    goto leave;
                }
                pos = next;
                break;
            }
            case '.': {
                if (m.dot < 0 || pos > m.dot) {
                    beep();
                    break;
                }
                // The integer part ends here: drop what lies between the cursor
                // and the point, then show the number again.
                char joined[FIELD_MAX + 1];
                char digits[FIELD_MAX + 1];
                memcpy(joined, t, pos);
                strcpy(joined + pos, t + m.dot);
                keep_number_chars(joined, digits, FIELD_MAX);
                working_text(m, width, decimals, digits, t);
                typed = true;
                int next = next_nine(m, m.dot);
                if (next >= 0) pos = next;
                break;
            }
            case KEY_BACKSPACE: {
                int prev = prev_nine(m, pos);
                if (prev < 0) {
                    edit_left_by_backspace = 1;
                    key = KEY_LEFT;
                    goto leave;
                }
                pos = prev;
                shift_left(m, t, pos);
                typed = true;
                break;
            }
            case KEY_DEL:
                shift_left(m, t, pos);
                typed = true;
                break;
            case KEY_CTRL_Y:
                for (int i = pos; i >= 0; i = next_nine(m, i)) t[i] = ' ';
                typed = true;
                break;
            case 0x0C:  // ^L
                strcpy(t, start);
                typed = moved = false;
                break;
            case KEY_HOME:
                pos = first;
                break;
            case KEY_END:
                pos = last;
                break;
            case KEY_LEFT: {
                int prev = prev_nine(m, pos);
                if (prev < 0) goto leave;
                pos = prev;
                break;
            }
            case KEY_RIGHT: {
                int next = next_nine(m, pos);
                if (next < 0) goto leave;
                pos = next;
                break;
            }
            default:
                beep();
                break;
        }
        if (pos != was && !typed) moved = true;
    }
leave:
    // Untouched, the stored text stays exactly as it was. Enter keeps what
    // lies left of the cursor: the cell under it and everything after go, so
    // what is stored is what was typed.
    if (!typed && !(moved && key == KEY_ENTER)) return key;
    if (key == KEY_ENTER && pos >= 0) t[pos] = '\0';
    memset(data, 0, width + 1);  // nothing of the old value behind the NUL
    keep_number_chars(t, data, width);
    field_changed = 1;
    return key;
}
