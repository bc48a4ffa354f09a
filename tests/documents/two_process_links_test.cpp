// Two processes on one data directory save, change and delete delivery
// orders for the same customer's bookings and receiving reports against the
// same P/O at the same time. Afterwards every booking line has shipped what
// the D/Os on file recorded shipping to it, every P/O line has received what
// the R/Rs on file hold, and every file passes recutil check.
#include <sys/wait.h>

#include "documents/documents.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "links_invariant.h"
#include "records/transaction.h"
#include "sales_fixture.h"

using namespace st;

namespace {

// Line i of each D/O, each R/R and the P/O holds ITEMS[i], and the bookings list the items in the
// same order.
const char* const ITEMS[] = {"ITEMA", "ITEMB"};
constexpr int ROUNDS = 40;

// Runs in each child after the fork, so that each process has file handles of its own. B_OPEN
// takes the file name from the key buffer, which is cleared first to leave nothing of an earlier
// key behind it.
void open_all() {
    struct {
        DbFile* f;
        const char* name;
    } files[] = {{&product_file, "PRODUCT.MST"},   {&stock_file, "STKCARD.MST"},
                 {&customer_file, "CUSTOMER.MST"}, {&order_file, "ORDER.TRN"},
                 {&invoice_file, "INVOICE.TRN"},   {&shipped_file, "SHIPPED.TRN"},
                 {&purchase_file, "PURCHASE.TRN"}, {&receive_file, "RECEIVE.TRN"}};
    for (auto& f : files) {
        std::memset(f.f->key_buf, 0, KEY_BUF_SIZE);
        std::strcpy(static_cast<char*>(f.f->key_buf), f.name);
        f.f->key_num = 0;
        if (db_call(B_OPEN, f.f) != 0) _exit(10);
    }
}

int find(DbFile* f, uint16_t* len, int max, int no) {
    char* key = static_cast<char*>(f->key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    std::snprintf(key, 7, "%06d", no);
    f->key_num = 0;
    *len = uint16_t(max);
    // The length goes in as the room in the buffer and comes back as the length of the record
    // read, from which update_do counts the lines.
    return db_call(B_GET_EQUAL, f);
}

// ---- Delivery orders ----

int save_do(void* c) {
    int no = *static_cast<int*>(c);
    std::memset(&invoice_rec, 0, sizeof invoice_rec);
    std::snprintf(invoice_rec.h.do_no, sizeof invoice_rec.h.do_no, "%06d", no);
    std::strcpy(invoice_rec.h.date, "26/12/20");
    std::strcpy(invoice_rec.h.customer_code, "C1          ");
    // Every third names booking 000002 by its P/O No.
    if (no % 3 == 0) std::strcpy(invoice_rec.h.cust_po_no, "000002");
    for (int i = 0; i < 2; ++i) {
        InvoiceLine& l = invoice_rec.lines[i];
        std::snprintf(l.item_code, sizeof l.item_code, "%-16s", ITEMS[i]);
        // Quantities vary with the number: D/O 100001 gets 3.10 of ITEMA and 1.10 of ITEMB.
        std::snprintf(l.qty, sizeof l.qty, "%d.%d0", 1 + (no + i) % 3, no % 10);
        std::strcpy(l.price, "5.00");
    }
    invoice_len = IV_HEADER_LEN + 2 * IV_LINE_LEN;
    if (db_call(B_INSERT, &invoice_file) != 0) return 1;
    // No earlier version to compare with, so the whole D/O is posted as new. A nonzero return
    // tells run_in_transaction that the save failed.
    return do_post(nullptr, 0) ? 0 : 1;
}

int update_do(void* c) {
    if (find(&invoice_file, &invoice_len, IV_MAX_LEN, *static_cast<int*>(c)) != 0) return 0;
    // do_post needs the D/O as it was posted as well as the new one, so the old record and its
    // line count are taken before the quantity changes.
    static InvoiceRecord before;
    before = invoice_rec;
    int n = invoice_line_count(invoice_len);
    // The whole part always changes, so the update has something to post: 3.10 becomes 4.50, 1.10
    // becomes 2.50.
    std::snprintf(invoice_rec.lines[0].qty, sizeof invoice_rec.lines[0].qty, "%d.50",
                  1 + std::atoi(invoice_rec.lines[0].qty) % 4);
    uint16_t len = invoice_len;
    if (db_call(B_UPDATE, &invoice_file) != 0) return 1;
    // do_post is not given the new length, so invoice_len is set back to the record's own,
    // whatever the update call left there.
    invoice_len = len;
    return do_post(&before, n) ? 0 : 1;
}

int delete_do(void* c) {
    if (find(&invoice_file, &invoice_len, IV_MAX_LEN, *static_cast<int*>(c)) != 0) return 0;
    // Stock and bookings are taken back while the D/O is still in invoice_rec; B_DELETE then
    // removes the record that find() read.
    if (!do_reverse_for_delete()) return 1;
    return db_call(B_DELETE, &invoice_file);
}

// ---- Receiving reports against P/O 000001 ----

int save_rr(void* c) {
    int no = *static_cast<int*>(c);
    std::memset(&receive_rec, 0, sizeof receive_rec);
    std::snprintf(receive_rec.h.rr_no, sizeof receive_rec.h.rr_no, "%06d", no);
    std::strcpy(receive_rec.h.date, "26/12/21");
    std::strcpy(receive_rec.h.vendor_code, "V1          ");
    std::strcpy(receive_rec.h.po_no, "000001");
    for (int i = 0; i < 2; ++i) {
        ReceiveLine& l = receive_rec.lines[i];
        std::snprintf(l.item_code, sizeof l.item_code, "%-16s", ITEMS[i]);
        // R/R 100001 receives 2.25 of ITEMA and 3.25 of ITEMB.
        std::snprintf(l.qty, sizeof l.qty, "%d.25", 1 + (no + i) % 4);
        std::strcpy(l.price, "2.00");
    }
    receive_len = RR_FIXED_LEN + 2 * RR_LINE_LEN;
    if (db_call(B_INSERT, &receive_file) != 0) return 1;
    if (int st = rr_post(&receive_rec, 2, PL_POST)) return st;
    return rr_add_to_po();
}

int delete_rr(void* c) {
    if (find(&receive_file, &receive_len, RR_MAX_LEN, *static_cast<int*>(c)) != 0) return 0;
    // The fixed 2 holds because save_rr writes two lines and nothing here changes an R/R
    // afterwards.
    if (int st = rr_post(&receive_rec, 2, PL_REVERSE)) return st;
    if (int st = rr_remove_from_po(&receive_rec, 2)) return st;
    return db_call(B_DELETE, &receive_file);
}

// The body of one child. Each document is its own transaction, so the two copies can interleave
// between any two of them. The exit code names the step that failed: 10 for opening, 11 to 15 for
// the calls below in order.
[[noreturn]] void copy(int base) {
    open_all();
    for (int t = 1; t <= ROUNDS; ++t) {
        int no = base + t;
        if (run_in_transaction(save_do, &no) != 0) _exit(11);
        if (run_in_transaction(save_rr, &no) != 0) _exit(12);
        int earlier = no - 1;
        // Updates and deletes take the D/O of the round before. In round 12 both fall on number
        // 11, which is changed and then deleted.
        if (t % 3 == 0 && run_in_transaction(update_do, &earlier) != 0) _exit(13);
        if (t % 4 == 0 && run_in_transaction(delete_do, &earlier) != 0) _exit(14);
        if (t % 5 == 0 && run_in_transaction(delete_rr, &earlier) != 0) _exit(15);
    }
    // _exit keeps the child from running the test program's own exit handlers or flushing output
    // buffered before the fork.
    _exit(0);
}

}  // namespace

TEST(TwoProcesses, LinkedDocumentsStayTrue) {
    start_sales();
    for (int f : {FS_PURCHASE, FS_RECEIVE, FS_SHIPPED}) ASSERT_EQ(create_file(&file_specs[f]), 0);
    put_party("VENDOR.MST", "V1", "Vendor One");
    for (const char* item : ITEMS) {
        ProductRecord r = make_item(item, "FOOD", {{"5000.00", "1.0000", CL_PURCHASE}});
        // 5000.00 is far above what 80 D/Os of at most 4.50 an item can take, so no save fails for
        // lack of stock.
        put_text_field(r.begin_qty, "5000.00");
        put_item(r, 1);
    }
    // These small bookings fill up during the run, so shipments spill from one to the next and
    // both copies work on the same records.
    for (int b = 1; b <= 4; ++b)
        put_booking("26/12/0" + std::to_string(b), "00000" + std::to_string(b),
                    {{"ITEMA", std::to_string(9 * b) + ".00", ""}, {"ITEMB", "13.00", ""}});
    // Large enough never to fill, so there is always an open booking left to ship against.
    put_booking("26/12/09", "000009", {{"ITEMA", "100000.00", ""}, {"ITEMB", "100000.00", ""}});
    {
        PurchaseRecord po{};
        put_text_field(po.h.po_no, "000001");
        put_text_field(po.h.vendor_code, padded("V1", 12));
        for (int i = 0; i < 2; ++i) {
            put_text_field(po.lines[i].item_code, padded(ITEMS[i], 16));
            put_text_field(po.lines[i].qty, "100000.00");
        }
        Probe p("PURCHASE.TRN");
        ASSERT_EQ(p.insert(&po, PO_FIXED_LEN + 2 * PO_LINE_LEN), 0);
    }

    // The bases keep the document numbers apart: the copies meet only on the items, bookings and
    // P/O they share, never on a duplicate number.
    pid_t a = fork();
    ASSERT_GE(a, 0);
    if (a == 0) copy(100000);
    pid_t b = fork();
    ASSERT_GE(b, 0);
    if (b == 0) copy(200000);
    // Both children must have ended before the files are read, or the checks could see a
    // half-finished run. WIFEXITED tells a crash from an exit code.
    for (pid_t pid : {a, b}) {
        int st = 0;
        ASSERT_EQ(waitpid(pid, &st, 0), pid);
        ASSERT_TRUE(WIFEXITED(st));
        EXPECT_EQ(WEXITSTATUS(st), 0) << "a copy could not save";
    }

    links::expect_bookings_match_shipments();
    links::expect_pos_match_receipts();
    // Each copy saves 40 D/Os and deletes one every fourth round, 10 in all, which leaves 30 each
    // and 60 together.
    EXPECT_EQ(dump("INVOICE.TRN").size(), size_t(2 * (ROUNDS - ROUNDS / 4)));
    for (const char* f : {"PRODUCT.MST", "STKCARD.MST", "ORDER.TRN", "INVOICE.TRN", "SHIPPED.TRN",
                          "PURCHASE.TRN", "RECEIVE.TRN"}) {
        std::string cmd = std::string(VANTOR_BIN_DIR) + "/recutil check " + f + " >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
}
