// The column tables of the master files, the stock cards, the company
// profile, the memoranda and the yearly summary, and what an import of an
// inventory item writes besides the item: its opening cost layer and its
// stock card, as the inventory master makes them.
#include "masters/csv_masters.h"

#include <cstddef>
#include <cstring>

#include "masters/group.h"
#include "masters/inventory_internal.h"
#include "masters/party.h"
#include "records/company.h"
#include "records/csv_layout.h"
#include "records/dates.h"
#include "records/layouts/product.h"
#include "stock/stock.h"

namespace {

// Describes the master files to the CSV code as tables of columns, each with its name, type,
// flags, place in the record, width, decimals and character pattern, and registers them in
// csv_register_masters. Most layouts are plain data; compute functions supply the columns that
// need working out. Inventory items also have two import hooks: product_complete checks a record
// and builds its opening cost layer, then product_stored writes the matching stock card. The hooks
// reach the other files through the CsvSession and pass record manager statuses on.
constexpr double VALUE_LIMIT = 1e12;  // a beginning value must stay below it, as on the screen

// The patterns have one sign for each character and are one shorter than their fields, which
// leaves a byte for the terminator: 10 signs for the 11 bytes of group_code, 30 for the 31 of
// telephone, 14 for the 15 of fax.
const char* const code10 = "!!!!!!!!!!";
const char* const code12 = "!!!!!!!!!!!!";
const char* const code15 = "!!!!!!!!!!!!!!!";
const char* const code16 = "!!!!!!!!!!!!!!!!";
const char* const phone = "(999) 999-9999-99, 999-9999-99";
const char* const fax = "(999) 999-9999";

// ---- Groups -------------------------------------------------------------------

const CsvColumn group_fields[] = {
    {"group_code", CT_CODE, CF_KEY, offsetof(GroupRecord, code), 11, 0, code10},
    {"group_name", CT_TEXT, 0, offsetof(GroupRecord, name), 41, 0, nullptr},
    {"memo", CT_MEMO, 0, offsetof(GroupRecord, memo), 4, 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The four places are the complete hook, the stored hook, the files the hooks use and the ignored
// columns, as product_rules fills them. Groups, customers and vendors need none of these and share
// this object; the card, company, memo and summary layouts have no rules object at all.
const CsvImportRules group_rules = {nullptr, nullptr, nullptr, nullptr};
// The values are, in order: file, columns, length of the fixed part, line columns, line length,
// most lines, key length, compute function and rules. The key length equals the width of the
// CF_KEY column, here 11.
const CsvLayout group_layout = {"GROUP.MST", group_fields, sizeof(GroupRecord), nullptr, 0, 0,
                                11,          nullptr,      &group_rules};

// ---- Customers and vendors ------------------------------------------------------

#define PARTY_FIELDS(code_name)                                                               \
    {                                                                                         \
        {code_name, CT_CODE, CF_KEY, offsetof(CustomerRecord, code), 13, 0, code12},          \
            {"name", CT_TEXT, 0, offsetof(CustomerRecord, name), 41, 0, nullptr},             \
            {"address1", CT_TEXT, 0, offsetof(CustomerRecord, address), 36, 0, nullptr},      \
            {"address2", CT_TEXT, 0, offsetof(CustomerRecord, address) + 36, 36, 0, nullptr}, \
            {"address3", CT_TEXT, 0, offsetof(CustomerRecord, address) + 72, 36, 0, nullptr}, \
            {"telephone", CT_CODE, 0, offsetof(CustomerRecord, telephone), 31, 0, phone},     \
            {"fax", CT_CODE, 0, offsetof(CustomerRecord, fax), 15, 0, fax},                   \
            {"contact", CT_TEXT, 0, offsetof(CustomerRecord, contact), 31, 0, nullptr},       \
            {"credit_days", CT_NUMBER, CF_UNSIGNED, offsetof(CustomerRecord, credit), 4, 0,   \
             nullptr},                                                                        \
            {"memo", CT_MEMO, 0, offsetof(CustomerRecord, memo), 4, 0, nullptr},              \
            {nullptr, 0, 0, 0, 0, 0, nullptr},                                                \
    }

// Customers and vendors share the CustomerRecord layout and differ only in the name of the first
// column, so a change to that struct moves both tables. The three address columns are 36-byte
// parts of one field, at 0, 36 and 72 bytes into it.
const CsvColumn customer_fields[] = PARTY_FIELDS("customer_code");
const CsvColumn vendor_fields[] = PARTY_FIELDS("vendor_code");
const CsvLayout customer_layout = {
    "CUSTOMER.MST", customer_fields, sizeof(CustomerRecord), nullptr, 0, 0, 13,
    nullptr,        &group_rules};
const CsvLayout vendor_layout = {
    "VENDOR.MST", vendor_fields, sizeof(CustomerRecord), nullptr, 0, 0, 13, nullptr, &group_rules};

// ---- Inventory items -----------------------------------------------------------------

#define PR(field) int16_t(offsetof(ProductRecord, field)), int16_t(sizeof(ProductRecord::field))

// PR takes offset and size from the struct, but the totals are placed by hand: five pairs of 33
// bytes, a quantity of 14 followed by a value of 19. The sales value is thus at 2 * 33 + 14 = 80
// bytes into the totals. Each CF_READ_ONLY column has its entry in product_ignored, so the two
// tables must change together. The onhand columns have no place in the record and come from
// product_compute.
const CsvColumn product_fields[] = {
    {"item_code", CT_CODE, CF_KEY, PR(code), 0, code16},
    {"description", CT_TEXT, 0, PR(description), 0, nullptr},
    {"group_code", CT_CODE, 0, PR(group), 0, code10},
    {"unit", CT_TEXT, 0, PR(unit), 0, nullptr},
    {"cost_per_unit", CT_NUMBER, CF_UNSIGNED, PR(cost), 2, nullptr},
    {"selling_price", CT_NUMBER, CF_UNSIGNED, PR(price), 2, nullptr},
    {"minimum_quantity", CT_NUMBER, CF_UNSIGNED, PR(min_qty), 2, nullptr},
    {"maximum_quantity", CT_NUMBER, CF_UNSIGNED, PR(max_qty), 2, nullptr},
    {"beginning_quantity", CT_NUMBER, CF_UNSIGNED, PR(begin_qty), 2, nullptr},
    {"beginning_value", CT_NUMBER, CF_READ_ONLY, PR(begin_value), 2, nullptr},
    {"warehouse", CT_CODE, 0, PR(warehouse), 0, code15},
    {"memo", CT_MEMO, 0, PR(memo), 0, nullptr},
    {"cost_of_goods_sold", CT_NUMBER, CF_READ_ONLY, PR(cogs), 2, nullptr},
    {"purchase_quantity", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 0 * 33, 14, 2, nullptr},
    {"purchase_value", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 0 * 33 + 14, 19, 2, nullptr},
    {"return_quantity", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 1 * 33, 14, 2, nullptr},
    {"return_value", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 1 * 33 + 14, 19, 2, nullptr},
    {"sales_quantity", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 2 * 33, 14, 2, nullptr},
    {"sales_value", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 2 * 33 + 14, 19, 2, nullptr},
    {"claim_quantity", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 3 * 33, 14, 2, nullptr},
    {"claim_value", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 3 * 33 + 14, 19, 2, nullptr},
    {"adjustment_quantity", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 4 * 33, 14, 2, nullptr},
    {"adjustment_value", CT_NUMBER, CF_READ_ONLY, PR_OFF_TOTALS + 4 * 33 + 14, 19, 2, nullptr},
    {"onhand_quantity", CT_COMPUTED, CF_READ_ONLY, 0, 0, 2, nullptr},
    {"onhand_value", CT_COMPUTED, CF_READ_ONLY, 0, 0, 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};

void product_compute(const uint8_t* record, int length, int, const char* name, std::string* out) {
    ProductRecord p{};
    // A stored record is only as long as its layers need, so no more than length bytes are read
    // and the rest of p stays zero.
    std::memcpy(&p, record, length < int(sizeof p) ? length : int(sizeof p));
    int layers = product_layer_count(length);
    char text[40];
    // Any name but onhand_quantity gets the value, so a further computed column needs its own case
    // here.
    double v = std::strcmp(name, "onhand_quantity") == 0 ? product_onhand_qty(p, layers)
                                                         : product_onhand_value(p, layers);
    snprintf(text, sizeof text, "%.2f", v + 0.0);
    // Adding 0.0 turns a negative zero into a plain one, but a small negative such as -0.001 still
    // prints as "-0.00", which only the text shows.
    if (std::strcmp(text, "-0.00") == 0) std::strcpy(text, "0.00");
    *out = text;
}

// The stock card of an item: what its record says of it.
struct CardState {
    // False when the card file does not open, when the item has no card and when the read fails;
    // the caller cannot tell these apart.
    bool found;
    // Number of movements on the card, 0 when no card was found.
    int entries;
};

CardState read_card(CsvSession* s, const char* code) {
    int st = 0;
    uint8_t* pos = s->file("STKCARD.MST", &st);
    CardState c{false, 0};
    if (!pos) return c;
    // Static, so the next call overwrites it; only the figures in CardState leave the function.
    static StockCard card;
    uint16_t len = sizeof card;
    char key[KEY_BUF_SIZE] = {};
    std::memcpy(key, code, 17);
    if (recman_call(B_GET_EQUAL, pos, &card, &len, key, 0) != 0) return c;
    c.found = true;
    // The read sets len to the length of the record found, and the entries follow the header
    // without gaps, so a card with nothing but its header gives 0.
    c.entries = (len - SC_HEADER_LEN) / SC_ENTRY_LEN;
    return c;
}

// Either sign is enough: entries on the card, or a record that no longer agrees with its beginning
// quantity. Without a card the record alone decides.
bool has_moved(CsvSession* s, const ProductRecord& p, int length) {
    return read_card(s, p.code).entries > 0 ||
           !product_record_unmoved(p, length, text_value(p.begin_qty));
}

int product_complete(CsvSession* s, uint8_t* record, uint16_t* length, bool update,
                     const uint8_t* stored, uint16_t stored_length, std::string* reason,
                     const char** column) {
    // Works directly on the caller's buffer, which must have room for a whole ProductRecord:
    // layers are written behind the fixed part even when the record came without them. A return of
    // 0 comes with reason and column set; 1 means the record and *length are ready to store.
    ProductRecord& p = *reinterpret_cast<ProductRecord*>(record);
    // No group is what the screen keeps when the field is left as it is.
    bool grouped = false;
    // A group field of blanks, zero bytes or both counts as no group.
    for (char c : p.group) grouped |= c != ' ' && c != 0;
    // Takes the status of opening GROUP.MST. If the file does not open, the read below is skipped
    // and this status reaches the error report.
    int st = 0;
    uint8_t* groups = s->file("GROUP.MST", &st);
    GroupRecord g{};
    uint16_t glen = sizeof g;
    char key[KEY_BUF_SIZE] = {};
    std::memcpy(key, p.group, sizeof p.group);
    // An item without a group passes even when GROUP.MST could not be opened.
    if (!grouped)
        st = 0;
    else if (groups)
        st = recman_call(B_GET_EQUAL, groups, &g, &glen, key, 0);
    // Creates the missing group with its code alone; name and memo stay zero. The failed read was
    // given g and glen to fill, so both are set again before the insert.
    if (st == BS_KEY_NOT_FOUND && s->options->create_groups) {
        std::memset(&g, 0, sizeof g);
        std::memcpy(g.code, p.group, sizeof g.code);
        glen = sizeof g;
        st = recman_call(B_INSERT, groups, &g, &glen, key, 0);
    }
    if (st != 0) {
        // The trailing blanks go only from the copy shown in the message, not from the record.
        std::string code(p.group);
        while (!code.empty() && code.back() == ' ') code.pop_back();
        *reason = st == BS_KEY_NOT_FOUND ? "group '" + code + "' is not on file"
                                         : csv_status_text("GROUP.MST", st);
        *column = "group_code";
        return 0;
    }
    double qty = text_value(p.begin_qty), cost = text_value(p.cost);
    // The limit itself is refused: 1000000 units at 1000000.00 make exactly 1e12 and fail.
    if (qty * cost >= VALUE_LIMIT) {
        *reason = "Number too large.";
        *column = "beginning_quantity";
        return 0;
    }
    if (update) {
        const ProductRecord& old = *reinterpret_cast<const ProductRecord*>(stored);
        // Compares numbers, not texts, so "5" against a stored "5.00" is no change. An unchanged
        // opening returns at once and leaves the length, the beginning value and the cost layers
        // as they came in, which is how an item with movements can still have its other columns
        // updated.
        bool opening_changed = text_value(old.begin_qty) != qty || text_value(old.cost) != cost;
        if (!opening_changed) return 1;
        // Asks about the stored record, not the new one: the new beginning quantity would not
        // agree with the old layers and totals.
        if (has_moved(s, old, stored_length)) {
            *reason =
                "the item has stock movements: its beginning quantity and cost stay as they are";
            *column = text_value(old.begin_qty) != qty ? "beginning_quantity" : "cost_per_unit";
            return 0;
        }
    }
    // As on the screen, the value follows once a cost or quantity is given.
    if ((p.cost[0] || p.begin_qty[0]) && !put_value2(p.begin_value, qty * cost)) {
        *reason = "Number too large.";
        *column = "beginning_quantity";
        return 0;
    }
    // Without opening stock there is no cost layer, so the record ends after its fixed part.
    if (qty == 0) {
        *length = PR_FIXED_LEN;
        std::memset(p.layers, 0, sizeof p.layers);
        return 1;
    }
    CostLayer& layer = p.layers[0];
    // An update of an item whose one layer is the opening one keeps that layer's date and document
    // and replaces only quantity and unit cost. In other cases the layer is built anew with
    // today's date.
    bool keep_date = update && product_layer_count(stored_length) == 1 && layer.kind == CL_BEGIN;
    if (!keep_date) {
        std::memset(&layer, 0, sizeof layer);
        std::memcpy(layer.date, date_to_stored(today_date()), 8);
        std::strcpy(layer.document, "BEGENT");
        layer.kind = CL_BEGIN;
    }
    // The lot holds its figures with 2 and 4 decimals: a quantity or cost the
    // text field took may still be too wide for it.
    if (!put_value2(layer.quantity, qty)) {
        *reason = "Number too large.";
        *column = "beginning_quantity";
        return 0;
    }
    // The unit cost has its own check and names its own column: the quantity may fit its field
    // while the cost, with two more decimals, does not.
    if (!put_value4(layer.unit_cost, cost)) {
        *reason = "Number too large.";
        *column = "cost_per_unit";
        return 0;
    }
    *length = PR_FIXED_LEN + PR_LAYER_LEN;
    // The length now covers exactly one layer. product_layer_count works from the length alone, so
    // the two must agree.
    return 1;
}

// The card of a new item, or the balance forward of an unmoved one.
int product_stored(CsvSession* s, const uint8_t* record, uint16_t, bool update, const uint8_t*) {
    // Takes code and beginning quantity from the record that product_complete has accepted, so the
    // card's balance forward agrees with the opening cost layer.
    const ProductRecord& p = *reinterpret_cast<const ProductRecord*>(record);
    int st = 0;
    uint8_t* pos = s->file("STKCARD.MST", &st);
    // The status of the failed opening is the result; 0 stands for success.
    if (!pos) return st;
    static StockCard card;
    char key[KEY_BUF_SIZE] = {};
    std::memcpy(key, p.code, sizeof p.code);
    uint16_t len = sizeof card;
    // An update has four outcomes: a card without entries gets the new balance, one with entries
    // is left alone, a missing card is inserted below as for a new item, and any other status is
    // returned.
    if (update) {
        st = recman_call(B_GET_EQUAL, pos, &card, &len, key, 0);
        if (st == 0) {
            if (len != SC_HEADER_LEN) return 0;  // moved: has_moved kept the figures
            // Cleared first, so that no tail of a longer old figure is left behind a shorter one.
            std::memset(card.balance, 0, sizeof card.balance);
            copy_field_text(card.balance, p.begin_qty);
            return recman_call(B_UPDATE, pos, &card, &len, key, 0);
        }
        if (st != BS_KEY_NOT_FOUND) return st;
    }
    // Only the header is cleared because only the header is written: len is set to SC_HEADER_LEN,
    // and whatever the static buffer holds after it from an earlier call stays out of the file.
    std::memset(&card, 0, SC_HEADER_LEN);
    copy_field_text(card.code, p.code);
    copy_field_text(card.balance, p.begin_qty);
    len = SC_HEADER_LEN;
    return recman_call(B_INSERT, pos, &card, &len, key, 0);
}

const char* const product_files[] = {"GROUP.MST", "STKCARD.MST", nullptr};
// Every column the program works out: opening stock is a beginning quantity.
const CsvImportRules::CsvIgnored product_ignored[] = {
    {"beginning_value", "it follows from beginning_quantity and cost_per_unit"},
    {"cost_of_goods_sold", "use beginning_quantity"},
    {"purchase_quantity", "use beginning_quantity"},
    {"purchase_value", "use beginning_quantity"},
    {"return_quantity", "use beginning_quantity"},
    {"return_value", "use beginning_quantity"},
    {"sales_quantity", "use beginning_quantity"},
    {"sales_value", "use beginning_quantity"},
    {"claim_quantity", "use beginning_quantity"},
    {"claim_value", "use beginning_quantity"},
    {"adjustment_quantity", "use beginning_quantity"},
    {"adjustment_value", "use beginning_quantity"},
    {"onhand_quantity", "use beginning_quantity"},
    {"onhand_value", "use beginning_quantity and cost_per_unit"},
    {nullptr, nullptr},
};
const CsvImportRules product_rules = {product_complete, product_stored, product_files,
                                      product_ignored};
// The length given is PR_FIXED_LEN and not the size of the struct, since the cost layers after it
// vary in number from record to record.
const CsvLayout product_layout = {"PRODUCT.MST",   product_fields, PR_FIXED_LEN, nullptr, 0, 0, 17,
                                  product_compute, &product_rules};

// ---- Stock cards -------------------------------------------------------------------------

const CsvColumn card_fields[] = {
    {"item_code", CT_CODE, CF_KEY, 0, 17, 0, code16},
    {"balance_forward", CT_NUMBER, 0, 17, 14, 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Offsets count from the start of an entry, not of the record: 9 bytes of date, 7 of document and
// 14 of quantity put the direction byte at 30, the offset card_compute adds by hand.
const CsvColumn entry_fields[] = {
    {"date", CT_DATE, 0, 0, 9, 0, nullptr},
    {"document", CT_TEXT, 0, 9, 7, 0, nullptr},
    {"quantity", CT_NUMBER, 0, 16, 14, 2, nullptr},
    {"direction", CT_COMPUTED, 0, 30, 1, 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
void card_compute(const uint8_t* record, int, int line, const char*, std::string* out) {
    uint8_t d = record[SC_HEADER_LEN + line * SC_ENTRY_LEN + 30];
    *out = d == SC_IN ? "IN" : d == SC_OUT ? "OUT" : std::to_string(d);
}
const CsvLayout card_layout = {
    "STKCARD.MST",  card_fields, SC_HEADER_LEN, entry_fields, SC_ENTRY_LEN,
    SC_MAX_ENTRIES, 17,          card_compute,  nullptr};

// ---- Company profile, memoranda, yearly summary -----------------------------------------

const CsvColumn company_fields[] = {
    {"name", CT_TEXT, 0, offsetof(CompanyRecord, name), 51, 0, nullptr},
    {"address1", CT_TEXT, 0, offsetof(CompanyRecord, address1), 51, 0, nullptr},
    {"address2", CT_TEXT, 0, offsetof(CompanyRecord, address2), 51, 0, nullptr},
    {"telephone", CT_TEXT, 0, offsetof(CompanyRecord, telephone), 51, 0, nullptr},
    {"sales_tax_rate", CT_NUMBER, 0, offsetof(CompanyRecord, tax_rate), 6, 2, nullptr},
    {"memo", CT_MEMO, 0, offsetof(CompanyRecord, memo_link), 4, 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Key length 0 and no line columns: the record is not looked up by a key and has no repeating
// part.
const CsvLayout company_layout = {
    "COMPANY.DAT", company_fields, sizeof(CompanyRecord), nullptr, 0, 0, 0, nullptr, nullptr};

const CsvColumn memo_fields[] = {
    {"position", CT_POSITION, 0, 0, 4, 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// Each line takes 81 bytes and memo_layout allows 50 of them, so the text of a memo is at most
// 4050 bytes.
const CsvColumn memo_line_fields[] = {
    {"line", CT_TEXT, 0, 0, 81, 0, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
// The fixed part is 0 bytes long: the lines begin at the start of the record, and the position
// column is not stored in front of them.
const CsvLayout memo_layout = {"MEMO.DAT", memo_fields, 0,       memo_line_fields, 81,
                               50,         0,           nullptr, nullptr};

// The columns lie without gaps: 4 bytes of period and 11 of group code, then eight values of 19,
// so 15 + 8 * 19 = 167, the length in summary_layout. The offsets are plain numbers; a column
// added or widened moves every later one and that length.
const CsvColumn summary_fields[] = {
    {"period", CT_TEXT, 0, 0, 4, 0, nullptr},
    {"group_code", CT_CODE, 0, 4, 11, 0, code10},
    {"purchase_value", CT_NUMBER, 0, 15, 19, 2, nullptr},
    {"return_value", CT_NUMBER, 0, 34, 19, 2, nullptr},
    {"sales_value", CT_NUMBER, 0, 53, 19, 2, nullptr},
    {"claim_value", CT_NUMBER, 0, 72, 19, 2, nullptr},
    {"adjustment_value", CT_NUMBER, 0, 91, 19, 2, nullptr},
    {"beginning_value", CT_NUMBER, 0, 110, 19, 2, nullptr},
    {"ending_value", CT_NUMBER, 0, 129, 19, 2, nullptr},
    {"cost_of_goods_sold", CT_NUMBER, 0, 148, 19, 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};
const CsvLayout summary_layout = {"SUMMARY.DAT", summary_fields, 167, nullptr, 0, 0, 0,
                                  nullptr,       nullptr};

}  // namespace

void csv_register_masters() {
    // The layouts last as long as the program, so the pointers stay valid after this returns. A
    // new layout has to be added to this list to be registered.
    for (const CsvLayout* l : {&group_layout, &customer_layout, &vendor_layout, &product_layout,
                               &card_layout, &company_layout, &memo_layout, &summary_layout})
        csv_register(l);
}
