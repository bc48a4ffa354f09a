// A child process saves delivery orders (each posted to stock and shipped
// against the customer's bookings) and now and then deletes one, and is
// killed with SIGKILL at random moments. After every kill every file passes
// recutil check, the D/Os on file are whole saves only, each item's layers
// agree with its stock card, and the bookings show as shipped exactly what
// the D/Os on file hold.
#include <signal.h>
#include <sys/wait.h>

#include <random>

#include "documents/documents.h"
#include "links_invariant.h"
#include "records/record_screen.h"
#include "records/transaction.h"
#include "sales_fixture.h"

using namespace st;

namespace {

// The index into this table is shared: fill_do puts item i on line i, the bookings of the test
// list their lines in the same order, and the final checks read lines[k].shipped for item k.
// Reordering one of them breaks the sums.
const char* const ITEMS[] = {"ITEMA", "ITEMB"};

// Called in the child only, after the fork. The open call takes the file name from key_buf, so the
// buffer is cleared and filled before each B_OPEN. Failures leave through _exit, which skips the
// exit handlers inherited from the test process.
void open_all() {
    struct {
        DbFile* f;
        const char* name;
    } files[] = {{&product_file, "PRODUCT.MST"},   {&stock_file, "STKCARD.MST"},
                 {&customer_file, "CUSTOMER.MST"}, {&order_file, "ORDER.TRN"},
                 {&invoice_file, "INVOICE.TRN"},   {&shipped_file, "SHIPPED.TRN"}};
    for (auto& f : files) {
        std::memset(f.f->key_buf, 0, KEY_BUF_SIZE);
        std::strcpy(static_cast<char*>(f.f->key_buf), f.name);
        f.f->key_num = 0;
        if (db_call(B_OPEN, f.f) != 0) _exit(10);
    }
}

// Quantities follow from the number, so they vary without being random: D/O 1 gets 1 + 1 % 3 = 2
// of ITEMA and 1 + 2 % 3 = 3 of ITEMB, and no line exceeds 3.
void fill_do(int t) {
    std::memset(&invoice_rec, 0, sizeof invoice_rec);
    std::snprintf(invoice_rec.h.do_no, sizeof invoice_rec.h.do_no, "%06d", t);
    std::strcpy(invoice_rec.h.date, "26/12/20");
    std::strcpy(invoice_rec.h.customer_code, "C1          ");
    for (int i = 0; i < 2; ++i) {
        InvoiceLine& l = invoice_rec.lines[i];
        std::snprintf(l.item_code, sizeof l.item_code, "%-16s", ITEMS[i]);
        std::snprintf(l.qty, sizeof l.qty, "%d", 1 + (t + i) % 3);
        std::strcpy(l.price, "5.00");
        std::strcpy(l.unit_cost, "1.0000");
    }
    invoice_len = IV_HEADER_LEN + 2 * IV_LINE_LEN;
}

// The insert and its posting run as one transaction body. do_post gets no earlier record here, as
// the D/O is new; its true for success is turned into the 0 that the caller expects.
int save_body(void*) {
    if (db_call(B_INSERT, &invoice_file) != 0) return 1;
    return do_post(nullptr, 0) ? 0 : 1;
}

// Deletes the D/O numbered t when it is on file.
int delete_body(void* c) {
    int t = *static_cast<int*>(c);
    char* key = static_cast<char*>(invoice_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    std::snprintf(key, 7, "%06d", t);
    // The length goes in as the room for the record and comes back as the length read.
    invoice_len = IV_MAX_LEN;
    // A D/O not on file counts as success, with nothing changed.
    if (db_call(B_GET_EQUAL, &invoice_file) != 0) return 0;
    if (!do_reverse_for_delete()) return 1;
    return db_call(B_DELETE, &invoice_file);
}

// Changes the D/O numbered t when it is on file: its second line's quantity
// (its first line stays as posted).
int update_body(void* c) {
    int t = *static_cast<int*>(c);
    char* key = static_cast<char*>(invoice_file.key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    std::snprintf(key, 7, "%06d", t);
    invoice_len = IV_MAX_LEN;
    if (db_call(B_GET_EQUAL, &invoice_file) != 0) return 0;
    static InvoiceRecord before;
    // The record as posted is kept before the edit, because do_post needs the old lines as well as
    // the new ones in invoice_rec.
    before = invoice_rec;
    int n = invoice_line_count(invoice_len);
    InvoiceLine& l = invoice_rec.lines[1];
    // The new quantity stays within 1 to 4 and always differs from the old one: 1 becomes 3, 2
    // becomes 4, 3 becomes 1.
    std::snprintf(l.qty, sizeof l.qty, "%d", 1 + (std::atoi(l.qty) + 1) % 4);
    uint16_t len = invoice_len;
    if (db_call(B_UPDATE, &invoice_file) != 0) return 1;
    invoice_len = len;
    return do_post(&before, n) ? 0 : 1;
}

// Each round is up to three separate transactions, and its number goes down the pipe only after
// the last of them. The exit code tells which step failed.
[[noreturn]] void child(int fd, int first) {
    open_all();
    for (int t = first;; ++t) {
        fill_do(t);
        if (run_in_transaction(save_body, nullptr) != 0) _exit(11);
        // Round 4 deletes D/O 2, and round 12 deletes 10 and changes 11. The newest D/O is never
        // the one deleted, so the highest number on file still tells how far the child came.
        if (t % 4 == 0) {
            int gone = t - 2;
            if (run_in_transaction(delete_body, &gone) != 0) _exit(12);
        }
        if (t % 3 == 0) {
            int changed = t - 1;
            if (run_in_transaction(update_body, &changed) != 0) _exit(14);
        }
        if (write(fd, &t, sizeof t) != sizeof t) _exit(13);
    }
}

// Returns the command's exit code, or -1 when it could not be started or did not exit normally.
// Error output is merged into out, so that a failed check can show it.
int run(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    out->clear();
    while (fgets(buf, sizeof buf, p)) *out += buf;
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The highest D/O number on file and the quantity of each item over them all.
int read_invoices(double* qty) {
    qty[0] = qty[1] = 0;
    int highest = 0;
    Probe p("INVOICE.TRN");
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT)) {
        const InvoiceRecord* r = reinterpret_cast<const InvoiceRecord*>(p.buf);
        highest = std::max(highest, std::atoi(r->h.do_no));
        for (int i = 0; i < invoice_line_count(p.len); ++i)
            for (int k = 0; k < 2; ++k)
                if (std::strncmp(r->lines[i].item_code, padded(ITEMS[k], 16).c_str(), 16) == 0)
                    qty[k] += text_value(r->lines[i].qty);
    }
    return highest;
}

}  // namespace

TEST(SalesCrash, KilledSavesLeaveWholeSavesOnly) {
    start_sales();
    for (const char* item : ITEMS) {
        ProductRecord r = make_item(
            item, "FOOD", {{"5000.00", "1.0000", CL_PURCHASE}, {"5000.00", "2.0000", CL_PURCHASE}});
        // The opening quantity equals the sum of the two layers, so that card and layers agree
        // before the first sale.
        put_text_field(r.begin_qty, "10000.00");
        put_item(r, 2);
    }
    // Small bookings first, so that the D/Os ship across several of them;
    // the last one takes the rest.
    for (int b = 1; b <= 3; ++b)
        put_booking("26/12/0" + std::to_string(b), "00000" + std::to_string(b),
                    {{"ITEMA", std::to_string(7 * b) + ".00", ""}, {"ITEMB", "11.00", ""}});
    // The first three bookings hold 42 of ITEMA and 33 of ITEMB. This one asks for more than the
    // 10000 in stock, so every unit sold finds a booking and shipped can be compared with sold.
    put_booking("26/12/04", "000004", {{"ITEMA", "100000.00", ""}, {"ITEMB", "100000.00", ""}});

    std::mt19937 rng(11);
    int last = 0;
    for (int trial = 0; trial < 25; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            child(fds[1], last + 1);
        }
        // The parent must give up its copy of the write end, or the loop that drains the pipe
        // after the kill would never see its end.
        close(fds[1]);
        int t = 0;
        if (read(fds[0], &t, sizeof t) == sizeof t) last = t;  // after a first commit
        usleep(rng() % 60000);
        kill(pid, SIGKILL);
        int st = 0;
        waitpid(pid, &st, 0);
        ASSERT_TRUE(WIFSIGNALED(st)) << "child ended by itself, status " << WEXITSTATUS(st);
        while (read(fds[0], &t, sizeof t) == sizeof t) last = t;
        close(fds[0]);

        std::string out;
        for (const char* f :
             {"PRODUCT.MST", "STKCARD.MST", "ORDER.TRN", "INVOICE.TRN", "SHIPPED.TRN"})
            ASSERT_EQ(run(std::string(VANTOR_BIN_DIR) + "/recutil check " + f, &out), 0) << out;

        double sold[2];
        int highest = read_invoices(sold);
        // One more than reported is right when the kill fell between the commit of a save and the
        // write of its number. The next child starts after the highest number on file, so none is
        // used twice.
        ASSERT_TRUE(highest == last || highest == last + 1) << last << " " << highest;
        last = highest;

        std::vector<OrderRecord> b = bookings();
        for (int k = 0; k < 2; ++k) {
            int layers = 0;
            ProductRecord item = stored_item(ITEMS[k], &layers);
            double onhand_qty = product_onhand_qty(item, layers);
            EXPECT_DOUBLE_EQ(onhand_qty, 10000 - sold[k]) << ITEMS[k];
            EXPECT_DOUBLE_EQ(text_value(item.totals[MV_SALES].quantity), sold[k]) << ITEMS[k];
            int entries = 0;
            Probe c("STKCARD.MST");
            ASSERT_EQ(c.find(padded(ITEMS[k], 16).c_str(), 17), 0);
            const StockCard* card = reinterpret_cast<const StockCard*>(c.buf);
            entries = (c.len - SC_HEADER_LEN) / SC_ENTRY_LEN;
            // The card's opening balance plus its entries, in added and out subtracted, must come
            // to what the layers hold.
            double balance = text_value(card->balance);
            for (int e = 0; e < entries; ++e)
                balance += (card->entries[e].direction == SC_IN ? 1 : -1) *
                           text_value(card->entries[e].quantity);
            EXPECT_DOUBLE_EQ(balance, onhand_qty) << ITEMS[k];
            double shipped = 0;
            for (const OrderRecord& r : b) shipped += text_value(r.lines[k].shipped);
            EXPECT_DOUBLE_EQ(shipped, sold[k]) << ITEMS[k];
        }
        links::expect_bookings_match_shipments();
        // Later trials go on with the same files, so they would only repeat a failure found here.
        if (HasFailure()) return;
    }
    // Each trial waits for at least one finished round before the kill, so 25 trials give at least
    // 25 D/Os.
    EXPECT_GE(last, 25);
}
