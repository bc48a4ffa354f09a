// Column tables of the four document files for CSV export.
#include "documents/transfer_documents.h"

#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "records/transfer.h"

namespace {

// Describes purchase orders, receipts, customer orders and invoices as data, so that the export
// needs no code of its own for each. Every document has one table for its header and one for its
// lines, and a TransferLayout joins the two with the file name, the record lengths and the line
// limit. transfer_register_documents hands the four layouts to the registry. Offsets and sizes
// come from the record structs, so a field that moves or grows there is followed here after a
// rebuild.
const char* const code12 = "!!!!!!!!!!!!";
const char* const code16 = "!!!!!!!!!!!!!!!!";

// Gives two initialisers, the offset and the size, which is why the closing row of each table
// writes two zeros in their place. Both are cut to int16_t, so a field has to start below 32768.
#define FIELD(record, field) int16_t(offsetof(record, field)), int16_t(sizeof(record::field))

// Header offsets count from the start of the record. The row with a null name ends the table and
// must stay last. The number after FIELD is 2 for the TF_NUMBER columns here and 0 for the others.
const TransferField po_fields[] = {
    {"po_no", TF_TEXT, 0, FIELD(PurchaseHeader, po_no), 0, nullptr},
    {"date", TF_DATE, 0, FIELD(PurchaseHeader, date), 0, nullptr},
    {"vendor_code", TF_CODE, 0, FIELD(PurchaseHeader, vendor_code), 0, code12},
    {"delivery_date", TF_DATE, 0, FIELD(PurchaseHeader, delivery), 0, nullptr},
    {"due_date", TF_DATE, 0, FIELD(PurchaseHeader, due_date), 0, nullptr},
    {"pay_terms", TF_TEXT, 0, FIELD(PurchaseHeader, pay_terms), 0, nullptr},
    {"sales_tax_rate", TF_NUMBER, 0, FIELD(PurchaseHeader, tax_rate), 2, nullptr},
    {"shipping", TF_NUMBER, 0, FIELD(PurchaseHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Offsets here count from the start of a line, not of the record, so the layout also has to give
// the header and line lengths. The discount is exported as text, not as a number.
const TransferField po_line_fields[] = {
    {"item_code", TF_CODE, 0, FIELD(PurchaseLine, item_code), 0, code16},
    {"quantity", TF_NUMBER, 0, FIELD(PurchaseLine, qty), 2, nullptr},
    {"unit_price", TF_NUMBER, 0, FIELD(PurchaseLine, price), 2, nullptr},
    {"discount", TF_TEXT, 0, FIELD(PurchaseLine, discount), 0, nullptr},
    {"received", TF_NUMBER, 0, FIELD(PurchaseLine, received), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The header table goes with PO_FIXED_LEN and the line table with PO_LINE_LEN; swapping either
// pair would read the wrong bytes.
const TransferLayout po_layout = {
    "PURCHASE.TRN", po_fields, PO_FIXED_LEN, po_line_fields, PO_LINE_LEN,
    DOC_MAX_LINES,  7,         nullptr,      nullptr};

const TransferField rr_fields[] = {
    {"rr_no", TF_TEXT, 0, FIELD(ReceiveHeader, rr_no), 0, nullptr},
    {"date", TF_DATE, 0, FIELD(ReceiveHeader, date), 0, nullptr},
    {"vendor_code", TF_CODE, 0, FIELD(ReceiveHeader, vendor_code), 0, code12},
    {"po_no", TF_TEXT, 0, FIELD(ReceiveHeader, po_no), 0, nullptr},
    {"sales_tax_rate", TF_NUMBER, 0, FIELD(ReceiveHeader, tax_rate), 2, nullptr},
    {"shipping", TF_NUMBER, 0, FIELD(ReceiveHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Like the purchase lines, but without a received column.
const TransferField rr_line_fields[] = {
    {"item_code", TF_CODE, 0, FIELD(ReceiveLine, item_code), 0, code16},
    {"quantity", TF_NUMBER, 0, FIELD(ReceiveLine, qty), 2, nullptr},
    {"unit_price", TF_NUMBER, 0, FIELD(ReceiveLine, price), 2, nullptr},
    {"discount", TF_TEXT, 0, FIELD(ReceiveLine, discount), 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const TransferLayout rr_layout = {
    "RECEIVE.TRN", rr_fields, RR_FIXED_LEN, rr_line_fields, RR_LINE_LEN,
    DOC_MAX_LINES, 7,         nullptr,      nullptr};

// The one header among the four with a memo column and a TF_BYTE column. The due_in byte is the
// one the shipment analysis tests for 1 to find orders still due.
const TransferField order_fields[] = {
    {"date", TF_DATE, 0, FIELD(OrderHeader, date), 0, nullptr},
    {"customer_code", TF_CODE, 0, FIELD(OrderHeader, customer_code), 0, code12},
    {"customer_po_no", TF_TEXT, 0, FIELD(OrderHeader, cust_po_no), 0, nullptr},
    {"delivery_date", TF_DATE, 0, FIELD(OrderHeader, delivery), 0, nullptr},
    {"memo", TF_MEMO, 0, FIELD(OrderHeader, note), 0, nullptr},
    {"due_in", TF_BYTE, 0, FIELD(OrderHeader, due_in), 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const TransferField order_line_fields[] = {
    {"item_code", TF_CODE, 0, FIELD(OrderLine, item_code), 0, code16},
    {"quantity", TF_NUMBER, 0, FIELD(OrderLine, qty), 2, nullptr},
    {"unit_price", TF_NUMBER, 0, FIELD(OrderLine, price), 2, nullptr},
    {"shipped", TF_NUMBER, 0, FIELD(OrderLine, shipped), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Orders and invoices have line limits of their own, where the two purchase documents share
// DOC_MAX_LINES.
const TransferLayout order_layout = {
    "ORDER.TRN", order_fields, OR_HEADER_LEN, order_line_fields, OR_LINE_LEN, OR_MAX_LINES,
    0,           nullptr,      nullptr};

const TransferField invoice_fields[] = {
    {"do_no", TF_TEXT, 0, FIELD(InvoiceHeader, do_no), 0, nullptr},
    {"date", TF_DATE, 0, FIELD(InvoiceHeader, date), 0, nullptr},
    {"customer_code", TF_CODE, 0, FIELD(InvoiceHeader, customer_code), 0, code12},
    {"due_date", TF_DATE, 0, FIELD(InvoiceHeader, due_date), 0, nullptr},
    {"pay_terms", TF_TEXT, 0, FIELD(InvoiceHeader, pay_terms), 0, nullptr},
    {"customer_po_no", TF_TEXT, 0, FIELD(InvoiceHeader, cust_po_no), 0, nullptr},
    {"salesman", TF_TEXT, 0, FIELD(InvoiceHeader, salesman), 0, nullptr},
    {"sales_tax_rate", TF_NUMBER, 0, FIELD(InvoiceHeader, tax_rate), 2, nullptr},
    {"shipping", TF_NUMBER, 0, FIELD(InvoiceHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// An invoice line carries its own description and unit cost, which the other three line tables
// lack. unit_cost has 4 where every other TF_NUMBER column has 2.
const TransferField invoice_line_fields[] = {
    {"item_code", TF_CODE, 0, FIELD(InvoiceLine, item_code), 0, code16},
    {"description", TF_TEXT, 0, FIELD(InvoiceLine, description), 0, nullptr},
    {"quantity", TF_NUMBER, 0, FIELD(InvoiceLine, qty), 2, nullptr},
    {"unit_price", TF_NUMBER, 0, FIELD(InvoiceLine, price), 2, nullptr},
    {"discount", TF_TEXT, 0, FIELD(InvoiceLine, discount), 0, nullptr},
    {"unit_cost", TF_NUMBER, 0, FIELD(InvoiceLine, unit_cost), 4, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const TransferLayout invoice_layout = {
    "INVOICE.TRN", invoice_fields, IV_HEADER_LEN, invoice_line_fields, IV_LINE_LEN, IV_MAX_LINES, 7,
    nullptr,       nullptr};

}  // namespace

// Passes pointers, not copies; the layouts are static and last as long as the program. A new
// layout is not exported until it is added to this list.
void transfer_register_documents() {
    for (const TransferLayout* l : {&po_layout, &rr_layout, &order_layout, &invoice_layout})
        transfer_register(l);
}
