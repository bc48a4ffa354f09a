// INVOICE.TRN: delivery orders.
//
// INVOICE.TRN record, variable length: a 110-byte header and n lines of 114
// bytes, n = 0..20, record length 110 + 114 x n (at most 2390).
//
//   offset        bytes  field
//        0            7  D/O number, "%06ld"                       (key 0, unique)
//        7            9  date, stored                              (key 1)
//       16           13  customer code, 12 characters upper case   (key 2)
//       29            9  payment due date, stored
//       38           13  pay terms, free text
//       51            7  the customer's P/O number (the booking's)
//       58           31  salesman, free text
//       89            6  sales tax rate in percent, "%.2f"
//       95           15  shipping charge, "%.2f"
//  110 + 114 i      114  line i
#pragma once

#include <cstddef>
#include <cstdint>

struct InvoiceHeader {
    char do_no[7];
    char date[9];
    char customer_code[13];
    char due_date[9];
    char pay_terms[13];
    char cust_po_no[7];
    char salesman[31];
    char tax_rate[6];
    char shipping[15];
};

struct InvoiceLine {
    char item_code[17];
    char description[41];
    char qty[14];        // "%.2f"
    char price[15];      // "%.2f"
    char discount[12];   // the discount text of the document screens
    char unit_cost[15];  // cost of one unit of the goods taken, "%.4f"
};

inline constexpr int IV_HEADER_LEN = 110;
inline constexpr int IV_LINE_LEN = 114;
inline constexpr int IV_MAX_LINES = 20;
inline constexpr int IV_MAX_LEN = IV_HEADER_LEN + IV_LINE_LEN * IV_MAX_LINES;  // 2390

struct InvoiceRecord {
    InvoiceHeader h;
    InvoiceLine lines[IV_MAX_LINES];
};

static_assert(sizeof(InvoiceHeader) == IV_HEADER_LEN);
static_assert(sizeof(InvoiceLine) == IV_LINE_LEN);
static_assert(sizeof(InvoiceRecord) == IV_MAX_LEN);
static_assert(offsetof(InvoiceHeader, date) == 7);
static_assert(offsetof(InvoiceHeader, customer_code) == 16);
static_assert(offsetof(InvoiceHeader, due_date) == 29);
static_assert(offsetof(InvoiceHeader, pay_terms) == 38);
static_assert(offsetof(InvoiceHeader, cust_po_no) == 51);
static_assert(offsetof(InvoiceHeader, salesman) == 58);
static_assert(offsetof(InvoiceHeader, tax_rate) == 89);
static_assert(offsetof(InvoiceHeader, shipping) == 95);
static_assert(offsetof(InvoiceLine, description) == 17);
static_assert(offsetof(InvoiceLine, qty) == 58);
static_assert(offsetof(InvoiceLine, price) == 72);
static_assert(offsetof(InvoiceLine, discount) == 87);
static_assert(offsetof(InvoiceLine, unit_cost) == 99);
