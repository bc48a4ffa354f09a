// STKCARD.MST: the stock card of every item, with the receipts and issues of
// the period. The operations on it are stock/'s (stock/stock.h).
//
// STKCARD.MST record, variable length: a 31-byte header and n entries of 31
// bytes, n = 0..200, record length 31 + 31 x n.
//
//   offset       bytes  field
//        0          17  item code, equal to the PRODUCT item code (key 0)
//       17          14  balance forward: the quantity before the first entry
//   31 + 31 i       31  entry i
//
// Invariants: entries stand in ascending order of their stored dates compared
// as text, entries of one date in the order they were posted; the balance
// after entry k is the balance forward plus the received and minus the issued
// quantities of entries 0..k.
#pragma once

#include <cstdint>

// Direction of a stock card entry.
enum : uint8_t {
    SC_IN = 0,   // shown under "Received"
    SC_OUT = 1,  // shown under "Issued"
};

struct StockEntry {
    char date[9];       // stored date yy/mm/dd
    char document[7];   // R/R or D/O number
    char quantity[14];  // as posted: positive in normal use
    uint8_t direction;  // SC_IN or SC_OUT
};

inline constexpr int SC_HEADER_LEN = 31;
inline constexpr int SC_ENTRY_LEN = 31;
inline constexpr int SC_MAX_ENTRIES = 200;
inline constexpr int SC_MAX_LEN = SC_HEADER_LEN + SC_ENTRY_LEN * SC_MAX_ENTRIES;  // 6231

struct StockCard {
    char code[17];
    char balance[14];
    StockEntry entries[SC_MAX_ENTRIES];
};

static_assert(sizeof(StockEntry) == SC_ENTRY_LEN);
static_assert(sizeof(StockCard) == SC_MAX_LEN);
