// Shared by the benchmarks that run the program's own operations over large
// generated files: a clock, the peak memory, a terminal that shows nothing
// (and fails when a key is awaited), and the generated items with their
// stock cards.
#pragma once

#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "platform/backend.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "records/layouts/product.h"
#include "stock/stock.h"

namespace bench {

inline double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

inline long peak_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The private (not file-backed) memory of the process now, in KiB: what it
// holds itself, without the pages of files it maps.
inline long private_memory_kib() {
    long kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "RssAnon:", 8) == 0) kib = std::atol(line + 8);
        std::fclose(f);
    }
    return kib;
}

[[noreturn]] inline void die(const char* what, int status) {
    std::fprintf(stderr, "bench: %s (status %d)\n", what, status);
    std::exit(1);
}

// No screen, no keys: an operation that asked for one would be a failure.
class NullTerminal : public Terminal {
   public:
    void present(const ScreenImage&) override {}
    int read_key(int) override { die("a key was awaited", 0); }
    void bell() override {}
    bool has_colour() override { return true; }
    uint8_t lock_state(uint8_t* known) override { return *known = 0; }
    void suspend() override {}
    void resume() override {}
    int run_shell() override { return -1; }
    void close() override {}
};

inline int open_file(DbFile* f, const char* name) {
    std::strcpy(static_cast<char*>(f->key_buf), name);
    return db_call(B_OPEN, f);
}

inline int tran(int op) {
    uint16_t len = 0;
    return btrieve_call(op, nullptr, nullptr, &len, nullptr, 0);
}

// Creates PRODUCT.MST and STKCARD.MST in the current directory (or, with
// create false, adds to the files there) and opens them: n items
// IT00000000.. in 20 groups and 7 warehouses, item i with i % 6 cost layers
// and the period's figures; its card holds entries(i) entries.
inline void build_items(int n, int (*entries)(int), bool create = true) {
    if (create)
        for (int f : {FS_PRODUCT, FS_STKCARD})
            if (create_file(&file_specs[f]) != 0) die("create", f);
    if (open_file(&product_file, "PRODUCT.MST") || open_file(&stock_file, "STKCARD.MST"))
        die("open", 0);
    srand(7);
    for (int i = 0; i < n; i++) {
        if (i % 10000 == 0 && tran(B_BEGIN_TRAN) != 0) die("begin", 0);
        ProductRecord& p = product_rec;
        std::memset(&p, 0, sizeof p);
        std::snprintf(p.code, sizeof p.code, "IT%08d      ", i);
        std::snprintf(p.description, sizeof p.description, "Item number %d", (i * 7919) % n);
        std::snprintf(p.group, sizeof p.group, "GROUP%02d   ", i % 20);
        std::snprintf(p.unit, sizeof p.unit, "PCS");
        std::snprintf(p.price, sizeof p.price, "%.2f", 1.0 + i % 500);
        std::snprintf(p.min_qty, sizeof p.min_qty, "%.2f", double(i % 13));
        std::snprintf(p.max_qty, sizeof p.max_qty, "%.2f", double(20 + i % 17));
        std::snprintf(p.begin_qty, sizeof p.begin_qty, "%.2f", double(i % 9));
        std::snprintf(p.begin_value, sizeof p.begin_value, "%.2f", double(i % 90));
        std::snprintf(p.warehouse, sizeof p.warehouse, "STORE%d         ", i % 7);
        for (int k = 0; k < MV_KINDS; k++) {
            MovementTotal& t = p.totals[k];
            std::snprintf(t.quantity, sizeof t.quantity, "%.2f", double(rand() % 10));
            std::snprintf(t.value, sizeof t.value, "%.2f", double(rand() % 1000));
        }
        std::snprintf(p.cogs, sizeof p.cogs, "%.2f", double(rand() % 800));
        int layers = i % 6;
        for (int l = 0; l < layers; l++) {
            CostLayer& c = p.layers[l];
            std::snprintf(c.date, sizeof c.date, "93/01/%02d", l + 1);
            std::snprintf(c.document, sizeof c.document, "%06d", l);
            std::snprintf(c.quantity, sizeof c.quantity, "%.2f", double(1 + rand() % 20));
            std::snprintf(c.unit_cost, sizeof c.unit_cost, "%.4f", 0.5 + rand() % 100);
        }
        product_layers = layers;
        product_len = uint16_t(PR_FIXED_LEN + PR_LAYER_LEN * layers);
        product_file.key_num = 0;
        if (int st = db_call(B_INSERT, &product_file)) die("insert item", st);
        std::memset(&stock_card, 0, sizeof stock_card);
        std::memcpy(stock_card.code, p.code, sizeof stock_card.code);
        std::memcpy(stock_card.balance, p.begin_qty, sizeof stock_card.balance);
        int count = entries(i);
        for (int e = 0; e < count; e++) {
            StockEntry& s = stock_card.entries[e];
            std::snprintf(s.date, sizeof s.date, "93/02/%02d", 1 + e % 28);
            std::snprintf(s.document, sizeof s.document, "%06d", e);
            std::snprintf(s.quantity, sizeof s.quantity, "%.2f", 1.0 + e % 5);
            s.direction = uint8_t(e % 2);
        }
        stock_card_len = uint16_t(SC_HEADER_LEN + SC_ENTRY_LEN * count);
        if (int st = db_call(B_INSERT, &stock_file)) die("insert card", st);
        if (i % 10000 == 9999 || i == n - 1)
            if (tran(B_END_TRAN) != 0) die("end", 0);
    }
}

}  // namespace bench
