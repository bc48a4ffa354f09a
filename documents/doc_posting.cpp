// The posting rules the documents share.
#include "documents/doc_posting.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "documents/documents.h"
#include "records/dbfile.h"
#include "records/field_editor.h"
#include "records/layouts/product.h"
#include "shell/message_box.h"
#include "stock/stock.h"

// Guards the saving, changing and deleting of documents against items, numbers and records that
// changed on file meanwhile. A DocNumber carries its state through a save: proposed or typed while
// editing, checked right before the Insert, reported after the commit. Lookups made during a save
// use local buffers, because the file's own buffer holds the document being written. The remaining
// functions tell a deleted document from a changed one, find lines whose stock card entry is gone,
// and compare old and new values.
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
    // Taking back can go on without the item, so the caller gets DL_SKIP; a posting gets the
    // status and has to stop.
    if (op == PL_REVERSE) {
        error_box("Item %s is no longer on file; line %d had nothing to take back.", shown, line);
        return DL_SKIP;
    }
    error_box("Item %s is no longer on file (line %d).", shown, line);
    return st;
}

namespace {

// Key 0 looked up or walked through the file's position block with buffers
// of its own: the record buffer, which holds the document being saved, and
// the key buffer stay as they are.
int key_call(DbFile* file, int op, char* key) {
    uint8_t scratch[8];
    uint16_t len = sizeof scratch;
    // With B_KEY_ONLY added Btrieve returns the key but not the record, so eight bytes of scratch
    // are enough. The key found overwrites key, and the numbering below reads it from there.
    return btrieve_call(op + B_KEY_ONLY, file->pos_block, scratch, &len, key, 0);
}

}  // namespace

void doc_number_proposed(DocNumber& n) { n.typed = n.renumbered = false; }

void doc_number_typed(DocNumber& n) { n.typed = true; }

bool doc_number_before_insert(DocNumber& n) {
    // A save tried again must not report a number taken in the earlier attempt.
    n.renumbered = false;
    if (doc_blank_code(n.number)) {
        error_box("%s", DOC_NUMBER_BLANK);
        return false;
    }
    char key[KEY_BUF_SIZE] = {};
    copy_field_text(key, size_t(n.size), n.number);
    int st = key_call(n.file, B_GET_EQUAL, key);
    if (st == BS_KEY_NOT_FOUND) return true;
    if (st != 0) {
        error_box("BTRIEVE error on status %d.", st);
        return false;
    }
    if (n.typed) {
        error_box("Duplicated document number");
        return false;
    }
    std::memset(key, 0, sizeof key);
    char next[32];
    if (n.letter) {
        // The highest of the letter: the last key before the next letter.
        key[0] = char(n.letter + 1);
        // For letter B the search key is "C", and the key just below it may be "B00041", which
        // leads to B00042.
        st = key_call(n.file, B_GET_LESS, key);
        // If no number has this letter, the key found belongs to a lower letter or there is none;
        // last is then 0 and the first number is B00001.
        long last = st == 0 && key[0] == n.letter ? std::strtol(key + 1, nullptr, 10) : 0;
        if (st != 0 && st != BS_KEY_NOT_FOUND && st != BS_END_OF_FILE) {
            error_box("BTRIEVE error on status %d.", st);
            return false;
        }
        std::snprintf(next, sizeof next, "%c%05ld", n.letter, last + 1);
    } else {
        // The proposed number was just found on file, so the file is not empty and any failure
        // here is a real error.
        if ((st = key_call(n.file, B_GET_LAST, key)) != 0) {
            error_box("BTRIEVE error on status %d.", st);
            return false;
        }
        std::snprintf(next, sizeof next, "%06ld", std::strtol(key, nullptr, 10) + 1);
    }
    // The text needs room for its closing zero: after 999999 comes a number of seven digits, which
    // a field of 7 bytes refuses.
    if (int(std::strlen(next)) >= n.size) {
        error_box("Number too large.");
        return false;
    }
    // The field lies in the record buffer, so the Insert that follows stores the new number.
    copy_field_text(n.number, size_t(n.size), next);
    n.renumbered = true;
    return true;
}

void doc_number_saved(DocNumber& n, FieldDesc* shown) {
    // Drawn before the message, and before the call below clears renumbered.
    if (n.renumbered && shown) show_field(shown->col, shown->row, show_attr, shown);
    doc_number_saved(n);
}

void doc_number_saved(DocNumber& n) {
    if (!n.renumbered) return;
    n.renumbered = false;
    error_box("Saved as %s %s.", n.name, n.number);
}

int doc_record_gone(DbFile* file) {
    uint32_t pos = 0;
    uint16_t len = sizeof pos;
    char key[KEY_BUF_SIZE];
    if (btrieve_call(B_GET_POSITION, file->pos_block, &pos, &len, key, file->key_num) != 0)
        return 1;
    // Room for the largest record, since a buffer too short would make the read fail and the
    // record look deleted.
    std::vector<uint8_t> scratch(RM_MAX_RECORD);
    std::memcpy(scratch.data(), &pos, sizeof pos);
    len = uint16_t(scratch.size());
    return btrieve_call(B_GET_DIRECT, file->pos_block, scratch.data(), &len, key, file->key_num) !=
           0;
}

const char* doc_status_text(DbFile* file, int status) {
    if (status == BS_DUPLICATE_KEY) return "Duplicated document number";
    // An Update of a record deleted meanwhile finds no record where it stood.
    if (status == BS_INVALID_POSITIONING || status == BS_INVALID_ADDRESS)
        return doc_record_gone(file) ? "This document was deleted by another user." : nullptr;
    if (status != BS_RECORD_CHANGED) return nullptr;
    if (doc_record_gone(file)) return "This document was deleted by another user.";
    return "Another user changed this document meanwhile. Esc shows it as stored.";
}

int doc_line_closed(const char* item, const char* document, uint8_t direction) {
    // This loads the shared stock_card, replacing whatever card was there.
    if (stock_card_read(item, 0) != 0) return 0;
    // The number of entries is not stored but follows from the card's length; a card with only its
    // header gives 0, and the line counts as closed.
    int n = (int(stock_card_len) - SC_HEADER_LEN) / SC_ENTRY_LEN;
    for (int i = n - 1; i >= 0; --i) {
        const StockEntry& e = stock_card.entries[i];
        if (e.direction == direction && std::strncmp(e.document, document, sizeof e.document) == 0)
            return 0;
    }
    return 1;
}

int doc_same_value(const char* a, const char* b) {
    // Compares numbers, not characters, so "10.5" and "10.50" count as the same and cause no new
    // posting.
    return in_cents(text_value(a)) == in_cents(text_value(b));
}

int doc_same_text(const char* a, const char* b, int size) {
    // Stops at a closing zero, so leftover bytes behind it make no difference, and a field filled
    // to its last byte is not read past size.
    return std::strncmp(a, b, size_t(size)) == 0;
}
