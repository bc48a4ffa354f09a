// Shared set-up of the stock tests: a fresh data directory with PRODUCT.MST
// and STKCARD.MST created from the catalogue and open in the program's own
// file controls, and small builders for items, layers and cards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "records/layouts/product.h"
#include "shell/screen.h"
#include "stock/stock.h"
#include "tests/support/fixture.h"

namespace stock_test {

// The directory of this test process, removed when the process ends.
inline int open_file(DbFile* f, const char* name) {
    std::strcpy(static_cast<char*>(f->key_buf), name);
    return db_call(B_OPEN, f);
}

inline void open_stock_files() {
    ASSERT_EQ(open_file(&product_file, "PRODUCT.MST"), 0);
    ASSERT_EQ(open_file(&stock_file, "STKCARD.MST"), 0);
}

inline void close_stock_files() {
    db_call(B_CLOSE, &stock_file);
    db_call(B_CLOSE, &product_file);
}

// Creates a catalogue file empty through the record manager's Create.
inline int create_catalogue_file(int index) {
    static uint8_t block[FS_BLOCK_BYTES];
    static uint16_t len;
    static char key[KEY_BUF_SIZE];
    len = uint16_t(build_create_block(file_specs[index].layout, block));
    std::strcpy(key, file_specs[index].name);
    DbFile f = make_db_file(block, &len, key);
    return db_call(B_CREATE, &f);
}

// Headless screen, a fresh directory, both files created empty and opened.
inline void set_up_stock_files() {
    headless_start();
    screen_init();
    enter_temp_dir("stock");
    ASSERT_EQ(create_catalogue_file(FS_PRODUCT), 0);
    ASSERT_EQ(create_catalogue_file(FS_STKCARD), 0);
    open_stock_files();
}

struct Layer {
    const char* date;
    const char* document;
    const char* quantity;
    const char* unit_cost;
    int kind;
};

template <size_t N>
void set_text(char (&field)[N], const char* text) {
    std::memset(field, 0, N);
    copy_field_text(field, text);
}

// Writes an item with the given layers into product_rec (not yet stored).
inline void build_product(const char* code, const std::vector<Layer>& layers,
                          const char* begin_qty = "") {
    std::memset(&product_rec, 0, sizeof product_rec);
    set_text(product_rec.code, code);
    set_text(product_rec.description, (std::string("Item ") + code).c_str());
    set_text(product_rec.group, "GRP");
    set_text(product_rec.unit, "PCS");
    set_text(product_rec.warehouse, "MAIN");
    set_text(product_rec.begin_qty, begin_qty);
    for (size_t i = 0; i < layers.size(); i++) {
        CostLayer& l = product_rec.layers[i];
        set_text(l.date, layers[i].date);
        set_text(l.document, layers[i].document);
        set_text(l.quantity, layers[i].quantity);
        set_text(l.unit_cost, layers[i].unit_cost);
        l.kind = uint8_t(layers[i].kind);
    }
    product_layers = int(layers.size());
    product_len = uint16_t(PR_FIXED_LEN + PR_LAYER_LEN * product_layers);
}

// Inserts an item with its layers and a card with its balance forward.
inline void add_item(const char* code, const std::vector<Layer>& layers,
                     const char* begin_qty = "") {
    build_product(code, layers, begin_qty);
    product_file.key_num = 0;
    ASSERT_EQ(db_call(B_INSERT, &product_file), 0);
    ASSERT_EQ(stock_card_create(), 0);
}

// Reads an item into product_rec as the documents do; returns the status.
inline int read_item(const char* code) {
    char* key = static_cast<char*>(product_file.key_buf);
    std::memset(key, 0, 17);
    copy_field_text(key, 17, code);
    product_file.key_num = 0;
    std::memset(&product_rec, 0, sizeof product_rec);
    product_len = PR_MAX_LEN;
    int status = db_call(B_GET_EQUAL, &product_file);
    product_layers = status == 0 ? product_layer_count(product_len) : 0;
    return status;
}

// Reads a card into stock_card; returns the status.
inline int read_card(const char* code) { return stock_card_read(code, 0); }

// One stock card entry as a test writes it.
struct Entry {
    const char* date;
    const char* document;
    const char* quantity;
    int direction;
};

// Gives the existing card of code the balance forward and entries.
inline void write_card(const char* code, const char* balance, const std::vector<Entry>& entries) {
    ASSERT_EQ(read_card(code), 0);
    set_text(stock_card.balance, balance);
    std::memset(stock_card.entries, 0, sizeof stock_card.entries);
    for (size_t i = 0; i < entries.size(); i++) {
        StockEntry& e = stock_card.entries[i];
        set_text(e.date, entries[i].date);
        set_text(e.document, entries[i].document);
        set_text(e.quantity, entries[i].quantity);
        e.direction = uint8_t(entries[i].direction);
    }
    stock_card_len = uint16_t(SC_HEADER_LEN + SC_ENTRY_LEN * entries.size());
    ASSERT_EQ(db_call(B_UPDATE, &stock_file), 0);
}

inline int card_entries() { return (int(stock_card_len) - SC_HEADER_LEN) / SC_ENTRY_LEN; }

// The card as one comparable text: "bf | date doc qty dir; ...".
inline std::string card_text() {
    std::string s = stock_card.balance;
    s += " |";
    for (int i = 0; i < card_entries(); i++) {
        const StockEntry& e = stock_card.entries[i];
        s += " ";
        s += e.date;
        s += " ";
        s += e.document;
        s += " ";
        s += e.quantity;
        s += e.direction == SC_IN ? " in;" : " out;";
    }
    return s;
}

// The layers of product_rec as one comparable text.
inline std::string layers_text() {
    std::string s;
    for (int i = 0; i < product_layers; i++) {
        const CostLayer& l = product_rec.layers[i];
        if (i) s += "; ";
        s += std::string(l.date) + " " + l.document + " " + l.quantity + "@" + l.unit_cost + " k" +
             std::to_string(l.kind);
    }
    return s;
}

// The closing balance of the card in stock_card.
inline double card_closing() {
    double b = text_value(stock_card.balance);
    for (int i = 0; i < card_entries(); i++) {
        double q = text_value(stock_card.entries[i].quantity);
        b += stock_card.entries[i].direction == SC_IN ? q : -q;
    }
    return b;
}

// The whole record bytes of an item and of its card, as stored.
inline std::string stored_item(const char* code) {
    if (read_item(code) != 0) return "<no item>";
    return std::string(reinterpret_cast<const char*>(&product_rec), product_len);
}
inline std::string stored_card(const char* code) {
    if (read_card(code) != 0) return "<no card>";
    return std::string(reinterpret_cast<const char*>(&stock_card), stock_card_len);
}

inline void fill_movement(Movement* m, const char* date, const char* document, const char* quantity,
                          const char* unit_cost, double amount, int kind) {
    std::memset(m, 0, sizeof *m);
    set_text(m->date, date);
    set_text(m->quantity, quantity);
    set_text(m->unit_cost, unit_cost);
    m->amount = amount;
    m->document = document;
    m->kind = uint8_t(kind);
}

}  // namespace stock_test
