// SHIPPED.TRN: what each delivery order shipped to which booking line, so
// that a change or delete of the D/O takes back exactly that. One record per
// D/O saved since the file came in, also when it shipped nothing: a D/O
// without one was saved before, and its shipments are found by walking the
// customer's bookings as they were then.
//
// SHIPPED.TRN record, variable length: a 20-byte header and n entries of 37
// bytes, n = 0..SH_MAX_ENTRIES, record length 20 + 37 x n.
//
//   offset       bytes  field
//        0           7  D/O number, "%06ld"                          (key 0, unique)
//        7          13  customer code the D/O shipped to, 12 characters
//   20 + 37 i       37  entry i:
//                    4    record position of the booking in ORDER.TRN
//                         (little-endian, as a memo link)
//                    1    line of the booking (0..19)
//                    1    line of the D/O that shipped (0..19)
//                   17    item code, 16 characters
//                   14    quantity shipped, "%.2f"
#pragma once

#include <cstddef>
#include <cstdint>

struct ShippedHeader {
    char do_no[7];
    char customer_code[13];
};

struct ShippedEntry {
    uint8_t booking[4];
    uint8_t booking_line;
    uint8_t do_line;
    char item_code[17];
    char qty[14];
};

inline constexpr int SH_HEADER_LEN = 20;
inline constexpr int SH_ENTRY_LEN = 37;
inline constexpr int SH_MAX_ENTRIES = 400;
inline constexpr int SH_MAX_LEN = SH_HEADER_LEN + SH_ENTRY_LEN * SH_MAX_ENTRIES;  // 14820

struct ShippedRecord {
    ShippedHeader h;
    ShippedEntry entries[SH_MAX_ENTRIES];
};

static_assert(sizeof(ShippedHeader) == SH_HEADER_LEN);
static_assert(sizeof(ShippedEntry) == SH_ENTRY_LEN);
static_assert(sizeof(ShippedRecord) == SH_MAX_LEN);
static_assert(offsetof(ShippedEntry, item_code) == 6);
static_assert(offsetof(ShippedEntry, qty) == 23);

// The entries of a record of the returned length.
inline int shipped_entry_count(int returned_len) {
    int n = (returned_len - SH_HEADER_LEN) / SH_ENTRY_LEN;
    return n < 0 ? 0 : (n > SH_MAX_ENTRIES ? SH_MAX_ENTRIES : n);
}

inline uint32_t shipped_booking(const ShippedEntry& e) {
    return uint32_t(e.booking[0]) | uint32_t(e.booking[1]) << 8 | uint32_t(e.booking[2]) << 16 |
           uint32_t(e.booking[3]) << 24;
}
inline void set_shipped_booking(ShippedEntry& e, uint32_t pos) {
    for (int i = 0; i < 4; ++i) e.booking[i] = uint8_t(pos >> (8 * i));
}
