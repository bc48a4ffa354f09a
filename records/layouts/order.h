// ORDER.TRN: customer bookings.
//
// ORDER.TRN record, variable length: a 43-byte header and n lines of 60 bytes,
// n = 0..20, record length 43 + 60 x n (at most 1243).
//
//   offset       bytes  field
//        0           9  date, stored yy/mm/dd                     (key 0)
//        9          13  customer code, 12 characters upper case   (key 1)
//       22           7  the customer's P/O number, 6 digits       (key 2)
//       29           9  requested delivery date, stored
//       38           4  memo link (MEMO.DAT record position, 0 for none)
//       42           1  due-in flag: 1 while some goods are still to ship (key 3)
//   43 + 60 i       60  line i
//
// Keys 4..7 join them: customer + date, customer + P/O number, due-in + date,
// due-in + customer + date. All eight allow duplicates.
#pragma once

#include <cstddef>
#include <cstdint>

struct OrderHeader {
    char date[9];
    char customer_code[13];
    char cust_po_no[7];
    char delivery[9];
    uint8_t note[4];
    uint8_t due_in;
};

struct OrderLine {
    char item_code[17];
    char qty[14];      // ordered, "%.2f"
    char price[15];    // order price, "%.2f"
    char shipped[14];  // shipped so far, "%.2f"; empty reads as 0
};

inline constexpr int OR_HEADER_LEN = 43;
inline constexpr int OR_LINE_LEN = 60;
inline constexpr int OR_MAX_LINES = 20;
inline constexpr int OR_MAX_LEN = OR_HEADER_LEN + OR_LINE_LEN * OR_MAX_LINES;  // 1243

struct OrderRecord {
    OrderHeader h;
    OrderLine lines[OR_MAX_LINES];
};

static_assert(sizeof(OrderHeader) == OR_HEADER_LEN);
static_assert(sizeof(OrderLine) == OR_LINE_LEN);
static_assert(sizeof(OrderRecord) == OR_MAX_LEN);
static_assert(offsetof(OrderHeader, customer_code) == 9);
static_assert(offsetof(OrderHeader, cust_po_no) == 22);
static_assert(offsetof(OrderHeader, delivery) == 29);
static_assert(offsetof(OrderHeader, note) == 38);
static_assert(offsetof(OrderHeader, due_in) == 42);
static_assert(offsetof(OrderLine, qty) == 17);
static_assert(offsetof(OrderLine, price) == 31);
static_assert(offsetof(OrderLine, shipped) == 46);
