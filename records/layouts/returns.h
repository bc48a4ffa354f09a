// VENDRET.TRN, CUSTRET.TRN and STKCOUNT.TRN: goods sent back to a vendor,
// goods taken back from a customer, and stock counts.
//
// Their numbers carry a letter of their kind in front of five digits --
// "B00001" back to supplier, "U00001" customer return, "I00001" inventory
// count -- because a cost layer and a stock-card entry name their document by
// its number alone: no return or count may ever share a number with a
// receiving report or a delivery order (six digits) or with one another.
//
// VENDRET.TRN and CUSTRET.TRN record (ReturnRecord), variable length: a
// 102-byte header and n lines of 73 bytes, n = 0..20, record length
// 102 + 73 x n (at most 1562).
//
//   offset       bytes  field
//        0           7  return number, "B%05ld" or "U%05ld"        (key 0, unique)
//        7           9  date, stored                               (key 1)
//       16          13  vendor or customer code, upper case        (key 2)
//       29           7  the R/R or D/O returned against, or empty  (key 3)
//       36          41  reason, free text
//       77           4  memo link (MEMO.DAT record position, 0 for none)
//       81           6  sales tax rate in percent, "%.2f"
//       87          15  shipping charge, "%.2f"
//   102 + 73 i      73  line i:
//          0        17  item code, 16 characters; sixteen blanks when empty
//         17        14  quantity returned, "%.2f"
//         31        15  unit price: the credit for one unit, "%.2f"
//         46        12  discount text (the document screens' rules)
//         58        15  unit cost of the goods moved, "%.4f": what left (back
//                       to supplier) or came back (customer return), set when
//                       the return is saved; a reversal puts back that cost
//
// STKCOUNT.TRN record (CountRecord), variable length: an 84-byte header and
// n lines of 60 bytes, n = 0..20, record length 84 + 60 x n (at most 1284).
//
//   offset       bytes  field
//        0           7  count number, "I%05ld"                     (key 0, unique)
//        7           9  date, stored                               (key 1)
//       16          11  group code counted, empty: every group     (key 2)
//       27          16  warehouse counted, empty: every warehouse
//       43          37  note, free text
//       80           4  memo link
//    84 + 60 i      60  line i:
//          0        17  item code
//         17        14  counted quantity, "%.2f"
//         31        14  on hand when the count was saved, "%.2f"
//         45        15  unit cost of the difference, "%.4f": the surplus's
//                       lot cost or the cost of the shortage taken out
//
// The difference posted for a line is counted - on hand: above 0 a receipt,
// below 0 an issue, 0 nothing.
#pragma once

#include <cstddef>
#include <cstdint>

struct ReturnHeader {
    char ret_no[7];
    char date[9];
    char party_code[13];
    char ref_no[7];
    char reason[41];
    uint8_t memo[4];
    char tax_rate[6];
    char shipping[15];
};

struct ReturnLine {
    char item_code[17];
    char qty[14];
    char price[15];
    char discount[12];
    char unit_cost[15];
};

inline constexpr int RT_HEADER_LEN = 102;
inline constexpr int RT_LINE_LEN = 73;
inline constexpr int RT_MAX_LINES = 20;
inline constexpr int RT_MAX_LEN = RT_HEADER_LEN + RT_LINE_LEN * RT_MAX_LINES;  // 1562

struct ReturnRecord {
    ReturnHeader h;
    ReturnLine lines[RT_MAX_LINES];
};

struct CountHeader {
    char count_no[7];
    char date[9];
    char group_code[11];
    char warehouse[16];
    char note[37];
    uint8_t memo[4];
};

struct CountLine {
    char item_code[17];
    char counted[14];
    char onhand[14];
    char unit_cost[15];
};

inline constexpr int SK_HEADER_LEN = 84;
inline constexpr int SK_LINE_LEN = 60;
inline constexpr int SK_MAX_LINES = 20;
inline constexpr int SK_MAX_LEN = SK_HEADER_LEN + SK_LINE_LEN * SK_MAX_LINES;  // 1284

struct CountRecord {
    CountHeader h;
    CountLine lines[SK_MAX_LINES];
};

// The letters of the three kinds, first in their numbers.
inline constexpr char RT_VENDOR_LETTER = 'B';
inline constexpr char RT_CUSTOMER_LETTER = 'U';
inline constexpr char SK_LETTER = 'I';

static_assert(offsetof(ReturnHeader, date) == 7);
static_assert(offsetof(ReturnHeader, party_code) == 16);
static_assert(offsetof(ReturnHeader, ref_no) == 29);
static_assert(offsetof(ReturnHeader, reason) == 36);
static_assert(offsetof(ReturnHeader, memo) == 77);
static_assert(offsetof(ReturnHeader, tax_rate) == 81);
static_assert(offsetof(ReturnHeader, shipping) == 87);
static_assert(sizeof(ReturnHeader) == RT_HEADER_LEN);
static_assert(offsetof(ReturnLine, qty) == 17);
static_assert(offsetof(ReturnLine, price) == 31);
static_assert(offsetof(ReturnLine, discount) == 46);
static_assert(offsetof(ReturnLine, unit_cost) == 58);
static_assert(sizeof(ReturnLine) == RT_LINE_LEN);
static_assert(sizeof(ReturnRecord) == RT_MAX_LEN);
// The rate and the charge stand 6 bytes apart as in every document header.
static_assert(offsetof(ReturnHeader, shipping) - offsetof(ReturnHeader, tax_rate) == 6);

static_assert(offsetof(CountHeader, date) == 7);
static_assert(offsetof(CountHeader, group_code) == 16);
static_assert(offsetof(CountHeader, warehouse) == 27);
static_assert(offsetof(CountHeader, note) == 43);
static_assert(offsetof(CountHeader, memo) == 80);
static_assert(sizeof(CountHeader) == SK_HEADER_LEN);
static_assert(offsetof(CountLine, counted) == 17);
static_assert(offsetof(CountLine, onhand) == 31);
static_assert(offsetof(CountLine, unit_cost) == 45);
static_assert(sizeof(CountLine) == SK_LINE_LEN);
static_assert(sizeof(CountRecord) == SK_MAX_LEN);
