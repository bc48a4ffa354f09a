// The posting rules every document that posts to stock follows (delivery
// order, receiving report, and the documents built like them): a line whose
// item has left the inventory master, a document whose postings End of
// period has closed, the number a new document keeps when another user took
// the proposed one, and which lines of a changed document post again.
//
// Each runs inside the save's (or Delete's) transaction; its messages are
// error boxes held until the transaction is over.
#pragma once

#include <cstdint>

// What doc_line_item found.
enum : int {
    DL_ON_FILE = 0,  // the item is in product_rec
    DL_SKIP = -1,    // a reversal whose item is gone: skip the line
};

// Reads the item of line `line` (counted from 1) of a document about to be
// posted (op PL_POST) or reversed (PL_REVERSE) into product_rec. An item no
// longer on file refuses a posting with "Item %s is no longer on file (line
// %d)." and returns BS_KEY_NOT_FOUND; a reversal says "Item %s is no longer
// on file; line %d had nothing to take back." and returns DL_SKIP. Any other
// failed read shows "BTRIEVE error on status %d." and returns its status.
int doc_line_item(const char* code, int line, uint8_t op);

// The item code as messages show it: without its padding blanks.
void doc_shown_code(char* out, int size, const char* code);
