// The memorandum's record: MEMO.DAT, the 4-byte link an owner record keeps
// to its memorandum, the editor run over a link (shell/memo.h has the
// window), the deletion of a memorandum with its owner, and Alt-M.
#pragma once

#include <cstdint>

#include "records/dbfile.h"
#include "shell/memo.h"

// The DbFile of MEMO.DAT. Its data buffer is the editor's 4050-byte text
// buffer, its length word the editor's length word, and its key buffer holds
// "MEMO.DAT" whenever no call is running, so that a screen opens the file with
// db_call_err(B_OPEN, &memo_file) and closes it with B_CLOSE. The screens that
// own memo links open it when they start and close it when they end; every
// operation below expects it open.
extern DbFile memo_file;

// Reads the MEMO.DAT record of *link (a non-zero link) into memo_text with Get
// Direct. Returns its line count (1..50), or 0 when the read failed (shown in
// the error box); memo_text then holds one empty line.
int memo_read(const uint8_t* link);

// Stores the first `lines` lines of memo_text: Update of the record memo_read
// made current when `update` is non-zero, else Insert of a new record; then
// writes the record's position into *link. Returns 0, or the failing call's
// status (shown in the error box); after a failed Insert or Update the link is
// left as it was.
int memo_write(uint8_t* link, int lines, int update);

// Owner binding for the Alt-M hotkey, set by a screen before it registers
// memo_hotkey: the memo link inside the screen's record buffer, the screen's
// DbFile, and the size in bytes of that DbFile's record buffer (the longest
// record memo_hotkey may read back into it). With memo_owner_size 0 the value
// of the owner's length word when Alt-M is pressed is taken as the size.
extern uint8_t* memo_link;
extern DbFile* memo_owner;
extern int memo_owner_size;

// Opens the memorandum of *link in its window and edits it until Esc or F10.
// Returns KEY_F10 (0x144) when the memorandum was saved (Insert for a link of 0,
// else Update; the record position is then written into the link), 27
// otherwise (nothing changed, Esc then CONTINUE, or nothing written). The link
// stays owned by the caller; MEMO.DAT must be open.
int memo_edit(uint8_t* link);

// Deletes the MEMO.DAT record of *link. Returns 0 when the link is null or 0
// or the record was deleted, else the record manager's status (shown in the
// error box). The link itself is left as it is: its owner is going away.
int memo_delete(uint8_t* link);

// The Alt-M hotkey handler (register with key 0x132, nest 1): reads the
// current owner record again, edits its memorandum and, when that was saved,
// updates the owner and reads it back. Without a current owner record it
// shows "No matching record found" and opens nothing.
void memo_hotkey();
