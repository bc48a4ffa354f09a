// The purchase order's checks: the header fields (document number, vendor
// with its due date, the amounts after the grid) and the grid's rows (item,
// quantities against what was received, amounts and the total).
#include <cstring>

#include "documents/purchase_internal.h"
#include "masters/inventory.h"
#include "masters/party.h"
#include "records/dates.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

// Decides whether an edited header field or grid row may stand. Both checks work on the value
// already in purchase_rec; refuse shows a message, puts the previous value back and returns 0,
// which the callers pass on as false. Received goods bind the P/O: its number and vendor stay, and
// so does the item of a received line, whose quantity cannot fall below what came in.
constexpr int PS_DUE_ATTR = 0x1F;

PurchaseHeader& h = purchase_rec.h;
PurchaseLine* const lines = purchase_rec.lines;

const PartyLookup vendor_lookup = {&vendor_file, &vendor_pick, vendor_add_new};

// The due date follows the delivery date by the vendor's credit days.
void due_from_credit() {
    int credit = static_cast<int>(text_value(vendor_rec.credit));
    // Without credit days the due date is left alone. Otherwise 30 days on a delivery of 1 March
    // give 31 March, and this replaces a due date typed by hand earlier.
    if (credit == 0) return;
    char due[9] = {};
    char delivery[9];
    copy_field_text(delivery, date_to_display(h.delivery));
    date_step(due, delivery, &credit);
    copy_field_text(h.due_date, date_to_stored(due));
    FieldDesc* f = po_fields[PF_DUE_DATE];
    show_field(f->col, f->row, PS_DUE_ATTR, f);
}

int refuse(FieldDesc* f, const char* message) {
    error_box("%s", message);
    prev_value_restore(f);
    return 0;
}

// Receiving reports name the P/O by its number and take its vendor: once
// goods are received against it, both stay.
int has_receipts() {
    int n = doc_line_count(purchase_len, PO_FIXED_LEN, PO_LINE_LEN);
    for (int i = 0; i < n; ++i)
        if (text_value(lines[i].received) != 0) return 1;
    return 0;
}

}  // namespace

bool po_check_field(void* context, int* index, void*, int* key) {
    if (in_after_grid) {
        if (!field_changed) return true;
        // The index starts again at 0 after the grid, so 0 means the tax rate (field 6) and 1
        // shipping (field 7).
        return doc_check_rate_shipping(po_totals(context), po_fields[PF_TAX_RATE + *index],
                                       h.tax_rate);
    }
    // An unchanged field passes, except for F2 on the vendor, which asks for a lookup without any
    // edit.
    if (!field_changed && !(*key == KEY_F2 && *index == PF_VENDOR)) return true;
    switch (*index) {
        case PF_PO_NO:
            if (doc_blank_code(h.po_no)) return refuse(po_fields[PF_PO_NO], DOC_NUMBER_BLANK);
            if (has_receipts()) return refuse(po_fields[PF_PO_NO], "This P/O has already received");
            // The message is passed along to this call, so only the old value has to be put back
            // here.
            if (check_duplicate_key(&purchase_file, h.po_no, 0, PO_MAX_LEN,
                                    "Duplicated document number")) {
                prev_value_restore(po_fields[PF_PO_NO]);
                return false;
            }
            doc_number_typed(po_number);
            return true;
        case PF_VENDOR:
            if (has_receipts())
                return refuse(po_fields[PF_VENDOR], "This P/O has already received");
            // Must come before the next two steps: the name shown and the credit days are both
            // taken from vendor_rec.
            if (!doc_check_party(po_fields[PF_VENDOR], key, vendor_lookup)) return false;
            po_show_vendor();
            due_from_credit();
            return true;
        case PF_DELIVERY:
            due_from_credit();
            return true;
        default:
            return true;
    }
}

bool po_check_row(void* context, void* value, int row, int col, int, int* key) {
    DocTotals& totals = po_totals(context);
    PurchaseLine& line = lines[row];
    double received = text_value(line.received);
    FieldDesc* f = po_grid.columns[col];
    (void)value;
    if (*key == KEY_CTRL_Y) {
        if (received > 0) {
            error_box("This item already received");
            return false;
        }
        // Taken off the total while doc_amount[row] still holds the amount of the line about to
        // go.
        totals.total -= text_value(doc_amount[row]);
        show_totals(totals, h.tax_rate);
        return true;
    }
    if (*key == KEY_CTRL_N) return true;
    if (!field_changed && !(*key == KEY_F2 && col == DG_ITEM)) return true;

    if (col == DG_ITEM) {
        if (received > 0) return refuse(f, "This item already received");
        if (!doc_check_item_code(f, key, 1)) return false;
        if (doc_item_elsewhere(line.item_code, row, po_grid.nrows, lines, PO_LINE_LEN))
            return refuse(f, "Duplicate item code number");
        // The line is handed over as a ReceiveLine, so both line layouts must agree in the fields
        // used there.
        doc_row_item_chosen(totals, row, reinterpret_cast<ReceiveLine*>(&line), h.tax_rate);
        return true;
    }
    if (!doc_check_row_value(f, line.item_code, 1)) return false;
    // Equal is allowed: with 6 received, a quantity of 6 passes and 5 is refused.
    if (col == DG_QTY && received > text_value(line.qty))
        return refuse(f, "Purchasing quantity less than actual received");
    // Quantity, price and discount each change the amount, so an edit of any of them ends here; if
    // the new amount is refused, the cell goes back to its old value.
    if (!doc_set_row_amount(totals, row,
                            compute_line_amount(line.qty, line.price, line.discount))) {
        prev_value_restore(f);
        return false;
    }
    show_totals(totals, h.tax_rate);
    return true;
}
