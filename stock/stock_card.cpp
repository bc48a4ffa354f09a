// The stock card of an item: created, renamed and deleted with the item,
// entries added by postings and taken off by reversals.
#include <cstring>

#include "records/dbfile.h"
#include "stock/stock.h"

namespace {

// Keeps one item's stock card at a time in the shared buffers stock_card, stock_card_len and
// stock_key, which stock_file ties together. A change to an existing card reads it by item code,
// edits it in memory and writes it back. New entries go in by date, and a full card folds its
// oldest into the balance, so that balance plus signed entries stays the closing quantity. Another
// read overwrites the buffers, so a caller must finish with one card first.
char stock_key[KEY_BUF_SIZE] = "STKCARD.MST";

void set_key(const char* code) {
    std::memset(stock_key, 0, sizeof stock_key);
    copy_field_text(stock_key, sizeof stock_card.code, code);
}

// Reads the card of code into stock_card; returns the status and the entry
// count through *n.
int read_card(const char* code, int with_message, int* n) {
    int status = stock_card_read(code, with_message);
    if (status != 0) return status;
    int count = (int(stock_card_len) - SC_HEADER_LEN) / SC_ENTRY_LEN;
    *n = count < 0 ? 0 : (count > SC_MAX_ENTRIES ? SC_MAX_ENTRIES : count);
    return 0;
}

// Updates the record that the last read on stock_file made current, so read_card must have
// succeeded just before. The length follows n, so taking an entry off shortens the record.
int write_card(int n) {
    stock_card_len = uint16_t(SC_HEADER_LEN + SC_ENTRY_LEN * n);
    return db_call_err(B_UPDATE, &stock_file);
}

// The signed quantity of an entry: received adds, issued subtracts.
double entry_effect(const StockEntry& e) {
    double q = text_value(e.quantity);
    return e.direction == SC_IN ? q : -q;
}

void remove_entry(int at, int n) {
    std::memmove(&stock_card.entries[at], &stock_card.entries[at + 1],
                 sizeof(StockEntry) * size_t(n - at - 1));
    std::memset(&stock_card.entries[n - 1], 0, sizeof(StockEntry));
}

}  // namespace

StockCard stock_card;
uint16_t stock_card_len;
DbFile stock_file = make_db_file(&stock_card, &stock_card_len, stock_key);

int stock_card_create() {
    std::memset(&stock_card, 0, SC_HEADER_LEN);
    copy_field_text(stock_card.code, product_rec.code);
    copy_field_text(stock_card.balance, product_rec.begin_qty);
    stock_card_len = SC_HEADER_LEN;
    set_key(product_rec.code);
    stock_file.key_num = 0;
    return db_call_err(B_INSERT, &stock_file);
}

// The read makes the card current for B_DELETE. If it fails the result is 0, so an item without a
// card is no error.
int stock_card_delete() {
    int n;
    if (read_card(product_rec.code, 0, &n) != 0) return 0;
    return db_call_err(B_DELETE, &stock_file);
}

int stock_card_rename(const char* old_code, const char* new_code) {
    int n;
    int status = read_card(old_code, 0, &n);
    if (status != 0) return status;
    std::memset(stock_card.code, 0, sizeof stock_card.code);
    copy_field_text(stock_card.code, new_code);
    return write_card(n);
}

int stock_card_add(const char* code, const Movement* m) {
    int n;
    int status = read_card(code, 1, &n);
    if (status != 0) return status;

    // With a balance of 10.00 and an oldest entry that issued 4.00, the balance becomes 6.00 and
    // the closing quantity is unchanged.
    if (n >= SC_MAX_ENTRIES) {
        // A full card: the oldest entry goes into the balance forward.
        if (!put_value2(stock_card.balance,
                        text_value(stock_card.balance) + entry_effect(stock_card.entries[0])))
            return PS_NUMBER_TOO_LARGE;
        remove_entry(0, n);
        n = SC_MAX_ENTRIES - 1;
    }

    // Goes back from the end past later dates only, so an entry lands after those of the same day
    // already there.
    int p = n;
    while (p > 0 && std::strncmp(stock_card.entries[p - 1].date, m->date, 8) > 0) p--;
    std::memmove(&stock_card.entries[p + 1], &stock_card.entries[p],
                 sizeof(StockEntry) * size_t(n - p));
    StockEntry& e = stock_card.entries[p];
    std::memset(&e, 0, sizeof e);
    copy_field_text(e.date, m->date);
    copy_field_text(e.document, m->document);
    copy_field_text(e.quantity, m->quantity);
    e.direction = m->kind;
    return write_card(n + 1);
}

// The movement's quantity is added to the matching entry, so a reversal carries a negative one:
// 5.00 with -5.00 removes the entry, with -2.00 it leaves 3.00.
int stock_card_remove(const char* code, const Movement* m) {
    int n;
    if (read_card(code, 0, &n) != 0) return 0;
    const char* doc = m->document ? m->document : "";
    double q = text_value(m->quantity);
    int i = n - 1;
    while (i >= 0 && !(stock_card.entries[i].direction == m->kind &&
                       std::strncmp(stock_card.entries[i].document, doc,
                                    sizeof stock_card.entries[i].document - 1) == 0))
        i--;
    if (i >= 0) {
        StockEntry& e = stock_card.entries[i];
        double s = text_value(e.quantity) + q;
        if (s == 0) {
            remove_entry(i, n);
            n--;
        } else if (!put_value2(e.quantity, s)) {
            return PS_NUMBER_TOO_LARGE;
        }
    } else if (!put_value2(stock_card.balance,
                           text_value(stock_card.balance) + (m->kind == SC_IN ? q : -q))) {
        // (The entry was folded into the balance forward: it is reversed there.)
        return PS_NUMBER_TOO_LARGE;
    }
    return write_card(n);
}

int stock_card_read(const char* code, int with_message) {
    set_key(code);
    stock_file.key_num = 0;
    // The length goes in as the room in the buffer and comes back as the record's size, from which
    // read_card counts the entries, so it is set again before the read.
    stock_card_len = SC_MAX_LEN;
    return with_message ? db_call_err(B_GET_EQUAL, &stock_file) : db_call(B_GET_EQUAL, &stock_file);
}
