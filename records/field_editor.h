// The field editor: one line editor per kind of value, the display of values
// through their descriptors, and number pictures.
//
// A screen describes each value it shows by a static FieldDesc; forms, grid
// columns, pick-list columns and query fields are NULL-terminated arrays of
// pointers to them (FieldDesc* list[] = {&a, &b, nullptr}). The descriptor
// must outlive every call that is given it; the value it points to stays
// owned by the caller (normally it lies inside a record buffer).
//
// Stored form of the values, by type:
//
//   FT_TEXT     NUL-terminated text, length + 1 bytes; with a picture exactly
//               as long as the picture, literal characters included
//   FT_NUMBER   NUL-terminated decimal text (digits, "-", "."), length + 1 bytes
//   FT_CHAR     one byte
//   FT_LOGICAL  one byte, 0 or 1, shown "F" or "T"
//   FT_DATE     stored date "yy/mm/dd", 9 bytes (records/dates.h)
//   FT_TIME     "hh:mm:ss", 9 bytes
//   FT_MEMO     4-byte link to a MEMO.DAT record, shown "memo" (records/memo_file.h)
//   FT_CHOICE   one byte, index into the choice texts
//
// Picture characters: "!" any character, turned to upper case; "9" a digit;
// "A" a letter; "X" any character. Every other character of a picture is a
// literal: shown, stored, and skipped by the cursor.
#pragma once

#include <cstdint>

enum : int16_t {
    FT_TEXT = 0,     // free text, or picture text when picture is set
    FT_NUMBER = 1,   // decimal text shown through format_number
    FT_CHAR = 2,     // one character
    FT_LOGICAL = 3,  // one byte 0/1
    FT_DATE = 4,     // stored yy/mm/dd, edited as mm/dd/yy
    FT_TIME = 5,     // hh:mm:ss
    FT_MEMO = 6,     // memo link, Alt-M opens the memorandum
    FT_CHOICE = 7,   // index into a list of texts, chosen from a pop-up list
};

struct FieldDesc {
    int16_t type;      // FT_ type; descriptors of a type above 7 are skipped
    int16_t editable;  // 0: shown only (the form editor walks over it)
    int16_t col, row;  // screen position of the first character
    int16_t length;    // stored characters without the NUL; FT_NUMBER: display width
    int16_t width;     // FT_TEXT: cells shown (the value scrolls when < length);
                       // FT_NUMBER: decimals; others: cells shown (0 takes
                       // the type's own width: 1, 1, 8, 8, 4, longest choice)
    // FT_TEXT and FT_NUMBER: a const char* picture, or nullptr.
    // FT_CHOICE: a const char* const* NULL-terminated array of choice texts.
    // Read it through field_picture / field_choices.
    const void* picture;
    void* data;  // the value, in the stored form above
};

inline const char* field_picture(const FieldDesc* f) {
    return static_cast<const char*>(f->picture);
}
inline const char* const* field_choices(const FieldDesc* f) {
    return static_cast<const char* const*>(f->picture);
}

// ---- Module values -----------------------------------------------------------

extern int16_t edit_attr;    // the value being edited, default 0x4F
extern int16_t show_attr;    // values at rest, default 0x1F
extern int16_t confirm_key;  // the key that confirms a form, default F10 (0x144)
// Set when a field was left backwards (Left past its first position); the
// next editor starts at its field's last position and clears it.
extern int16_t entered_backwards;
// Cleared when an editor starts, set when the edit changed the value. A field
// check may set it to have a value it filled in count as changed.
extern int16_t field_changed;
// The value of the field being edited as it was before the edit; filled by the
// form and grid editors (prev_value_copy) for the field checks, which put it
// back with prev_value_restore when they refuse a value.
extern char prev_value[256];
// Top-left corner of the F1 help window; it reopens where the user left it.
extern int16_t field_help_col;  // default 10
extern int16_t field_help_row;  // default 5

// ---- Operations --------------------------------------------------------------

// Edits the value of f in place at (f->col, f->row) with the editor of its
// type and returns the key that ended the edit: an exit key (is_exit_key), or
// Left (0x14B) when the cursor moved left of the first position (then
// entered_backwards is set and, when Backspace moved it, a Del is pushed back
// so that the previous field loses its last character), or Right (0x14D) when
// it moved right of the last one (also by typing into it). Esc leaves the value
// exactly as it was. The value is shown in edit_attr while edited and in
// show_attr afterwards. Keys are read with get_key, so hotkeys work.
int edit_field(FieldDesc* f);

// Writes the value of f at (col, row) in attr: FT_NUMBER through
// format_number in `length` cells, every other type in `width` cells, padded
// with blanks. A number too wide for its picture shows as a row of "*"; an
// empty number text reads as 0 and shows so; a text longer than its cells is
// cut.
void show_field(int col, int row, int attr, const FieldDesc* f);
// show_field of every field of the list at its own position in show_attr.
void show_fields(FieldDesc* const* list);
// Gives every field of the list its empty value: picture text the picture with
// blanks at the picture positions, FT_CHAR a blank, FT_LOGICAL and FT_CHOICE 0,
// FT_DATE today (stored form), FT_TIME the current time, free text, number and
// memo link `length` zero bytes.
void clear_fields(FieldDesc* const* list);

// The display text of a number: the value text read as a double, printed with
// as many decimals as the picture has characters after its last ".", then laid
// into the picture from the right ("9" and "." take a printed character, as
// does a "-" met in the printed text; other picture characters are inserted as
// literals); leftover positions become leading blanks. A leading "$" goes just
// before the digits, or on the first position when width is -1. Without a
// picture, the picture is width characters: "9"s with a "." before the last
// `decimals` of them. The result is exactly as wide as the picture; a value
// that does not fit gives the picture's width of "*". Returns a static buffer,
// valid until the next call.
//   format_number(13, 2, "99,999,999.99", "1234.5")  -> "     1,234.50"
//   format_number(14, 2, "$99,999,999.99", "12.5")   -> "        $12.50"
//   format_number(-1, 2, "$99,999,999.99", "12.5")   -> "$        12.50"
const char* format_number(int width, int decimals, const char* picture, const char* value);

// 1 for the keys that end any editor: Enter, Esc, Up, Down, PgUp, PgDn,
// ^Home, ^End, ^PgUp, ^PgDn, F2..F10 and confirm_key. F1 is not one.
int is_exit_key(int key);

// 1 when every non-blank character of text at a picture position fits its
// picture character; else shows "Invalid data format." in the error box and
// returns 0. Blanks are always accepted.
int check_picture(const char* picture, const char* text);

// Gives every text and number of the list that lies in the record of
// `bytes` bytes at `record` its stored form: its characters, then zero bytes
// to the end of its field (length + 1 bytes, never past the record). A
// record saved after this holds nothing of an older value behind a NUL, so
// keys compare as the values read, also in fields the file held from
// before and that were not edited now.
void clean_fields(FieldDesc* const* list, void* record, int bytes);

// Copies the value of f into prev_value (the byte for FT_CHAR, FT_LOGICAL and
// FT_CHOICE; nothing for FT_MEMO; otherwise the text, prev_value cleared to
// `length` first), and puts it back.
void prev_value_copy(const FieldDesc* f);
void prev_value_restore(FieldDesc* f);
