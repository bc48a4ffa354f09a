// The printed documents: the purchase order, the receiving report and the
// delivery order as one page each on the printer (ESC/P), as the document
// screens show them -- the company block with the title, the party block,
// the item table of exactly 20 rows, the totals box of the screen, and the
// signature boxes. Nothing is read from a data file: the document in its
// screen's buffer, the party record read for it, the company profile and
// the display arrays and grid lines of documents/documents.h are printed.
#pragma once

// The columns a cell callback is asked for.
enum : int {
    PD_ITEM = 0,
    PD_DESCRIPTION = 1,
    PD_QTY = 2,
    PD_PRICE = 3,
    PD_DISCOUNT = 4,
};

// Prints one document: printer_ready (0 returned at once when the user
// aborts: nothing printed, no box), the processing box, the company block
// with the title, header() for the party block, the table (ESC g, the grid's
// three heading lines, one line per row from cell(row, column) and the row's
// unit and amount texts, empty-row lines up to 20), the grid's six footer
// lines, ESC P, signature(), a form feed. A zero or negative quantity, price,
// discount amount or amount prints as blanks; a discount with "%" prints as
// typed. After ABORT in the "Printer Error" box nothing more is sent (no
// form feed); the processing box is closed either way. Returns 1 when the
// printer was made ready. The print job is named `job` ("PO-000014").
int print_document(void (*header)(), void (*signature)(), const char* (*cell)(int row, int column),
                   const char* title, int rows, const char* job);

// The four lines of the company block from the company profile: the name in
// double strike and double height, the first address line, the second with
// the title in double width and height on its right, the telephone line.
void print_company_block(const char* title);

// A rule of the signature boxes: n cells of `width` between the corners and
// joints given (box-drawing characters of code page 437).
void print_box_rule(int n, int width, int left, int joint, int right);

// Alt-P on the purchase-order, receiving-report and delivery-order screens:
// prints the document on screen ("PURCHASE ORDER", "RECEIVING REPORT",
// "DELIVERY ORDER") with the rows of its grid, as the print job "PO-", "RR-"
// or "DO-" and the document's number ("PO-000014").
void po_print();
void rr_print();
void do_print();

// Alt-P on the return screens: the return on screen as "RETURN TO VENDOR" or
// "CUSTOMER RETURN" (the print job "Return-B00001"), its party block with
// the R/R or D/O returned against and the reason, and three signature boxes.
void return_print();
// Alt-P on "INVENTORY COUNT": the count on screen on one page -- the
// company block, the scope, the count's grid of 20 rows (counted, on hand,
// difference) and three signature boxes (the print job "Count-I00001").
void count_print();
