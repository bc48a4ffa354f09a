/*
 * Gives the master screens their common window, memo key, add-new form and grid frame handling.
 * The caller's noted flag runs through the memo routines: 1 means Alt-M was taken off and is still
 * to be put back, so bind, off, on and unbind must all get the same flag. The add-new form runs
 * inside another form's field check, so it borrows the field editor's global state and hands it
 * back before returning.
 */
#include "masters/master_common.h"

#include <cctype>
#include <cstring>

#include "records/field_editor.h"
#include "records/pick_list.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "shell/memo.h"
#include "shell/screen.h"

namespace {

enum : unsigned char {
    BX_H = 0xC4,  // ─
    BX_V = 0xB3,  // │
};

// One frame line: left corner, then per column its joint (the first column
// the left corner) and fill, then the right corner.
void frame_line(char* out, const int16_t* widths, int n, unsigned char left, unsigned char joint,
                unsigned char right, unsigned char fill) {
    int at = 0;
    for (int c = 0; c < n; ++c) {
        int w = widths[c];
        // A column takes its joint plus w - 1 fill cells, and 2 more bytes are kept for the right
        // corner and the terminator. Columns that no longer fit are dropped, yet the line is still
        // closed. A width must be at least 1, because w - 1 is passed to memset as an unsigned
        // size.
        if (at + w + 2 > MG_LINE_MAX) break;
        out[at++] = static_cast<char>(c == 0 ? left : joint);
        std::memset(out + at, fill, static_cast<size_t>(w - 1));
        at += w - 1;
    }
    out[at++] = static_cast<char>(right);
    out[at] = '\0';
}

}  // namespace

void master_memo_key_off(int* noted) {
    // The flag is set only when a registration was really removed, so master_memo_key_on does not
    // register a key that was not there.
    if (hotkey_unregister(KEY_ALT_M)) *noted = 1;
}

void master_memo_key_on(int* noted) {
    if (*noted) hotkey_register(KEY_ALT_M, 1, memo_hotkey);
    *noted = 0;
}

void master_memo_bind(uint8_t* link, DbFile* owner, int owner_size, int* noted) {
    memo_link = link;
    memo_owner = owner;
    memo_owner_size = owner_size;
    hotkey_register(KEY_ALT_M, 1, memo_hotkey);
    *noted = 0;
}

void master_memo_unbind(int* noted) {
    if (!*noted) hotkey_unregister(KEY_ALT_M);
    *noted = 0;
}

void master_record_screen(const MasterWindow& w, ViewFile* file, ViewDesc* view) {
    int cursor = cursor_get();
    SavedRect under = save_rect(w.col, w.row, w.width + 2, w.height + 1);
    record_screen(file, view, nullptr);
    restore_rect(w.col, w.row, w.width + 2, w.height + 1, under);
    free_rect(under);
    cursor_restore(cursor);
}

void master_before_command(int command, DbFile* file, int* noted) {
    if (command == RS_APPEND || command == RS_UPDATE) remember_position(file);
    if (command == RS_APPEND || command == RS_UPDATE || command == RS_VIEW)
        master_memo_key_off(noted);
}

void master_after_command(int command, int* noted) {
    // Only a View gives the key back here. After an Append or Update the flag stays set and Alt-M
    // stays off until master_memo_key_on or a new bind.
    if (command == RS_VIEW) master_memo_key_on(noted);
}

int master_unique_code(DbFile* file, FieldDesc* code, int record_length, const char* message) {
    if (!check_duplicate_key(file, static_cast<const char*>(code->data), 0, record_length,
                             message))
        return 1;
    prev_value_restore(code);
    return 0;
}

int master_add_new(const MasterForm& form, const char* code) {
    // Called from another form's field check: that form's previous value and
    // change flag are its own.
    char keep_prev[sizeof prev_value];
    std::memcpy(keep_prev, prev_value, sizeof keep_prev);
    int16_t keep_changed = form_changed;
    int16_t keep_editable = form.code->editable;

    const MasterWindow& w = form.window;
    int cursor = cursor_get();
    SavedRect under = save_rect(w.col, w.row, w.width + 2, w.height + 1);
    form.draw();
    clear_fields(form.fields);
    // The code goes in after clear_fields, which would wipe it, and before show_fields, which
    // displays it.
    master_put_code(static_cast<char*>(form.code->data), form.code->length, code);
    show_fields(form.fields);
    if (form.shown) form.shown();
    form.code->editable = 0;
    entered_backwards = 0;

    bool changed = false;
    int key;
    do {
        key = edit_form(form.fields, form.check);
        // Changes are collected over all passes, since edit_form is called again after any key but
        // Esc or confirm_key, and a change from an earlier pass must still count.
        if (form_changed) changed = true;
    } while (key != KEY_ESC && key != confirm_key);
    int added = key == confirm_key && changed ? form.insert() : 0;

    form.code->editable = keep_editable;
    form_changed = keep_changed;
    std::memcpy(prev_value, keep_prev, sizeof keep_prev);
    restore_rect(w.col, w.row, w.width + 2, w.height + 1, under);
    free_rect(under);
    cursor_restore(cursor);
    return added;
}

void master_grid_lines(const int16_t* widths, int n, const char* const* titles, char* top,
                       char* title, char* rule, char* blank, char* bottom) {
    frame_line(top, widths, n, 0xDA, 0xC2, 0xBF, BX_H);
    frame_line(rule, widths, n, 0xC3, 0xC5, 0xB4, BX_H);
    frame_line(blank, widths, n, BX_V, BX_V, BX_V, ' ');
    frame_line(bottom, widths, n, 0xC0, 0xC1, 0xD9, BX_H);
    if (titles == nullptr || title == nullptr) return;
    frame_line(title, widths, n, BX_V, BX_V, BX_V, ' ');
    int at = 0;
    for (int c = 0; c < n && at + widths[c] < MG_LINE_MAX; ++c) {
        int cells = widths[c] - 1;
        int len = static_cast<int>(std::strlen(titles[c]));
        if (len > cells) len = cells;
        // The title is centred in the cells right of the bar, with an odd blank going to the
        // right: 8 letters in a width of 16 leave 7 blanks, 3 before and 4 after.
        std::memcpy(title + at + 1 + (cells - len) / 2, titles[c], static_cast<size_t>(len));
        at += widths[c];
    }
}

// Fills the field to its full width in upper case: "ab" in a width of 4 becomes "AB" and two
// blanks. A null code gives all blanks and a longer one is cut. The field needs width + 1 bytes
// for the terminator.
void master_put_code(char* field, int width, const char* code) {
    int i = 0;
    for (; code != nullptr && code[i] != '\0' && i < width; ++i)
        field[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(code[i])));
    for (; i < width; ++i) field[i] = ' ';
    field[width] = '\0';
}
