// Pieces the master screens share: Alt-M switched off while a record is
// edited (the memo field's own editor takes the key then), the record
// screen run over its window, the duplicate-code check, the add-new form
// other screens open, the lines of a framed result grid, and code texts laid
// into their pictured fields. Internal to masters/.
#pragma once

#include <cstdint>

#include "records/form_editor.h"

struct DbFile;
struct ViewDesc;
struct ViewFile;

// ---- Alt-M ---------------------------------------------------------------------

// Unregisters Alt-M; *noted becomes 1 when a registration was removed. A
// second call while it is off leaves the note as it is.
void master_memo_key_off(int* noted);
// Registers Alt-M (memo_hotkey, nest 1) again when *noted, and clears it.
void master_memo_key_on(int* noted);

// Binds the memorandum to the screen's record (memo_link, memo_owner,
// memo_owner_size), registers Alt-M and clears *noted.
void master_memo_bind(uint8_t* link, DbFile* owner, int owner_size, int* noted);
// Unregisters Alt-M unless a command left it off (*noted), and clears *noted.
void master_memo_unbind(int* noted);

// ---- The record screen ------------------------------------------------------------

// Where a master's window stands; its shadow takes two more columns and one
// more row.
struct MasterWindow {
    int16_t col, row, width, height;
};


// record_screen over the window: the cells under it and its shadow saved
// before and put back after, the cursor kept.
void master_record_screen(const MasterWindow& window, ViewFile* file, ViewDesc* view);

// before_command of a master: Append and Update remember the file's position
// (the duplicate check goes back there); Append, Update and View switch Alt-M
// off, noting it in *noted.
void master_before_command(int command, DbFile* file, int* noted);
// after_command of a master: the end of an Append, Update or View (RS_VIEW)
// switches Alt-M on again.
void master_after_command(int command, int* noted);

// The field check of a code field that changed: 1 when no other record of
// the file has the code (key 0); else the message is shown, the field's
// previous value put back, and 0 returned (the field is edited again).
int master_unique_code(DbFile* file, FieldDesc* code, int record_length, const char* message);

// ---- The add-new form --------------------------------------------------------------

struct MasterForm {
    MasterWindow window;
    void (*draw)();     // the window, title and labels
    FieldDesc** fields; // NULL-terminated
    FieldDesc* code;    // one of fields: the code given, shown, not edited
    FieldCheck check;   // passed to edit_form
    void (*shown)();    // after the fields are shown; may be nullptr
    int (*insert)();    // stores the record in the buffer: 1 when stored
};

// The form over whatever is on screen, for a new record of the given code:
// the fields cleared, the code put in (upper case, blank-padded), edited
// until Esc or confirm_key; confirm_key after a change stores the record.
// The caller's form (its previous value, change flag) and the screen are as
// before afterwards. Returns 1 when the record was stored.
int master_add_new(const MasterForm& form, const char* code);

// ---- Texts ---------------------------------------------------------------------------

// Longest line of a result grid, its NUL included.
inline constexpr int MG_LINE_MAX = 512;

// The five lines of a framed grid whose columns have the given widths (each
// counting its left rule): top "┌──┬──┐", titles "│ a │ b │" (each title
// centred in its column, the spare cell going right), rule "├──┼──┤", empty
// row "│  │  │" and bottom "└──┴──┘". titles may be nullptr (then that line
// is not built). Every buffer holds MG_LINE_MAX bytes.
void master_grid_lines(const int16_t* widths, int n, const char* const* titles, char* top,
                       char* title, char* rule, char* blank, char* bottom);

// Copies a code into a pictured text field of `width` characters (the picture
// all "!"): upper case, cut to the width and padded with blanks, as the
// picture editor stores it.
void master_put_code(char* field, int width, const char* code);
