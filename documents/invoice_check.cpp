// The checks of the delivery-order screen: the D/O number, the customer and
// the booking taken with F2 on the P/O No.; the rows, whose quantities the
// stock on hand limits; and the stock walk behind both.
#include <cstdlib>
#include <cstring>

#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/shipment.h"
#include "masters/party.h"
#include "records/dates.h"
#include "records/layouts/product.h"
#include "records/pick_list.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

// An alias into the shared record buffer, so a check that writes through h changes the D/O that
// will be saved, not a copy.
InvoiceHeader& h = invoice_rec.h;

// The DF_ values index do_fields and the DC_ values index do_grid.columns, so a change of order
// there must be repeated here. Column 3, the unit, has no name because no check uses it.
enum : int {
    DF_DO_NO = 0,
    DF_DATE = 1,
    DF_CUSTOMER = 2,
    DF_DUE_DATE = 3,
    DF_PAY_TERMS = 4,
    DF_PO_NO = 5,
    DF_SALESMAN = 6,
    DC_ITEM = 0,
    DC_DESCRIPTION = 1,
    DC_QTY = 2,
    DC_PRICE = 4,
    DC_DISCOUNT = 5,
};

void show(FieldDesc* f) { show_field(f->col, f->row, show_attr, f); }

// The 0 lets a caller refuse and return in one statement. A null message restores the field
// without a box, as when nothing was chosen from the F2 list.
int refuse_with(FieldDesc* f, const char* message) {
    if (message) error_box("%s", message);
    prev_value_restore(f);
    show(f);
    return 0;
}

// A number as the stock message shows it: the picture, leading blanks cut.
void shown_number(char* out, size_t size, double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", v);
    const char* s = format_number(13, 2, "99,999,999.99", text);
    while (*s == ' ') ++s;
    std::snprintf(out, size, "%s", s);
}

// The walk of a quantity typed or taken now: during an Update the D/O as
// it was read gives its goods back.
StockWalk walk(const DoScreen& screen, const char* item, double need) {
    return do_stock_walk(item, need, screen.updating(), screen.before_lines);
}

int add_customer(const char* code, int) { return customer_add_new(code, 1); }
const PartyLookup customer_lookup = {&customer_file, &customer_pick, add_customer};

// The customer in customer_rec shown; the due date follows the D/O date by
// the customer's credit days (none leaves it as typed).
void customer_chosen(FieldDesc* due_field) {
    doc_show_party(customer_rec, 13, 2, 13, 3);
    // Blank or non-numeric credit text gives 0 from atoi and so counts as no credit days.
    int credit = std::atoi(customer_rec.credit);
    if (credit == 0) return;
    char due[9], from[9];
    copy_field_text(from, date_to_display(h.date));
    date_step(due, from, &credit);
    copy_field_text(h.due_date, date_to_stored(due));
    show_field(due_field->col, due_field->row, 0x1F, due_field);
}

// F2 on the P/O No.: the chosen booking's outstanding lines replace the rows.
int take_booking(DoScreen& screen, FieldDesc* const* list, int* key) {
    FieldDesc* f = list[DF_PO_NO];
    order_file.key_num = OK_CUSTOMER_PO;
    if (!pick_list(&order_pick, h.customer_code)) return refuse_with(f, nullptr);
    // Copied out of the shared buffer, so the loop and the header copy below do not depend on
    // order_rec staying as it was picked.
    const OrderRecord booking = order_rec;
    int m = order_line_count(order_len);

    // The rows are replaced, so the total restarts from zero, and each row's amount text is
    // emptied before the row is filled. Nothing of the old rows can then be counted.
    screen.totals.total = 0;
    int rows = 0;
    for (int j = 0; j < m; ++j) {
        std::memset(&invoice_rec.lines[rows], 0, sizeof(InvoiceLine));
        doc_amount[rows][0] = '\0';
        // The row number moves on only when a line was taken, so a refused line leaves no gap. If
        // the second of three lines is fully shipped, the first and third become rows 0 and 1.
        if (do_take_booking_line(screen, rows, booking.lines[j])) ++rows;
    }
    if (rows < IV_MAX_LINES)
        std::memset(&invoice_rec.lines[rows], 0, sizeof(InvoiceLine) * size_t(IV_MAX_LINES - rows));
    doc_clear_rows(rows);
    // The count must be set before the drawing, and it is also what later duplicate checks search.
    do_grid.nrows = static_cast<int16_t>(rows);
    grid_draw_rows(&do_grid);
    show_totals(screen.totals, h.tax_rate);

    copy_field_text(h.cust_po_no, booking.h.cust_po_no);
    show(f);
    std::memcpy(h.customer_code, booking.h.customer_code, sizeof h.customer_code);
    show(list[DF_CUSTOMER]);
    // F2 changed the fields without typing, so the change is flagged by hand and the caller gets
    // PgDn in place of F2.
    field_changed = 1;
    *key = KEY_PGDN;
    // This must come first, because customer_chosen takes the name and credit days from
    // customer_rec.
    doc_read_party(&customer_file, h.customer_code);
    customer_chosen(list[DF_DUE_DATE]);
    return 1;
}

int check_item(DocTotals& totals, FieldDesc* f, int row, int* key) {
    InvoiceLine& l = invoice_rec.lines[row];
    // A blank code makes a free line: quantity and cost are zeroed, and its amount is worked out
    // further down as if one piece were sold.
    if (doc_blank_code(l.item_code)) {
        // A free line: a price and a text, nothing from stock.
        doc_unit[row][0] = '\0';
        std::memset(l.qty, 0, sizeof l.qty);
        std::memset(l.unit_cost, 0, sizeof l.unit_cost);
    } else {
        if (!doc_check_item_code(f, key, 0)) return 0;
        // An item may stand on one row only. The stock check looks at each row by itself, and
        // do_stock_walk stops at the first old line of the item, so a second row would be measured
        // against the same goods.
        if (doc_item_elsewhere(l.item_code, row, do_grid.nrows, &invoice_rec.lines[0], IV_LINE_LEN))
            return refuse_with(f, "Duplicate item code number");
        copy_field_text(l.description, product_rec.description);
        copy_field_text(doc_unit[row], product_rec.unit);
        copy_field_text(l.price, product_rec.price);
        // A new item starts without quantity or cost, since the old figures were checked against
        // another item's stock.
        std::memset(l.qty, 0, sizeof l.qty);
        std::memset(l.unit_cost, 0, sizeof l.unit_cost);
    }
    // The old amount leaves the total while its text is still there; emptying the text first would
    // lose the figure. With a total of 500.00 and a row of 120.00, the total drops to 380.00.
    totals.total -= text_value(doc_amount[row]);
    doc_amount[row][0] = '\0';
    if (doc_blank_code(l.item_code))
        doc_set_row_amount(totals, row, compute_line_amount("1", l.price, l.discount));
    show_totals(totals, h.tax_rate);
    return 1;
}

int check_value(DoScreen& screen, FieldDesc* f, int row, int col) {
    InvoiceLine& l = invoice_rec.lines[row];
    if (!doc_check_row_value(f, l.item_code, col == DC_QTY)) return 0;
    int free_line = doc_blank_code(l.item_code);
    if (col == DC_QTY) {
        double qty = text_value(l.qty);
        // A zero quantity takes no goods, so the stock walk is skipped and the division by qty
        // below is never reached with zero.
        if (qty != 0) {
            StockWalk w = walk(screen, l.item_code, qty);
            if (in_cents(w.found) < in_cents(qty))
                return refuse_with(f, "Quantity greater than onhand amount");
            // The walk returns the cost of all the goods taken, so the unit cost is their average:
            // 10 pieces costing 25.00 together give 2.50 each.
            put_value4(l.unit_cost, w.cost / qty);
        }
    }
    double amount = compute_line_amount(free_line ? "1" : l.qty, l.price, l.discount);
    if (!doc_set_row_amount(screen.totals, row, amount)) return refuse_with(f, nullptr);
    show_totals(screen.totals, h.tax_rate);
    return 1;
}

// F3: one line of the booking named by the header.
int take_booking_line(DoScreen& screen, int row) {
    order_file.key_num = OK_CUSTOMER_PO;
    // A negative result means no line was chosen, and the row stays as it is. Otherwise it is the
    // line's index in order_rec, which must still hold that booking on the next statement.
    int chosen = show_booking(h.customer_code, h.cust_po_no);
    if (chosen < 0) return 0;
    const OrderLine b = order_rec.lines[chosen];
    if (doc_item_elsewhere(b.item_code, row, do_grid.nrows, &invoice_rec.lines[0], IV_LINE_LEN)) {
        error_box("Duplicate item code number");
        return 0;
    }
    if (!do_take_booking_line(screen, row, b)) return 0;
    show_totals(screen.totals, h.tax_rate);
    return 1;
}

}  // namespace

StockWalk do_stock_walk(const char* item, double need, const InvoiceRecord* before,
                        int before_lines) {
    // The read also fills product_rec, which callers go on using after the walk. An item that
    // cannot be read is walked with no layers.
    int layers = doc_read_item(item) == 0 ? product_layers : 0;
    GoodsBack back{};
    const GoodsBack* given = nullptr;
    // With no earlier image the loop ends at once and nothing is given back. Otherwise the first
    // posted line of the same item counts: with 3 on hand and 5 on the old line, up to 8 can be
    // covered.
    for (int i = 0; before && i < before_lines; ++i) {
        const InvoiceLine& old = before->lines[i];
        if (!do_line_posted(old) || std::strncmp(old.item_code, item, sizeof old.item_code) != 0)
            continue;
        back = {before->h.date, old.qty, old.unit_cost};
        given = &back;
        break;
    }
    return stock_walk(product_rec, layers, need, given);
}

bool do_take_booking_line(DoScreen& screen, int row, const OrderLine& b) {
    // Only what is still open is taken: 10 booked less 4 shipped leaves 6. A fully shipped line is
    // passed over without a message.
    double balance = text_value(b.qty) - text_value(b.shipped);
    if (balance <= 0) return false;
    StockWalk w = walk(screen, b.item_code, balance);
    // A shortage is always reported, but it refuses the line only when nothing at all is found.
    // With 6 open and 4 on hand, the box appears and the row gets 4.
    if (in_cents(w.found) < in_cents(balance)) {
        char code[sizeof b.item_code], bal[32], onhand[32];
        copy_field_text(code, b.item_code);
        for (int k = int(std::strlen(code)); k > 0 && code[k - 1] == ' '; --k) code[k - 1] = '\0';
        shown_number(bal, sizeof bal, balance);
        shown_number(onhand, sizeof onhand, w.found);
        error_box("Item Code#: %s Balance: %s Onhand: %s", code, bal, onhand);
        if (w.found <= 0) return false;
    }
    double take = in_cents(w.found) < in_cents(balance) ? w.found : balance;
    char qty[sizeof b.qty];
    // The amount is computed from the same text that goes into the row, so both carry the same
    // rounding. The later copy uses the size of the D/O's field, so the two quantity fields must
    // stay equally long.
    put_value2(qty, take);
    // This comes before the row is written, so a refused amount leaves the record line untouched.
    if (!doc_set_row_amount(screen.totals, row, compute_line_amount(qty, b.price, "")))
        return false;

    InvoiceLine& l = invoice_rec.lines[row];
    std::memcpy(l.qty, qty, sizeof l.qty);
    // product_rec still holds this item from the stock walk above; another item read in between
    // would put the wrong text and unit on the row.
    copy_field_text(l.description, product_rec.description);
    copy_field_text(doc_unit[row], product_rec.unit);
    std::memcpy(l.item_code, b.item_code, sizeof l.item_code);
    std::memcpy(l.price, b.price, sizeof l.price);
    put_value4(l.unit_cost, w.cost / take);
    std::memset(l.discount, 0, sizeof l.discount);
    return true;
}

bool do_check_field(void* context, int* index, void* value, int* key) {
    (void)value;
    DoScreen& screen = do_screen(context);
    FieldDesc* const* list = do_fields;
    // Past the grid the index starts again from 0, so DO_SPLIT is added to reach the tax rate and
    // shipping.
    if (in_after_grid) {
        if (!field_changed) return true;
        return doc_check_rate_shipping(screen.totals, list[DO_SPLIT + *index], h.tax_rate);
    }
    int i = *index;
    // F2 has to pass even when nothing was typed, because on these two fields the key itself is
    // the request.
    bool f2 = *key == KEY_F2 && (i == DF_CUSTOMER || i == DF_PO_NO);
    if (!field_changed && !f2) return true;
    FieldDesc* f = list[i];
    switch (i) {
        case DF_DO_NO:
            if (doc_blank_code(h.do_no)) return refuse_with(f, DOC_NUMBER_BLANK);
            if (check_duplicate_key(&invoice_file, h.do_no, 0, IV_MAX_LEN,
                                    "Duplicated document number"))
                return refuse_with(f, nullptr);
            doc_number_typed(do_number);
            return true;
        case DF_PO_NO:
            // A typed P/O No. is accepted as it stands; only F2 brings in a booking's lines.
            return *key == KEY_F2 ? take_booking(screen, list, key) : 1;
        case DF_CUSTOMER:
            if (!doc_check_party(f, key, customer_lookup)) return false;
            customer_chosen(list[DF_DUE_DATE]);
            return true;
        default:
            return true;
    }
}

bool do_check_row(void* context, void* value, int row, int col, int pos, int* key) {
    (void)value;
    (void)pos;
    DoScreen& screen = do_screen(context);
    InvoiceLine& l = invoice_rec.lines[row];
    switch (*key) {
        case KEY_CTRL_Y:
            // The row's amount must come off the total now, while doc_amount still holds it.
            screen.totals.total -= text_value(doc_amount[row]);
            show_totals(screen.totals, h.tax_rate);
            return true;
        case KEY_CTRL_N:
            return true;
        case KEY_F3:
            return take_booking_line(screen, row);
        case KEY_F4:
            shipment_window(l.item_code);
            return true;
        default:
            break;
    }
    // An unchanged cell needs no check, except for F2 on the item code, which asks for a choice.
    if (!field_changed && !(*key == KEY_F2 && col == DC_ITEM)) return true;
    FieldDesc* f = do_grid.columns[col];
    switch (col) {
        case DC_ITEM:
            return check_item(screen.totals, f, row, key);
        case DC_QTY:
        case DC_PRICE:
        case DC_DISCOUNT:
            return check_value(screen, f, row, col);
        default:
            return true;
    }
}
