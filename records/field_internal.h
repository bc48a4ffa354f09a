// Shared by the files of the field, form and grid editors; not for other
// modules.
#pragma once

#include "records/field_editor.h"

// Longest value an editor works on (characters without the NUL).
inline constexpr int FIELD_MAX = 255;

// Set by an editor when Backspace moved the cursor left of the first
// position; edit_field then pushes the Del back. The grid reads it after a
// cell edit, since the pending Del belongs to the cell the cursor goes to.
extern int edit_left_by_backspace;

// The common frame of every editor: remembers the cursor, takes and clears
// entered_backwards (returned: 1 = start at the last position) and clears
// field_changed.
int editor_begin();
// Reads a key with get_key, with the cursor shape following the Insert
// state; F1 opens the help window and is not returned.
int editor_key();
// Ends an edit that returned key: shows the value in show_attr, puts the
// cursor back, and for Left sets entered_backwards (pushing a Del when
// Backspace caused it).
void editor_end(const FieldDesc* f, int key);
// 1 while Insert is on (the keyboard's Ins state).
int insert_on();

// The editors behind edit_field. Each returns the ending key; Left and
// Right mean the cursor left the field on that side.
int edit_free_text(FieldDesc* f);
int edit_picture_text(FieldDesc* f);
int edit_number(FieldDesc* f);
int edit_date_time(FieldDesc* f);
int edit_char(FieldDesc* f);
int edit_logical(FieldDesc* f);
int edit_memo(FieldDesc* f);
int edit_choice(FieldDesc* f);

// The picture editor on a working text of exactly strlen(picture) characters
// at (col, row): edits text in place until an exit key, a move out of the
// field, or Esc (text is then as on entry). Leaving other than by Esc waits
// for check_picture. start_end: start on the last position.
int picture_edit(int col, int row, const char* picture, char* text, int start_end);

// The cells the value of f takes on screen, and its text there (exactly
// that many characters, NUL-terminated, into out of FIELD_MAX + 1 bytes).
int field_cells(const FieldDesc* f);
void field_text(const FieldDesc* f, char* out);

// Bytes one value of a column takes in a shown-only column array.
int field_stride(const FieldDesc* f);

// The help windows of the field and the grid editor.
void field_help();

// Writes the text in attr, one cell per character, exactly n cells (blank
// padded), with no printf interpretation.
void put_cells(int col, int row, int attr, const char* text, int n);
