// PRODUCT.MST: one record per stock item. A fixed part of 380 bytes followed
// by 0 to 5 cost layers of 48 bytes; record length = 380 + 48 x layers.
//
//   offset  bytes  field
//        0     17  item code (key 0)
//       17     41  description (key 1)
//       58     11  group code (key 2 with the item code)
//       69     16  unit count
//       85     15  cost per unit             "%.2f"
//      100     15  selling price             "%.2f"
//      115     14  minimum quantity          "%.2f"
//      129     14  maximum quantity          "%.2f"
//      143     14  beginning quantity        "%.2f"
//      157     19  beginning value           "%.2f"
//      176     16  warehouse (key 3 with the item code)
//      192      4  memo link (MEMO.DAT record position, 0 for none)
//      196     19  cost of goods sold        "%.2f"
//      215 33 x 5  movement totals by kind: quantity (14) then value (19)
//      380 48 x n  cost layers, oldest first
//
// Numbers are NUL-terminated decimal texts; an empty text reads as 0.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "records/dbfile.h"

// One lot of stock still on hand. Layers stand in ascending date order
// (stored dates compared as text); their quantities add up to the stock on
// hand and quantity x unit cost to its value.
struct CostLayer {
    char date[9];        // stored date yy/mm/dd
    char document[7];    // R/R or D/O number, "AVGCST", "UPDATE" or "BEGENT"
    char quantity[14];   // quantity still on hand, "%.2f"
    char unit_cost[17];  // "%.4f"
    uint8_t kind;        // CL_PURCHASE .. CL_UPDATE
};

// Layer kinds, the index into cost_layer_kind_text.
enum : uint8_t {
    CL_PURCHASE = 0,  // a receipt of kind 0
    CL_RETURN = 1,    // never produced by posting
    CL_SALES = 2,     // never produced by posting
    CL_CLAIM = 3,     // a receipt of kind 3
    CL_ADJUST = 4,    // a receipt of kind 4
    CL_BEGIN = 5,     // the opening layer written by the inventory master
    CL_AVERAGE = 6,   // a receipt merged into an existing layer ("AVGCST")
    CL_UPDATE = 7,    // stock put back by a reversed issue ("UPDATE")
};

// The five movement kinds: they index ProductRecord::totals.
enum MovementKind : uint8_t {
    MV_PURCHASE = 0,  // "Purchase": receiving reports
    MV_RETURN = 1,    // "Back to Supplier"
    MV_SALES = 2,     // "Sales/Distribute": invoices
    MV_CLAIM = 3,     // "Claim/Returns"
    MV_ADJUST = 4,    // "Adjustment"
};
inline constexpr int MV_KINDS = 5;

// The labels of the movement kinds, as the inventory master and the
// valuation report show them (the stock module posts by them).
extern const char* const movement_kind_text[MV_KINDS];

// The quantity and value of one movement kind over the period.
struct MovementTotal {
    char quantity[14];  // "%.2f"
    char value[19];     // "%.2f"
};

inline constexpr int PR_MAX_LAYERS = 5;

struct ProductRecord {
    char code[17];
    char description[41];
    char group[11];
    char unit[16];
    char cost[15];
    char price[15];
    char min_qty[14];
    char max_qty[14];
    char begin_qty[14];
    char begin_value[19];
    char warehouse[16];
    uint8_t memo[4];
    char cogs[19];
    MovementTotal totals[MV_KINDS];  // indexed by MovementKind
    CostLayer layers[PR_MAX_LAYERS];
};

inline constexpr int PR_FIXED_LEN = 380;
inline constexpr int PR_LAYER_LEN = 48;
inline constexpr int PR_MAX_LEN = PR_FIXED_LEN + PR_LAYER_LEN * PR_MAX_LAYERS;  // 620

inline constexpr int PR_OFF_CODE = 0;
inline constexpr int PR_OFF_DESCRIPTION = 17;
inline constexpr int PR_OFF_GROUP = 58;
inline constexpr int PR_OFF_UNIT = 69;
inline constexpr int PR_OFF_COST = 85;
inline constexpr int PR_OFF_PRICE = 100;
inline constexpr int PR_OFF_MIN_QTY = 115;
inline constexpr int PR_OFF_MAX_QTY = 129;
inline constexpr int PR_OFF_BEGIN_QTY = 143;
inline constexpr int PR_OFF_BEGIN_VALUE = 157;
inline constexpr int PR_OFF_WAREHOUSE = 176;
inline constexpr int PR_OFF_MEMO = 192;
inline constexpr int PR_OFF_COGS = 196;
inline constexpr int PR_OFF_TOTALS = 215;  // + 33 x kind; value 14 bytes further
inline constexpr int PR_OFF_LAYERS = 380;  // + 48 x layer

inline constexpr int CL_OFF_DATE = 0;
inline constexpr int CL_OFF_DOCUMENT = 9;
inline constexpr int CL_OFF_QUANTITY = 16;
inline constexpr int CL_OFF_UNIT_COST = 30;
inline constexpr int CL_OFF_KIND = 47;

static_assert(sizeof(CostLayer) == PR_LAYER_LEN);
static_assert(sizeof(MovementTotal) == 33);
static_assert(offsetof(CostLayer, document) == CL_OFF_DOCUMENT);
static_assert(offsetof(CostLayer, quantity) == CL_OFF_QUANTITY);
static_assert(offsetof(CostLayer, unit_cost) == CL_OFF_UNIT_COST);
static_assert(offsetof(CostLayer, kind) == CL_OFF_KIND);
static_assert(offsetof(ProductRecord, description) == PR_OFF_DESCRIPTION);
static_assert(offsetof(ProductRecord, group) == PR_OFF_GROUP);
static_assert(offsetof(ProductRecord, unit) == PR_OFF_UNIT);
static_assert(offsetof(ProductRecord, cost) == PR_OFF_COST);
static_assert(offsetof(ProductRecord, price) == PR_OFF_PRICE);
static_assert(offsetof(ProductRecord, min_qty) == PR_OFF_MIN_QTY);
static_assert(offsetof(ProductRecord, max_qty) == PR_OFF_MAX_QTY);
static_assert(offsetof(ProductRecord, begin_qty) == PR_OFF_BEGIN_QTY);
static_assert(offsetof(ProductRecord, begin_value) == PR_OFF_BEGIN_VALUE);
static_assert(offsetof(ProductRecord, warehouse) == PR_OFF_WAREHOUSE);
static_assert(offsetof(ProductRecord, memo) == PR_OFF_MEMO);
static_assert(offsetof(ProductRecord, cogs) == PR_OFF_COGS);
static_assert(offsetof(ProductRecord, totals) == PR_OFF_TOTALS);
static_assert(offsetof(ProductRecord, layers) == PR_OFF_LAYERS);
static_assert(sizeof(ProductRecord) == PR_MAX_LEN);

// The texts of the layer kinds, as the FIFO window shows them; NULL-terminated.
extern const char* const cost_layer_kind_text[9];

// ---- The inventory master's file control ----------------------------------------
//
// PRODUCT.MST as the inventory master opens it. The documents read an item
// into product_rec through product_file before every posting and set
// product_layers from the returned length; the posting operations of the
// stock module work on exactly this buffer and keep product_len and
// product_layers right.

extern DbFile product_file;
extern ProductRecord product_rec;
extern uint16_t product_len;  // the data length word of product_file
extern int product_layers;    // cost layers in product_rec
// Non-zero while the inventory master has a record open for entry (Append or
// Update in progress); the stock ledger hotkey is refused meanwhile. Set and
// cleared by the inventory master.
extern int product_entry_open;

// ---- Decimal texts ----------------------------------------------------------------

// The value of a decimal text, as strtod reads it; an empty text reads as 0.
// A plain text ("-12.50", "150", "10%": at most 15 digits, a sign and a
// point, whatever follows ignored) is read here, since a save reads
// hundreds: its digits as a whole number, which a double holds exactly,
// divided by an exact power of ten; that one division rounds as strtod does.
// Anything else (an exponent, hex, blanks, more digits) goes to strtod.
inline double text_value(const char* text) {
    static const double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return std::strtod(text, nullptr);
    uint64_t whole = 0;
    int digits = 0, decimals = 0;
    bool any = false, point = false;
    for (;; p++) {
        if (*p >= '0' && *p <= '9') {
            any = true;
            if (whole == 0 && *p == '0') {
                if (point) decimals++;
                continue;  // leading zeros count for nothing
            }
            if (++digits > 15) return std::strtod(text, nullptr);
            whole = whole * 10 + uint64_t(*p - '0');
            if (point) decimals++;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any || *p == 'e' || *p == 'E' || decimals > 22) return std::strtod(text, nullptr);
    double v = double(whole) / POW10[decimals];
    return negative ? -v : v;
}

// A quantity or amount in whole cents: sums of decimal texts are compared so,
// never as doubles (0.70 + 0.10 falls a little short of 0.80).
inline long long in_cents(double v) { return std::llround(v * 100); }

// v rounded to the given decimals, with no sign left on a zero: a sum of
// decimal texts (0.30 - 0.10 - 0.20) is a little off, and "%.2f" of it would
// read "-0.00".
inline double round_decimals(double v, int decimals) {
    double scale = std::pow(10.0, decimals);
    double r = std::round(v * scale) / scale;
    return r == 0 ? 0.0 : r;
}

// Writes v into a text field of size bytes with "%.2f" (quantities, money) or
// "%.4f" (unit costs), rounded there, then zero bytes to the end of the
// field. Returns 1; 0 when the text would not fit the field (size - 1
// characters) or v is no number, and then the field is left as it was: a
// value cut to fit would be another value. Callers that store it refuse the
// change then with "Number too large.".
//
// A value below 10^15 in its last decimal is written here: "%.*f" of
// round_decimals(v) gives exactly the digits of round(v * 10^decimals), the
// double nearest that quotient being far closer to it than half a unit of
// the last decimal; larger ones go through snprintf.
inline int put_decimal(char* field, size_t size, double v, int decimals) {
    char text[64];
    int n = -1;
    if (std::isfinite(v)) {
        double units = std::round(v * std::pow(10.0, decimals));
        if (decimals >= 0 && decimals <= 9 && std::fabs(units) < 1e15) {
            uint64_t u = uint64_t(std::fabs(units));
            char digits[24];
            int len = 0;
            for (; u > 0 || len <= decimals; u /= 10) digits[len++] = char('0' + u % 10);
            n = 0;
            if (units < 0) text[n++] = '-';
            while (len > decimals) text[n++] = digits[--len];
            if (decimals > 0) text[n++] = '.';
            while (len > 0) text[n++] = digits[--len];
            text[n] = '\0';
        } else {
            n = std::snprintf(text, sizeof text, "%.*f", decimals, round_decimals(v, decimals));
        }
    }
    if (n < 0 || size_t(n) >= size) return 0;
    std::memset(field, 0, size);
    std::memcpy(field, text, size_t(n));
    return 1;
}
template <size_t N>
inline int put_value2(char (&field)[N], double v) {
    return put_decimal(field, N, v, 2);
}
template <size_t N>
inline int put_value4(char (&field)[N], double v) {
    return put_decimal(field, N, v, 4);
}

// Copies at most size - 1 characters of src (nullptr: none) into dst, a
// field of size bytes, and fills the rest of it with zero bytes.
inline void copy_field_text(char* dst, size_t size, const char* src) {
    size_t n = src ? strnlen(src, size - 1) : 0;
    if (n) std::memmove(dst, src, n);
    std::memset(dst + n, 0, size - n);
}
template <size_t N>
inline void copy_field_text(char (&dst)[N], const char* src) {
    copy_field_text(dst, N, src);
}

// The layer count of a record of the given length as returned by a read.
inline int product_layer_count(int returned_len) {
    int n = (returned_len - PR_FIXED_LEN) / PR_LAYER_LEN;
    return n < 0 ? 0 : (n > PR_MAX_LAYERS ? PR_MAX_LAYERS : n);
}

// Stock on hand and its value: the sums over the layers.
inline double product_onhand_qty(const ProductRecord& p, int layers) {
    double q = 0;
    for (int i = 0; i < layers; i++) q += text_value(p.layers[i].quantity);
    return q;
}
inline double product_onhand_value(const ProductRecord& p, int layers) {
    double v = 0;
    for (int i = 0; i < layers; i++)
        v += text_value(p.layers[i].quantity) * text_value(p.layers[i].unit_cost);
    return v;
}
