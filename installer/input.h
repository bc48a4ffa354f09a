// The installer's input helpers: a one-line edit field, moving between
// fields, and a list of choices. Columns and rows are 1-based.
#pragma once

#include <cstdint>

enum : char {
    EF_UPPER = 'U',  // every typed character becomes upper case
    EF_ANY = 'X',    // characters as typed
};

// Edits text (at most width characters, NUL-terminated, text holds width + 1
// bytes) at (col, row): shown in attr padded with blanks to width while it is
// edited, and in 0x1F once editing ends. Printable characters are typed,
// inserted or overwriting by the Insert state (the cursor is a block while
// inserting); a character that does not fit is refused. Left, Right, Home and
// End move; Backspace deletes left of the cursor, Del and Ctrl-G at it, Ctrl-Y
// clears the field. Returns the key that ended editing: Enter, Tab, Esc, Up,
// Down, PgUp, PgDn, F1, F2, F10, Ctrl-Home or Ctrl-End.
int edit_field(int col, int row, uint8_t attr, int width, char type, char* text);

// Moves *current (0 .. count - 1) by the key that ended a field: Enter and
// Down to the next field (from the last to the first), Up to the previous
// (from the first to the last), Ctrl-Home to the first, Ctrl-End to the last.
// Returns 1 when key is finish_key or cancel_key: the form is done.
int field_navigate(int* current, int count, int key, int finish_key, int cancel_key);

// Shows items (one text, separated by commas; a leading '^' makes the list
// vertical, each item two rows below the previous one) from (col, row), each
// as a blank, the item and blanks to the longest item's length plus one: the
// current item in 0x07, the others in 0x70. The arrows move; Enter chooses the
// current item, typing an item's first letter chooses that item. Returns the
// chosen item's first letter in upper case, or Esc.
int choice_list(int col, int row, const char* items);
