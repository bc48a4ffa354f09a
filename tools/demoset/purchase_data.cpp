// The purchase orders to the vendors and the receiving reports against
// them, typed into their screens. A receiving report's save posts its lines
// to stock (a cost layer and a stock-card receipt each) and writes the
// received quantities into its P/O; some P/Os are received in part or not
// at all.
#include "documents/purchase.h"
#include "documents/receive.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tools/demoset/demoset_internal.h"

namespace {

struct Order {
    int period;
    int day;  // days before the run day
    const char* vendor;
    const char* pay_terms;
    DsLine lines[4];  // up to the first with item nullptr
};

// P/O numbers follow this order: 000001 ... 000012.
// clang-format off
const Order orders[] = {
    {1, 41, "NORDPAPER", "30 days", {{"PAP-A4-80", "200", "3.10"}, {"PAP-A3-80", "40", nullptr}, {"ENV-DL", "20", "8.20"}}},
    {1, 40, "SCRIBO", "45 days", {{"PEN-BLUE", "50", nullptr}, {"PEN-BLACK", "50", nullptr}, {"PEN-RED", "20", nullptr}}},
    {1, 39, "ARCHIVA", "30 days", {{"BINDER-A4", "100", "1.90"}, {"BINDER-RING", "60", nullptr}, {"SUSP-FILE", "10", nullptr}}},
    {1, 37, "BYTELINE", "60 days", {{"USB-32", "30", "4.05"}, {"TONER-HP", "12", "39.50"}, {"KEYBOARD", "6", nullptr}}},
    {1, 35, "CLEANCO", "15 days", {{"TISSUE-BOX", "60", nullptr}, {"TOWEL-PAPER", "10", "13.90"}, {"SOAP-5L", "10", nullptr}}},
    {1, 34, "OAKDESK", "30 days", {{"CHAIR-OFF", "4", "60.00"}, {"LAMP-DESK", "5", nullptr}}},
    {2, 20, "NORDPAPER", "30 days", {{"PAP-A4-80", "300", "3.25"}, {"PAP-A4-CLR", "20", nullptr}}},
    {2, 19, "GENERAL", "30 days", {{"STAPLER", "10", nullptr}, {"STAPLES", "40", "0.85"}, {"FOLDER-MAN", "10", nullptr}}},
    {2, 16, "PACIFICA", "45 days", {{"INK-COLOR", "20", "16.90"}, {"USB-128", "10", nullptr}}},
    {2, 13, "SCRIBO", "45 days", {{"PENCIL-HB", "100", "1.75"}, {"PEN-BLUE", "40", nullptr}}},
    {2, 9, "CLEANCO", "15 days", {{"CLEANER-SPR", "30", nullptr}, {"SOAP-5L", "10", "6.70"}}},
    {2, 5, "BYTELINE", "60 days", {{"MOUSE-OPT", "20", nullptr}, {"KEYBOARD", "10", "9.60"}}},
};
// clang-format on

// What happens to each line the P/O hands over (its outstanding quantity).
enum LineAction { TAKE, LESS, DROP };

struct Receipt {
    int period;
    int day;
    const char* vendor;
    const char* po_no;
    struct {
        LineAction action;
        const char* qty;  // for LESS
    } lines[4];           // one for each line the P/O hands over
    int count;
};

// clang-format off
const Receipt receipts[] = {
    {1, 36, "NORDPAPER", "000001", {{TAKE, nullptr}, {TAKE, nullptr}, {TAKE, nullptr}}, 3},
    {1, 35, "SCRIBO", "000002", {{TAKE, nullptr}, {LESS, "30"}, {DROP, nullptr}}, 3},
    {1, 33, "ARCHIVA", "000003", {{TAKE, nullptr}, {TAKE, nullptr}, {TAKE, nullptr}}, 3},
    {1, 31, "BYTELINE", "000004", {{TAKE, nullptr}, {LESS, "6"}, {DROP, nullptr}}, 3},
    {1, 29, "CLEANCO", "000005", {{TAKE, nullptr}, {TAKE, nullptr}, {TAKE, nullptr}}, 3},
    {2, 18, "OAKDESK", "000006", {{TAKE, nullptr}, {TAKE, nullptr}}, 2},
    {2, 17, "NORDPAPER", "000007", {{TAKE, nullptr}, {DROP, nullptr}}, 2},
    {2, 15, "GENERAL", "000008", {{TAKE, nullptr}, {TAKE, nullptr}, {TAKE, nullptr}}, 3},
    {2, 12, "SCRIBO", "000010", {{TAKE, nullptr}, {DROP, nullptr}}, 2},
    {2, 7, "CLEANCO", "000011", {{TAKE, nullptr}, {TAKE, nullptr}}, 2},
    {2, 4, "BYTELINE", "000004", {{TAKE, nullptr}, {TAKE, nullptr}}, 2},  // the rest of P/O 000004
};
// clang-format on

// Header: P/O number and date as proposed, vendor, delivery date (today), due
// date as computed from the vendor's credit days, pay terms; then the rows
// (item, description, quantity, unit, price, discount, amount).
void type_order(const Order& o) {
    ds_day_step(o.day);
    headless_type("a");
    headless_keys({KEY_ENTER, KEY_ENTER});
    ds_cell_text(o.vendor);
    headless_keys({KEY_ENTER, KEY_ENTER});
    ds_cell_text(o.pay_terms);
    for (const DsLine& l : o.lines) {
        if (!l.item) break;
        ds_type_item_row(l);
    }
    headless_keys({KEY_F10});
}

// Header: R/R number and date as proposed, vendor, the P/O, whose outstanding
// lines come over into the rows; each row is then taken as it is, received
// in part, or dropped.
void type_receipt(const Receipt& r) {
    ds_day_step(r.day);
    headless_type("a");
    headless_keys({KEY_ENTER, KEY_ENTER});
    ds_cell_text(r.vendor);
    headless_type(r.po_no);  // six digits fill the field
    for (int i = 0; i < r.count; ++i) {
        switch (r.lines[i].action) {
            case TAKE:
                headless_keys({KEY_DOWN});
                break;
            case LESS:
                ds_cell_skip(2);
                headless_keys({KEY_ENTER, KEY_CTRL_Y});
                ds_type_amount(r.lines[i].qty);
                headless_keys({KEY_LEFT, KEY_LEFT, KEY_LEFT, KEY_DOWN});
                break;
            case DROP:
                headless_keys({KEY_CTRL_Y});
                break;
        }
    }
    headless_keys({KEY_F10});
}

}  // namespace

bool ds_purchase_orders(int period) {
    for (const Order& o : orders)
        if (o.period == period) type_order(o);
    headless_keys({KEY_ESC});
    purchase_order();
    return ds_check(true, "the purchase orders");
}

bool ds_receipts(int period) {
    for (const Receipt& r : receipts)
        if (r.period == period) type_receipt(r);
    headless_keys({KEY_ESC});
    receiving_report();
    return ds_check(true, "the receiving reports");
}
