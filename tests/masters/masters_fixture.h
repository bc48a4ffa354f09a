// Helpers of the master screen scenarios: a fresh data directory with the
// master files created empty, records put in and read back from outside the
// screens, recutil dumps, and the screen as text. Each scenario runs in its
// own process.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "masters/group.h"
#include "masters/party.h"
#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "records/layouts/product.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "stock/stock.h"
#include "tests/support/fixture.h"

namespace mt {

// The cursor as the program last set it: row * 256 + column.
inline int cursor_row() { return cursor_get() >> 8; }
inline int cursor_col() { return cursor_get() & 0xFF; }

// The light-shade desktop, a new directory, and the files every master
// screen opens, created empty.
inline void start() {
    headless_start();
    screen_init();
    bind_hooks();  // as at start-up: F5 reaches the stock ledger
    for (int y = 1; y < 24; ++y)
        for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70, 0xB0);
    enter_temp_dir("masters");
    for (int f : {FS_MEMO, FS_PRODUCT, FS_GROUP, FS_STKCARD, FS_CUSTOMER, FS_VENDOR})
        ASSERT_EQ(create_file(&file_specs[f]), 0);
}

// A pictured code as the screens store it: blank-padded to its width.
inline std::string padded(const std::string& code, size_t width) {
    return code + std::string(width - code.size(), ' ');
}

template <size_t N>
void put_text_field(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::strncpy(field, text.c_str(), N - 1);
}

inline void put_group(const std::string& code, const std::string& name) {
    GroupRecord g{};
    put_text_field(g.code, padded(code, 10));
    put_text_field(g.name, name);
    Probe p("GROUP.MST");
    ASSERT_EQ(p.insert(&g, GR_LEN), 0);
}

inline void put_party(const char* file, const std::string& code, const std::string& name,
                      const std::string& contact = "", const std::string& credit = "") {
    CustomerRecord c{};
    put_text_field(c.code, padded(code, 12));
    put_text_field(c.name, name);
    put_text_field(c.contact, contact);
    put_text_field(c.credit, credit);
    Probe p(file);
    ASSERT_EQ(p.insert(&c, CU_LEN), 0);
}

// An item with the given layers (quantity, unit cost pairs) and its stock
// card, as the inventory screen would have left them.
struct Layer {
    const char* quantity;
    const char* cost;
    uint8_t kind;
};
inline ProductRecord make_item(const std::string& code, const std::string& group,
                               std::vector<Layer> layers = {}) {
    ProductRecord r{};
    put_text_field(r.code, padded(code, 16));
    put_text_field(r.description, "Item " + code);
    put_text_field(r.group, padded(group, 10));
    put_text_field(r.unit, "PCS");
    put_text_field(r.warehouse, padded("MAIN", 15));
    for (size_t i = 0; i < layers.size(); ++i) {
        CostLayer& l = r.layers[i];
        put_text_field(l.date, "93/01/0" + std::to_string(i + 1));
        put_text_field(l.document, "R0000" + std::to_string(i + 1));
        put_text_field(l.quantity, layers[i].quantity);
        put_text_field(l.unit_cost, layers[i].cost);
        l.kind = layers[i].kind;
    }
    return r;
}
inline void put_item(const ProductRecord& r, int layers, bool with_card = true) {
    {
        Probe p("PRODUCT.MST");
        ASSERT_EQ(p.insert(&r, PR_FIXED_LEN + PR_LAYER_LEN * layers), 0);
    }
    if (!with_card) return;
    StockCard c{};
    std::memcpy(c.code, r.code, sizeof c.code);
    std::memcpy(c.balance, r.begin_qty, sizeof c.balance);
    Probe s("STKCARD.MST");
    ASSERT_EQ(s.insert(&c, SC_HEADER_LEN), 0);
}

// The lines of "recutil dump FILE": position, length and the record's bytes.
inline std::vector<std::string> dump(const char* file) {
    std::string cmd = std::string(VANTOR_BIN_DIR) + "/recutil dump " + file;
    std::vector<std::string> lines;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return lines;
    char buf[8192];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string s(buf);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        lines.push_back(s);
    }
    EXPECT_EQ(pclose(p), 0) << cmd;
    return lines;
}

// The record length of dump line text: its second word.
inline int dumped_length(const std::string& line) {
    return std::atoi(line.substr(line.find(' ') + 1).c_str());
}

inline bool on_screen(const std::string& text) {
    return headless_screen().find(text) != std::string::npos;
}

// The next key wait shows an error or verify box with this text; key closes it.
inline void expect_box(const std::string& text, int key = KEY_ENTER) {
    headless_then([text] {
        EXPECT_TRUE(on_screen(text)) << "missing: " << text << "\n" << headless_screen();
    });
    headless_keys({key});
}

// A refused value: the box, then a step where the field is edited again (a
// refusal flushes the keyboard; keys after a step are not typed ahead).
inline void expect_refusal(
    const std::string& text, std::function<void()> then = [] {}) {
    expect_box(text);
    headless_then(std::move(then));
}

// Types a value into the field being edited and goes on with Enter.
inline void type_field(const char* text) {
    headless_type(text);
    headless_keys({KEY_ENTER});
}

}  // namespace mt
