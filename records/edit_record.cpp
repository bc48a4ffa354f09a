// Append and Update: records edited one after another in up to three phases
// (the fields before the item rows, the rows, the fields after them), each
// changed record saved before the user moves on.
#include <cstring>

#include "platform/keys.h"
#include "records/dbfile.h"
#include "records/record_screen.h"
#include "records/record_screen_io.h"
#include "records/transaction.h"
#include "shell/message_box.h"

namespace {

// How the editing of one record ended.
enum End : int {
    END_ESC,       // at once, nothing saved
    END_FORWARD,   // past the last phase
    END_BACKWARD,  // before the first phase
    END_FIRST,     // ^PgUp
    END_LAST,      // ^PgDn
    END_CONFIRM,   // confirm_key: the record and the command
};

struct Editing {
    ViewFile* vf;
    ViewDesc* vd;
    GridLink* gl;
    DbFile* f;
    int split;   // index of the first field after the rows; 0 when none
    int phases;  // 1 to 3
};

int run_phase(Editing& e, int phase) {
    FieldDesc** list = e.vd->fields;
    if (phase == 1) return edit_grid(e.gl->grid);
    if (phase == 2) {
        in_after_grid = 1;
        int key = edit_form(list + e.split, e.vd->field_check, e.vd->context);
        in_after_grid = 0;
        return key;
    }
    if (e.split == 0) return edit_form(list, e.vd->field_check, e.vd->context);
    FieldDesc* cut = list[e.split];  // the list ends at the rows for the moment
    list[e.split] = nullptr;
    int key = edit_form(list, e.vd->field_check, e.vd->context);
    list[e.split] = cut;
    return key;
}

// Runs the phases of one record; *changed is set when any phase changed it.
End edit_phases(Editing& e, bool* changed) {
    int phase = 0;
    for (;;) {
        int key = run_phase(e, phase);
        if (form_changed) *changed = true;
        if (key == confirm_key) return END_CONFIRM;
        switch (key) {
            case KEY_ESC:
                return END_ESC;
            case KEY_CTRL_PGUP:
                return END_FIRST;
            case KEY_CTRL_PGDN:
                return END_LAST;
            case KEY_ENTER:
            case KEY_RIGHT:
            case KEY_DOWN:
            case KEY_PGDN:
                if (++phase == e.phases) return END_FORWARD;
                break;
            case KEY_UP:
            case KEY_LEFT:
            case KEY_PGUP:
                if (phase == 0) return END_BACKWARD;
                --phase;
                form_backwards = 1;  // the previous phase starts at its end
                break;
            default:
                break;  // the same phase again
        }
    }
}

struct Save {
    Editing* e;
    int mode;
};

// The status of a save whose save step failed (having shown why); not a
// record manager status.
constexpr int SAVE_STEP_FAILED = -1;

// Insert (mode 0) or Update (mode 2), then the screen's save step; with
// save_in_transaction a failing step fails the save.
int write_record(void* context) {
    Save& s = *static_cast<Save*>(context);
    DbFile* f = s.e->f;
    ViewDesc* vd = s.e->vd;
    if (vd->before_write && !vd->before_write(vd->context, s.mode)) return SAVE_STEP_FAILED;
    uint16_t len = *f->data_len;
    int st = db_call(s.mode == RS_APPEND ? B_INSERT : B_UPDATE, f);
    *f->data_len = len;
    if (st != 0) rs_say_status(vd, st);
    if (st == 0 && vd->save && !vd->save(vd->context, s.mode) && save_in_transaction)
        st = SAVE_STEP_FAILED;
    return st;
}

// The save of one record, in one transaction when save_in_transaction is
// set. Returns 0 on success.
int save_record(Editing& e, int mode) {
    DbFile* f = e.f;
    if (e.gl) {
        GridDesc* g = e.gl->grid;
        *f->data_len = static_cast<uint16_t>(e.gl->fixed_length + g->nrows * g->row_size);
    }
    clean_fields(e.vd->fields, f->data_buf, *f->data_len);
    Save s{&e, mode};
    // Run again whole when another workstation's save got in the way.
    SaveRetry again{f, f->data_buf, size_t(e.vf->record_length), f->data_len};
    int st =
        save_in_transaction ? run_save_in_transaction(write_record, &s, again) : write_record(&s);
    if (st == 0 && e.vd->after_command) e.vd->after_command(e.vd->context, mode);
    return st;
}

// A new blank record in the buffer.
void blank_record(Editing& e) {
    if (!clear_on_append) return;  // before_command prepares it
    clear_fields(e.vd->fields);
    *e.f->data_len = static_cast<uint16_t>(e.gl ? e.gl->fixed_length : e.vf->record_length);
}

}  // namespace

int edit_record(int command, ViewFile* vf, ViewDesc* vd, GridLink* gl) {
    DbFile* f = vf->file;
    uint32_t start = rs_position(f);
    if (start == 0 && command == RS_UPDATE) {
        error_box("Blank database file.");
        return 0;
    }

    Editing e{vf, vd, gl, f, 0, 1};
    if (gl) {
        int n = rs_count(vd->fields);
        e.split = vd->grid_split > 0 && vd->grid_split < n ? vd->grid_split : 0;
        e.phases = e.split ? 3 : 2;
    }

    int mode = command;
    int saved = 0;             // records saved by this command
    uint32_t current = start;  // the record being edited in mode 2
    bool retry = false;        // the last save failed inside a transaction
    bool changed = false;
    for (;;) {
        show_fields(vd->fields);
        if (gl) {
            grid_draw_rows(gl->grid);
            grid_draw_footer(gl->grid);
        }
        if (!retry) changed = false;
        retry = false;

        End end = edit_phases(e, &changed);
        if (end == END_ESC) break;
        bool record_saved = false;
        if (changed) {
            int failed = save_record(e, mode);
            if (failed != 0) {
                // A record another user changed since it was read stays in
                // edit as typed, unread, so that F10 cannot overwrite theirs
                // and Esc shows the stored one.
                bool theirs = failed == BS_RECORD_CHANGED;
                if (!save_in_transaction && !theirs) break;
                // Nothing of the save remains: the record stays on screen as
                // typed, in edit, and the file goes back to where it was.
                if (mode == RS_UPDATE && current && !theirs)
                    rs_reposition(f, current, vf->record_length);
                form_backwards = 0;
                entered_backwards = 0;
                retry = true;
                continue;
            }
            record_saved = true;
            ++saved;
            current = rs_position(f);
        }
        if (end == END_CONFIRM) break;

        int st = 0;
        if (end == END_FIRST || end == END_LAST) {
            uint16_t keep = *f->data_len;
            if (rs_get(f, end == END_FIRST ? B_GET_FIRST : B_GET_LAST, vf->record_length) != 0) {
                *f->data_len = keep;
                error_box("Blank database file.");
                if (record_saved) {
                    // The buffer is the saved record now, edited from here as an
                    // Update; the screen hears of it as of any record it moves to
                    // (a document takes its old image for the next save there).
                    mode = RS_UPDATE;
                    if (vd->before_command && !vd->before_command(vd->context, mode)) break;
                }
                continue;
            }
            mode = RS_UPDATE;
        } else if (mode == RS_APPEND && end == END_FORWARD) {
            if (!record_saved) break;  // nothing typed: the Append is over
            start = current;
            blank_record(e);
        } else if (mode == RS_APPEND) {
            st = rs_get(f, record_saved ? B_GET_PREVIOUS : B_GET_LAST, vf->record_length);
            if (st != 0) break;
            mode = RS_UPDATE;
        } else {
            st = rs_get(f, end == END_FORWARD ? B_GET_NEXT : B_GET_PREVIOUS, vf->record_length);
            if (st != 0) {
                if (end != END_FORWARD || command != RS_APPEND) break;
                mode = RS_APPEND;
                blank_record(e);
            }
        }
        if (mode == RS_UPDATE) current = rs_position(f);

        if (vd->before_command && !vd->before_command(vd->context, mode)) break;
        if (gl) {
            GridDesc* g = gl->grid;
            int len = *f->data_len;
            int n = len > gl->fixed_length && g->row_size > 0
                        ? (len - gl->fixed_length) / g->row_size
                        : 0;
            g->nrows = static_cast<int16_t>(n > g->max_rows ? g->max_rows : n);
        }
        if (vd->after_command) vd->after_command(vd->context, RS_NEXT);
    }
    in_after_grid = 0;

    uint32_t back = start;
    if (mode == RS_UPDATE || saved) {
        back = rs_position(f);
        if (back == 0) back = current;
    }
    // A record another user deleted meanwhile cannot be read back: the
    // screen says so in its own words, and the first stored record shows
    // instead of the typed one.
    int got = back ? rs_get_direct(f, back, vf->record_length, false) : 0;
    if (got != 0) rs_say_status(vd, got);
    if (!back || (got != 0 && rs_get(f, B_GET_FIRST, vf->record_length) != 0)) {
        clear_fields(vd->fields);
        *f->data_len = static_cast<uint16_t>(gl ? gl->fixed_length : vf->record_length);
    }
    return saved;
}
