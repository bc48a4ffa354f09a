// Transaction clearance: the documents of a period leave all seven
// transaction files, with the bookings' memoranda; nothing else changes.
#include <algorithm>

#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "documents/returns.h"
#include "platform/keys.h"
#include "records/layouts/shipped.h"
#include "records/memo_file.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "stock/closing.h"
#include "tests/reports/reports_fixture.h"
#include "tests/support/failing_write.h"

namespace {

// Dates of the documents on file in each file (stored form); "" is a
// document whose date was never filled in.
const char* const DATES[] = {"92/12/31", "93/01/01", "93/01/15", "93/01/31", "93/02/01", ""};
// Entry i of DATES dates document number i + 1 in each dated file, so January covers indexes 1 to
// 3, numbers 000002 to 000004.
constexpr int N = 6;

// The note link of booking i, kept so that a test can still look up the memo once the booking is
// gone.
uint8_t memo_links[N][4];

void put_documents() {
    mt::start();
    for (int f : {FS_PURCHASE, FS_RECEIVE, FS_ORDER, FS_INVOICE, FS_VENDRET, FS_CUSTRET,
                  FS_STKCOUNT, FS_SHIPPED})
        ASSERT_EQ(create_file(&file_specs[f]), 0);
    // Btrieve's open call takes the file name from the key buffer. The memo file must be open
    // before memo_write() in the loop.
    std::strcpy(static_cast<char*>(memo_file.key_buf), "MEMO.DAT");
    ASSERT_EQ(db_call(B_OPEN, &memo_file), 0);
    for (int i = 0; i < N; i++) {
        char number[8];
        std::snprintf(number, sizeof number, "%06d", i + 1);
        PurchaseHeader po{};
        mt::put_text_field(po.po_no, number);
        mt::put_text_field(po.date, DATES[i]);
        ReceiveHeader rr{};
        mt::put_text_field(rr.rr_no, number);
        mt::put_text_field(rr.date, DATES[i]);
        InvoiceHeader dor{};
        mt::put_text_field(dor.do_no, number);
        mt::put_text_field(dor.date, DATES[i]);
        OrderHeader order{};
        mt::put_text_field(order.date, DATES[i]);
        mt::put_text_field(order.customer_code, mt::padded("C" + std::to_string(i), 12));
        std::memset(&memo_text, 0, sizeof memo_text);
        std::snprintf(memo_text.lines[0], sizeof memo_text.lines[0], "Note %d", i);
        // memo_write() fills in order.note, so the copy to memo_links and the insert of the
        // booking have to come after it.
        ASSERT_EQ(memo_write(order.note, 1, 0), 0);
        std::memcpy(memo_links[i], order.note, 4);
        ASSERT_EQ(Probe("PURCHASE.TRN").insert(&po, PO_FIXED_LEN), 0);
        ASSERT_EQ(Probe("RECEIVE.TRN").insert(&rr, RR_FIXED_LEN), 0);
        ASSERT_EQ(Probe("ORDER.TRN").insert(&order, OR_HEADER_LEN), 0);
        ASSERT_EQ(Probe("INVOICE.TRN").insert(&dor, IV_HEADER_LEN), 0);
        // No date is set here: only the D/O number ties this record to the period of its invoice.
        ShippedHeader shipped{};
        mt::put_text_field(shipped.do_no, number);
        ASSERT_EQ(Probe("SHIPPED.TRN").insert(&shipped, SH_HEADER_LEN), 0);
        ReturnHeader ret{};
        mt::put_text_field(ret.date, DATES[i]);
        for (const char* file : {VENDRET_NAME, CUSTRET_NAME}) {
            // The first letter of the file name picks the prefix: i = 2 gives B00003 for vendor
            // returns and U00003 for customer returns. This overwrites the plain number, which is
            // no longer needed by now.
            std::snprintf(number, sizeof number, "%c%05d", file[0] == 'V' ? 'B' : 'U', i + 1);
            mt::put_text_field(ret.ret_no, number);
            ASSERT_EQ(Probe(file).insert(&ret, RT_HEADER_LEN), 0);
        }
        CountHeader count{};
        std::snprintf(number, sizeof number, "I%05d", i + 1);
        mt::put_text_field(count.count_no, number);
        mt::put_text_field(count.date, DATES[i]);
        ASSERT_EQ(Probe(STKCOUNT_NAME).insert(&count, SK_HEADER_LEN), 0);
    }
    db_call(B_CLOSE, &memo_file);
}

// The dates left in a file, sorted.
std::string dates_in(const char* file, int date_offset) {
    Probe p(file);
    std::vector<std::string> dates;
    // Get Next goes on from the position Get First left in the same Probe; any nonzero status,
    // such as end of file, ends the scan.
    for (int st = p.call(B_GET_FIRST); st == 0; st = p.call(B_GET_NEXT))
        dates.push_back("[" + std::string(reinterpret_cast<const char*>(p.buf) + date_offset) +
                        "]");
    // Sorting makes the result independent of each file's key order. The empty date comes out last
    // as "[]", because ']' sorts after the digits.
    std::sort(dates.begin(), dates.end());
    std::string out;
    for (const std::string& d : dates) out += d;
    return out;
}

// Both ends of the period are inclusive: 93/01/01 and 93/01/31 are missing here along with
// 93/01/15.
const char* const KEPT = "[92/12/31][93/02/01][]";

void expect_kept(const char* kept) {
    // Offset 7 skips the document number, six characters and its terminating zero; a booking
    // starts with its date, hence 0 for ORDER.TRN.
    EXPECT_EQ(dates_in("PURCHASE.TRN", 7), kept);
    EXPECT_EQ(dates_in("RECEIVE.TRN", 7), kept);
    EXPECT_EQ(dates_in("ORDER.TRN", 0), kept);
    EXPECT_EQ(dates_in("INVOICE.TRN", 7), kept);
    EXPECT_EQ(dates_in(VENDRET_NAME, 7), kept);
    EXPECT_EQ(dates_in(CUSTRET_NAME, 7), kept);
    EXPECT_EQ(dates_in(STKCOUNT_NAME, 7), kept);
}

// The period typed into "Specify Period"; each date's last digit moves on.
void type_period(const char* from, const char* to) {
    // Dates are typed as MMDDYY but stored as YY/MM/DD: "013193" matches "93/01/31".
    headless_type(from);
    headless_type(to);
    headless_keys({KEY_F10});
}

TEST(TransactionClearance, DeletesThePeriodInEveryTransactionFile) {
    put_documents();
    Probe memo("MEMO.DAT");
    // Counted before the run, so that the check below measures only what the clearance removed.
    int memos = memo.count();
    type_period("010193", "013193");
    headless_then([] { EXPECT_TRUE(mt::on_screen("Transaction clearance")); });
    headless_keys({'C', 'C'});
    transaction_clearance();
    // Nothing pending means the clearance took every queued key and reached the screen check.
    EXPECT_EQ(headless_pending(), 0);
    expect_kept(KEPT);
    // What the January D/Os shipped goes with them.
    Probe shipped("SHIPPED.TRN");
    std::string left;
    for (int st = shipped.call(B_GET_FIRST); st == 0; st = shipped.call(B_GET_NEXT))
        left += std::string(reinterpret_cast<const char*>(shipped.buf)) + " ";
    EXPECT_EQ(left, "000001 000005 000006 ");
    EXPECT_EQ(memo.count(), memos - 3);  // the three January bookings' notes
    // Get Direct reads the record address from the first four bytes of the data buffer. The read
    // then overwrites them, so the next link is copied in afresh.
    std::memcpy(memo.buf, memo_links[0], 4);
    EXPECT_EQ(memo.call(B_GET_DIRECT), 0);  // December's is kept
    std::memcpy(memo.buf, memo_links[1], 4);
    EXPECT_NE(memo.call(B_GET_DIRECT), 0);
}

// Two ways out are tried on the same files: Esc at the period itself, then A after a complete
// period.
TEST(TransactionClearance, EscOrAbortDeletesNothing) {
    put_documents();
    const char* all = "[92/12/31][93/01/01][93/01/15][93/01/31][93/02/01][]";
    headless_keys({KEY_ESC});
    transaction_clearance();
    type_period("010193", "013193");
    headless_keys({'A'});
    transaction_clearance();
    EXPECT_EQ(headless_pending(), 0);
    expect_kept(all);
}

TEST(TransactionClearance, FailureKeepsEveryFileAsItWas) {
    // The files are filled before the failure is armed, so the fixture's own writes don't use up
    // the nine that may succeed.
    put_documents();
    const char* all = "[92/12/31][93/01/01][93/01/15][93/01/31][93/02/01][]";
    // A failure in the last file puts back what the first three lost: three
    // deletions in each, then the fourth file's first.
    failing::fail_after(9);
    type_period("010193", "013193");
    headless_keys({'C', 'C'});
    mt::expect_box("BTRIEVE error on status 18.");
    transaction_clearance();
    failing::stop_failing();
    EXPECT_EQ(headless_pending(), 0);
    expect_kept(all);
    // Each booking wrote one memo record, so N records mean that no note was lost.
    EXPECT_EQ(Probe("MEMO.DAT").count(), N);
}

// No date is both on or after 93/01/31 and on or before 93/01/01. Both C keys are still consumed,
// so the run is confirmed as usual and simply finds nothing to delete.
TEST(TransactionClearance, FromAfterToDeletesNothing) {
    put_documents();
    type_period("013193", "010193");
    headless_keys({'C', 'C'});
    transaction_clearance();
    EXPECT_EQ(headless_pending(), 0);
    expect_kept("[92/12/31][93/01/01][93/01/15][93/01/31][93/02/01][]");
}

}  // namespace
