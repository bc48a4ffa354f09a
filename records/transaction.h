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

// 1 while a transaction is open (a body called now would join it).
int transaction_open();
