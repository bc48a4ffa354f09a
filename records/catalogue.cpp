#include "records/catalogue.h"

#include <cstring>

namespace {

constexpr uint16_t K_UNIQUE = KS_MOD;           // a unique key: modifiable only
constexpr uint16_t K_DUP = KS_DUP | KS_MOD;     // a key allowing duplicates
constexpr uint16_t K_DUP_SEG = K_DUP | KS_SEG;  // ... continued by the next segment

// Segments as position/length/flags; keys follow one another in key order.
// clang-format off
const FileSpec SPEC_MEMO = {162, FS_PAGE_SIZE, 1, FS_VARIABLE, {
    {1, 1, K_DUP},                             // 0: first byte
}};

const FileSpec SPEC_COMPANY = {214, FS_PAGE_SIZE, 1, 0, {
    {1, 1, K_DUP},                             // 0: first byte
}};

const FileSpec SPEC_SUMMARY = {167, FS_PAGE_SIZE, 1, 0, {
    {1, 4, K_DUP},                             // 0: first four bytes
}};

const FileSpec SPEC_PRODUCT = {380, FS_PAGE_SIZE, 4, FS_VARIABLE, {
    {1, 17, K_UNIQUE},                         // 0: item code
    {18, 41, K_DUP},                           // 1: description
    {59, 11, K_DUP_SEG}, {1, 17, K_DUP},       // 2: group code + item code
    {177, 16, K_DUP_SEG}, {1, 17, K_DUP},      // 3: warehouse + item code
}};

const FileSpec SPEC_GROUP = {56, FS_PAGE_SIZE, 2, 0, {
    {1, 11, K_UNIQUE},                         // 0: group code
    {12, 41, K_DUP},                           // 1: group name
}};

const FileSpec SPEC_STKCARD = {31, FS_PAGE_SIZE, 1, FS_VARIABLE, {
    {1, 17, K_UNIQUE},                         // 0: item code
}};

// Customers and vendors: code, name, contact person.
const FileSpec SPEC_PARTY = {247, FS_PAGE_SIZE, 3, 0, {
    {1, 13, K_UNIQUE},                         // 0: code
    {14, 41, K_DUP},                           // 1: name
    {209, 31, K_DUP},                          // 2: contact person
}};

const FileSpec SPEC_PURCHASE = {81, FS_PAGE_SIZE, 3, FS_VARIABLE, {
    {1, 7, K_UNIQUE},                          // 0: P/O number
    {8, 9, K_DUP},                             // 1: date
    {17, 13, K_DUP},                           // 2: vendor code
}};

const FileSpec SPEC_RECEIVE = {57, FS_PAGE_SIZE, 4, FS_VARIABLE, {
    {1, 7, K_UNIQUE},                          // 0: R/R number
    {8, 9, K_DUP},                             // 1: date
    {17, 13, K_DUP},                           // 2: vendor code
    {30, 7, K_DUP},                            // 3: P/O number
}};

const FileSpec SPEC_ORDER = {43, FS_PAGE_SIZE, 8, FS_VARIABLE, {
    {1, 9, K_DUP},                             // 0: order date
    {10, 13, K_DUP},                           // 1: customer code
    {23, 7, K_DUP},                            // 2: customer's P/O number
    {43, 1, K_DUP},                            // 3: due-in flag
    {10, 13, K_DUP_SEG}, {1, 9, K_DUP},        // 4: customer + date
    {10, 13, K_DUP_SEG}, {23, 7, K_DUP},       // 5: customer + customer's P/O
    {43, 1, K_DUP_SEG}, {1, 9, K_DUP},         // 6: due-in + date
    {43, 1, K_DUP_SEG}, {10, 13, K_DUP_SEG}, {1, 9, K_DUP},  // 7: due-in + customer + date
}};

const FileSpec SPEC_INVOICE = {110, FS_PAGE_SIZE, 3, FS_VARIABLE, {
    {1, 7, K_UNIQUE},                          // 0: D/O number
    {8, 9, K_DUP},                             // 1: date
    {17, 13, K_DUP},                           // 2: customer code
}};

// Back to supplier and customer returns: number, date, party, the R/R or
// D/O returned against.
const FileSpec SPEC_RETURN = {102, FS_PAGE_SIZE, 4, FS_VARIABLE, {
    {1, 7, K_UNIQUE},                          // 0: return number
    {8, 9, K_DUP},                             // 1: date
    {17, 13, K_DUP},                           // 2: vendor or customer code
    {30, 7, K_DUP},                            // 3: R/R or D/O number
}};

const FileSpec SPEC_COUNT = {84, FS_PAGE_SIZE, 3, FS_VARIABLE, {
    {1, 7, K_UNIQUE},                          // 0: count number
    {8, 9, K_DUP},                             // 1: date
    {17, 11, K_DUP},                           // 2: group code
}};

// What each D/O shipped to which booking line.
const FileSpec SPEC_SHIPPED = {20, FS_PAGE_SIZE, 1, FS_VARIABLE, {
    {1, 7, K_UNIQUE},                          // 0: D/O number
}};

void put_u16(uint8_t* at, uint16_t v) {
    at[0] = uint8_t(v & 0xFF);
    at[1] = uint8_t(v >> 8);
}

uint16_t get_u16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }

}  // namespace

// In creation order.
const FileSpecEntry file_specs[FS_COUNT] = {
    {&SPEC_MEMO, "MEMO.DAT"},
    {&SPEC_COMPANY, "COMPANY.DAT"},
    {&SPEC_SUMMARY, "SUMMARY.DAT"},
    {&SPEC_PRODUCT, "PRODUCT.MST"},
    {&SPEC_GROUP, "GROUP.MST"},
    {&SPEC_STKCARD, "STKCARD.MST"},
    {&SPEC_PARTY, "CUSTOMER.MST"},
    {&SPEC_PARTY, "VENDOR.MST"},
    {&SPEC_PURCHASE, "PURCHASE.TRN"},
    {&SPEC_RECEIVE, "RECEIVE.TRN"},
    {&SPEC_ORDER, "ORDER.TRN"},
    {&SPEC_INVOICE, "INVOICE.TRN"},
    {&SPEC_RETURN, "VENDRET.TRN"},
    {&SPEC_RETURN, "CUSTRET.TRN"},
    {&SPEC_COUNT, "STKCOUNT.TRN"},
    {&SPEC_SHIPPED, "SHIPPED.TRN", 1},
};
// clang-format on

int file_segment_count(const FileSpec* layout) {
    int n = 0;
    while (n < FS_MAX_SEGMENTS && layout->segments[n].position != 0) ++n;
    return n;
}

int build_create_block(const FileSpec* layout, uint8_t* block) {
    std::memset(block, 0, FS_BLOCK_BYTES);
    put_u16(block + 0, layout->record_length);
    put_u16(block + 2, layout->page_size);
    put_u16(block + 4, layout->key_count);
    put_u16(block + 10, layout->file_flags);
    int segments = file_segment_count(layout);
    for (int i = 0; i < segments; ++i) {
        uint8_t* at = block + 16 * (i + 1);
        put_u16(at + 0, layout->segments[i].position);
        put_u16(at + 2, layout->segments[i].length);
        put_u16(at + 4, layout->segments[i].flags);
    }
    return 16 * (1 + segments);
}

const FileSpecEntry* catalogue_entry(const char* name) {
    for (const FileSpecEntry& e : file_specs)
        if (std::strcmp(e.name, name) == 0) return &e;
    return nullptr;
}

bool layout_matches(const FileSpec* layout, const uint8_t* block, int len) {
    int segments = file_segment_count(layout);
    if (len != 16 * (1 + segments)) return false;
    if (get_u16(block) != layout->record_length || get_u16(block + 4) != layout->key_count ||
        get_u16(block + 10) != layout->file_flags)
        return false;
    for (int i = 0; i < segments; ++i) {
        const uint8_t* at = block + 16 * (i + 1);
        const KeySegment& s = layout->segments[i];
        if (get_u16(at) != s.position || get_u16(at + 2) != s.length || get_u16(at + 4) != s.flags)
            return false;
    }
    return true;
}
