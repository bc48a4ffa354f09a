// The one way the program writes several records as one: a record-manager
// transaction around a body of writes, committed when the body succeeds and
// aborted when it fails, so an interrupted or failed save leaves none of it
// behind. Every save that touches more than one record (an item and its stock
// card, a document and its postings) runs through run_in_transaction.
//
// While the transaction is open every other process waits for its write
// locks, so no key is awaited inside it: error boxes asked for by the body
// are held and shown after End or Abort (shell/keyboard.h, error_box), and
// the body itself asks nothing of the user.
//
//   struct Save { const char* code; };
//   int save_body(void* c) {
//       if (int st = db_call_err(B_INSERT, &product_file)) return st;
//       return stock_card_create();
//   }
//   if (run_in_transaction(save_body, &save) != 0) ... nothing was written
#pragma once

#include <cstddef>
#include <cstdint>

struct DbFile;

// Runs body(context) inside a transaction. Without one open: Begin (a
// failure shown, the body not run), the body, then End when the body returned
// 0, else Abort; a failed End is aborted too. With one already open (the
// caller's, begun here or by hand) the body joins it: it runs inside, and the
// caller's End or Abort decides what is kept. Any held error boxes are shown
// once the outermost transaction is over.
//
// Returns 0 when the body succeeded and (when the transaction was its own)
// was committed; else the first failing status: Begin's, the body's non-zero
// result, or End's.
int run_in_transaction(int (*body)(void* context), void* context);

// A save that may be run again: the record the user edits (a status 80 on
// its file is the user's conflict: another user changed that record) and
// the bytes the save starts from, put back before each new run.
struct SaveRetry {
    const DbFile* own;
    void* record;        // the record buffer ...
    size_t record_size;  // ... of this many bytes
    uint16_t* length;    // and its length word, or nullptr
};

// run_in_transaction for a save, which another save can get in the way of:
// when the run failed because it met another save's work (a deadlock or a
// serialization failure the server ended it with, 84; or 80 on a record of
// another file than the user's, such as an item or a stock card that its
// posting touches and another save wrote meanwhile), the whole save runs
// again under the busy indicator, from the record as it was before the
// first run, the failed run's error boxes dropped. A save that keeps
// failing so for some 5 seconds returns the status it met, its boxes shown.
int run_save_in_transaction(int (*body)(void* context), void* context, const SaveRetry& retry);

// run_in_transaction, alone: no transaction of another workstation runs
// beside it (End of period, Year-end closing, Transaction clearance: saves
// wait for them).
int run_alone_in_transaction(int (*body)(void* context), void* context);

// 1 while a transaction is open (a body called now would join it).
int transaction_open();
