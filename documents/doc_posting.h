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

// ---- The number of a new document ---------------------------------------------
//
// Append proposes the highest number on file plus 1. Another user may save
// that number before this one does: a proposed number is then replaced, in
// the save's transaction, by the next free one, and the user told so after
// the commit ("Saved as P/O No. 000015."); a number the user typed stays
// the user's, and a taken one is refused ("Duplicated document number"),
// the document staying in edit.

struct DbFile;

struct DocNumber {
    DbFile* file;      // the document file: key 0 is the number, the record's first field
    char* number;      // the number field in the file's record buffer
    int size;          // its bytes
    const char* name;  // "P/O No.", as the message names it
    bool typed;        // the user typed the number since the Append began
    bool renumbered;   // the save took the next free number
    // A number of a letter and five digits ("B00001"): the next free number
    // is the highest of that letter plus 1. 0: six digits.
    char letter = 0;
};

// An Append began: the number in the field is the proposed one.
void doc_number_proposed(DocNumber& n);
// The number field's check saw a change: the number is the user's.
void doc_number_typed(DocNumber& n);
// Inside the save's transaction, right before the Insert: a blank number is
// refused ("Please enter document number"), a taken one is refused when
// typed, else replaced by the highest number on file plus 1. false when
// refused (shown).
bool doc_number_before_insert(DocNumber& n);
// After the save was committed: "Saved as P/O No. 000015." when the number
// changed.
void doc_number_saved(DocNumber& n);
// The same, the number field (on screen at its place) shown first.
struct FieldDesc;
void doc_number_saved(DocNumber& n, FieldDesc* shown);

// ---- What a failed write of a document means ----------------------------------

// The reading of a failed Insert, Update or Delete of the document in file
// (the record screen's status_message): 80 is "This document was deleted by
// another user." when its record is gone, else "Another user changed this
// document meanwhile. Esc shows it as stored."; 8 and 43 (no record where
// it stood) are the same "deleted" text when its record is gone; 5 is "Duplicated document number";
// nullptr for every other status.
const char* doc_status_text(DbFile* file, int status);

// 1 when the file's current record is no longer on file (another user
// deleted it); nothing of the file's buffers changes.
int doc_record_gone(DbFile* file);

// ---- Closed periods --------------------------------------------------------------
//
// End of period folds every stock card entry into the balance forward and
// starts the period's totals anew: a document posted before it can no
// longer be taken back without changing a closed period. Such a document
// cannot be deleted, nor changed in what it posts (its lines, their
// quantities, prices and discounts, its date, number and party); edits that
// post nothing go through. A new document may still be dated before the
// last closing (End of period keeps no date): it posts into the current
// period.

inline constexpr const char* DOC_CLOSED_PERIOD = "This document belongs to a closed period.";

// 1 when the posted line of item no longer finds its stock card entry
// (document, direction) because End of period cleared it. A line whose item
// or card is gone is not closed: it has nothing left to take back.
int doc_line_closed(const char* item, const char* document, uint8_t direction);

// ---- What a changed document posts again -----------------------------------------

// 1 when two decimal texts hold the same value to the cent.
int doc_same_value(const char* a, const char* b);
// 1 when two texts of a field of size bytes are the same.
int doc_same_text(const char* a, const char* b, int size);
