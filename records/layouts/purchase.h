// PURCHASE.TRN and RECEIVE.TRN: purchase orders and receiving reports.
//
// A document record is a fixed header followed, in the variable part of the
// same record, by up to DOC_MAX_LINES item lines of fixed size; a record read
// holds (returned length - header length) / line length lines. Texts are
// NUL-terminated within their width; numbers are decimal texts ("%.2f" for
// quantities and money) read with text_value (an empty text reads as 0);
// dates are stored as yy/mm/dd (records/dates.h).
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int DOC_MAX_LINES = 20;

// ---- PURCHASE.TRN: purchase orders ------------------------------------------------
//
// Keys: 0 po_no (unique), 1 date, 2 vendor_code (both with duplicates).

struct PurchaseHeader {
    char po_no[7];         //  0: six digits, "%06ld"
    char date[9];          //  7: P/O date
    char vendor_code[13];  // 16: 12 characters, upper case
    char delivery[9];      // 29: delivery date
    char due_date[9];      // 38: due date
    char pay_terms[13];    // 47: free text
    char tax_rate[6];      // 60: sales tax rate in percent, 2 decimals
    char shipping[15];     // 66: shipping charge, 2 decimals
};

struct PurchaseLine {
    char item_code[17];  //  0: 16 characters, upper case; sixteen blanks when empty
    char qty[14];        // 17: quantity ordered
    char price[15];      // 31: unit price
    char discount[12];   // 46: discount text (apply_discount)
    char received[14];   // 58: quantity received so far; written by the receiving report
};

struct PurchaseRecord {
    PurchaseHeader h;
    PurchaseLine lines[DOC_MAX_LINES];
};

inline constexpr int PO_FIXED_LEN = 81;
inline constexpr int PO_LINE_LEN = 72;
inline constexpr int PO_MAX_LEN = PO_FIXED_LEN + PO_LINE_LEN * DOC_MAX_LINES;  // 1521

static_assert(offsetof(PurchaseHeader, date) == 7);
static_assert(offsetof(PurchaseHeader, vendor_code) == 16);
static_assert(offsetof(PurchaseHeader, delivery) == 29);
static_assert(offsetof(PurchaseHeader, due_date) == 38);
static_assert(offsetof(PurchaseHeader, pay_terms) == 47);
static_assert(offsetof(PurchaseHeader, tax_rate) == 60);
static_assert(offsetof(PurchaseHeader, shipping) == 66);
static_assert(sizeof(PurchaseHeader) == PO_FIXED_LEN);
static_assert(offsetof(PurchaseLine, qty) == 17);
static_assert(offsetof(PurchaseLine, price) == 31);
static_assert(offsetof(PurchaseLine, discount) == 46);
static_assert(offsetof(PurchaseLine, received) == 58);
static_assert(sizeof(PurchaseLine) == PO_LINE_LEN);
static_assert(sizeof(PurchaseRecord) == PO_MAX_LEN);

// ---- RECEIVE.TRN: receiving reports -----------------------------------------------
//
// Keys: 0 rr_no (unique), 1 date, 2 vendor_code, 3 po_no (with duplicates).
// A line is the first 58 bytes of a PurchaseLine, with the same meanings.

struct ReceiveHeader {
    char rr_no[7];         //  0: six digits, "%06ld"
    char date[9];          //  7: R/R date
    char vendor_code[13];  // 16: 12 characters, upper case
    char po_no[7];         // 29: the P/O received against; may be empty
    char tax_rate[6];      // 36: sales tax rate in percent, 2 decimals
    char shipping[15];     // 42: shipping charge, 2 decimals
};

struct ReceiveLine {
    char item_code[17];  //  0
    char qty[14];        // 17: quantity received
    char price[15];      // 31
    char discount[12];   // 46
};

struct ReceiveRecord {
    ReceiveHeader h;
    ReceiveLine lines[DOC_MAX_LINES];
};

inline constexpr int RR_FIXED_LEN = 57;
inline constexpr int RR_LINE_LEN = 58;
inline constexpr int RR_MAX_LEN = RR_FIXED_LEN + RR_LINE_LEN * DOC_MAX_LINES;  // 1217

static_assert(offsetof(ReceiveHeader, date) == 7);
static_assert(offsetof(ReceiveHeader, vendor_code) == 16);
static_assert(offsetof(ReceiveHeader, po_no) == 29);
static_assert(offsetof(ReceiveHeader, tax_rate) == 36);
static_assert(offsetof(ReceiveHeader, shipping) == 42);
static_assert(sizeof(ReceiveHeader) == RR_FIXED_LEN);
static_assert(sizeof(ReceiveLine) == RR_LINE_LEN);
static_assert(sizeof(ReceiveRecord) == RR_MAX_LEN);

// The tax rate and the shipping charge stand 6 bytes apart in every document
// header, so one pointer to the rate reaches both.
inline constexpr int DOC_SHIPPING_AFTER_RATE = 6;
static_assert(offsetof(PurchaseHeader, shipping) - offsetof(PurchaseHeader, tax_rate) ==
              DOC_SHIPPING_AFTER_RATE);
static_assert(offsetof(ReceiveHeader, shipping) - offsetof(ReceiveHeader, tax_rate) ==
              DOC_SHIPPING_AFTER_RATE);
// The rate and the charge together, as the R/R takes them over from a P/O.
inline constexpr int DOC_RATE_AND_SHIPPING = 21;
