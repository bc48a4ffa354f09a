// What the document screens share besides the totals: reading the item and
// party a document shows, the checks of the party and item code fields and of
// the amounts, the numbering of a new document, and the Alt-P hooks.
#include <cstdlib>
#include <cstring>

#include "documents/documents.h"
#include "masters/inventory.h"
#include "masters/party.h"
#include "records/data_screen.h"
#include "records/dbfile.h"
#include "records/layouts/product.h"
#include "records/pick_list.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

// Reads masters into the files' own record buffers and checks what is typed into a document
// against them. Reads by code go through read_by_code, which leaves the caller's key number as it
// was, and a failed field check ends in refuse, which puts the previous value back. Accepting a
// picked or newly added code sets field_changed. The row functions keep the running total in step
// with the amount texts by taking the old amount out before a new one goes in. The print hooks
// start out null, and until one is set its print function only beeps.
void (*po_print_hook)() = nullptr;
void (*rr_print_hook)() = nullptr;
void (*do_print_hook)() = nullptr;

namespace {

constexpr int DOC_SHOWN = 0x1E;  // yellow on blue: values read from another file
constexpr int ITEM_CODE_WIDTH = 16;

// Get Equal on key 0 of file for code into a cleared buffer of len bytes.
int read_by_code(DbFile* file, const char* code, int key_len, int len) {
    // A record shorter than the buffer would otherwise be followed by the tail of the one read
    // before.
    std::memset(file->data_buf, 0, static_cast<size_t>(len));
    char* key = static_cast<char*>(file->key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    text_copy_n(key, code ? code : "", key_len);
    int keep = file->key_num;
    // The lookup is by code whatever key the file is being browsed on; the old key number returns
    // right after the call, also when it fails.
    file->key_num = 0;
    *file->data_len = static_cast<uint16_t>(len);
    int st = db_call(B_GET_EQUAL, file);
    file->key_num = static_cast<int16_t>(keep);
    // Callers that go on after a failed read then find an empty record, not a stale one.
    if (st != 0) std::memset(file->data_buf, 0, static_cast<size_t>(len));
    return st;
}

void run_hook(void (*hook)()) {
    if (hook)
        hook();
    else
        beep();
}

// Returns 0 so that a check can refuse and return false in one statement. A null message suits a
// cancelled pick or question, where the user needs no explanation.
int refuse(FieldDesc* f, const char* message) {
    if (message) error_box("%s", message);
    prev_value_restore(f);
    return 0;
}

}  // namespace

int doc_read_item(const char* code) {
    int st = read_by_code(&product_file, code, sizeof product_rec.code - 1, PR_MAX_LEN);
    // The layer count depends on the length of the record just read. After a failure the count is
    // 0 and the length is that of the fixed part, which agrees with the cleared buffer.
    product_layers = st == 0 ? product_layer_count(product_len) : 0;
    if (st != 0) product_len = PR_FIXED_LEN;
    return st;
}

// Any party file is read with the key width and length of a CustomerRecord, so vendors have to
// share that layout.
int doc_read_party(DbFile* file, const char* code) {
    return read_by_code(file, code, sizeof customer_rec.code - 1, CU_LEN);
}

void doc_show_party(const CustomerRecord& p, int name_col, int name_row, int addr_col,
                    int addr_row) {
    put_text_width(name_col, name_row, DOC_SHOWN, 40, "%s", p.name);
    for (int i = 0; i < 3; ++i)
        put_text_width(addr_col, addr_row + i, DOC_SHOWN, 35, "%s", p.address[i]);
}

bool doc_check_rate_shipping(const DocTotals& totals, FieldDesc* f, const char* h) {
    if (static_cast<const char*>(f->data)[0] == '-')
        return refuse(f, "Position amount or value only");
    show_rate_and_shipping(totals, h);
    show_totals(totals, h);
    return true;
}

bool doc_check_party(FieldDesc* f, int* key, const PartyLookup& p) {
    char* code = static_cast<char*>(f->data);
    // The list leaves the chosen record in the file's buffer, so no second read is needed. Turning
    // the key into Enter lets the field end as if the code had been typed.
    if (*key == KEY_F2) {
        p.file->key_num = 0;
        if (!pick_list(p.pick, code)) return refuse(f, nullptr);
        put_code(code, f->length, static_cast<const CustomerRecord*>(p.file->data_buf)->code);
        show_field(f->col, f->row, show_attr, f);
        field_changed = 1;
        *key = KEY_ENTER;
        return true;
    }
    if (doc_read_party(p.file, code) == 0) return true;
    // add_new runs only after the question was answered with 0; a refusal at either step restores
    // the old code.
    if (verify_box("INSERT", 0, "New or non-existing code. Add new one?") != 0 ||
        !p.add_new(code, 1))
        return refuse(f, nullptr);
    field_changed = 1;
    return true;
}

bool doc_check_item_code(FieldDesc* f, int* key, int open_stock_card) {
    char* code = static_cast<char*>(f->data);
    if (*key == KEY_F2) {
        product_file.key_num = 0;
        if (!pick_list(&product_pick, code)) return refuse(f, nullptr);
        put_code(code, ITEM_CODE_WIDTH, product_rec.code);
        // A pick fills product_rec without passing through doc_read_item, so the layer count has
        // to be renewed here.
        product_layers = product_layer_count(product_len);
        field_changed = 1;
        *key = KEY_RIGHT;
        return true;
    }
    if (doc_read_item(code) == 0) return true;
    if (verify_box("INSERT", 0, "New or non-existing code. Add new one?") != 0 ||
        !product_add_new(code, 1, open_stock_card))
        return refuse(f, nullptr);
    product_layers = product_layer_count(product_len);
    field_changed = 1;
    return true;
}

int doc_item_elsewhere(const char* code, int row, int nrows, const void* first, int line_len) {
    const char* base = static_cast<const char*>(first);
    for (int i = 0; i < nrows && i < DOC_MAX_LINES; ++i) {
        if (i == row) continue;
        // The code has to be the first field of a line, since the comparison starts at the line's
        // first byte: with line_len 60, row 2 starts at byte 120.
        if (std::strncmp(base + static_cast<long>(i) * line_len, code, ITEM_CODE_WIDTH) == 0)
            return 1;
    }
    return 0;
}

void doc_row_item_chosen(DocTotals& totals, int row, ReceiveLine* line, const char* tax_rate) {
    copy_field_text(doc_description[row], product_rec.description);
    copy_field_text(doc_unit[row], product_rec.unit);
    copy_field_text(line->price, product_rec.cost);
    // The old amount has to leave the total before its text is cleared below: a total of 500 with
    // 120 in this row becomes 380.
    totals.total -= text_value(doc_amount[row]);
    std::memset(line->qty, 0, sizeof line->qty);
    std::memset(doc_amount[row], 0, sizeof doc_amount[row]);
    show_totals(totals, tax_rate);
}

int doc_blank_code(const char* code) {
    for (int i = 0; i < ITEM_CODE_WIDTH && code[i] != '\0'; ++i)
        if (code[i] != ' ') return 0;
    return 1;
}

bool doc_check_row_value(FieldDesc* f, const char* item_code, int need_item) {
    if (text_value(static_cast<const char*>(f->data)) < 0)
        return refuse(f, "Position amount or value only");
    if (need_item && doc_blank_code(item_code))
        return refuse(f, "Please enter item code number first");
    return true;
}

bool doc_set_row_amount(DocTotals& totals, int row, double amount) {
    // With a total of 1000, an old amount of 200 and a new one of 350 this gives 1150. Nothing is
    // stored until the limit is checked, so a refusal leaves total and row as they were.
    double total = totals.total - text_value(doc_amount[row]) + amount;
    if (total >= DOC_TOTAL_LIMIT) {
        error_box("Number too large.");
        return false;
    }
    totals.total = total;
    doc_put_amount(doc_amount[row], sizeof doc_amount[row], amount);
    return true;
}

long doc_next_number(DbFile* file, int record_length) {
    // Reading the last record moves the file's position, so the current one is noted first and
    // returned to below.
    remember_position(file);
    uint32_t back = remembered_position;
    int keep = file->key_num;
    file->key_num = 0;
    std::memset(file->data_buf, 0, static_cast<size_t>(record_length));
    *file->data_len = static_cast<uint16_t>(record_length);
    long last = 0;
    // Key 0 puts the highest number last, and the number is the record's first field. When nothing
    // is read, last stays 0 and the first number is 1.
    if (db_call(B_GET_LAST, file) == 0)
        last = std::strtol(static_cast<const char*>(file->data_buf), nullptr, 10);
    file->key_num = static_cast<int16_t>(keep);
    std::memset(file->data_buf, 0, static_cast<size_t>(record_length));
    if (back) {
        // Get Direct expects the record position in the first four bytes of the data buffer. The
        // caller's key number is already back, so browsing continues on that key.
        std::memcpy(file->data_buf, &back, sizeof back);
        *file->data_len = static_cast<uint16_t>(record_length);
        if (db_call(B_GET_DIRECT, file) != 0)
            std::memset(file->data_buf, 0, static_cast<size_t>(record_length));
    }
    return last + 1;
}

void doc_print_po() { run_hook(po_print_hook); }
void doc_print_rr() { run_hook(rr_print_hook); }
void doc_print_do() { run_hook(do_print_hook); }
