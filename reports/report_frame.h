// The frame every printout runs through: the page writer (pages of a fixed
// number of counted lines, each opened by its header and ended by its closing
// line and a form feed), the five-line page header of the reports, and the
// choice of order and scope or of a period that comes before a report.
//
// A report fills a static ReportFrame, calls report_start, prints its lines
// with report_line (or report_printf and report_count for lines that count
// differently) and ends with report_end_page. Output goes to the printer
// through printer_printf (shell/keyboard.h): once the user chose ABORT in the
// "Printer Error" box, every operation here sends nothing more and returns 0,
// and the report stops reading.
#pragma once

#include "records/form_editor.h"
#include "shell/menu.h"

// ---- The page writer ----------------------------------------------------------

struct ReportFrame {
    int page_lines;            // counted lines that fill a page
    void (*header)(int page);  // prints the top of page `page` (from 1)
    void (*closing)();         // prints the closing line of a page, without "\f"
    // Kept by the operations below.
    int page;   // the page begun last, 0 before the first
    int lines;  // counted lines on it
    int open;   // 1 while that page is not yet closed
};

// Names the print job `job` (printer_job_title: what the printout holds,
// e.g. report_job_title("Inventory valuation") or "PO-000014"), then
// printer_ready and a fresh frame (no page begun). 1 when the printer is
// ready, 0 after ABORT (nothing is printed then).
int report_start(ReportFrame* f, const char* job);

// A report's job title: its name and when it was printed,
// "Inventory valuation 20261221-1442" (a text of its own until the next call).
const char* report_job_title(const char* name);

// Prints the formatted text (at most 311 characters) on the current page,
// first beginning a page (page + 1, the header) when none is open. The text
// is not counted. Returns !printer_aborted.
int report_printf(ReportFrame* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Counts n more lines on the current page; when the count reaches page_lines
// the page is closed: the closing line and "\f". Returns !printer_aborted.
int report_count(ReportFrame* f, int n);

// report_printf of one line, counted: the line that fills the page closes it.
int report_line(ReportFrame* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Prints `blank` (and a line break) as counted lines until the current page
// is closed; a report that has begun no page yet gets one page of them.
int report_fill(ReportFrame* f, const char* blank);

// Closes the open page: the closing line and "\f". A report whose last line
// filled its page has nothing more to close, so an exact multiple of the page
// never gets an empty page.
void report_end_page(ReportFrame* f);

// The five header lines of a report page on the printer: "Date: mm/dd/yy" at
// the indent and "Page:%4d" ending at column indent + width, the time, the
// company name and the title centred in width (with indent blanks before),
// then an empty line.
void report_page_header(int indent, int width, int page, const char* title);

// ---- Scope and period ---------------------------------------------------------

// The order and scope choice of a report family.
struct ReportScope {
    PopupList* order_list;  // the "Order by" choices
    int mode;               // 1: order list, scope list, then the "Define Scope" dialog
    // Per order choice, the NULL-terminated list of its Begin and End fields.
    FieldDesc* const* const* range_fields;
    FieldCheck check;  // used while Begin/End are edited, or nullptr
};

// The Begin/End texts of a partial report (key texts), or the From/To stored
// dates (yy/mm/dd) of a period; the data of every Begin/End field.
extern char range_begin[41];
extern char range_end[41];
// The chosen "Order by" item, and 0 "Entire database report" / 1 "Partial
// database report".
extern int report_order;
extern int report_partial;

// The order list, then the scope list at column 2, row 10; a partial scope
// asks Begin and End in "Define Scope". Esc in the scope list goes back to
// the order list. Returns 1 when the choice is complete, 0 after Esc in the
// order list.
int choose_report_scope(ReportScope* scope);

// The "Define Scope" dialog of the chosen order: 1 when it ended with a key
// other than Esc and at least one field was changed.
int define_scope(ReportScope* scope);

// The "Specify Period" dialog: From and To dates into range_begin and
// range_end (stored form). 1 unless the user left with Esc.
int specify_period();

// The inventory family (listings and valuation): order by item code,
// description, group code or warehouse; F2 in Begin/End opens the item pick
// list in that order. The valuation disables the first two orders around its
// choice through inventory_order_enabled.
extern ReportScope inventory_scope;
extern uint8_t inventory_order_enabled[4];

// The PRODUCT.MST field a scan in order `order` compares with range_end.
const char* product_key_field(int order);

// The first record of a scan of product_file in report_order: Get Greater or
// Equal from range_begin (partial) or Get First (entire), buffer length 620.
// Returns the status; the record is in product_rec with product_layers set.
int product_scan_first();
// The next record (buffer length 620 again); the status.
int product_scan_next();
// 1 while the record in product_rec lies in the chosen scope.
int product_in_scope();
