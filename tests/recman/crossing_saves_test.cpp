// Two workstations save delivery orders at once, through the program's own
// D/O save, on the same two items in opposite order: each has posted its
// first item when they cross. On a server the two meet in a deadlock, the
// server ends one, and the transaction helper runs that save again; in a
// data directory the second waits for the first. Either way both D/Os are
// saved, each once: every item is issued twice, never three times.
#include <poll.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>

#include "documents/invoice.h"
#include "documents/orders.h"
#include "masters/party.h"
#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "records/transaction.h"
#include "shell/screen.h"
#include "stock/stock.h"
#include "tests/recman/engines.h"

namespace {

const char* const ITEMS[2] = {"CROSS-A", "CROSS-B"};

template <size_t N>
void put(char (&field)[N], const char* text) {
    memset(field, 0, N);
    memcpy(field, text, std::min(strlen(text), N - 1));
}

void code_of(char (&field)[17], const char* code) {
    memset(field, 0, sizeof field);
    snprintf(field, sizeof field, "%-16s", code);
}

int open_named(DbFile* f, const char* name) {
    memset(f->key_buf, 0, KEY_BUF_SIZE);
    strcpy(static_cast<char*>(f->key_buf), name);
    f->key_num = 0;
    return db_call(B_OPEN, f);
}

// The D/O screen's files, SHIPPED.TRN among them (do_post records there
// what each D/O shipped).
DbFile* const FILES[] = {&product_file, &stock_file,   &customer_file,
                         &order_file,   &invoice_file, &shipped_file};
const char* const NAMES[] = {"PRODUCT.MST", "STKCARD.MST", "CUSTOMER.MST",
                             "ORDER.TRN",   "INVOICE.TRN", "SHIPPED.TRN"};

bool open_files() {
    for (int k = 0; k < 6; ++k)
        if (open_named(FILES[k], NAMES[k]) != 0) return false;
    return true;
}

void close_files() {
    for (DbFile* f : FILES) db_call(B_CLOSE, f);
    recman_idle();
}

// The two items, 100 in stock each, with their cards.
void make_company() {
    for (int f : {FS_PRODUCT, FS_STKCARD, FS_CUSTOMER, FS_ORDER, FS_INVOICE, FS_SHIPPED})
        ASSERT_EQ(create_file(&file_specs[f]), 0);
    ASSERT_TRUE(open_files());
    for (const char* code : ITEMS) {
        memset(&product_rec, 0, sizeof product_rec);
        code_of(product_rec.code, code);
        put(product_rec.description, "Crossing item");
        CostLayer& c = product_rec.layers[0];
        put(c.date, "26/01/01");
        put(c.document, "000001");
        put(c.quantity, "100.00");
        put(c.unit_cost, "2.0000");
        product_len = uint16_t(PR_FIXED_LEN + PR_LAYER_LEN);
        ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
        ASSERT_EQ(stock_card_create(), 0);
    }
    close_files();
}

// The other workstation: one byte each way, once each holds its first item.
int to_other = -1, from_other = -1;
bool crossed = false;
int runs = 0;  // of the save's body

// On the first run only (a save run again goes straight through): the D/O's
// first item read inside the save, as its posting reads it, then the other
// workstation met. Behind the writer lock of a data directory the other
// waits at its Begin and says nothing: go on after a while.
void cross() {
    if (crossed) return;
    crossed = true;
    memcpy(product_file.key_buf, invoice_rec.lines[0].item_code, 16);
    product_len = PR_MAX_LEN;
    if (db_call(B_GET_EQUAL, &product_file) != 0) return;
    char c = 'x';
    if (write(to_other, &c, 1) != 1) return;
    pollfd p{from_other, POLLIN, 0};
    if (poll(&p, 1, 2000) == 1) (void)!read(from_other, &c, 1);
}

// The D/O screen's save: the Insert and the posting.
int save_body(void*) {
    runs++;
    if (db_call_err(B_INSERT, &invoice_file) != 0) return 1;
    invoice_len = IV_MAX_LEN;
    cross();
    return do_post(nullptr, 0) ? 0 : 1;
}

// One workstation's save of D/O `number`, its lines on the items in this
// order: the runs its save took, or 200 when the save failed.
int workstation(const char* number, int first, int to, int from) {
    headless_start();
    screen_init();
    to_other = to;
    from_other = from;
    if (!open_files()) return 201;
    memset(&invoice_rec, 0, sizeof invoice_rec);
    put(invoice_rec.h.do_no, number);
    put(invoice_rec.h.date, "26/03/01");
    put(invoice_rec.h.customer_code, "C1");
    for (int i = 0; i < 2; ++i) {
        InvoiceLine& l = invoice_rec.lines[i];
        code_of(l.item_code, ITEMS[(first + i) % 2]);
        put(l.qty, "1");
        put(l.price, "5.00");
    }
    invoice_len = IV_MAX_LEN;
    SaveRetry again{&invoice_file, &invoice_rec, sizeof invoice_rec, &invoice_len};
    int st = run_save_in_transaction(save_body, nullptr, again);
    close_files();
    return st == 0 ? runs : 200;
}

class CrossingSaves : public EngineTest {};

TEST_P(CrossingSaves, BothAreSavedOnce) {
    enter_data_dir();
    make_company();
    int ab[2], ba[2];
    ASSERT_EQ(pipe(ab), 0);
    ASSERT_EQ(pipe(ba), 0);
    fflush(stdout);
    pid_t one = fork();
    if (one == 0) _exit(workstation("000001", 0, ab[1], ba[0]));
    pid_t two = fork();
    if (two == 0) _exit(workstation("000002", 1, ba[1], ab[0]));
    int ran = 0;
    for (pid_t p : {one, two}) {
        int st = 0;
        ASSERT_EQ(waitpid(p, &st, 0), p);
        ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) < 200) << "a save failed: " << st;
        ran += WEXITSTATUS(st);
    }
    if (on_pg())
        EXPECT_GT(ran, 2) << "the server ended one save as a deadlock, and it ran again";
    else
        EXPECT_EQ(ran, 2) << "one save waited for the other";

    headless_start();
    screen_init();
    ASSERT_TRUE(open_files());
    int saved = 0;
    invoice_len = IV_MAX_LEN;
    for (int st = db_call(B_GET_FIRST, &invoice_file); st == 0;
         st = db_call(B_GET_NEXT, &invoice_file), invoice_len = IV_MAX_LEN)
        saved++;
    EXPECT_EQ(saved, 2) << "each D/O once";
    for (const char* code : ITEMS) {
        SCOPED_TRACE(code);
        char c16[17];
        code_of(c16, code);
        ASSERT_EQ(stock_card_read(c16, 0), 0);
        EXPECT_EQ((stock_card_len - SC_HEADER_LEN) / SC_ENTRY_LEN, 2) << "issued twice";
        code_of(product_rec.code, code);
        memcpy(product_file.key_buf, product_rec.code, sizeof product_rec.code);
        product_len = PR_MAX_LEN;
        ASSERT_EQ(db_call(B_GET_EQUAL, &product_file), 0);
        EXPECT_STREQ(product_rec.layers[0].quantity, "98.00");
    }
    close_files();
}

}  // namespace

ON_EVERY_ENGINE(CrossingSaves);
