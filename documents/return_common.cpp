// What the return and count documents share: their letter numbering, the
// holds a return puts on the R/R or D/O it names, and the checks of a
// posted image before it is taken back.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "documents/returns_internal.h"
#include "records/layouts/product.h"
#include "records/pick_list.h"
#include "shell/keyboard.h"
#include "stock/stock.h"

// One record and length serve both scan files below, so a scan of either overwrites what the other
// read. Being separate from return_rec, they let the other returns be searched while one is being
// edited.
ReturnRecord return_scan_rec;
uint16_t return_scan_len;

namespace {

char vendret_scan_key[KEY_BUF_SIZE];
char custret_scan_key[KEY_BUF_SIZE];

// The code without its padding blanks, for messages.
void trimmed(char* out, size_t size, const char* code, size_t width) {
    size_t n = 0;
    // Stops at the field's width as well as at a zero byte, and keeps one byte of out for the
    // terminator.
    while (n < width && n + 1 < size && code[n] != '\0') {
        out[n] = code[n];
        ++n;
    }
    while (n > 0 && out[n - 1] == ' ') --n;
    out[n] = '\0';
}

}  // namespace

DbFile vendret_scan = make_db_file(&return_scan_rec, &return_scan_len, vendret_scan_key);
DbFile custret_scan = make_db_file(&return_scan_rec, &return_scan_len, custret_scan_key);

int return_line_count(int returned_len) {
    return doc_line_count(returned_len, RT_HEADER_LEN, RT_LINE_LEN);
}

int count_line_count(int returned_len) {
    return doc_line_count(returned_len, SK_HEADER_LEN, SK_LINE_LEN);
}

// Finds the letter's highest number by asking for the last key below the next letter: for A the
// search key is B, and a record A00041 gives A00042. An empty file, or a record of another letter,
// gives 00001. The number must be the first field of the record and key 0. The file's data buffer
// is overwritten, so it must hold nothing unsaved.
void next_letter_number(DbFile* file, int record_length, char letter, char out[7]) {
    remember_position(file);
    uint32_t back = remembered_position;
    int keep = file->key_num;
    file->key_num = 0;
    long last = 0;
    // The highest key of the letter: the last key before the next letter.
    char* key = static_cast<char*>(file->key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    key[0] = static_cast<char>(letter + 1);
    std::memset(file->data_buf, 0, static_cast<size_t>(record_length));
    *file->data_len = static_cast<uint16_t>(record_length);
    if (db_call(B_GET_LESS, file) == 0) {
        const char* no = static_cast<const char*>(file->data_buf);
        if (no[0] == letter) last = std::strtol(no + 1, nullptr, 10);
    }
    // The caller's key number goes back before Get Direct, so that the position is restored on
    // that key. Get Direct takes the four-byte position from the start of the data buffer and
    // rereads the record there; with no position to return to, the buffer stays zeroed.
    file->key_num = static_cast<int16_t>(keep);
    std::memset(file->data_buf, 0, static_cast<size_t>(record_length));
    if (back) {
        std::memcpy(file->data_buf, &back, sizeof back);
        *file->data_len = static_cast<uint16_t>(record_length);
        if (db_call(B_GET_DIRECT, file) != 0)
            std::memset(file->data_buf, 0, static_cast<size_t>(record_length));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%c%05ld", letter, (last + 1) % 100000);
    std::memcpy(out, text, 7);
    out[6] = '\0';
}

// Walks the returns that name ref_no, which stand together on the RK_REF key, and sums their
// quantities above 0. A null item counts every item, and except leaves out one return by number.
// The holder receives the first return that contributed. The key number is restored but the file's
// position is not.
double returned_against(DbFile* file, const char* ref_no, const char* item, const char* except,
                        char holder[7]) {
    // Cleared before the early return below, so that a blank ref_no also reports no holder.
    if (holder) holder[0] = '\0';
    double taken = 0;
    if (!ref_no || doc_blank_code(ref_no)) return 0;
    char* key = static_cast<char*>(file->key_buf);
    std::memset(key, 0, KEY_BUF_SIZE);
    copy_field_text(key, sizeof return_scan_rec.h.ref_no, ref_no);
    int keep = file->key_num;
    file->key_num = RK_REF;
    return_scan_len = RT_MAX_LEN;
    int st = db_call(B_GET_EQUAL, file);
    const ReturnHeader& h = return_scan_rec.h;
    while (st == 0 && std::strncmp(h.ref_no, ref_no, sizeof h.ref_no) == 0) {
        if (!except || std::strncmp(h.ret_no, except, sizeof h.ret_no) != 0) {
            int n = return_line_count(return_scan_len);
            for (int i = 0; i < n; ++i) {
                const ReturnLine& l = return_scan_rec.lines[i];
                if (item && std::strncmp(l.item_code, item, sizeof l.item_code) != 0) continue;
                double q = text_value(l.qty);
                if (q <= 0) continue;
                taken += q;
                if (holder && holder[0] == '\0') copy_field_text(holder, 7, h.ret_no);
            }
        }
        // The last read left that record's own length here; a longer record after it needs the
        // full room again.
        return_scan_len = RT_MAX_LEN;
        st = db_call(B_GET_NEXT, file);
    }
    file->key_num = static_cast<int16_t>(keep);
    return taken;
}

// The sum is ignored: a holder's number is filled in as soon as one return took any quantity,
// whatever the item.
int not_held_by_returns(DbFile* file, const char* ref_no) {
    char holder[7];
    returned_against(file, ref_no, nullptr, nullptr, holder);
    if (holder[0] == '\0') return 1;
    error_box("This document is held by return %s", holder);
    return 0;
}

// Works on any line layout that begins with the item code: line_len is the step between lines and
// qty_offset the place of the quantity text. The first pass lists each returned item once, with
// the first return found for it; the second compares totals.
int lines_cover_returns(DbFile* file, const char* ref_no, const void* first, int line_len,
                        int qty_offset, int nlines) {
    const char* base = static_cast<const char*>(first);
    // Every item some return took: it must still stand on a line with enough.
    char key[KEY_BUF_SIZE];
    std::memset(key, 0, sizeof key);
    copy_field_text(key, sizeof return_scan_rec.h.ref_no, ref_no);
    std::memcpy(file->key_buf, key, sizeof key);
    int keep = file->key_num;
    file->key_num = RK_REF;
    return_scan_len = RT_MAX_LEN;
    int st = db_call(B_GET_EQUAL, file);
    // The items and holders are gathered first: the sums below move the file.
    struct Held {
        char item[17];
        char holder[7];
    } held[RT_MAX_LINES * 8];
    int nheld = 0;
    while (st == 0 && std::strncmp(return_scan_rec.h.ref_no, ref_no, 7) == 0) {
        int n = return_line_count(return_scan_len);
        for (int i = 0; i < n && nheld < int(sizeof held / sizeof held[0]); ++i) {
            const ReturnLine& l = return_scan_rec.lines[i];
            if (text_value(l.qty) <= 0) continue;
            bool seen = false;
            for (int k = 0; k < nheld && !seen; ++k)
                seen = std::strncmp(held[k].item, l.item_code, 17) == 0;
            if (seen) continue;
            std::memcpy(held[nheld].item, l.item_code, 17);
            std::memcpy(held[nheld].holder, return_scan_rec.h.ret_no, 7);
            ++nheld;
        }
        return_scan_len = RT_MAX_LEN;
        st = db_call(B_GET_NEXT, file);
    }
    file->key_num = static_cast<int16_t>(keep);
    for (int k = 0; k < nheld; ++k) {
        double kept = 0;
        for (int i = 0; i < nlines; ++i) {
            const char* line = base + static_cast<long>(i) * line_len;
            if (std::strncmp(line, held[k].item, 17) == 0) kept += text_value(line + qty_offset);
        }
        double taken = returned_against(file, ref_no, held[k].item, nullptr);
        // An item dropped from the lines has kept 0 and fails. With 7 returned, lines of 4 and 3
        // pass, while 6 is refused.
        if (kept + 0.005 >= taken) continue;
        char code[17], shown[32];
        trimmed(code, sizeof code, held[k].item, 16);
        std::snprintf(shown, sizeof shown, "%.2f", taken);
        error_box("Item %s: %s returned by %s", code, shown, held[k].holder);
        return 0;
    }
    return 1;
}

int item_on_file(const char* code) {
    if (doc_read_item(code) == 0) return 1;
    char shown[17];
    trimmed(shown, sizeof shown, code, 16);
    error_box("Item %s is not on file", shown);
    return 0;
}

int postings_open(const char* item, const char* document, uint8_t direction) {
    if (!doc_line_closed(item, document, direction)) return 1;
    error_box("%s", DOC_CLOSED_PERIOD);
    return 0;
}

double cents_of(double v) {
    char text[40];
    // The nudge away from zero lifts halves that binary stores slightly low: 1.005 would print as
    // 1.00 but becomes 1.01, and -1.005 becomes -1.01.
    std::snprintf(text, sizeof text, "%.2f", v + (v >= 0 ? 1e-9 : -1e-9));
    return std::strtod(text, nullptr);
}
