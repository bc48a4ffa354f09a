// "Transaction clearance": the documents of a period deleted from the seven
// transaction files, with the memoranda of the bookings, returns and counts,
// in one transaction.
#include <cstring>
#include <initializer_list>

#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "documents/returns.h"
#include "records/catalogue.h"
#include "records/layouts/shipped.h"
#include "records/memo_file.h"
#include "records/transaction.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "shell/message_box.h"
#include "stock/closing.h"

namespace {

// One transaction file as the clearance works through it on its date key.
struct Cleared {
    const char* name;
    int key_num;
    int record_length;
    int date_offset;
    int memo_offset;  // -1: no memorandum
};

// The row number ties things together: CLEARED[i] describes files[i], and INVOICES below is a row
// number too. A row added or moved needs FILES, files and INVOICES changed with it.
const Cleared CLEARED[] = {
    {"PURCHASE.TRN", 1, PO_MAX_LEN, offsetof(PurchaseHeader, date), -1},
    {"RECEIVE.TRN", 1, RR_MAX_LEN, offsetof(ReceiveHeader, date), -1},
    {"ORDER.TRN", 0, OR_MAX_LEN, offsetof(OrderHeader, date), offsetof(OrderHeader, note)},
    {"INVOICE.TRN", 1, IV_MAX_LEN, offsetof(InvoiceHeader, date), -1},
    {VENDRET_NAME, 1, RT_MAX_LEN, offsetof(ReturnHeader, date), offsetof(ReturnHeader, memo)},
    {CUSTRET_NAME, 1, RT_MAX_LEN, offsetof(ReturnHeader, date), offsetof(ReturnHeader, memo)},
    {STKCOUNT_NAME, 1, SK_MAX_LEN, offsetof(CountHeader, date), offsetof(CountHeader, memo)},
};
constexpr int FILES = 7;
static_assert(IV_MAX_LEN >= RT_MAX_LEN && IV_MAX_LEN >= SK_MAX_LEN);

// One buffer serves all seven files, since they are cleared one after another; a read from one
// overwrites what another left. Each file keeps its own key buffer.
uint8_t record[IV_MAX_LEN];
uint16_t record_len;
char keys[FILES][KEY_BUF_SIZE];
DbFile files[FILES] = {
    make_db_file(record, &record_len, keys[0]), make_db_file(record, &record_len, keys[1]),
    make_db_file(record, &record_len, keys[2]), make_db_file(record, &record_len, keys[3]),
    make_db_file(record, &record_len, keys[4]), make_db_file(record, &record_len, keys[5]),
    make_db_file(record, &record_len, keys[6])};

// What the D/Os cleared away shipped goes with them: their records in
// SHIPPED.TRN (the bookings keep their shipped quantities).
ShippedRecord shipped;
uint16_t shipped_length;
char shipped_key[KEY_BUF_SIZE];
DbFile shipped_scan = make_db_file(&shipped, &shipped_length, shipped_key);
constexpr int INVOICES = 3;  // CLEARED's INVOICE.TRN

// Must run after INVOICE.TRN has been cleared: a shipment counts as cleared only because its D/O
// number is no longer found there. Run earlier, it would find the D/Os still present and keep
// their shipments.
int forget_cleared_shipments() {
    shipped_length = SH_MAX_LEN;
    int status = db_call(B_GET_FIRST, &shipped_scan);
    while (status == 0) {
        char key[KEY_BUF_SIZE] = {};
        std::memcpy(key, shipped.h.do_no, sizeof shipped.h.do_no);
        // Only the presence of the key is asked for, not the record, so a few bytes are enough.
        uint8_t scratch[8];
        uint16_t len = sizeof scratch;
        int st = btrieve_call(B_GET_EQUAL + B_KEY_ONLY, files[INVOICES].pos_block, scratch, &len,
                              key, 0);
        // Only key-not-found shows that the D/O is gone. Another failure ends the run with its
        // status, and the abort brings the deleted records back.
        if (st != 0 && st != BS_KEY_NOT_FOUND) {
            error_box("BTRIEVE error on status %d.", st);
            return st;
        }
        if (st == BS_KEY_NOT_FOUND && (st = closing_write(B_DELETE, &shipped_scan)) != 0) return st;
        // The length word comes back as the length read, so the full room is set again before the
        // next read.
        shipped_length = SH_MAX_LEN;
        status = db_call(B_GET_NEXT, &shipped_scan);
    }
    return status == BS_END_OF_FILE ? 0 : status;
}

// The first failing status stops the loop and becomes the result, which makes the transaction
// abort and undoes the files already cleared.
int clear_body(void*) {
    for (int i = 0; i < FILES; i++) {
        const Cleared& c = CLEARED[i];
        files[i].key_num = static_cast<int16_t>(c.key_num);
        if (int st = clear_transactions(&files[i], c.record_length, c.date_offset, c.memo_offset,
                                        range_begin, range_end))
            return st;
    }
    return forget_cleared_shipments();
}

// Btrieve takes the file name of an Open from the key buffer, so the name is copied there first.
int open_named(DbFile* f, const char* name) {
    std::strcpy(static_cast<char*>(f->key_buf), name);
    return db_call_err(B_OPEN, f);
}

}  // namespace

int transaction_clearance() {
    if (!specify_period()) return 0;
    if (!confirm_process("Transaction clearance")) return 0;
    // A company older than the returns and counts gets their files now.
    for (int f : {FS_VENDRET, FS_CUSTRET, FS_STKCOUNT})
        if (ensure_data_file(f) != 0) return 0;
    wait_box_open();
    int opened = 0;
    bool memo_open = open_named(&memo_file, "MEMO.DAT") == 0;
    // Stops at the first file that fails to open, with opened counting those before it. If
    // INVOICE.TRN fails, opened is 3, SHIPPED.TRN is not tried, nothing is deleted, and files 2, 1
    // and 0 are closed below.
    while (memo_open && opened < FILES && open_named(&files[opened], CLEARED[opened].name) == 0)
        opened++;
    bool shipped_open = opened == FILES && open_named(&shipped_scan, "SHIPPED.TRN") == 0;
    if (shipped_open) run_alone_in_transaction(clear_body, nullptr);
    if (shipped_open) db_call(B_CLOSE, &shipped_scan);
    while (opened > 0) db_call(B_CLOSE, &files[--opened]);
    if (memo_open) db_call(B_CLOSE, &memo_file);
    wait_box_close();
    return 0;
}
