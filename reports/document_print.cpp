// print_document and the company block: the frame every printed document
// shares, on the page writer.
#include "reports/document_print.h"

#include <cstring>

#include "documents/documents.h"
#include "records/company.h"
#include "records/field_editor.h"
#include "records/layouts/product.h"
#include "reports/report_frame.h"
#include "shell/message_box.h"
#include "shell/printer.h"

namespace {

constexpr int PD_TABLE_ROWS = DOC_MAX_LINES;

struct Document {
    void (*header)();
    void (*signature)();
    const char* title;
};
Document doc;

// The page opens with the company and party blocks and closes with the
// totals box and the signatures; one page, so a form feed ends the document.
void page_header(int) {
    print_company_block(doc.title);
    doc.header();
}

void page_closing() {
    for (int i = 0; i < DOC_FOOT_LINES; ++i) printer_printf("%s\n", doc_grid_footer[i]);
    printer_printf("\033P");
    doc.signature();
}

// The text of a number through its picture, or blanks when it is not above 0.
const char* positive(int width, const char* picture, const char* value) {
    if (text_value(value) <= 0) return "";
    return format_number(width, 2, picture, value);
}

void print_row(ReportFrame* f, const char* (*cell)(int, int), int row) {
    report_printf(f, "\xB3 %-17s\xB3 %-41s\xB3", cell(row, PD_ITEM), cell(row, PD_DESCRIPTION));
    report_printf(f, " %13s \xB3 %-16s\xB3", positive(13, "99,999,999.99", cell(row, PD_QTY)),
                  doc_unit[row]);
    report_printf(f, " %14s \xB3 ", positive(14, "$99,999,999.99", cell(row, PD_PRICE)));
    const char* discount = cell(row, PD_DISCOUNT);
    if (std::strchr(discount, '%'))
        report_printf(f, "%-11s", discount);
    else
        report_printf(f, "%11s", positive(11, "$999,999.99", discount));
    report_printf(f, " \xB3 %18s \xB3\n", positive(18, "$99,999,999,999.99", doc_amount[row]));
}

}  // namespace

void print_company_block(const char* title) {
    printer_printf("\033P\033G\033w1%s\033w0\n", company.name);
    printer_printf("%s\n", company.address1);
    printer_printf("%-45s\x0E\033w1%27s\033w0\x14\n", company.address2, title);
    printer_printf("%s\033H\n\n", company.telephone);
}

int print_document(void (*header)(), void (*signature)(), const char* (*cell)(int, int),
                   const char* title, int rows, const char* job) {
    static ReportFrame frame;
    frame = ReportFrame{};
    frame.header = page_header;
    frame.closing = page_closing;
    doc = {header, signature, title};
    if (!report_start(&frame, job)) return 0;
    wait_box_open();
    doc_grid_lines();
    report_printf(&frame, "\033g");
    for (int i = 0; i < 3; ++i) report_printf(&frame, "%s\n", doc_grid_header[i]);
    if (rows > PD_TABLE_ROWS) rows = PD_TABLE_ROWS;
    for (int i = 0; !printer_aborted && i != rows; ++i) print_row(&frame, cell, i);
    for (int i = rows; !printer_aborted && i < PD_TABLE_ROWS; ++i)
        report_printf(&frame, "%s\n", doc_blank_line);
    report_end_page(&frame);
    wait_box_close();
    return 1;
}
