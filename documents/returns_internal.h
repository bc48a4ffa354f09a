// What the return and count screens share. Internal to documents/.
#pragma once

#include <cstddef>
#include <cstdint>

#include "documents/documents.h"
#include "documents/returns.h"
#include "records/form_editor.h"

// Keys of the return files and of STKCOUNT.TRN.
enum : int {
    RK_NUMBER = 0,
    RK_DATE = 1,
    RK_PARTY = 2,
    RK_REF = 3,
};

// Second controls of the return files with a buffer of their own, for the
// scans of the returns against an R/R or D/O: the record screen's control
// keeps its position and its buffer the record on screen.
extern DbFile vendret_scan;
extern DbFile custret_scan;
extern ReturnRecord return_scan_rec;
extern uint16_t return_scan_len;

// Reads the item into product_rec; a missing one is refused with "Item %s is
// not on file" (0).
int item_on_file(const char* code);

// 1 when the item's stock card still holds an entry of the document in that
// direction; else (End of period folded it) "This document belongs to a
// closed period." and 0.
int postings_open(const char* item, const char* document, uint8_t direction);

// v rounded to cents as "%.2f" shows it (halves away from zero).
double cents_of(double v);

// ---- The return screens (return_screen.cpp, return_check.cpp, return_post.cpp) -------

// What differs between the two return screens.
struct ReturnKind {
    int customer;             // 0: back to supplier, 1: customer return
    char letter;              // RT_VENDOR_LETTER or RT_CUSTOMER_LETTER
    uint8_t movement;         // MV_RETURN or MV_CLAIM
    uint8_t direction;        // SC_OUT or SC_IN
    DbFile* file;             // vendret_file or custret_file
    DbFile* scan;             // vendret_scan or custret_scan
    const char* title;        // "RETURN TO VENDOR", "CUSTOMER RETURN"
    const char* party_label;  // "Vendor", "Customer"
    const char* ref_label;    // "R/R No.", "D/O No."
};

// The screen that runs, its old image during an Update.
struct ReturnScreen {
    const ReturnKind* kind;
    ReturnRecord before;
    int before_lines;
    int command;       // RS_APPEND or RS_UPDATE while a record is edited
    DocTotals totals;  // over rt_grid; the callbacks get the screen as their context
};
extern ReturnScreen return_screen;

enum : int {
    RTF_NO = 0,
    RTF_DATE = 1,
    RTF_PARTY = 2,
    RTF_REF = 3,
    RTF_REASON = 4,
    RTF_MEMO = 5,
    RTF_TAX_RATE = 6,
    RTF_SHIPPING = 7,
    RTF_COUNT = 8,
};
extern FieldDesc* rt_fields[RTF_COUNT + 1];

bool rt_check_field(void* context, int* index, void* value, int* key);
bool rt_check_row(void* context, void* value, int row, int col, int pos, int* key);
void rt_show_party();

// The referenced R/R or D/O read into receive_rec or invoice_rec: 1 when on
// file. Its line of item, or nullptr; *qty, *price, *cost from it.
int rt_read_ref(const char* ref_no);
int rt_ref_line(const char* item, double* qty, const char** price, const char** cost);

// The stock on hand of the item in product_rec, with the old image's
// quantity of it counted back during an Update of a back-to-supplier.
double rt_available(const char* item);

// Inside the save's transaction (return_post.cpp): an Update's old image
// taken back, each line checked against the stock and its R/R or D/O, its
// cost set, posted. Return 1 on success, 0 having shown why.
int rt_post_saved(int command);
int rt_reverse_for_delete();
// The old image (only the lines `moves` marks, when given) can be taken back:
// its postings are not closed and, for a customer return, its lots unused.
int rt_can_take_back(const ReturnRecord& r, int lines, const bool* moves = nullptr);
