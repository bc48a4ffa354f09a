// Edit field, field navigation and choice list of the installer.
#include "installer/input.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "installer/video.h"
#include "platform/pc.h"

namespace {

// Runs the installer's keyboard dialogs, redrawing before each key is read. edit_field changes the
// caller's buffer in place and returns the key that ended it; the caller hands that key to
// field_navigate, which moves the field index or says the form is done. choice_list stands apart:
// it splits its text into items and keeps its own key loop until a choice or Esc. Columns and rows
// count from 1 here but from 0 in the BIOS cursor calls.
const uint8_t DONE_ATTR = 0x1F;

// Keys that end the editing of a field; Ctrl-Home and Ctrl-End with them, so
// that field_navigate can act on them.
const int FIELD_END_KEYS[] = {KEY_ENTER, KEY_TAB, KEY_ESC, KEY_UP,  KEY_DOWN,      KEY_PGUP,
                              KEY_PGDN,  KEY_F1,  KEY_F2,  KEY_F10, KEY_CTRL_HOME, KEY_CTRL_END};

bool ends_field(int key) {
    for (int k : FIELD_END_KEYS)
        if (k == key) return true;
    return false;
}

// Padding to the full width blanks out what a deletion leaves behind: "AB" in a field of 11 is
// drawn with nine blanks after it.
void show_field(int col, int row, uint8_t attr, int width, const char* text) {
    std::string shown(text);
    shown.resize(width, ' ');
    vid_text(col, row, attr, shown.c_str());
}

void set_cursor_shape(bool inserting) {
    if (inserting)
        bios_cursor_shape(0, 7);
    else
        bios_cursor_shape(6, 7);
}

}  // namespace

int edit_field(int col, int row, uint8_t attr, int width, char type, char* text) {
    int len = int(std::strlen(text));
    // Cuts an overlong text in the caller's own buffer, so that the moves below stay within width
    // + 1 bytes.
    if (len > width) {
        text[width] = '\0';
        len = width;
    }
    int pos = 0;
    for (;;) {
        // Read afresh each round, so a press of Insert shows in the cursor at the next redraw.
        bool inserting = kbd_flags & KF_INSERT;
        set_cursor_shape(inserting);
        show_field(col, row, attr, width, text);
        if (pos > len) pos = len;  // at a full field the cursor rests just right of it
        bios_cursor_set(col - 1 + pos, row - 1);
        int key = bios_key_read();
        // Every edit is already in text by now, so Esc ends the field like Enter and brings no old
        // text back.
        if (ends_field(key)) {
            show_field(col, row, DONE_ATTR, width, text);
            return key;
        }
        switch (key) {
            case KEY_LEFT:
                if (pos > 0) --pos;
                break;
            case KEY_RIGHT:
                if (pos < len) ++pos;
                break;
            case KEY_HOME:
                pos = 0;
                break;
            case KEY_END:
                pos = len;
                break;
            case KEY_BACKSPACE:
                if (pos > 0) {
                    // The count takes the NUL along: "ABC" with pos 2 moves the two bytes "C" and
                    // NUL, giving "AC".
                    std::memmove(text + pos - 1, text + pos, len - pos + 1);
                    --len;
                    --pos;
                }
                break;
            case KEY_DEL:
            case KEY_CTRL_G:
                if (pos < len) {
                    std::memmove(text + pos, text + pos + 1, len - pos);
                    --len;
                }
                break;
            case KEY_CTRL_Y:
                text[0] = '\0';
                len = pos = 0;
                break;
            case KEY_INSERT:
                break;  // the layer has toggled the Insert state
            default:
                if (key < 0x20 || key > 0x7E) break;
                char ch = static_cast<char>(key);
                if (type == EF_UPPER)
                    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                // At the end of the text a character is appended even when overwriting.
                // Overwriting inside the text leaves len alone, so it works in a full field, where
                // inserting is refused.
                if (inserting || pos == len) {
                    if (len >= width) break;  // no room: refused
                    std::memmove(text + pos + 1, text + pos, len - pos + 1);
                    ++len;
                }
                text[pos++] = ch;
                break;
        }
    }
}

int field_navigate(int* current, int count, int key, int finish_key, int cancel_key) {
    if (key == finish_key || key == cancel_key) return 1;
    // Tested after the finishing keys, so a form without fields can still end, and before the
    // remainders below, which would divide by zero.
    if (count <= 0) return 0;
    switch (key) {
        case KEY_ENTER:
        case KEY_DOWN:
            *current = (*current + 1) % count;
            break;
        // Adding count first keeps the remainder from going negative: from 0 of 2 fields, (0 + 2 -
        // 1) % 2 gives 1.
        case KEY_UP:
            *current = (*current + count - 1) % count;
            break;
        case KEY_CTRL_HOME:
            *current = 0;
            break;
        case KEY_CTRL_END:
            *current = count - 1;
            break;
        default:
            break;
    }
    return 0;
}

int choice_list(int col, int row, const char* items) {
    bool vertical = *items == '^';
    if (vertical) ++items;
    std::vector<std::string> list;
    size_t longest = 0;
    // An empty text still yields one empty item, so count is at least 1 and the remainders below
    // are valid.
    for (const char* p = items;;) {
        const char* end = std::strchr(p, ',');
        list.emplace_back(p, end ? size_t(end - p) : std::strlen(p));
        if (list.back().size() > longest) longest = list.back().size();
        if (!end) break;
        p = end + 1;
    }
    int count = int(list.size());
    int width = int(longest) + 2;  // a blank, the item, blanks to longest + 1
    int current = 0;
    bios_cursor_set(0, VIDEO_ROWS);  // hidden
    for (;;) {
        for (int i = 0; i < count; ++i) {
            std::string shown = " " + list[i];
            shown.resize(width, ' ');
            int x = vertical ? col : col + i * width;
            int y = vertical ? row + 2 * i : row;
            vid_text(x, y, i == current ? 0x07 : 0x70, shown.c_str());
        }
        int key = bios_key_read();
        switch (key) {
            case KEY_ESC:
                return KEY_ESC;
            case KEY_ENTER:
                return std::toupper(static_cast<unsigned char>(list[current][0]));
            case KEY_UP:
            case KEY_LEFT:
                current = (current + count - 1) % count;
                break;
            case KEY_DOWN:
            case KEY_RIGHT:
                current = (current + 1) % count;
                break;
            default:
                // toupper is defined only for byte values, so larger key codes are left out. The
                // first match returns at once; items sharing a first letter give the same result.
                if (key > 0 && key < 0x100) {
                    int letter = std::toupper(key);
                    for (const std::string& item : list)
                        if (!item.empty() &&
                            std::toupper(static_cast<unsigned char>(item[0])) == letter)
                            return letter;
                }
                break;
        }
    }
}
