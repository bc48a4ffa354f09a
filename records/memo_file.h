// The memorandum's record: MEMO.DAT, the 4-byte link an owner record keeps
// to its memorandum, the editor run over a link (shell/memo.h has the
// window), the deletion of a memorandum with its owner, and Alt-M; and the
// same record for the tools, which have no screen (the CSV export and import).
#pragma once

#include <cstdint>
#include <string>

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

// ---- Without a screen --------------------------------------------------------
// The same record through a position block of MEMO.DAT that the caller opened
// and closes, with the record manager alone: the status comes back, no box is
// shown and no busy indicator drawn, so a tool without a terminal can use them.

// The memorandum of a text whose lines end with '\n' (a '\n' at the very end
// starts one more, empty line; an empty text has no lines): its lines into
// *record (the rest of it zero) and their count into *lines. False with
// *reason when a line is longer than 80 characters or there are more than 50
// lines; *record is then undefined.
bool memo_from_text(const std::string& text, MemoRecord* record, int* lines, std::string* reason);

// The first `lines` lines of record joined by '\n', empty lines at the end
// left out.
std::string memo_to_text(const MemoRecord& record, int lines);

// Get Direct of the record at link (non-zero) into *record, as memo_read
// reads it: the lines past the record zero, every line ended within its 81
// bytes; *lines its line count (1..50). Returns the status.
int memo_get(uint8_t* pos_block, uint32_t link, MemoRecord* record, int* lines);

// Stores the first `lines` lines of *record for the owner's *link: Update of
// the linked record, or Insert when the link is 0 or its record cannot be read
// (a link to a record that is gone gets a record of its own), then the
// record's position into *link. With lines 0 the linked record is deleted and
// *link set to 0. Returns 0, or the failing call's status with *link as it was.
int memo_put(uint8_t* pos_block, uint8_t* link, MemoRecord* record, int lines);
