// Column tables of PURCHASE.TRN and RECEIVE.TRN for CSV export.
#include "documents/documents.h"
#include "documents/transfer_documents.h"
#include "records/transfer.h"

namespace {

const char* const code12 = "!!!!!!!!!!!!";
const char* const code16 = "!!!!!!!!!!!!!!!!";

#define FIELD(record, field) int16_t(offsetof(record, field)), int16_t(sizeof(record::field))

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
const TransferField po_line_fields[] = {
    {"item_code", TF_CODE, 0, FIELD(PurchaseLine, item_code), 0, code16},
    {"quantity", TF_NUMBER, 0, FIELD(PurchaseLine, qty), 2, nullptr},
    {"unit_price", TF_NUMBER, 0, FIELD(PurchaseLine, price), 2, nullptr},
    {"discount", TF_TEXT, 0, FIELD(PurchaseLine, discount), 0, nullptr},
    {"received", TF_NUMBER, 0, FIELD(PurchaseLine, received), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const TransferLayout po_layout = {"PURCHASE.TRN", po_fields, PO_FIXED_LEN, po_line_fields,
                                  PO_LINE_LEN, DOC_MAX_LINES, 7, nullptr, nullptr};

const TransferField rr_fields[] = {
    {"rr_no", TF_TEXT, 0, FIELD(ReceiveHeader, rr_no), 0, nullptr},
    {"date", TF_DATE, 0, FIELD(ReceiveHeader, date), 0, nullptr},
    {"vendor_code", TF_CODE, 0, FIELD(ReceiveHeader, vendor_code), 0, code12},
    {"po_no", TF_TEXT, 0, FIELD(ReceiveHeader, po_no), 0, nullptr},
    {"sales_tax_rate", TF_NUMBER, 0, FIELD(ReceiveHeader, tax_rate), 2, nullptr},
    {"shipping", TF_NUMBER, 0, FIELD(ReceiveHeader, shipping), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const TransferField rr_line_fields[] = {
    {"item_code", TF_CODE, 0, FIELD(ReceiveLine, item_code), 0, code16},
    {"quantity", TF_NUMBER, 0, FIELD(ReceiveLine, qty), 2, nullptr},
    {"unit_price", TF_NUMBER, 0, FIELD(ReceiveLine, price), 2, nullptr},
    {"discount", TF_TEXT, 0, FIELD(ReceiveLine, discount), 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const TransferLayout rr_layout = {"RECEIVE.TRN", rr_fields, RR_FIXED_LEN, rr_line_fields,
                                  RR_LINE_LEN, DOC_MAX_LINES, 7, nullptr, nullptr};

}  // namespace

void transfer_register_documents() {
    transfer_register(&po_layout);
    transfer_register(&rr_layout);
}
