// The three printed documents: the party block, the cells and the signature
// boxes of the purchase order, the receiving report and the delivery order.
#include <cstdio>
#include <cstring>

#include "documents/invoice.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "masters/party.h"
#include "records/dates.h"
#include "reports/document_print.h"
#include "shell/printer.h"
#include "shell/screen.h"

namespace {

// "%9s" and "%10s" take an empty text: they indent.
const char* const NONE = "";

// Cells of a P/O or R/R line (the R/R line is the first part of a P/O line):
// the description comes from the screen's display array.
const char* po_style_cell(const char* line, int row, int column) {
    const ReceiveLine* l = reinterpret_cast<const ReceiveLine*>(line);
    switch (column) {
        case PD_ITEM:
            return l->item_code;
        case PD_DESCRIPTION:
            return doc_description[row];
        case PD_QTY:
            return l->qty;
        case PD_PRICE:
            return l->price;
        default:
            return l->discount;
    }
}

const char* po_cell(int row, int column) {
    return po_style_cell(reinterpret_cast<const char*>(&purchase_rec.lines[row]), row, column);
}

const char* rr_cell(int row, int column) {
    return po_style_cell(reinterpret_cast<const char*>(&receive_rec.lines[row]), row, column);
}

// The delivery order prints the description typed on its line.
const char* do_cell(int row, int column) {
    const InvoiceLine& l = invoice_rec.lines[row];
    switch (column) {
        case PD_ITEM:
            return l.item_code;
        case PD_DESCRIPTION:
            return l.description;
        case PD_QTY:
            return l.qty;
        case PD_PRICE:
            return l.price;
        default:
            return l.discount;
    }
}

// A date as the screens show it.
const char* shown(const char* stored) {
    // Four buffers taken in turn, so that up to four results can stand in one printf; a fifth call
    // overwrites the first.
    static char text[4][9];
    static int next = 0;
    char* out = text[next++ % 4];
    // strncpy writes no terminator when the text fills all 8 characters, so the ninth byte is set
    // by hand.
    std::strncpy(out, date_to_display(stored), 8);
    out[8] = '\0';
    return out;
}

// The widths make the values on the right start after 88 characters on each line: 9 + 70 + 9 for
// the P/O number, 9 + 73 + 6 for the date, 9 + 69 + 10 for the delivery, 77 + 11 for the terms. A
// changed label needs its padding changed by as much. vendor_rec must already hold the order's
// vendor.
void po_header() {
    const PurchaseHeader& h = purchase_rec.h;
    const VendorRecord& v = vendor_rec;
    printer_printf(" Vendor: %-70sP/O No.: %s\n", v.name, h.po_no);
    printer_printf("Address: %-73sDate: %s\n", v.address[0], shown(h.date));
    printer_printf("%9s%-69sDelivery: %s\n", NONE, v.address[1], shown(h.delivery));
    printer_printf("%9s%-69sDue Date: %s\n", NONE, v.address[2], shown(h.due_date));
    printer_printf("%77sPay Terms: %s\n\n", NONE, h.pay_terms);
}

void rr_header() {
    const ReceiveHeader& h = receive_rec.h;
    const VendorRecord& v = vendor_rec;
    printer_printf(" Vendor: %-70sR/R No.: %s\n", v.name, h.rr_no);
    printer_printf("Address: %-73sDate: %s\n", v.address[0], shown(h.date));
    printer_printf("%9s%-70sP/O No.: %s\n", NONE, v.address[1], h.po_no);
    printer_printf("%9s%s\n\n", NONE, v.address[2]);
}

// The labels on the left take 10 characters here, one more than on the other two forms, so the
// paddings are one less to keep the values after 88: 10 + 69 + 9 for the D/O number, 10 + 72 + 6
// for the date.
void do_header() {
    const InvoiceHeader& h = invoice_rec.h;
    const CustomerRecord& c = customer_rec;
    printer_printf("Customer: %-69sD/O No.: %s\n", c.name, h.do_no);
    printer_printf(" Address: %-72sDate: %s\n", c.address[0], shown(h.date));
    printer_printf("%10s%-68sDue Date: %s\n", NONE, c.address[1], shown(h.due_date));
    printer_printf("%10s%-69sP/O No.: %s\n", NONE, c.address[2], h.cust_po_no);
    printer_printf("Sales By: %-67sPay Terms: %s\n\n", h.salesman, h.pay_terms);
}

// Each caption fills its cell to exactly 21 characters, 6 + 9 + 6 or 5 + 11 + 5, so that the bars
// meet the joints of the rules.
void po_signature() {
    print_box_rule(3, 21, 0xDA, 0xC2, 0xBF);
    for (int i = 0; i < 2; ++i) printer_printf("\xB3%21s\xB3%21s\xB3%21s\xB3\n", NONE, NONE, NONE);
    print_box_rule(3, 21, 0xC3, 0xC5, 0xB4);
    printer_printf("\xB3%6sISSUED BY%6s\xB3%6sPURCHASER%6s\xB3%5sACCEPTED BY%5s\xB3\n", NONE, NONE,
                   NONE, NONE, NONE, NONE);
    print_box_rule(3, 21, 0xC0, 0xC1, 0xD9);
}

void rr_signature() {
    print_box_rule(2, 21, 0xDA, 0xC2, 0xBF);
    for (int i = 0; i < 2; ++i) printer_printf("\xB3%21s\xB3%21s\xB3\n", NONE, NONE);
    print_box_rule(2, 21, 0xC3, 0xC5, 0xB4);
    printer_printf("\xB3%5sRECEIVED BY%5s\xB3%6sINSPECTOR%6s\xB3\n", NONE, NONE, NONE, NONE);
    print_box_rule(2, 21, 0xC0, 0xC1, 0xD9);
}

// The cells are 24 wide here, so the 11 characters of RECEIVED BY need uneven blanks, 6 + 11 + 7,
// to fill one.
void do_signature() {
    print_box_rule(3, 24, 0xDA, 0xC2, 0xBF);
    for (int i = 0; i < 2; ++i) printer_printf("\xB3%24s\xB3%24s\xB3%24s\xB3\n", NONE, NONE, NONE);
    print_box_rule(3, 24, 0xC3, 0xC5, 0xB4);
    printer_printf("\xB3%6sRECEIVED BY%7s\xB3%6sDELIVERED BY%6s\xB3  AUTHORIZED SIGNATURE  \xB3\n",
                   NONE, NONE, NONE, NONE);
    print_box_rule(3, 24, 0xC0, 0xC1, 0xD9);
}

// "PO-000014": the kind and the number (a document not yet numbered: the kind).
const char* job_title(const char* kind, const char* number, size_t size) {
    // Shared by all calls: a title holds only until the next one is made.
    static char title[32];
    // The number may fill its field without a terminator, so the field's size bounds the count;
    // trailing blanks are dropped after it.
    size_t n = strnlen(number, size);
    while (n > 0 && number[n - 1] == ' ') --n;
    // With no number left the format takes the kind alone and the other arguments go unused,
    // giving "PO" instead of "PO-000014".
    snprintf(title, sizeof title, n ? "%s-%.*s" : "%s", kind, static_cast<int>(n), number);
    return title;
}

}  // namespace

// The line takes 1 + n * (width + 1) characters, 67 for 3 cells of 21 and 76 for 3 of 24; with the
// terminator it must fit in the 128 bytes.
void print_box_rule(int n, int width, int left, int joint, int right) {
    char line[128];
    int at = 0;
    line[at++] = static_cast<char>(left);
    for (int c = 0; c < n; ++c) {
        std::memcpy(line + at, repeat_char(0xC4, width), static_cast<size_t>(width));
        at += width;
        line[at++] = static_cast<char>(c + 1 < n ? joint : right);
    }
    line[at] = '\0';
    printer_printf("%s\n", line);
}

// The callbacks read purchase_rec and vendor_rec while print_document runs, so both must keep the
// document on screen until it returns.
void po_print() {
    print_document(po_header, po_signature, po_cell, "PURCHASE ORDER", po_grid.nrows,
                   job_title("PO", purchase_rec.h.po_no, sizeof purchase_rec.h.po_no));
}

void rr_print() {
    print_document(rr_header, rr_signature, rr_cell, "RECEIVING REPORT", rr_grid.nrows,
                   job_title("RR", receive_rec.h.rr_no, sizeof receive_rec.h.rr_no));
}

void do_print() {
    print_document(do_header, do_signature, do_cell, "DELIVERY ORDER", do_grid.nrows,
                   job_title("DO", invoice_rec.h.do_no, sizeof invoice_rec.h.do_no));
}
