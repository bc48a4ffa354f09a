// The data-screen runner: what every master and document screen does around
// record_screen, written once. A screen describes itself in one static
// DataScreen (its window, key legend, hotkeys, the other files it needs, its
// memo link, the record screen's settings) and its menu command is one call
// of data_screen_run. Beside it: the add-new form other screens open from a
// field check (F2 pick list, a code not on file), the duplicate-code check,
// the lines of a framed grid and code texts laid into pictured fields.
//
// A screen declares, for example (a master without item rows):
//
//   static const LegendItem* const legend[] = {&LG_HELP, &LG_CONFIRM, &LG_CANCEL, nullptr};
//   static const DataScreen screen = {
//       .window = {10, 7, 59, 9},
//       .file = &view_file,        // ViewFile of record_screen.h
//       .view = &view,             // ViewDesc of record_screen.h
//       .legend = legend,
//       .memo_link = group_rec.memo,
//       .memo_owner_size = GR_LEN,
//   };
//   int group_master() { data_screen_run(screen); return 0; }
//
// A screen with hotkeys and files of its own adds, say,
//   .hotkeys = (const ScreenHotkey[]){{KEY_F3, statistics}, {0, nullptr}},
//   .files = (const ScreenFile[]){{&group_file, "GROUP.MST"}, {nullptr, nullptr}},
// (static arrays of its own in practice).
//
// A screen with working state (a document's image before an Update, its
// totals) keeps it in a struct its menu command owns and hands to the run;
// every callback gets it as its context, and the save step writes what goes
// with the save:
//
//   struct RrScreen { ReceiveRecord before; int before_lines; DocTotals totals; };
//   bool before(void* c, int command) {            // .view's before_command
//       RrScreen& s = *static_cast<RrScreen*>(c);
//       if (command == RS_UPDATE) s.before = receive_rec;
//       return true;
//   }
//   bool save(void* c, int command) { ... }          // .save: post, or reverse for RS_DELETE
//   int receiving_report() { RrScreen s{}; data_screen_run(screen, &s); return 0; }
#pragma once

#include <cstdint>

#include "records/form_editor.h"
#include "records/record_screen.h"
#include "shell/message_box.h"

struct DbFile;

// Where a screen's window stands; its shadow takes two more columns and one
// more row.
struct ScreenWindow {
    int16_t col, row, width, height;
};

// A hotkey the screen registers while it runs (nest 1).
struct ScreenHotkey {
    int key;  // 0 ends a list
    void (*handler)();
};

// A data file the screen opens while it runs besides its own: the name goes
// into the file's key buffer, B_OPEN (a failure shown, the screen runs on
// without it), and B_CLOSE at the end.
struct ScreenFile {
    DbFile* file;  // nullptr ends a list
    const char* name;
};

struct DataScreen {
    ScreenWindow window;       // the cells under it and its shadow are put back
    ViewFile* file;            // passed to record_screen
    ViewDesc* view;            // passed to record_screen (its callbacks are wrapped)
    GridLink* grid = nullptr;  // item rows, or nullptr
    // The screen's save step (ViewDesc::save of record_screen.h): its own
    // writes that go with each save and Delete, inside the save's transaction
    // with save_in_transaction; true when they worked, false (shown why)
    // fails the save. Called with the context given to data_screen_run.
    // nullptr: the view's own save, if any.
    bool (*save)(void* context, int command) = nullptr;

    const LegendItem* const* legend;        // row 23 while the screen runs; nullptr: left alone
    const ScreenHotkey* hotkeys = nullptr;  // registered in order, removed at the end
    const ScreenFile* files = nullptr;      // opened in order, closed in reverse

    // The memorandum's owner: the memo link inside the screen's record
    // buffer (nullptr: no Alt-M) and the size of that buffer. Alt-M is
    // registered while the screen runs and is off while Append, Update or
    // View edits or lists records (the memo field's own editor takes the key
    // then).
    uint8_t* memo_link = nullptr;
    int memo_owner_size = 0;

    // The record screen's module values while the screen runs (each as
    // before afterwards).
    int16_t save_in_transaction = 0;  // each save (and Delete) in one transaction
    int16_t clear_on_append = 1;      // Append starts from cleared fields
    int16_t grid_footer_lines = 0;    // footer lines kept by the grid (totals)
    // 1: every grid the screen shows only browses (grid_can_grow,
    // grid_exit_at_edges and grid_editable 0 while it runs).
    int16_t grids_browse_only = 0;
    // View Command entries (RS_ numbers) disabled while the screen runs; -1
    // ends the list. nullptr: all enabled.
    const int* disabled_commands = nullptr;
    // Append and Update take the file's position first (remember_position),
    // so a refused duplicate code (unique_code) can go back to it.
    int16_t remember_on_edit = 0;
    // 1: the item rows are moved over but never edited, added or deleted
    // (grid_editable and grid_can_grow 0); the cursor may still leave the
    // grid for the command bar.
    int16_t rows_read_only = 0;
};

// Runs the screen: shows the legend, opens the other files, registers the
// hotkeys and Alt-M (binding memo_link, memo_owner = file->file,
// memo_owner_size), sets the module values, saves the window's cells and
// runs record_screen over them; then puts every one of those back in reverse
// order. The view's callbacks, the save step and the grid's row check are
// called as record_screen calls them, each with context (nullptr: the view's
// own context): the screen's working state, a struct its menu command owns
// for the run. Around them the runner switches Alt-M off when an Append,
// Update or View is accepted and on again at after_command(RS_VIEW). Screens
// may nest (a hotkey running a screen of its own), each with its own
// context. Returns what record_screen returned (0, or the Open status).
int data_screen_run(const DataScreen& screen, void* context = nullptr);

// The screen's window run around a call: the cells under it and its shadow
// saved before and put back after, the cursor kept.
void window_run(const ScreenWindow& window, void (*body)(void*), void* context);

// Opens a file through its DbFile with its name put in the key buffer and
// key number 0 (db_call_err). Returns 1 when open.
int open_data_file(DbFile* file, const char* name);

// ---- The duplicate-code check ---------------------------------------------------------

// The field check of a code field that changed: 1 when no other record of
// the file has the code (key 0); else the message is shown, the field's
// previous value put back, and 0 returned (the field is edited again). The
// screen takes the position with remember_on_edit.
int unique_code(DbFile* file, FieldDesc* code, int record_length, const char* message);

// ---- The add-new form ----------------------------------------------------------------

struct AddNewForm {
    ScreenWindow window;
    void (*draw)();      // the window, title and labels
    FieldDesc** fields;  // NULL-terminated
    FieldDesc* code;     // one of fields: the code given, shown, not edited
    FieldCheck check;    // passed to edit_form
    void (*shown)();     // after the fields are shown; may be nullptr
    int (*insert)();     // stores the record in the buffer: 1 when stored
};

// The form over whatever is on screen, for a new record of the given code:
// the fields cleared, the code put in (put_code), edited until Esc or
// confirm_key, the check getting context (the form's working state);
// confirm_key after a change stores the record. The calling form's state
// (its previous value, change flag) and the screen are as before afterwards.
// Returns 1 when the record was stored.
int add_new_form(const AddNewForm& form, const char* code, void* context = nullptr);

// ---- Texts ----------------------------------------------------------------------------

// Longest line of a framed grid, its NUL included.
inline constexpr int GRID_LINE_MAX = 512;

// The five lines of a framed grid whose columns have the given widths (each
// counting its left rule): top "┌──┬──┐", titles "│ a │ b │" (each title
// centred in its column, the spare cell going right), rule "├──┼──┤", empty
// row "│  │  │" and bottom "└──┴──┘". titles (and title) may be nullptr:
// then that line is not built. Every buffer holds GRID_LINE_MAX bytes.
void grid_lines(const int16_t* widths, int n, const char* const* titles, char* top, char* title,
                char* rule, char* blank, char* bottom);

// Copies a code into a pictured text field of `width` characters (the
// picture all "!"): upper case, cut to the width and padded with blanks, as
// the picture editor stores it.
void put_code(char* field, int width, const char* code);
