// Returns and stock counts: the "RETURN TO VENDOR" screen (Transaction menu,
// "Back to supplier"), the "CUSTOMER RETURN" screen ("Customer return") and
// the "INVENTORY COUNT" screen ("Inventory count"), over VENDRET.TRN,
// CUSTRET.TRN and STKCOUNT.TRN (records/layouts/returns.h), and their
// postings.
//
// Back to supplier: each line with a quantity goes out of the oldest lots as
// a movement of kind 1 with amount 0 (the kind's value is the cost of the
// goods that left; the vendor's credit is the document's own figure), with a
// stock-card issue under the return's number. Customer return: each line
// comes back in as kind 3 at the cost it left at (the D/O line's unit cost
// when a D/O is named, else the item's average cost on hand), a lot of its
// own; that cost is kind 3's value and leaves the cost of goods sold.
// Inventory count: each line with a counted quantity is set against the
// stock on hand when the count is saved; a surplus comes in as kind 4 at the
// item's Cost/Unit, a shortage goes out of the oldest lots as kind 4.
//
// Every save is one transaction (the document, its postings and card
// entries, or nothing). An Update or Delete first takes back the old image
// -- refused while a lot the document brought in has been used ("Can not
// change an already posted document"), or once End of period has closed its
// postings ("This document belongs to a closed period.").
//
// Invariant after every save and delete: each return's lines stay within
// what its R/R received or its D/O delivered less the other returns against
// it; an R/R or D/O named by a return cannot be deleted, nor its returned
// lines cut below what was returned.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "records/dbfile.h"
#include "records/layouts/returns.h"

// The files' controls. The two return files share one record buffer (their
// screens never run together).
extern DbFile vendret_file;
extern DbFile custret_file;
extern ReturnRecord return_rec;
extern uint16_t return_len;
extern DbFile count_file;
extern CountRecord count_rec;
extern uint16_t count_len;

// The menu commands. Each makes its file first when an older company lacks
// it. Return 0.
int back_to_supplier();
int customer_return();
int inventory_count();

// The lines of a record of the returned length (0..20).
int return_line_count(int returned_len);
int count_line_count(int returned_len);

// The next number of a letter-numbered file: the letter and five digits, one
// more than the highest of that letter on key 0 ("B00001" on an empty file).
// The file's key number and its buffer's record are as before (read back by
// position).
void next_letter_number(DbFile* file, int record_length, char letter, char out[7]);

// ---- Holds on R/Rs and D/Os ----------------------------------------------------------

// What the returns in `file` (open) against document ref_no have taken of
// item, leaving out the return numbered `except` (nullptr: none). With a
// holder, the number of the first such return is copied there (empty when
// none).
double returned_against(DbFile* file, const char* ref_no, const char* item, const char* except,
                        char holder[7] = nullptr);

// The R/R or D/O screen's checks: 1 when no return in `file` names ref_no;
// else "This document is held by return %s" and 0. A missing file holds
// nothing.
int not_held_by_returns(DbFile* file, const char* ref_no);

// 1 when every line of a document (item at first + i x line_len, quantity at
// qty_offset in the line) keeps at least what the returns in `file` against
// ref_no took of its item; else "Item %s: %s returned by %s" and 0. nlines
// lines of the new image are looked at.
int lines_cover_returns(DbFile* file, const char* ref_no, const void* first, int line_len,
                        int qty_offset, int nlines);

// The posting of a return or count outside its screen (the stock-count CSV
// import, tests): the document in return_rec or count_rec, inserted and
// posted in the caller's transaction. Return 0 or the failing status (shown).
int post_count_document();

// ---- A stock count from CSV --------------------------------------------------------

struct CountImported {
    int documents = 0;                 // count documents written
    long lines = 0;                    // counted items (checked, on a dry run)
    char first[7] = {}, last[7] = {};  // their numbers
};

// Reads a CSV of counted items -- a header naming item_code and counted in
// any order and case (blanks around cells dropped, semicolons or a decimal
// comma as a spreadsheet writes them), then one row per item -- and posts it
// as count documents dated `date` (stored form) with the note, twenty lines
// each, numbered on from the last count, in one transaction: each line's
// difference against the stock on hand then, as the screen posts it. Every
// bad row (a code not on file, a number refused, an item counted twice, a
// missing count) is reported as "file:line:column: reason" and nothing is
// written; so is a failed posting. With dry_run everything is checked and
// nothing written. PRODUCT.MST and STKCARD.MST of the current directory are
// opened and closed here; STKCOUNT.TRN is made when missing. Returns true
// with *result set, or false with *error.
bool count_import(FILE* in, const char* csv_name, const char* date, const char* note, bool dry_run,
                  CountImported* result, std::string* error);

// The files each screen opens besides its own; the R/R and D/O screens open
// the return file that can hold them.
inline constexpr const char* VENDRET_NAME = "VENDRET.TRN";
inline constexpr const char* CUSTRET_NAME = "CUSTRET.TRN";
inline constexpr const char* STKCOUNT_NAME = "STKCOUNT.TRN";

// ---- What the printouts print ------------------------------------------------------
//
// The document on screen as its screen shows it: the return's rows in the
// documents' display arrays and totals box (documents/documents.h); the
// count's rows in its grid (three heading lines, its empty-row line and
// its closing rule) with the on-hand and difference columns below.

struct GridDesc;
extern GridDesc rt_grid;  // the return screens' rows
extern GridDesc ct_grid;
extern char count_onhand[SK_MAX_LINES][14];
extern char count_diff[SK_MAX_LINES][14];

// The screen that runs: 1 while "CUSTOMER RETURN" runs, 0 for "RETURN TO
// VENDOR".
int return_screen_customer();

// Alt-P: the printed return or count; bound by the program's top. An
// unbound hook beeps.
extern void (*return_print_hook)();
extern void (*count_print_hook)();
