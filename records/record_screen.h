// The record screen: one generic screen through which every master and
// document file is browsed and maintained. A module hands it static
// descriptors (its file, key choice, query fields, field list, optional item
// grid) and callbacks; record_screen owns opening, navigation, editing,
// saving, searching, ordering and querying.
//
// A module declares, for example (a master without item rows):
//
//   static FieldDesc* key0[] = {&f_code, nullptr};
//   static FieldDesc* key1[] = {&f_name, nullptr};
//   static FieldDesc** key_fields[] = {key0, key1};
//   static KeyChoice keys = {&key_names, key_fields};           // key_names: a PopupList
//   static QueryDesc query = {&query_names, &query_grid, nullptr};
//   static ViewFile view_file = {"GROUP.MST", 56, &group_file, &keys, &query};
//   static ViewDesc view = {draw, before, after, check, 0, fields, save, &state};
//   record_screen(&view_file, &view, nullptr);
//
// Success along the calls: a callback that allows, accepts or did its work
// returns bool (true: yes, it worked); a function that passes on what the
// record manager answered returns its int status (0: success).
//
// Command numbers, passed to before_command, after_command and the save
// step: RS_APPEND .. RS_VIEW. after_command(RS_NEXT) also follows every
// record just displayed while editing, and after_command(RS_VIEW) ends every
// Append, Update and View. A screen's writes that go with a save belong in
// its save step, not in after_command.
#pragma once

#include <cstdint>

#include "records/form_editor.h"
#include "shell/menu.h"

struct DbFile;

enum : int {
    RS_APPEND = 0,
    RS_DELETE = 1,
    RS_UPDATE = 2,
    RS_NEXT = 3,
    RS_PREVIOUS = 4,
    RS_TOP = 5,
    RS_BOTTOM = 6,
    RS_SEARCH = 7,
    RS_ORDER = 8,
    RS_VIEW = 9,
    RS_EXIT = 10,
    RS_COMMAND_COUNT = 11,
};

// The keys a screen can search and order by.
struct KeyChoice {
    PopupList* names;  // one name per key number, in key order
    // Per key number, the NULL-terminated list of the fields that make up the
    // key, in segment order. Search redirects their data (and position) into
    // the key buffer while the "Enter data" window is open and puts them back.
    FieldDesc** const* key_fields;
};

// The fields a query may test and the grid that lists the matching records.
struct QueryDesc {
    PopupList* names;  // one name per query field, in column order
    // The result grid: its columns are the query fields in the same order,
    // their data pointing into the file's record buffer (nullptr for a value
    // computed per record); row_size is the sum of their stored sizes
    // (query_field_size). The grid's own check is not used by the query.
    GridDesc* grid;
    // Fills a computed column (one whose data is nullptr) for the record in
    // the file's buffer: column index, and the place in the result row (the
    // column's stored size). May be nullptr when no column is computed.
    void (*column_value)(int column, char* out);
};

// One per file.
struct ViewFile {
    const char* name;   // file name, e.g. "GROUP.MST"
    int record_length;  // the largest record: fixed part + max_rows x row_size with a grid
    DbFile* file;       // its record buffer holds at least record_length bytes,
                        // its key buffer KEY_BUF_SIZE bytes
    KeyChoice* keys;
    QueryDesc* query;
};

// One per screen. Every callback gets context: the screen's working state
// (the image of the record before an Update, its totals...), a struct the
// screen owns for the time it runs, so that nothing of it lives in module
// globals and a screen run over another keeps its own.
struct ViewDesc {
    void (*draw_screen)(void* context);  // the window, title and labels
    // false refuses the command; may be nullptr.
    bool (*before_command)(void* context, int command);
    // Called after a command (see above) to show the record; after the
    // Insert or Update of an Append or Update (command RS_APPEND or
    // RS_UPDATE) once that save has succeeded, save step and transaction
    // included. May be nullptr.
    void (*after_command)(void* context, int command);
    FieldCheck field_check;  // passed to edit_form; may be nullptr
    int grid_split;          // index in fields where the item rows come in; 0: after all
    FieldDesc** fields;      // NULL-terminated: every field of the record
    // The save step: the screen's own writes that belong to a save (a
    // document's postings), called right after the Insert or Update of an
    // Append (RS_APPEND) or Update (RS_UPDATE), and right after
    // before_command allowed a Delete (RS_DELETE), before the Delete itself;
    // with save_in_transaction inside the save's transaction. Returns true
    // when its writes worked; false (having shown why) fails the save: with
    // save_in_transaction the transaction is aborted and nothing of the save
    // remains (a Delete is then refused); without it a failed step after an
    // Insert or Update is only reported. May be nullptr.
    bool (*save)(void* context, int command) = nullptr;
    void* context = nullptr;  // handed to every callback above
    // The screen's last word on the record it writes, called with the
    // command right before the Insert of an Append (RS_APPEND) or the Update
    // of an Update (RS_UPDATE), inside the save's transaction with
    // save_in_transaction (a document takes its number there). false
    // (having shown why) fails the save before anything is written. May be
    // nullptr.
    bool (*before_write)(void* context, int command) = nullptr;
    // What the user reads when the Insert, Update or Delete of the record
    // fails with status: a message of the screen's own, or nullptr for
    // "BTRIEVE error on status N.". May be nullptr.
    const char* (*status_message)(void* context, int status) = nullptr;
};

// Only for records with item rows: rows = the record's variable part.
struct GridLink {
    int fixed_length;  // the record's fixed part
    GridDesc* grid;    // its rows are stored from fixed_length on, row_size each
};

enum : int {
    QO_EQUAL = 0,          // "="
    QO_LESS_EQUAL = 1,     // "<="
    QO_LESS = 2,           // "<"
    QO_GREATER = 3,        // ">"
    QO_GREATER_EQUAL = 4,  // ">="
    QO_NOT_EQUAL = 5,      // "<>"

    QC_NONE = 0,  // connector of the last condition
    QC_AND = 1,
    QC_OR = 2,

    QS_ALL = 0,    // query_scope: every record
    QS_COUNT = 1,  // from the current record for query_count records
    QS_REST = 2,   // from the current record to the end of the file
};

// One query condition, in entry order.
struct Condition {
    int16_t field;      // index into the query fields
    int16_t op;         // QO_
    int16_t connector;  // QC_: how it joins the next condition
    void* value;        // stored like the field (query_field_size bytes)
    Condition* next;
};

// ---- Module values -----------------------------------------------------------

// The View Command bar, shown on row 0. A module may clear an entry's enabled
// flag while its screen runs (a browse-only screen clears Append, Delete and
// View) and must set it back when the screen ends.
extern CommandEntry view_commands[RS_COMMAND_COUNT];
// 1 (default): Append starts from cleared fields. A document module sets it to
// 0 while its screen runs and prepares each new record in before_command.
extern int16_t clear_on_append;
// Non-zero while the fields after the item rows are edited.
extern int16_t in_after_grid;
// The scope of the current View (QS_) and its signed record count.
extern int16_t query_scope;
extern int16_t query_count;
// The conditions of the current View; freed when it ends.
extern Condition* query_conditions;
// 0 (default). A document module sets it to 1 while its screen runs: each
// Insert or Update is then written together with its save step, and each
// Delete with its before_command and save step, in one record-manager
// transaction, so an interrupted or failed save leaves none of it behind.
extern int16_t save_in_transaction;

// ---- Operations --------------------------------------------------------------

// Runs the screen: opens the file (and MEMO.DAT when a field is FT_MEMO),
// shows its first record and offers the View Command bar until Exit or Esc,
// then closes what it opened and restores row 0. Returns 0, or the Open
// status when the file could not be opened (shown in the error box). The
// module draws and removes its own window.
int record_screen(ViewFile* vf, ViewDesc* vd, GridLink* grid);

// Append (RS_APPEND) or Update (RS_UPDATE): edits records one after another,
// in up to three phases each (fields before grid_split, the item rows, the
// fields from grid_split on), saves each changed record and moves between
// records by the keys that end the phases. Returns the number of records
// saved. On return the buffer holds the record to show.
int edit_record(int command, ViewFile* vf, ViewDesc* vd, GridLink* grid);

// Search (RS_SEARCH) or Order (RS_ORDER): chooses a key; Search asks for its
// value and reads the nearest record at or after it. Returns 1 when the key
// was chosen (and, for Search, a record found), else 0. The buffer holds the
// record to show either way.
int select_key(int command, ViewFile* vf);

// View: builds a query sentence (scope and conditions), scans the file and
// browses the matching records. Returns the number of records listed. The
// record current before the View is read back at the end.
int database_query(ViewFile* vf);

// The query sentence box: 1 opens it, 2 resets the sentence to "View ",
// 3 appends text, 0 closes it.
void view_line(int action, const char* text);

// The bytes a value of field f takes in a result row: length for FT_CHAR,
// FT_LOGICAL and FT_CHOICE (at least 1), else length + 1.
int query_field_size(const FieldDesc* f);

// Whether one condition holds for a value stored like `column` (the
// column's descriptor gives its type): numbers compare by value, FT_CHAR,
// FT_LOGICAL and FT_CHOICE by byte, everything else as text.
int condition_test(const Condition* c, const FieldDesc* column, const void* value);

// Whether the list holds for a result row whose column values lie at
// values[i]: read left to right, some run of conditions joined by AND is all
// true. An empty list holds.
int conditions_hold(const Condition* list, FieldDesc* const* columns, const void* const* values);
