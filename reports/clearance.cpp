// "Transaction clearance": the documents of a period deleted from the four
// transaction files, with the memoranda of the bookings, in one transaction.
#include <cstring>

#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "records/memo_file.h"
#include "records/transaction.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "shell/keyboard.h"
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

const Cleared CLEARED[] = {
    {"PURCHASE.TRN", 1, PO_MAX_LEN, offsetof(PurchaseHeader, date), -1},
    {"RECEIVE.TRN", 1, RR_MAX_LEN, offsetof(ReceiveHeader, date), -1},
    {"ORDER.TRN", 0, OR_MAX_LEN, offsetof(OrderHeader, date), offsetof(OrderHeader, note)},
    {"INVOICE.TRN", 1, IV_MAX_LEN, offsetof(InvoiceHeader, date), -1},
};
constexpr int FILES = 4;

uint8_t record[IV_MAX_LEN];
uint16_t record_len;
char keys[FILES][KEY_BUF_SIZE];
DbFile files[FILES] = {
    make_db_file(record, &record_len, keys[0]), make_db_file(record, &record_len, keys[1]),
    make_db_file(record, &record_len, keys[2]), make_db_file(record, &record_len, keys[3])};

int clear_body(void*) {
    for (int i = 0; i < FILES; i++) {
        const Cleared& c = CLEARED[i];
        files[i].key_num = static_cast<int16_t>(c.key_num);
        if (int st = clear_transactions(&files[i], c.record_length, c.date_offset, c.memo_offset,
                                        range_begin, range_end))
            return st;
    }
    return 0;
}

int open_named(DbFile* f, const char* name) {
    std::strcpy(static_cast<char*>(f->key_buf), name);
    return db_call_err(B_OPEN, f);
}

}  // namespace

int transaction_clearance() {
    if (!specify_period()) return 0;
    if (!confirm_process("Transaction clearance")) return 0;
    wait_box_open();
    int opened = 0;
    bool memo_open = open_named(&memo_file, "MEMO.DAT") == 0;
    while (memo_open && opened < FILES && open_named(&files[opened], CLEARED[opened].name) == 0)
        opened++;
    if (opened == FILES) run_in_transaction(clear_body, nullptr);
    while (opened > 0) db_call(B_CLOSE, &files[--opened]);
    if (memo_open) db_call(B_CLOSE, &memo_file);
    wait_box_close();
    return 0;
}
