// The posting rules the documents share.
#include "documents/doc_posting.h"

#include <cstdio>
#include <cstring>

#include "documents/documents.h"
#include "records/dbfile.h"
#include "records/layouts/product.h"
#include "shell/keyboard.h"
#include "stock/stock.h"

void doc_shown_code(char* out, int size, const char* code) {
    std::snprintf(out, size_t(size), "%.16s", code);
    for (size_t n = std::strlen(out); n > 0 && out[n - 1] == ' '; --n) out[n - 1] = '\0';
}

int doc_line_item(const char* code, int line, uint8_t op) {
    int st = doc_read_item(code);
    if (st == 0) return DL_ON_FILE;
    char shown[17];
    doc_shown_code(shown, sizeof shown, code);
    if (st != BS_KEY_NOT_FOUND) {
        error_box("BTRIEVE error on status %d.", st);
        return st;
    }
    if (op == PL_REVERSE) {
        error_box("Item %s is no longer on file; line %d had nothing to take back.", shown, line);
        return DL_SKIP;
    }
    error_box("Item %s is no longer on file (line %d).", shown, line);
    return st;
}
