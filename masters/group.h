// The group/categories master: GROUP.MST, its record screen (menu entry
// "Group/Categories"), the pick list other screens open with F2, and the
// add-new form the inventory master opens for a code GROUP.MST lacks.
//
// The record layout is in records/layouts/group.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "records/dbfile.h"
#include "records/layouts/group.h"
#include "records/pick_list.h"

// GROUP.MST's file control with its record buffer and length word. The group
// screen opens and closes it itself; a screen that uses the pick list or
// group_add_new opens it (file name in the key buffer, B_OPEN) and closes it.
extern DbFile group_file;
extern GroupRecord group_rec;
extern uint16_t group_len;

// Columns "Group Code" and "Group Name" at column 11, row 8, 6 lines, over
// group_file: a chosen group is in group_rec.
extern PickDesc group_pick;

// Reads the group of `code` (a group code field) with Get Equal on key 0
// through f, a DbFile over GROUP.MST (open) whose record buffer is a
// GroupRecord: group_file, or one of the caller's own. The buffer is cleared
// first, so a missing group reads as blanks. Returns 1 when found.
int group_lookup(DbFile* f, const char* code);

// Menu command "Group/Categories": the record screen of GROUP.MST with Alt-M
// for the memorandum. Returns 0.
int group_master();

// The group form over whatever is on screen, for a new group of the given
// code (shown, not editable); the user fills in the rest and confirms with
// F10. Returns 1 when the group was inserted (it is then in group_rec and
// group_file is on it), 0 on Esc, without a change, or when the Insert
// failed (shown). GROUP.MST must be open; MEMO.DAT too for Alt-M to work.
int group_add_new(const char* code);
