// Small record-manager and window helpers shared by the record screen, the
// query and the pick list. Internal to records/.
#pragma once

#include <cstdint>

#include "records/dbfile.h"
#include "records/field_editor.h"

// The file's record buffer and key buffer as bytes.
inline uint8_t* rs_data(DbFile* f) {
    return static_cast<uint8_t*>(static_cast<void*>(f->data_buf));
}
inline char* rs_key(DbFile* f) { return static_cast<char*>(static_cast<void*>(f->key_buf)); }

// The current record's position (Get Position through btrieve_call, so no
// busy box and no error box); 0 when there is none.
uint32_t rs_position(DbFile* f);

// Sets the length word to len and runs op (db_call, no error box).
int rs_get(DbFile* f, int op, int len);

// Reads the record at pos into the buffer (Get Direct, length word len),
// through db_call_err when err is set. Returns the status.
int rs_get_direct(DbFile* f, uint32_t pos, int len, bool err);

// Puts the file back on the record at pos without touching its buffer or
// length word (Get Direct into a scratch buffer). Returns the status.
int rs_reposition(DbFile* f, uint32_t pos, int len);

// Shows why the Insert, Update or Delete of the screen's record failed with
// status: the screen's own reading (ViewDesc::status_message), else
// "BTRIEVE error on status N.".
struct ViewDesc;
void rs_say_status(const ViewDesc* vd, int status);

// The first FT_MEMO field of a NULL-terminated list, or nullptr.
FieldDesc* rs_memo_field(FieldDesc* const* list);

// Number of fields of a NULL-terminated list.
int rs_count(FieldDesc* const* list);

// Cells a field's value takes on screen: a number's length, else its width
// (or the type's own width when that is 0).
int rs_display_width(const FieldDesc* f);

// The "Enter data" window: a black-on-red box of width w + 4 (w at least
// 14) and one row per field, at column (76 - w) / 2 and top row top. The
// fields are moved into it (and back afterwards), shown, and edited with
// edit_form in edit attribute 0x30 until confirm_key, Enter or Esc, which is
// returned; accept (when given) refuses a value by returning 0, and the
// window edits again.
int rs_enter_data(FieldDesc** fields, int top, int (*accept)());
// The top row that makes a window of n fields end on row bottom.
inline int rs_enter_top(int n, int bottom) { return bottom - n - 1; }
