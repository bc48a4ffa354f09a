// The record screen: the View Command bar over one record at a time, and
// the commands that do not edit (navigation and Delete).
#include "records/record_screen.h"

#include <cstring>

#include "records/dbfile.h"
#include "records/memo_file.h"
#include "records/record_screen_io.h"
#include "records/transaction.h"
#include "shell/message_box.h"
#include "shell/screen.h"

CommandEntry view_commands[RS_COMMAND_COUNT] = {
    {1, 0, 1, "Append", "Aa", "Append a new record to database file"},
    {9, 0, 1, "Delete", "Dd", "Delete current record from database file"},
    {17, 0, 1, "Update", "Uu", "Update current record of database file"},
    {25, 0, 1, "Next", "Nn", "Display next record based on current index"},
    {31, 0, 1, "Previous", "Pp", "Display previous record based on current index"},
    {41, 0, 1, "Top", "Tt", "Display the first record of database file"},
    {46, 0, 1, "Bottom", "Bb", "Display the last record of database file"},
    {54, 0, 1, "Search", "Ss", "Search record by selected key fields"},
    {62, 0, 1, "Order", "Oo", "Select ordering criteria base on key fields"},
    {69, 0, 1, "View", "Vv", "Perform database query by conditions"},
    {75, 0, 1, "Exit", "Ee", "Exit to main or previous screen"},
};

int16_t clear_on_append = 1;
int16_t in_after_grid = 0;
int16_t save_in_transaction = 0;

namespace {

enum : int {
    BAR_ROW = 0,
    BAR_ATTR = 0x30,  // black on cyan, as the menu bar it covers
};

// The number of item rows a record of the current data length holds.
int rows_in_record(DbFile* f, const GridLink* gl) {
    int len = *f->data_len;
    if (len <= gl->fixed_length || gl->grid->row_size <= 0) return 0;
    int n = (len - gl->fixed_length) / gl->grid->row_size;
    return n > gl->grid->max_rows ? gl->grid->max_rows : n;
}

// The screen's before_command, then its save step, for a Delete: false
// refuses it.
bool delete_allowed(ViewDesc* vd) {
    if (vd->before_command && !vd->before_command(vd->context, RS_DELETE)) return false;
    return !vd->save || vd->save(vd->context, RS_DELETE);
}

// The Delete itself: the record, then the memorandum it links to. Returns 0
// when the record was deleted.
struct Deletion {
    ViewFile* vf;
    ViewDesc* vd;
    FieldDesc* memo;
    bool ran = false;      // the body ran (the transaction was begun)
    bool refused = false;  // before_command refused the Delete
    bool deleted = false;
};

int delete_body(Deletion& d, bool ask_module) {
    d.ran = true;
    if (ask_module && !delete_allowed(d.vd)) {
        d.refused = true;
        return 1;
    }
    DbFile* f = d.vf->file;
    uint8_t link[MEMO_LINK_BYTES] = {};
    if (d.memo) std::memcpy(link, d.memo->data, sizeof link);
    if (int st = db_call(B_DELETE, f)) {
        // Only a missing record is a blank file; a record another user
        // changed, or a file that cannot be written, says so.
        if (st == BS_INVALID_POSITIONING)
            error_box("Blank database file.");
        else
            rs_say_status(d.vd, st);
        return st;
    }
    d.deleted = true;
    // An orphaned memorandum is harmless, a record that cannot be deleted
    // because its memorandum is gone is not: the memo's status is shown but
    // does not undo the deletion.
    if (d.memo) memo_delete(link);
    return 0;
}

// After a Delete: the record that followed it, else the one before, else
// cleared fields.
void after_delete(ViewFile* vf, ViewDesc* vd, GridLink* gl) {
    DbFile* f = vf->file;
    if (rs_get(f, B_GET_NEXT, vf->record_length) != 0 &&
        rs_get(f, B_GET_PREVIOUS, vf->record_length) != 0) {
        clear_fields(vd->fields);
        *f->data_len = static_cast<uint16_t>(gl ? gl->fixed_length : vf->record_length);
    }
}

// With save_in_transaction: before_command, the save step and the Delete in
// one transaction. Returns false when the command did not run (Begin failed, or
// before_command refused it): the bar is offered again.
bool delete_in_transaction(ViewFile* vf, ViewDesc* vd, GridLink* gl, FieldDesc* memo) {
    DbFile* f = vf->file;
    uint32_t pos = rs_position(f);
    Deletion d{vf, vd, memo};
    SaveRetry again{f, f->data_buf, size_t(vf->record_length), f->data_len};
    int st = run_save_in_transaction(
        [](void* c) { return delete_body(*static_cast<Deletion*>(c), true); }, &d, again);
    if (!d.ran || d.refused) return false;
    if (st == 0) {
        after_delete(vf, vd, gl);
    } else if ((d.deleted || st == BS_RECORD_CHANGED) && pos) {
        // The End failed: the record is back; so is the buffer. Or another
        // user changed it: the stored record shows.
        rs_get_direct(f, pos, vf->record_length, true);
    }
    return true;
}

// The record on screen when the connection to the server was lost: its key
// on the current path and its position, to read it again by.
struct Lost {
    bool lost = false;
    uint8_t key[KEY_BUF_SIZE] = {};
    uint32_t pos = 0;
};

// Says so when the last call lost the connection to the server (or could
// not make it again); the server's words are the box's second line.
bool said_lost() {
    if (!recman_connection_lost()) return false;
    status_box("The connection to the server was lost; the next action connects again.");
    return true;
}

// Next, Previous, Top, Bottom: on failure the record on screen stays.
void move_to(ViewFile* vf, int op, const char* message, Lost* lost) {
    DbFile* f = vf->file;
    uint16_t keep = *f->data_len;
    uint8_t key[KEY_BUF_SIZE];
    std::memcpy(key, f->key_buf, sizeof key);
    uint32_t pos = rs_position(f);
    if (rs_get(f, op, vf->record_length) != 0) {
        *f->data_len = keep;
        if (said_lost()) {
            lost->lost = true;
            std::memcpy(lost->key, key, sizeof key);
            lost->pos = pos;
        } else {
            error_box("%s", message);
        }
    }
}

// The first action after a lost connection connects again and reads the
// record on screen again by its key (its own position among duplicates of
// that key), so that the command works on what is stored now. False when the
// connection is still not there (said again): the command does not run.
bool read_again(ViewFile* vf, ViewDesc* vd, Lost* lost) {
    if (!lost->lost) return true;
    DbFile* f = vf->file;
    if (!lost->pos) {  // no record was on screen
        lost->lost = false;
        return true;
    }
    uint16_t keep = *f->data_len;
    std::memcpy(f->key_buf, lost->key, sizeof lost->key);
    int st = rs_get(f, B_GET_EQUAL, vf->record_length);
    if (st == 0 && rs_position(f) != lost->pos)
        st = rs_get_direct(f, lost->pos, vf->record_length, false);
    if (st != 0) {
        *f->data_len = keep;
        if (said_lost()) return false;
        // Gone meanwhile (another user deleted it): the command goes on from
        // where the screen was.
    }
    lost->lost = false;
    show_fields(vd->fields);
    if (vd->after_command) vd->after_command(vd->context, RS_NEXT);
    return true;
}

}  // namespace

int record_screen(ViewFile* vf, ViewDesc* vd, GridLink* gl) {
    DbFile* f = vf->file;
    FieldDesc* memo = rs_memo_field(vd->fields);
    bool memo_open = memo && db_call_err(B_OPEN, &memo_file) == 0;

    std::strcpy(rs_key(f), vf->name);
    f->key_num = 0;
    int st = db_call_err(B_OPEN, f);
    if (st != 0) {
        if (memo_open) db_call_err(B_CLOSE, &memo_file);
        return st;
    }

    if (rs_get(f, B_GET_FIRST, vf->record_length) != 0) {
        clear_fields(vd->fields);
        *f->data_len = static_cast<uint16_t>(gl ? gl->fixed_length : vf->record_length);
    }
    if (vd->draw_screen) vd->draw_screen(vd->context);
    if (gl) {
        gl->grid->nrows = 0;
        grid_draw(gl->grid);
    }

    SavedRect bar = save_rect(0, BAR_ROW, 80, 1);
    int current = 0;
    int command = RS_NEXT;
    Lost lost;
    for (;;) {
        show_fields(vd->fields);
        if (gl) gl->grid->nrows = static_cast<int16_t>(rows_in_record(f, gl));
        if (vd->after_command) vd->after_command(vd->context, command);
        if (gl) {
            grid_draw_rows(gl->grid);
            grid_draw_footer(gl->grid);
        }

        int choice;
        for (;;) {
            fill_rect(0, BAR_ROW, 80, 1, BAR_ATTR);
            choice = command_line(view_commands, &current, RS_COMMAND_COUNT, BAR_ROW);
            if (choice == KEY_ESC || choice == RS_EXIT) break;
            if (!read_again(vf, vd, &lost)) continue;
            if (choice == RS_DELETE &&
                verify_box("DELETE", 0, "Do you really want to erase current record?") != 0)
                continue;
            if (choice == RS_DELETE && save_in_transaction) {
                if (!delete_in_transaction(vf, vd, gl, memo)) continue;
                break;
            }
            if (choice == RS_DELETE) {
                if (!delete_allowed(vd)) continue;
            } else if (vd->before_command && !vd->before_command(vd->context, choice)) {
                continue;
            }
            break;
        }
        if (choice == KEY_ESC || choice == RS_EXIT) break;

        command = choice;
        switch (choice) {
            case RS_APPEND:
                if (clear_on_append) {
                    // Without a grid the length stays as the module's before_command
                    // left it (a variable-length master sets its own).
                    clear_fields(vd->fields);
                    if (gl) {
                        gl->grid->nrows = 0;
                        *f->data_len = static_cast<uint16_t>(gl->fixed_length);
                    }
                }
                if (vd->after_command) vd->after_command(vd->context, RS_NEXT);
                edit_record(RS_APPEND, vf, vd, gl);
                command = RS_VIEW;
                break;
            case RS_UPDATE:
                edit_record(RS_UPDATE, vf, vd, gl);
                command = RS_VIEW;
                break;
            case RS_DELETE:
                if (save_in_transaction) break;  // done above
                {
                    uint32_t pos = rs_position(f);
                    Deletion d{vf, vd, memo};
                    int st = delete_body(d, false);
                    if (st == 0) after_delete(vf, vd, gl);
                    // Another user changed the record: the stored one shows.
                    else if (st == BS_RECORD_CHANGED && pos)
                        rs_get_direct(f, pos, vf->record_length, true);
                }
                break;
            case RS_NEXT:
                move_to(vf, B_GET_NEXT, "No more next record.", &lost);
                break;
            case RS_PREVIOUS:
                move_to(vf, B_GET_PREVIOUS, "No more previous record.", &lost);
                break;
            case RS_TOP:
                move_to(vf, B_GET_FIRST, "Blank database file.", &lost);
                break;
            case RS_BOTTOM:
                move_to(vf, B_GET_LAST, "Blank database file.", &lost);
                break;
            case RS_SEARCH:
            case RS_ORDER:
                select_key(choice, vf);
                break;
            case RS_VIEW:
                database_query(vf);
                break;
        }
    }

    restore_rect(0, BAR_ROW, 80, 1, bar);
    free_rect(bar);
    db_call_err(B_CLOSE, f);
    if (memo_open) db_call_err(B_CLOSE, &memo_file);
    return 0;
}
