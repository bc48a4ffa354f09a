// The program's door to the record manager: every data file is a DbFile, and
// every call is an operation code plus a DbFile. The operation and status
// constants (B_..., BS_...) come with platform/recman/recman.h.
#pragma once

#include <cstdint>

#include "platform/recman/recman.h"

// The control record of one open data file, owned by its module for the
// whole run. The buffers it points to must outlive it.
struct DbFile {
    uint8_t pos_block[POS_BLOCK_SIZE];  // kept by the record manager; zero until opened
    void* data_buf;                     // the record buffer
    uint16_t* data_len;                 // buffer length in, bytes returned out
    void* key_buf;                      // KEY_BUF_SIZE bytes: file name, key value
    int16_t key_num;                    // the key path
};

// A closed DbFile over the given buffers, on key path key_num.
inline DbFile make_db_file(void* data_buf, uint16_t* data_len, void* key_buf, int key_num = 0) {
    return DbFile{{}, data_buf, data_len, key_buf, static_cast<int16_t>(key_num)};
}

// The record manager itself: returns its status. Callers use it directly
// only where no busy indicator is wanted (Get Position).
int btrieve_call(int op, uint8_t* pos_block, void* data_buf, uint16_t* data_len, void* key_buf,
                 int key_num);

// btrieve_call with the DbFile's fields, under the busy indicator; returns
// the status. The indicator is drawn (busy_show) when the screen is handed to
// the terminal during the call, which happens when the call waits for
// another process; a call that ends first leaves video memory untouched.
int db_call(int op, DbFile* file);

// db_call; a non-zero status is shown in the error box as
// "BTRIEVE error on status %d."; returns the status.
int db_call_err(int op, DbFile* file);

// recman_hold_snapshot (a report begins, or its print job has ended), with the
// busy indicator while it waits (for another user's End of period, in a
// directory of a file a data file).
void db_hold_snapshot(int on);

// The first call inside the current transaction that met another process's
// work: 84 (the server gave up a lock wait, or ended the transaction as a
// deadlock or a serialization failure) on any call, or 80 (the record was
// changed since it was read) on an Update or Delete; with the DbFile it was
// made on. Status 0 when none. Cleared by db_conflict_clear; the transaction
// helper asks it after a failed save.
struct DbConflict {
    const DbFile* file;
    int status;
};
DbConflict db_conflict();
void db_conflict_clear();

// The busy indicator at the top right of the screen: busy_show saves the 16x4
// cells at column 62, row 2 and draws the box; busy_hide puts them back. Each
// busy_show is followed by one busy_hide.
void busy_show();
void busy_hide();
