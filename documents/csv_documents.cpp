// Column tables of the seven document files for CSV export.
#include "documents/csv_documents.h"

#include "documents/documents.h"
#include "documents/invoice.h"
#include "documents/orders.h"
#include "documents/returns.h"
#include "records/csv_layout.h"
#include "records/layouts/shipped.h"

namespace {

// Describes stored document records as constant column tables, so that a CSV export can read them
// without code of its own for each file. A layout ties a file name to two tables, one for the
// header and one for the lines, with the byte lengths of both and a line limit. Columns reach
// their data through offsets taken from the record structs, so a changed struct is followed at the
// next build. shipped_compute supplies the one value that is not a plain field, and
// csv_register_documents hands the layouts over, which has to happen before an export looks for
// them.
const char* const code12 = "!!!!!!!!!!!!";
// Sixteen characters, the same width as ITEM_CODE_WIDTH in doc_common.cpp. The item_code columns
// use this one, the vendor and customer codes use code12.
const char* const code16 = "!!!!!!!!!!!!!!!!";

// Fills two members of a CsvColumn, the offset and the size, so a row written with six entries
// gives the same seven values that the closing row spells out. Both are cast to int16_t, so a
// field has to start at or below byte 32767.
#define FIELD(record, field) int16_t(offsetof(record, field)), int16_t(sizeof(record::field))

// The layout carries no count of columns, so the row with the null name marks the end. It has to
// stay last, and a new column goes above it.
const CsvColumn po_fields[] = {
    {"po_no", CT_TEXT, 0, FIELD(PurchaseHeader, po_no), 0, nullptr},
    {"date", CT_DATE, 0, FIELD(PurchaseHeader, date), 0, nullptr},
    {"vendor_code", CT_CODE, 0, FIELD(PurchaseHeader, vendor_code), 0, code12},
    {"delivery_date", CT_DATE, 0, FIELD(PurchaseHeader, delivery), 0, nullptr},
    {"due_date", CT_DATE, 0, FIELD(PurchaseHeader, due_date), 0, nullptr},
    {"pay_terms", CT_TEXT, 0, FIELD(PurchaseHeader, pay_terms), 0, nullptr},
    {"sales_tax_rate", CT_NUMBER, 0, FIELD(PurchaseHeader, tax_rate), 2, nullptr},
    {"shipping", CT_NUMBER, 0, FIELD(PurchaseHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Offsets here count from the start of a PurchaseLine, not from the start of the record, which is
// why header and line columns need separate tables.
const CsvColumn po_line_fields[] = {
    {"item_code", CT_CODE, 0, FIELD(PurchaseLine, item_code), 0, code16},
    {"quantity", CT_NUMBER, 0, FIELD(PurchaseLine, qty), 2, nullptr},
    {"unit_price", CT_NUMBER, 0, FIELD(PurchaseLine, price), 2, nullptr},
    {"discount", CT_TEXT, 0, FIELD(PurchaseLine, discount), 0, nullptr},
    {"received", CT_NUMBER, 0, FIELD(PurchaseLine, received), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The values go by position: each column table is followed by the length of the part it describes.
// Swapping the two pairs would still compile.
const CsvLayout po_layout = {"PURCHASE.TRN", po_fields, PO_FIXED_LEN, po_line_fields, PO_LINE_LEN,
                             DOC_MAX_LINES,  7,         nullptr,      nullptr};

// A receipt has its own rr_no and also the po_no, which lets its rows be matched with those
// exported from PURCHASE.TRN.
const CsvColumn rr_fields[] = {
    {"rr_no", CT_TEXT, 0, FIELD(ReceiveHeader, rr_no), 0, nullptr},
    {"date", CT_DATE, 0, FIELD(ReceiveHeader, date), 0, nullptr},
    {"vendor_code", CT_CODE, 0, FIELD(ReceiveHeader, vendor_code), 0, code12},
    {"po_no", CT_TEXT, 0, FIELD(ReceiveHeader, po_no), 0, nullptr},
    {"sales_tax_rate", CT_NUMBER, 0, FIELD(ReceiveHeader, tax_rate), 2, nullptr},
    {"shipping", CT_NUMBER, 0, FIELD(ReceiveHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const CsvColumn rr_line_fields[] = {
    {"item_code", CT_CODE, 0, FIELD(ReceiveLine, item_code), 0, code16},
    {"quantity", CT_NUMBER, 0, FIELD(ReceiveLine, qty), 2, nullptr},
    {"unit_price", CT_NUMBER, 0, FIELD(ReceiveLine, price), 2, nullptr},
    {"discount", CT_TEXT, 0, FIELD(ReceiveLine, discount), 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const CsvLayout rr_layout = {"RECEIVE.TRN", rr_fields, RR_FIXED_LEN, rr_line_fields, RR_LINE_LEN,
                             DOC_MAX_LINES, 7,         nullptr,      nullptr};

// There is no document number among these columns; an entry of SHIPPED.TRN names its order by
// record position instead. The field called note goes out as memo here, while the stock count
// table has a column for each.
const CsvColumn order_fields[] = {
    {"date", CT_DATE, 0, FIELD(OrderHeader, date), 0, nullptr},
    {"customer_code", CT_CODE, 0, FIELD(OrderHeader, customer_code), 0, code12},
    {"customer_po_no", CT_TEXT, 0, FIELD(OrderHeader, cust_po_no), 0, nullptr},
    {"delivery_date", CT_DATE, 0, FIELD(OrderHeader, delivery), 0, nullptr},
    {"memo", CT_MEMO, 0, FIELD(OrderHeader, note), 0, nullptr},
    {"due_in", CT_BYTE, 0, FIELD(OrderHeader, due_in), 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The shipped quantity stands beside the ordered one, so an open balance can be worked out from
// one row: 10 ordered and 4 shipped leave 6.
const CsvColumn order_line_fields[] = {
    {"item_code", CT_CODE, 0, FIELD(OrderLine, item_code), 0, code16},
    {"quantity", CT_NUMBER, 0, FIELD(OrderLine, qty), 2, nullptr},
    {"unit_price", CT_NUMBER, 0, FIELD(OrderLine, price), 2, nullptr},
    {"shipped", CT_NUMBER, 0, FIELD(OrderLine, shipped), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The seventh value is 0 here and 7 in the other layouts, so this one can't be copied unchanged as
// a pattern for a new document.
const CsvLayout order_layout = {
    "ORDER.TRN", order_fields, OR_HEADER_LEN, order_line_fields, OR_LINE_LEN, OR_MAX_LINES,
    0,           nullptr,      nullptr};

// The number of an invoice record goes out as do_no, the name that customer returns and
// SHIPPED.TRN also use for it, so the exports can be joined on that column.
const CsvColumn invoice_fields[] = {
    {"do_no", CT_TEXT, 0, FIELD(InvoiceHeader, do_no), 0, nullptr},
    {"date", CT_DATE, 0, FIELD(InvoiceHeader, date), 0, nullptr},
    {"customer_code", CT_CODE, 0, FIELD(InvoiceHeader, customer_code), 0, code12},
    {"due_date", CT_DATE, 0, FIELD(InvoiceHeader, due_date), 0, nullptr},
    {"pay_terms", CT_TEXT, 0, FIELD(InvoiceHeader, pay_terms), 0, nullptr},
    {"customer_po_no", CT_TEXT, 0, FIELD(InvoiceHeader, cust_po_no), 0, nullptr},
    {"salesman", CT_TEXT, 0, FIELD(InvoiceHeader, salesman), 0, nullptr},
    {"sales_tax_rate", CT_NUMBER, 0, FIELD(InvoiceHeader, tax_rate), 2, nullptr},
    {"shipping", CT_NUMBER, 0, FIELD(InvoiceHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Description and unit cost come from the invoice line itself, not from the item master, so a
// later change to the item does not alter what is exported. The unit_cost row has 4 where
// unit_price has 2, as in the return and count tables.
const CsvColumn invoice_line_fields[] = {
    {"item_code", CT_CODE, 0, FIELD(InvoiceLine, item_code), 0, code16},
    {"description", CT_TEXT, 0, FIELD(InvoiceLine, description), 0, nullptr},
    {"quantity", CT_NUMBER, 0, FIELD(InvoiceLine, qty), 2, nullptr},
    {"unit_price", CT_NUMBER, 0, FIELD(InvoiceLine, price), 2, nullptr},
    {"discount", CT_TEXT, 0, FIELD(InvoiceLine, discount), 0, nullptr},
    {"unit_cost", CT_NUMBER, 0, FIELD(InvoiceLine, unit_cost), 4, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const CsvLayout invoice_layout = {
    "INVOICE.TRN", invoice_fields, IV_HEADER_LEN, invoice_line_fields, IV_LINE_LEN, IV_MAX_LINES, 7,
    nullptr,       nullptr};

// Back to supplier and customer returns: the party and the document
// returned against under the names the other documents give them.
const CsvColumn vendret_fields[] = {
    {"return_no", CT_TEXT, 0, FIELD(ReturnHeader, ret_no), 0, nullptr},
    {"date", CT_DATE, 0, FIELD(ReturnHeader, date), 0, nullptr},
    {"vendor_code", CT_CODE, 0, FIELD(ReturnHeader, party_code), 0, code12},
    {"rr_no", CT_TEXT, 0, FIELD(ReturnHeader, ref_no), 0, nullptr},
    {"reason", CT_TEXT, 0, FIELD(ReturnHeader, reason), 0, nullptr},
    {"memo", CT_MEMO, 0, FIELD(ReturnHeader, memo), 0, nullptr},
    {"sales_tax_rate", CT_NUMBER, 0, FIELD(ReturnHeader, tax_rate), 2, nullptr},
    {"shipping", CT_NUMBER, 0, FIELD(ReturnHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Reads the same ReturnHeader as vendret_fields; only the names given to party_code and ref_no
// differ. A field added to that struct needs a row in both tables to appear in both exports.
const CsvColumn custret_fields[] = {
    {"return_no", CT_TEXT, 0, FIELD(ReturnHeader, ret_no), 0, nullptr},
    {"date", CT_DATE, 0, FIELD(ReturnHeader, date), 0, nullptr},
    {"customer_code", CT_CODE, 0, FIELD(ReturnHeader, party_code), 0, code12},
    {"do_no", CT_TEXT, 0, FIELD(ReturnHeader, ref_no), 0, nullptr},
    {"reason", CT_TEXT, 0, FIELD(ReturnHeader, reason), 0, nullptr},
    {"memo", CT_MEMO, 0, FIELD(ReturnHeader, memo), 0, nullptr},
    {"sales_tax_rate", CT_NUMBER, 0, FIELD(ReturnHeader, tax_rate), 2, nullptr},
    {"shipping", CT_NUMBER, 0, FIELD(ReturnHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Shared by the supplier and the customer return layouts, so a change here alters both exports.
const CsvColumn return_line_fields[] = {
    {"item_code", CT_CODE, 0, FIELD(ReturnLine, item_code), 0, code16},
    {"quantity", CT_NUMBER, 0, FIELD(ReturnLine, qty), 2, nullptr},
    {"unit_price", CT_NUMBER, 0, FIELD(ReturnLine, price), 2, nullptr},
    {"discount", CT_TEXT, 0, FIELD(ReturnLine, discount), 0, nullptr},
    {"unit_cost", CT_NUMBER, 0, FIELD(ReturnLine, unit_cost), 4, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The file name comes from a shared constant, so it can't drift from other code that uses
// VENDRET_NAME.
const CsvLayout vendret_layout = {
    VENDRET_NAME, vendret_fields, RT_HEADER_LEN, return_line_fields, RT_LINE_LEN, RT_MAX_LINES, 7,
    nullptr,      nullptr};
const CsvLayout custret_layout = {
    CUSTRET_NAME, custret_fields, RT_HEADER_LEN, return_line_fields, RT_LINE_LEN, RT_MAX_LINES, 7,
    nullptr,      nullptr};

// The group code has a ten-character string of its own, shorter than code12 and code16.
const CsvColumn count_fields[] = {
    {"count_no", CT_TEXT, 0, FIELD(CountHeader, count_no), 0, nullptr},
    {"date", CT_DATE, 0, FIELD(CountHeader, date), 0, nullptr},
    {"group_code", CT_CODE, 0, FIELD(CountHeader, group_code), 0, "!!!!!!!!!!"},
    {"warehouse", CT_TEXT, 0, FIELD(CountHeader, warehouse), 0, nullptr},
    {"note", CT_TEXT, 0, FIELD(CountHeader, note), 0, nullptr},
    {"memo", CT_MEMO, 0, FIELD(CountHeader, memo), 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Only the two stored quantities are given, not their difference: counted 8 against on_hand 10 has
// to be read as 2 short.
const CsvColumn count_line_fields[] = {
    {"item_code", CT_CODE, 0, FIELD(CountLine, item_code), 0, code16},
    {"counted", CT_NUMBER, 0, FIELD(CountLine, counted), 2, nullptr},
    {"on_hand", CT_NUMBER, 0, FIELD(CountLine, onhand), 2, nullptr},
    {"unit_cost", CT_NUMBER, 0, FIELD(CountLine, unit_cost), 4, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const CsvLayout count_layout = {
    STKCOUNT_NAME, count_fields, SK_HEADER_LEN, count_line_fields, SK_LINE_LEN, SK_MAX_LINES, 7,
    nullptr,       nullptr};
const CsvColumn shipped_fields[] = {
    {"do_no", CT_TEXT, 0, FIELD(ShippedHeader, do_no), 0, nullptr},
    {"customer_code", CT_CODE, 0, FIELD(ShippedHeader, customer_code), 0, code12},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The position has no offset or size because shipped_compute produces it. The other columns are
// read straight from the ShippedEntry.
const CsvColumn shipped_line_fields[] = {
    {"booking_position", CT_COMPUTED, 0, 0, 0, 0, nullptr},
    {"booking_line", CT_BYTE, 0, FIELD(ShippedEntry, booking_line), 0, nullptr},
    {"do_line", CT_BYTE, 0, FIELD(ShippedEntry, do_line), 0, nullptr},
    {"item_code", CT_CODE, 0, FIELD(ShippedEntry, item_code), 0, code16},
    {"quantity", CT_NUMBER, 0, FIELD(ShippedEntry, qty), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The booking an entry names, by its record position in ORDER.TRN.
void shipped_compute(const uint8_t* record, int length, int line, const char*, std::string* out) {
    if (line < 0 || line >= shipped_entry_count(length)) return;
    // The entry is read in place from the caller's bytes, so record has to hold a whole
    // SHIPPED.TRN record of the given length.
    const auto* r = reinterpret_cast<const ShippedRecord*>(record);
    *out = std::to_string(shipped_booking(r->entries[line]));
}
// This is the one layout with a CT_COMPUTED column and so the one that passes a function; the
// others give nullptr in that place.
const CsvLayout shipped_layout = {"SHIPPED.TRN",
                                  shipped_fields,
                                  SH_HEADER_LEN,
                                  shipped_line_fields,
                                  SH_ENTRY_LEN,
                                  SH_MAX_ENTRIES,
                                  7,
                                  shipped_compute,
                                  nullptr};

}  // namespace

void csv_register_documents() {
    // A layout missing from this list is never registered, even if its tables are complete. The
    // pointers lead to constants with static storage, so they stay valid for the whole run.
    for (const CsvLayout* l : {&po_layout, &rr_layout, &order_layout, &invoice_layout,
                               &vendret_layout, &custret_layout, &count_layout, &shipped_layout})
        csv_register(l);
}
