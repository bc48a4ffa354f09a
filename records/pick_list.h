// The pick list (F2 in a code field): a framed window listing records of a
// master file from a typed code on, in the order of the file's current key,
// through which the user scrolls and picks one with Enter. Also the two small
// services of the master screens around an edit: remembering the current
// record's position, and the duplicate-code check that returns to it.
//
// A module declares, for example:
//
//   static const char* const group_headings[] = {"Group Code", "Group Name"};
//   static FieldDesc* group_columns[] = {&pick_code, &pick_name, nullptr};
//   static PickDesc group_pick = {11, 8, 6, 56, group_headings, &group_file, group_columns};
//   if (pick_list(&group_pick, typed_code)) { ...group_file's buffer holds the choice... }
//
// The columns' data point into the file's record buffer, so showing them
// shows the record in the buffer; their col and row are not used.
#pragma once

#include <cstdint>

#include "records/field_editor.h"

struct DbFile;

struct PickDesc {
    int16_t col, row;             // the window's top-left cell; kept when the user moves it
    int16_t rows;                 // lines shown
    int16_t record_length;        // the file's largest record
    const char* const* headings;  // one per column
    DbFile* file;                 // positioned on its current key path
    FieldDesc** columns;          // NULL-terminated; the first is the key field
};

// The window's attributes: frame and headings, lines at rest (both default
// 0x5F, bright white on magenta) and the current line (default 0x79).
extern int16_t pick_frame_attr;
extern int16_t pick_line_attr;
extern int16_t pick_select_attr;

// The position taken by remember_position, 0 when it failed.
extern uint32_t remembered_position;

// Lists the file's records from the first key at or after start (from the
// first record when none is) and lets the user choose one. Returns 1 when a
// record was chosen with Enter: it is then in the file's buffer and the file
// is positioned on it. Returns 0 on Esc, and when the file is empty (after
// "Blank database file.").
int pick_list(PickDesc* pick, const char* start);

// Takes the position of the file's current record into remembered_position
// (0 when there is none). Returns the record manager's status.
int remember_position(DbFile* file);

// Returns 1 when a record with the key text exists on key number key_num
// (the record being edited, in the file's buffer, is not touched): the file
// then goes back to the record at remembered_position, the message is shown
// in the error box and entered_backwards is cleared. Returns 0 when no such
// record exists. The file's key number, data buffer and length word are the
// same afterwards as before.
int check_duplicate_key(DbFile* file, const char* key, int key_num, int record_length,
                        const char* message);
