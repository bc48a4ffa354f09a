// End of period, year-end closing and the clearance of old documents.
#include "stock/closing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "records/layouts/product.h"
#include "records/layouts/summary.h"
#include "records/memo_file.h"
#include "records/transaction.h"
#include "shell/message_box.h"
#include "stock/stock.h"

int (*closing_write)(int op, DbFile* f) = db_call_err;

namespace {

int open_named(DbFile* f, const char* name) {
    std::strcpy(static_cast<char*>(f->key_buf), name);
    return db_call_err(B_OPEN, f);
}

// Records in a file, by a key-only pass (no record data is read).
long count_records(DbFile* f) {
    uint8_t scratch[4];
    uint16_t len;
    char key[KEY_BUF_SIZE];
    long n = 0;
    for (int op = B_GET_FIRST + B_KEY_ONLY;; op = B_GET_NEXT + B_KEY_ONLY, n++) {
        len = sizeof scratch;
        if (btrieve_call(op, f->pos_block, scratch, &len, key, f->key_num) != 0) break;
    }
    return n;
}

struct Run {
    long done;
    long total;
};

void progress(Run* r) { wait_box_progress(++r->done, r->total); }

// A figure of the closing that would not fit its field: the whole run is
// refused (the box is shown once the transaction is undone).
int too_large() {
    error_box("Number too large.");
    return PS_NUMBER_TOO_LARGE;
}

// A read that ends the loop: the end of the file is no failure.
int end_of_scan(int status) { return status == BS_END_OF_FILE ? 0 : status; }

// Every card with entries keeps only its closing balance.
int close_stock_cards(Run* run) {
    stock_card_len = SC_MAX_LEN;
    int status = db_call(B_STEP_FIRST, &stock_file);
    while (status == 0) {
        int n = (int(stock_card_len) - SC_HEADER_LEN) / SC_ENTRY_LEN;
        if (n > 0) {
            double balance = text_value(stock_card.balance);
            for (int i = 0; i < n && i < SC_MAX_ENTRIES; i++) {
                double q = text_value(stock_card.entries[i].quantity);
                balance += stock_card.entries[i].direction == SC_IN ? q : -q;
            }
            std::memset(stock_card.balance, 0, sizeof stock_card.balance);
            if (!put_value2(stock_card.balance, balance)) return too_large();
            stock_card_len = SC_HEADER_LEN;
            if (int st = closing_write(B_UPDATE, &stock_file)) return st;
        }
        progress(run);
        stock_card_len = SC_MAX_LEN;
        status = db_call(B_STEP_NEXT, &stock_file);
    }
    return end_of_scan(status);
}

template <size_t N>
void clear_text(char (&field)[N]) {
    std::memset(field, 0, N);
}

int insert_summary(const char* group, const double* sums) {
    clear_text(summary_rec.group);
    std::memcpy(summary_rec.group, group, sizeof summary_rec.group - 1);
    for (int k = 0; k < SM_SUMS; k++) {
        clear_text(summary_rec.sums[k]);
        if (!put_value2(summary_rec.sums[k], sums[k])) return too_large();
    }
    summary_len = SM_LEN;
    return closing_write(B_INSERT, &summary_file);
}

// Every item's beginning position becomes its on-hand position, its period
// totals go, and each group's sums become a summary record, the groups in
// group code order. The items are visited in storage order, so that each
// page of the file is read and written once however the groups interleave
// (a pass along the group key would come back to every page once a group);
// the sums of the groups seen so far are kept meanwhile. An item the
// closing leaves as it is (nothing moved, nothing bought or sold) is not
// written again.
int close_products(Run* run) {
    summary_len = SM_LEN;
    summary_file.key_num = 0;
    int last = db_call(B_GET_LAST, &summary_file);
    int period = last == 0 ? std::atoi(summary_rec.period) + 1 : 1;
    if (last != 0 && last != BS_END_OF_FILE) return last;
    std::memset(&summary_rec, 0, sizeof summary_rec);
    // The field holds three digits.
    std::snprintf(summary_rec.period, sizeof summary_rec.period, "%03u", unsigned(period) % 1000u);

    struct Sums {
        double v[SM_SUMS] = {};
    };
    std::map<std::string, Sums> groups;  // by group code, as the group key orders them
    product_file.key_num = 2;
    product_len = PR_MAX_LEN;
    int status = db_call(B_STEP_FIRST, &product_file);
    static ProductRecord before;
    while (status == 0) {
        ProductRecord& p = product_rec;
        std::memcpy(&before, &p, product_len);
        double* sums = groups[std::string(p.group, sizeof p.group)].v;
        int layers = product_layer_count(product_len);
        double qty = product_onhand_qty(p, layers);
        double value = product_onhand_value(p, layers);
        for (int k = 0; k < MV_KINDS; k++) sums[SM_PURCHASE + k] += text_value(p.totals[k].value);
        sums[SM_BEGIN] += text_value(p.begin_value);
        sums[SM_ENDING] += value;
        sums[SM_COGS] += text_value(p.cogs);
        if (!put_value2(p.begin_qty, qty) || !put_value2(p.begin_value, value)) return too_large();
        clear_text(p.cogs);
        std::memset(p.totals, 0, sizeof p.totals);
        if (std::memcmp(&before, &p, product_len) != 0)
            if (int st = closing_write(B_UPDATE, &product_file)) return st;
        progress(run);
        product_len = PR_MAX_LEN;
        status = db_call(B_STEP_NEXT, &product_file);
    }
    if ((status = end_of_scan(status))) return status;
    for (auto& [group, sums] : groups)
        if (int st = insert_summary(group.data(), sums.v)) return st;
    return 0;
}

int close_period_body(void* context) {
    Run* run = static_cast<Run*>(context);
    if (int st = close_stock_cards(run)) return st;
    return close_products(run);
}

int delete_summary_body(void*) {
    summary_file.key_num = 0;
    for (;;) {
        summary_len = SM_LEN;
        int status = db_call(B_GET_FIRST, &summary_file);
        if (status != 0) return end_of_scan(status);
        if (int st = closing_write(B_DELETE, &summary_file)) return st;
    }
}

}  // namespace

int close_period() {
    if (open_named(&product_file, "PRODUCT.MST") != 0) return 1;
    int status = open_named(&stock_file, "STKCARD.MST");
    if (status == 0) {
        status = open_named(&summary_file, "SUMMARY.DAT");
        if (status == 0) {
            product_file.key_num = 2;
            stock_file.key_num = 0;
            Run run = {0, count_records(&stock_file) + count_records(&product_file)};
            status = run_alone_in_transaction(close_period_body, &run);
            db_call(B_CLOSE, &summary_file);
        }
        db_call(B_CLOSE, &stock_file);
    }
    product_file.key_num = 0;
    db_call(B_CLOSE, &product_file);
    return status;
}

int end_of_period() {
    if (!confirm_process("End of Period Process")) return 0;
    wait_box_open();
    close_period();
    wait_box_close();
    return 0;
}

int year_end_closing() {
    if (!confirm_process("Year-end Process")) return 0;
    wait_box_open();
    if (open_named(&summary_file, "SUMMARY.DAT") == 0) {
        run_alone_in_transaction(delete_summary_body, nullptr);
        db_call(B_CLOSE, &summary_file);
    }
    wait_box_close();
    return 0;
}

int clear_transactions(DbFile* f, int record_length, int date_offset, int memo_offset,
                       const char* from, const char* to) {
    char* key = static_cast<char*>(f->key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    std::strncpy(key, from, 8);
    *f->data_len = uint16_t(record_length);
    int status = db_call(B_GET_GE, f);
    while (status == 0) {
        const char* date = static_cast<const char*>(f->data_buf) + date_offset;
        // An empty date is the smallest text: it never lies in a range.
        if (date[0] == '\0' || std::strncmp(date, to, 8) > 0) break;
        if (memo_offset >= 0) {
            uint8_t* link = static_cast<uint8_t*>(f->data_buf) + memo_offset;
            if (int st = memo_delete(link)) return st;
        }
        if (int st = closing_write(B_DELETE, f)) return st;
        *f->data_len = uint16_t(record_length);
        status = db_call(B_GET_NEXT, f);
    }
    return status == 0 ? 0 : end_of_scan(status);
}
