// The printed returns and counts: a return to a vendor or from a customer
// on the frame of every printed document (party block, the item table of 20
// rows, the totals box, signature boxes), and a stock count on a page of its
// own with the count's grid.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "documents/documents.h"
#include "documents/returns.h"
#include "masters/group.h"
#include "masters/party.h"
#include "records/dates.h"
#include "records/field_editor.h"
#include "records/form_editor.h"
#include "reports/document_print.h"
#include "reports/report_frame.h"
#include "shell/keyboard.h"
#include "shell/printer.h"
#include "shell/screen.h"

namespace {

const char* const NONE = "";

const char* shown(const char* stored) {
    static char text[2][9];
    static int next = 0;
    char* out = text[next++ % 2];
    std::strncpy(out, date_to_display(stored), 8);
    out[8] = '\0';
    return out;
}

// "Return-B00001": the kind and the number.
const char* job_title(const char* kind, const char* number) {
    static char title[32];
    size_t n = strnlen(number, 7);
    while (n > 0 && number[n - 1] == ' ') --n;
    std::snprintf(title, sizeof title, n ? "%s-%.*s" : "%s", kind, static_cast<int>(n), number);
    return title;
}

// A return line is a receiving-report line with its cost after it.
const char* return_cell(int row, int column) {
    const ReturnLine& l = return_rec.lines[row];
    switch (column) {
        case PD_ITEM:
            return l.item_code;
        case PD_DESCRIPTION:
            return doc_description[row];
        case PD_QTY:
            return l.qty;
        case PD_PRICE:
            return l.price;
        default:
            return l.discount;
    }
}

// The number stands where the R/R and D/O put theirs (column 88).
void vendor_header() {
    const ReturnHeader& h = return_rec.h;
    const VendorRecord& v = vendor_rec;
    printer_printf(" Vendor: %-67sReturn No.: %s\n", v.name, h.ret_no);
    printer_printf("Address: %-73sDate: %s\n", v.address[0], shown(h.date));
    printer_printf("%9s%-70sR/R No.: %s\n", NONE, v.address[1], h.ref_no);
    printer_printf("%9s%s\n", NONE, v.address[2]);
    printer_printf(" Reason: %s\n\n", h.reason);
}

void customer_header() {
    const ReturnHeader& h = return_rec.h;
    const CustomerRecord& c = customer_rec;
    printer_printf("Customer: %-66sReturn No.: %s\n", c.name, h.ret_no);
    printer_printf(" Address: %-72sDate: %s\n", c.address[0], shown(h.date));
    printer_printf("%10s%-69sD/O No.: %s\n", NONE, c.address[1], h.ref_no);
    printer_printf("%10s%s\n", NONE, c.address[2]);
    printer_printf("  Reason: %s\n\n", h.reason);
}

// Three boxes of 21 with their captions (each centred, the spare cell right).
void signatures(const char* a, const char* b, const char* c) {
    print_box_rule(3, 21, 0xDA, 0xC2, 0xBF);
    for (int i = 0; i < 2; ++i) printer_printf("\xB3%21s\xB3%21s\xB3%21s\xB3\n", NONE, NONE, NONE);
    print_box_rule(3, 21, 0xC3, 0xC5, 0xB4);
    for (const char* caption : {a, b, c}) {
        int n = int(std::strlen(caption));
        int left = (21 - n) / 2;
        printer_printf("\xB3%*s%s%*s", left, NONE, caption, 21 - n - left, NONE);
    }
    printer_printf("\xB3\n");
    print_box_rule(3, 21, 0xC0, 0xC1, 0xD9);
}

void vendor_signature() { signatures("ISSUED BY", "AUTHORIZED BY", "RECEIVED BY"); }
void customer_signature() { signatures("RETURNED BY", "RECEIVED BY", "INSPECTOR"); }

// ---- The count ------------------------------------------------------------------------

void count_page_header(int) {
    const CountHeader& h = count_rec.h;
    print_company_block("INVENTORY COUNT");
    char group[64];
    if (doc_blank_code(h.group_code))
        std::snprintf(group, sizeof group, "%s", "All groups");
    else
        std::snprintf(group, sizeof group, "%s %s", h.group_code, group_rec.name);
    printer_printf("    Group: %-67sCount No.: %s\n", group, h.count_no);
    printer_printf("Warehouse: %-71sDate: %s\n",
                   doc_blank_code(h.warehouse) ? "All warehouses" : h.warehouse, shown(h.date));
    printer_printf("     Note: %s\n\n", h.note);
}

void count_page_closing() {
    printer_printf("%s\n", ct_grid.footer[0]);
    printer_printf("\033P");
    signatures("COUNTED BY", "CHECKED BY", "APPROVED BY");
}

// A number through the grid's picture; blanks for an empty text.
const char* count_number(const char* text) {
    if (text[0] == '\0') return "";
    return format_number(13, 2, "99,999,999.99", text);
}

}  // namespace

void return_print() {
    bool customer = return_screen_customer();
    print_document(customer ? customer_header : vendor_header,
                   customer ? customer_signature : vendor_signature, return_cell,
                   customer ? "CUSTOMER RETURN" : "RETURN TO VENDOR", rt_grid.nrows,
                   job_title("Return", return_rec.h.ret_no));
}

void count_print() {
    static ReportFrame frame;
    frame = ReportFrame{};
    frame.header = count_page_header;
    frame.closing = count_page_closing;
    if (!report_start(&frame, job_title("Count", count_rec.h.count_no))) return;
    wait_box_open();
    report_printf(&frame, "\033g");
    for (int i = 0; i < 3; ++i) report_printf(&frame, "%s\n", ct_grid.header[i]);
    int rows = ct_grid.nrows > SK_MAX_LINES ? SK_MAX_LINES : ct_grid.nrows;
    for (int i = 0; !printer_aborted && i < rows; ++i) {
        const CountLine& l = count_rec.lines[i];
        report_printf(&frame, "\xB3 %-17s\xB3 %-41s\xB3", l.item_code, doc_description[i]);
        report_printf(&frame, " %13s \xB3 %-16s\xB3", count_number(l.counted), doc_unit[i]);
        // One number at a time: format_number's text is its own until the next call.
        report_printf(&frame, " %13s \xB3", count_number(count_onhand[i]));
        report_printf(&frame, " %13s \xB3\n", count_number(count_diff[i]));
    }
    for (int i = rows; !printer_aborted && i < SK_MAX_LINES; ++i)
        report_printf(&frame, "%s\n", ct_grid.blank_line);
    report_end_page(&frame);
    wait_box_close();
}
