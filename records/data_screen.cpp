// The data-screen runner: the run sequence of every master and document
// screen around record_screen, and the Alt-M bookkeeping of its commands.
#include "records/data_screen.h"

#include <cstring>

#include "records/dbfile.h"
#include "records/memo_file.h"
#include "records/pick_list.h"
#include "shell/keyboard.h"
#include "shell/screen.h"

namespace {

// One running screen: the record screen runs it through the callbacks
// below, which get the Run as their context and hand the screen's own
// context to the screen's callbacks. A hotkey may run another screen over
// it, with a Run of its own.
struct Run {
    const DataScreen* screen;
    // A copy, so putting the callbacks below into it leaves the screen's own description as it
    // was, also for a second run of the same screen over this one.
    ViewDesc view;         // the screen's view with the callbacks below
    void* context;         // the screen's own, for its callbacks
    int memo_key_off = 0;  // 1 while a command has Alt-M off
};

Run& run_of(void* context) { return *static_cast<Run*>(context); }

// The flag is set only when a registration was really removed, so memo_key_on puts back just what
// was taken off, and a second call changes nothing.
void memo_key_off(Run& run) {
    if (run.screen->memo_link && !run.memo_key_off && hotkey_unregister(KEY_ALT_M))
        run.memo_key_off = 1;
}

void memo_key_on(Run& run) {
    if (run.memo_key_off) hotkey_register(KEY_ALT_M, 1, memo_hotkey);
    run.memo_key_off = 0;
}

void draw_screen(void* context) {
    Run& run = run_of(context);
    run.screen->view->draw_screen(run.context);
}

// The screen's own check comes before Alt-M is taken off, so a command it refuses leaves the key
// working. The position is remembered earlier still, before that check can refuse.
bool before_command(void* context, int command) {
    Run& run = run_of(context);
    const DataScreen& s = *run.screen;
    if (s.remember_on_edit && (command == RS_APPEND || command == RS_UPDATE))
        remember_position(s.file->file);
    ViewDesc* own = s.view;
    if (own->before_command && !own->before_command(run.context, command)) return false;
    if (command == RS_APPEND || command == RS_UPDATE || command == RS_VIEW) memo_key_off(run);
    return true;
}

void after_command(void* context, int command) {
    Run& run = run_of(context);
    ViewDesc* own = run.screen->view;
    if (own->after_command) own->after_command(run.context, command);
    if (command == RS_VIEW) memo_key_on(run);
}

// Forwards without testing for a callback, as draw_screen, before_write and status_message do;
// data_screen_run installs these four only when the screen has its own.
bool field_check(void* context, int* index, void* value, int* key) {
    Run& run = run_of(context);
    return run.screen->view->field_check(run.context, index, value, key);
}

bool before_write(void* context, int command) {
    Run& run = run_of(context);
    return run.screen->view->before_write(run.context, command);
}

const char* status_message(void* context, int status) {
    Run& run = run_of(context);
    return run.screen->view->status_message(run.context, status);
}

// The save of the data screen takes the place of the view's; with neither, the step succeeds.
bool save_step(void* context, int command) {
    Run& run = run_of(context);
    const DataScreen& s = *run.screen;
    if (s.save) return s.save(run.context, command);
    return !s.view->save || s.view->save(run.context, command);
}

// The global settings a run changes. A new one needs its place here and in keep_settings and
// put_settings; keep_settings fills the fields by position, so the order must match.
struct Settings {
    int16_t save_in_transaction, clear_on_append, grid_footer_lines;
    int16_t grid_can_grow, grid_exit_at_edges, grid_editable;
    int enabled[RS_COMMAND_COUNT];
    uint8_t* memo_link;
    DbFile* memo_owner;
    int memo_owner_size;
};

Settings keep_settings() {
    Settings k{save_in_transaction,
               clear_on_append,
               grid_footer_lines,
               grid_can_grow,
               grid_exit_at_edges,
               grid_editable,
               {},
               memo_link,
               memo_owner,
               memo_owner_size};
    for (int i = 0; i < RS_COMMAND_COUNT; ++i) k.enabled[i] = view_commands[i].enabled;
    return k;
}

// Puts back everything keep_settings took, whether or not this run changed it, so the screen
// underneath finds its own values again after a hotkey ran another one over it.
void put_settings(const Settings& k) {
    save_in_transaction = k.save_in_transaction;
    clear_on_append = k.clear_on_append;
    grid_footer_lines = k.grid_footer_lines;
    grid_can_grow = k.grid_can_grow;
    grid_exit_at_edges = k.grid_exit_at_edges;
    grid_editable = k.grid_editable;
    for (int i = 0; i < RS_COMMAND_COUNT; ++i) view_commands[i].enabled = k.enabled[i];
    memo_link = k.memo_link;
    memo_owner = k.memo_owner;
    memo_owner_size = k.memo_owner_size;
}

// Grid and command switches are only turned off here, never on; what the screen does not name
// keeps the value it had before the run. keep_settings must therefore have been called first.
void set_settings(const DataScreen& s) {
    save_in_transaction = s.save_in_transaction;
    clear_on_append = s.clear_on_append;
    grid_footer_lines = s.grid_footer_lines;
    if (s.grids_browse_only) grid_can_grow = grid_exit_at_edges = grid_editable = 0;
    if (s.rows_read_only) grid_can_grow = grid_editable = 0;
    // A negative number ends the list, since 0 may be a command; numbers past the command table
    // are passed over.
    for (const int* c = s.disabled_commands; c && *c >= 0; ++c)
        if (*c < RS_COMMAND_COUNT) view_commands[*c].enabled = 0;
}

int file_count(const ScreenFile* files) {
    int n = 0;
    while (files && files[n].file) ++n;
    return n;
}

// Carries the run in and the status out through window_run, whose body is a plain function pointer
// and so cannot be a lambda with captures.
struct ScreenCall {
    Run* run;
    int status;
};

}  // namespace

// The name travels in the key buffer. Clearing it first and copying one byte less than its size
// makes sure that it ends in a zero byte.
int open_data_file(DbFile* f, const char* name) {
    std::memset(f->key_buf, 0, KEY_BUF_SIZE);
    std::strncpy(static_cast<char*>(f->key_buf), name, KEY_BUF_SIZE - 1);
    f->key_num = 0;
    return db_call_err(B_OPEN, f) == 0;
}

// The saved area is larger than the window by two columns and one row; saving and restoring must
// use the same figures. The cursor is read before body can move it.
void window_run(const ScreenWindow& w, void (*body)(void*), void* context) {
    int cursor = cursor_get();
    SavedRect under = save_rect(w.col, w.row, w.width + 2, w.height + 1);
    body(context);
    restore_rect(w.col, w.row, w.width + 2, w.height + 1, under);
    free_rect(under);
    cursor_restore(cursor);
}

// Sets up files, hotkeys, settings and callbacks, runs the record screen in its window, then
// undoes the steps. The undoing must stay complete, because hotkeys and settings are global and
// outlive the call.
int data_screen_run(const DataScreen& s, void* context) {
    if (s.legend) show_legend(s.legend);
    int nfiles = file_count(s.files);
    // Remembers which opens succeeded, so that only those files are closed at the end.
    bool opened[RM_MAX_OPEN_FILES] = {};
    for (int i = 0; i < nfiles && i < RM_MAX_OPEN_FILES; ++i)
        opened[i] = open_data_file(s.files[i].file, s.files[i].name);
    for (const ScreenHotkey* h = s.hotkeys; h && h->key; ++h)
        hotkey_register(h->key, 1, h->handler);

    // Taken before the memo variables and set_settings change anything; later, the run's own
    // values would be kept and put back.
    Settings kept = keep_settings();
    // A context given by the caller wins over the one in the view.
    Run run{&s, *s.view, context ? context : s.view->context};
    if (s.view->draw_screen) run.view.draw_screen = draw_screen;
    // This one, after_command and save are installed even when the view has none, because they
    // also do the runner's work: the remembered position, Alt-M and the data screen's own save.
    run.view.before_command = before_command;
    run.view.after_command = after_command;
    if (s.view->field_check) run.view.field_check = field_check;
    run.view.save = save_step;
    if (s.view->before_write) run.view.before_write = before_write;
    if (s.view->status_message) run.view.status_message = status_message;
    run.view.context = &run;
    // The row check of the screen's grid gets the screen's context too.
    GridDesc* grid = s.grid ? s.grid->grid : nullptr;
    // Unlike the view, the grid description is changed in place, so its old context is kept here
    // and put back after the run.
    void* grid_context = grid ? grid->context : nullptr;
    if (grid) grid->context = run.context;
    if (s.memo_link) {
        memo_link = s.memo_link;
        memo_owner = s.file->file;
        memo_owner_size = s.memo_owner_size;
        hotkey_register(KEY_ALT_M, 1, memo_hotkey);
    }
    set_settings(s);

    ScreenCall call{&run, 0};
    window_run(
        s.window,
        [](void* c) {
            auto* call = static_cast<ScreenCall*>(c);
            const DataScreen& screen = *call->run->screen;
            call->status = record_screen(screen.file, &call->run->view, screen.grid);
        },
        &call);

    if (grid) grid->context = grid_context;
    // If a command still has Alt-M off, this run's registration is already gone and must not be
    // removed a second time.
    if (s.memo_link && !run.memo_key_off) hotkey_unregister(KEY_ALT_M);
    put_settings(kept);
    for (const ScreenHotkey* h = s.hotkeys; h && h->key; ++h) hotkey_unregister(h->key);
    // Closes in the reverse order of opening, starting from the same limit as the opening loop so
    // that opened is not read past its end.
    for (int i = nfiles < RM_MAX_OPEN_FILES ? nfiles : RM_MAX_OPEN_FILES; i-- > 0;)
        if (opened[i]) db_call_err(B_CLOSE, s.files[i].file);
    return call.status;
}

// Returns 1 when the code is free. For a code already in the file, the field gets its previous
// value back and 0 is returned.
int unique_code(DbFile* file, FieldDesc* code, int record_length, const char* message) {
    if (!check_duplicate_key(file, static_cast<const char*>(code->data), 0, record_length, message))
        return 1;
    prev_value_restore(code);
    return 0;
}
