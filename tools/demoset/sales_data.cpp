// The customers' bookings and the delivery orders shipped against them,
// typed into the order-entries and commercial-invoice screens. A delivery
// order's save posts its lines as sales and ships them against the
// customer's open bookings, oldest first; some bookings are left partly
// shipped, and some sales have no booking at all.
#include "documents/invoice.h"
#include "documents/orders.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "tools/demoset/demoset_internal.h"

namespace {

struct Booking {
    int period;
    int day;  // days before the run day
    const char* customer;
    const char* po_no;  // the customer's P/O number, six digits
    DsLine lines[4];    // up to the first with item nullptr
};

// clang-format off
const Booking bookings[] = {
    {1, 38, "CITYBANK", "100231", {{"PAP-A4-80", "60", "4.50"}, {"PEN-BLUE", "10", nullptr}, {"BINDER-A4", "40", nullptr}}},
    {1, 36, "STMARY", "200417", {{"PENCIL-HB", "50", "2.75"}, {"MARKER-SET", "12", nullptr}, {"DIVIDER-10", "30", nullptr}}},
    {1, 33, "HARBOURMED", "300088", {{"TISSUE-BOX", "40", nullptr}, {"SOAP-5L", "10", nullptr}}},
    {1, 31, "TOWNHALL", "400120", {{"CHAIR-OFF", "4", "95.00"}, {"DESK-140", "2", nullptr}, {"LAMP-DESK", "4", nullptr}}},
    {2, 18, "PIXELWORKS", "500301", {{"USB-32", "20", nullptr}, {"MOUSE-OPT", "10", nullptr}, {"INK-COLOR", "15", nullptr}}},
    {2, 15, "NORTHCOLL", "600052", {{"PAP-A4-80", "100", "4.60"}, {"BINDER-A4", "60", "3.10"}, {"PEN-BLACK", "30", nullptr}}},
    {2, 12, "RIVERSIDE", "700019", {{"TISSUE-BOX", "30", nullptr}, {"TOWEL-PAPER", "6", nullptr}, {"SOAP-5L", "5", nullptr}}},
    {2, 8, "BRIGHTACC", "800144", {{"TONER-HP", "4", nullptr}, {"PAP-A4-80", "40", nullptr}, {"ENV-DL", "10", nullptr}}},
};
// clang-format on

struct Delivery {
    int period;
    int day;
    const char* customer;
    const char* pay_terms;
    const char* po_no;  // the booking's P/O number, or "" for none
    const char* salesman;
    const char* shipping;  // "" for none
    DsLine lines[4];
};

// Quantities stay within the stock on hand at each delivery.
// clang-format off
const Delivery deliveries[] = {
    {1, 30, "CITYBANK", "30 days", "100231", "Alan Price", "12.50",
     {{"PAP-A4-80", "60", "4.50"}, {"PEN-BLUE", "10", nullptr}, {"BINDER-A4", "25", nullptr}}},
    {1, 28, "STMARY", "60 days", "200417", "Beth Cole", "",
     {{"PENCIL-HB", "50", "2.75"}, {"MARKER-SET", "12", nullptr}, {"DIVIDER-10", "30", nullptr}}},
    {1, 26, "HARBOURMED", "30 days", "300088", "Alan Price", "8.00",
     {{"TISSUE-BOX", "40", nullptr}, {"SOAP-5L", "6", nullptr}}},
    {1, 25, "GREENLAW", "Cash", "", "Beth Cole", "",
     {{"PAP-A4-80", "20", nullptr}, {"STAPLES", "10", nullptr}, {"FOLDER-MAN", "5", nullptr}}},
    {1, 23, "TOWNHALL", "90 days", "400120", "Alan Price", "45.00",
     {{"CHAIR-OFF", "2", "95.00"}, {"DESK-140", "1", nullptr}}},
    {2, 17, "PIXELWORKS", "15 days", "500301", "Beth Cole", "",
     {{"USB-32", "20", nullptr}, {"MOUSE-OPT", "10", nullptr}, {"INK-COLOR", "10", nullptr}}},
    {2, 14, "NORTHCOLL", "60 days", "600052", "Alan Price", "25.00",
     {{"PAP-A4-80", "100", "4.60"}, {"BINDER-A4", "60", "3.10"}, {"PEN-BLACK", "30", nullptr}}},
    {2, 10, "RIVERSIDE", "30 days", "700019", "Beth Cole", "",
     {{"TISSUE-BOX", "30", nullptr}, {"TOWEL-PAPER", "6", nullptr}}},
    {2, 6, "QUICKPRINT", "Cash", "", "Alan Price", "",
     {{"PAP-A4-80", "25", nullptr}, {"PAP-A3-80", "10", nullptr}, {"ENV-C4", "5", nullptr}}},
    {2, 3, "BRIGHTACC", "30 days", "800144", "Beth Cole", "6.00",
     {{"TONER-HP", "2", nullptr}, {"PAP-A4-80", "20", nullptr}}},
};
// clang-format on

// Columns: item, description, quantity, unit, price, shipped, balance.
void type_booking(const Booking& b) {
    ds_day_step(b.day);
    headless_type("a");
    headless_keys({KEY_ENTER});  // the date: today
    ds_cell_text(b.customer);
    headless_type(b.po_no);      // six digits fill the field
    headless_keys({KEY_ENTER});  // the delivery date: today
    headless_keys({KEY_ENTER});  // the note
    for (const DsLine& l : b.lines) {
        if (!l.item) break;
        ds_type_item_row(l);
    }
    headless_keys({KEY_F10});
}

// Header: D/O number and date as proposed, customer, due date as computed,
// pay terms, P/O number, salesman; then the rows (item, description,
// quantity, unit, price, discount, amount); then the tax rate as proposed
// and the shipping charge.
void type_delivery(const Delivery& d) {
    ds_day_step(d.day);
    headless_type("a");
    headless_keys({KEY_ENTER, KEY_ENTER});
    ds_cell_text(d.customer);
    headless_keys({KEY_ENTER});
    ds_cell_text(d.pay_terms);
    headless_type(d.po_no);
    if (!*d.po_no) headless_keys({KEY_ENTER});
    ds_cell_text(d.salesman);
    for (const DsLine& l : d.lines) {
        if (!l.item) break;
        ds_type_item_row(l);
    }
    if (*d.shipping) {
        headless_keys({KEY_DOWN});  // past the rows: the tax rate, then the shipping charge
        headless_keys({KEY_ENTER});
        ds_type_amount(d.shipping);
    }
    headless_keys({KEY_F10});
}

}  // namespace

bool ds_bookings(int period) {
    for (const Booking& b : bookings)
        if (b.period == period) type_booking(b);
    headless_keys({KEY_ESC});
    order_entries();
    return ds_check(true, "the bookings");
}

bool ds_deliveries(int period) {
    for (const Delivery& d : deliveries)
        if (d.period == period) type_delivery(d);
    headless_keys({KEY_ESC});
    commercial_invoice();
    return ds_check(true, "the delivery orders");
}
