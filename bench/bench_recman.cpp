// bench_recman: the record manager against two references doing the same
// logical work with prepared statements, the same tables and indexes and the
// same cache:
//   raw   raw SQLite in the same file layout: one database file a data file,
//         attached to one connection, rollback journal, synchronous FULL --
//         the record manager's own overhead;
//   one   the same tables in a single database file in WAL mode,
//         synchronous FULL -- the price of keeping one file a data file.
//
// PRODUCT.MST: 100,000 records of 620 bytes (380-byte fixed part and five
// cost layers), four keys: item code (unique), description (duplicates),
// group code + item code, warehouse + item code. STKCARD.MST: 100,000 stock
// cards of 0 to 200 entries, key item code. The references read inside
// explicit read transactions, as a careful program would; the record manager
// shares its implicit one.
//
// Every figure is taken in 5 runs, the three sides interleaved in each run in
// turning order: time per operation as median [min-max], the ratios
// recman / raw and recman / one as the median [min-max] of the per-run
// ratios, and for durable writes the fsyncs per commit. Goals: recman / raw
// at most 1.2 for every operation, the Get Next scan above 250,000 records a
// second, and a transaction that changes one file, with as many files open
// as a process may have, no more fsyncs than a lone write. A missed goal
// exits 1.
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "bench/bench_fsync.h"
#include "platform/recman/recman.h"

namespace {

using bench::Figure;
using bench::RUNS;

const int RECORDS = 100000;
const int LOOKUPS = 20000;  // a run
const int DURABLE = 200;    // durable updates a run
const int BATCHED = 2000;   // updates in one transaction, a run
const int POSTINGS = 10;    // documents of 20 lines, a run
const int LINES = 20;
const int PRODUCT_LEN = 620;
const int CARD_HEADER = 31;  // a stock card: its header, then 31 bytes an entry
const int CARD_ENTRY = 31;
const int CARD_MAX = 200;
const int EXTRA_FILES = RM_MAX_OPEN_FILES - 2;  // beside the two: as many as may be open

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

void die(const char* what) {
    fprintf(stderr, "bench_recman: %s\n", what);
    exit(1);
}

// ---- Records -----------------------------------------------------------------

std::string code_of(int i) {
    char c[17];
    snprintf(c, sizeof c, "IT%08d", i);
    return c;
}

void put_text(uint8_t* rec, int off, int width, const std::string& text) {
    memset(rec + off, 0, width);
    memcpy(rec + off, text.data(), std::min<size_t>(text.size(), width - 1));
}

std::vector<uint8_t> product(int i, std::mt19937& rng) {
    std::vector<uint8_t> r(PRODUCT_LEN, 0);
    put_text(r.data(), 0, 17, code_of(i));
    put_text(r.data(), 17, 41, "ITEM DESCRIPTION " + std::to_string(rng() % 5000));
    put_text(r.data(), 58, 11, "GRP" + std::to_string(rng() % 50));
    put_text(r.data(), 69, 16, "PIECES");
    put_text(r.data(), 85, 15, "12.50");
    put_text(r.data(), 176, 16, "WH" + std::to_string(rng() % 10));
    for (int off = 196; off < 380; off += 19) put_text(r.data(), off, 14, "0.00");
    for (int layer = 0; layer < 5; layer++) put_text(r.data(), 380 + 48 * layer, 9, "93/01/15");
    return r;
}

// 0 to 200 entries, spread over the items.
int card_entries(int i) { return int((unsigned(i) * 2654435761u >> 8) % (CARD_MAX + 1)); }

std::vector<uint8_t> card(int i) {
    std::vector<uint8_t> r(CARD_HEADER + CARD_ENTRY * card_entries(i), 0);
    put_text(r.data(), 0, 17, code_of(i));
    put_text(r.data(), 17, 14, "10.00");
    return r;
}

// A changed quantity, as a posting writes it.
void touch(uint8_t* rec, int n) { put_text(rec, 143, 14, std::to_string(n) + ".00"); }

// ---- Keys: as the record manager derives them ------------------------------

struct Seg {
    int pos, len;
};
const std::vector<std::vector<Seg>> PRODUCT_KEYS = {
    {{1, 17}}, {{18, 41}}, {{59, 11}, {1, 17}}, {{177, 16}, {1, 17}}};
const std::vector<std::vector<Seg>> CARD_KEYS = {{{1, 17}}};

std::string key_value(const uint8_t* rec, const std::vector<Seg>& segs) {
    std::string k;
    for (const Seg& s : segs) k.append(reinterpret_cast<const char*>(rec) + s.pos - 1, s.len);
    return k;
}

// ---- The record manager side --------------------------------------------------

struct RmFile {
    uint8_t pb[POS_BLOCK_SIZE] = {};
    std::vector<uint8_t> buf = std::vector<uint8_t>(8192);
    uint16_t len = 0;
    uint8_t key[KEY_BUF_SIZE] = {};

    int call(int op, int key_num = 0) {
        return recman_call(op, pb, buf.data(), &len, key, key_num);
    }
};

uint16_t no_len = 0;
int tran(int op) { return recman_call(op, nullptr, nullptr, &no_len, nullptr, 0); }

void rm_create(const char* name, int rec_len, const std::vector<std::vector<Seg>>& keys) {
    uint8_t block[224] = {};
    auto put = [&](int off, int v) {
        block[off] = uint8_t(v);
        block[off + 1] = uint8_t(v >> 8);
    };
    put(0, rec_len);
    put(2, 2560);
    put(4, int(keys.size()));
    put(10, 1);  // variable length
    int n = 0;
    for (size_t k = 0; k < keys.size(); k++) {
        for (size_t s = 0; s < keys[k].size(); s++) {
            n++;
            int flags = (k == 0 ? 0 : 1) | 2 | (s + 1 < keys[k].size() ? 16 : 0);
            put(16 * n, keys[k][s].pos);
            put(16 * n + 2, keys[k][s].len);
            put(16 * n + 4, flags);
        }
    }
    uint8_t pb[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = {};
    strcpy(key, name);
    uint16_t len = uint16_t(16 * (1 + n));
    if (recman_call(B_CREATE, pb, block, &len, key, 0) != 0) die("create");
}

void rm_open(RmFile& f, const char* name) {
    memset(f.key, 0, sizeof f.key);
    strcpy(reinterpret_cast<char*>(f.key), name);
    if (f.call(B_OPEN) != 0) die("open");
}

void rm_insert(RmFile& f, const std::vector<uint8_t>& rec) {
    memcpy(f.buf.data(), rec.data(), rec.size());
    f.len = uint16_t(rec.size());
    if (f.call(B_INSERT) != 0) die("insert");
}

void rm_get_equal(RmFile& f, const std::string& code) {
    memset(f.key, 0, 17);
    memcpy(f.key, code.data(), std::min<size_t>(code.size(), 17));
    f.len = uint16_t(f.buf.size());
    if (f.call(B_GET_EQUAL) != 0) die("get equal");
}

void rm_get_direct(RmFile& f, uint32_t pos) {
    memcpy(f.buf.data(), &pos, 4);
    f.len = uint16_t(f.buf.size());
    if (f.call(B_GET_DIRECT) != 0) die("get direct");
}

void rm_update(RmFile& f) {
    if (f.call(B_UPDATE) != 0) die("update");
}

// ---- The references ----------------------------------------------------------

struct Raw {
    bool one = false;  // all tables in one database file
    sqlite3* db = nullptr;
    sqlite3_stmt* insert_p = nullptr;
    sqlite3_stmt* insert_s = nullptr;
    sqlite3_stmt* by_code_p = nullptr;
    sqlite3_stmt* by_code_s = nullptr;
    sqlite3_stmt* by_id_p = nullptr;
    sqlite3_stmt* update_p = nullptr;
    sqlite3_stmt* update_s = nullptr;
    sqlite3_stmt* scan_k1 = nullptr;
};

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "bench_recman: %s: %s\n", sql, err ? err : "?");
        exit(1);
    }
}

// The statement with every {p} and {s} replaced by the schema of the product
// and card tables.
std::string schema_sql(const Raw& r, std::string sql) {
    for (const char* tag : {"{p}", "{s}"}) {
        const char* name = r.one ? "main" : tag[1] == 'p' ? "p" : "s";
        for (size_t at; (at = sql.find(tag)) != std::string::npos;) sql.replace(at, 3, name);
    }
    return sql;
}

sqlite3_stmt* prep(Raw& r, const char* text) {
    std::string sql = schema_sql(r, text);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(r.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK)
        die(sqlite3_errmsg(r.db));
    return st;
}

void step_done(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) die(sqlite3_errmsg(sqlite3_db_handle(st)));
    sqlite3_reset(st);
}

// tag names the files: raw.TAG.main, raw.TAG.product, raw.TAG.card, or
// one.TAG.db for the single file.
void raw_open(Raw& r, bool one, const std::string& tag) {
    r.one = one;
    std::string main_file = one ? "./one." + tag + ".db" : "./raw." + tag + ".main";
    std::string p_file = "./raw." + tag + ".product", s_file = "./raw." + tag + ".card";
    unlink(main_file.c_str());
    if (!one)
        for (const std::string& f : {p_file, s_file}) unlink(f.c_str());
    // Single-threaded, as the record manager opens its connection.
    if (sqlite3_open_v2(main_file.c_str(), &r.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        die("raw open");
    if (one) {
        exec(r.db,
             "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA cache_size = -131072;");
    } else {
        // A main database beside the files, so that commits over both are atomic.
        std::string attach = "ATTACH '" + p_file + "' AS p; ATTACH '" + s_file + "' AS s";
        exec(r.db, attach.c_str());
        exec(r.db,
             "PRAGMA p.journal_mode = DELETE; PRAGMA s.journal_mode = DELETE;"
             "PRAGMA p.synchronous = FULL; PRAGMA s.synchronous = FULL;"
             "PRAGMA p.cache_size = -65536; PRAGMA s.cache_size = -65536;");
    }
    exec(r.db,
         schema_sql(r,
                    "CREATE TABLE {p}.product(id INTEGER PRIMARY KEY, k0 BLOB NOT NULL, k1 BLOB "
                    "NOT NULL, s1 INTEGER NOT NULL, k2 BLOB NOT NULL, s2 INTEGER NOT NULL, k3 "
                    "BLOB NOT NULL, s3 INTEGER NOT NULL, data BLOB NOT NULL);"
                    "CREATE UNIQUE INDEX {p}.product_k0 ON product(k0);"
                    "CREATE INDEX {p}.product_k1 ON product(k1, s1);"
                    "CREATE INDEX {p}.product_k2 ON product(k2, s2);"
                    "CREATE INDEX {p}.product_k3 ON product(k3, s3);"
                    "CREATE TABLE {s}.card(id INTEGER PRIMARY KEY, k0 BLOB NOT NULL, data BLOB "
                    "NOT NULL);"
                    "CREATE UNIQUE INDEX {s}.card_k0 ON card(k0);")
             .c_str());
    r.insert_p = prep(r, "INSERT INTO {p}.product VALUES(?1, ?2, ?3, ?1, ?4, ?1, ?5, ?1, ?6)");
    r.insert_s = prep(r, "INSERT INTO {s}.card VALUES(?1, ?2, ?3)");
    r.by_code_p = prep(r, "SELECT id, data FROM {p}.product WHERE k0 = ?1");
    r.by_code_s = prep(r, "SELECT id, data FROM {s}.card WHERE k0 = ?1");
    r.by_id_p = prep(r, "SELECT data FROM {p}.product WHERE id = ?1");
    r.update_p = prep(r, "UPDATE {p}.product SET data = ?2 WHERE id = ?1");
    r.update_s = prep(r, "UPDATE {s}.card SET data = ?2 WHERE id = ?1");
    r.scan_k1 = prep(r, "SELECT data FROM {p}.product ORDER BY k1, s1");
}

void raw_close(Raw& r) {
    for (auto* st : {r.insert_p, r.insert_s, r.by_code_p, r.by_code_s, r.by_id_p, r.update_p,
                     r.update_s, r.scan_k1})
        sqlite3_finalize(st);
    sqlite3_close(r.db);
    bool one = r.one;
    r = Raw{};
    r.one = one;
}

// Reads a row's data into buf; returns its id.
int64_t raw_fetch(sqlite3_stmt* st, uint8_t* buf, int id_col, int data_col) {
    if (sqlite3_step(st) != SQLITE_ROW) die("raw fetch");
    int64_t id = id_col >= 0 ? sqlite3_column_int64(st, id_col) : 0;
    memcpy(buf, sqlite3_column_blob(st, data_col), sqlite3_column_bytes(st, data_col));
    sqlite3_reset(st);
    return id;
}

// ---- Runs and report -------------------------------------------------------------

enum Side { OURS, RAW, ONE, SIDES };

// One operation's figures: time per operation and fsyncs per commit of
// each side, and the per-run ratios.
struct Row {
    Figure time[SIDES], syncs[SIDES], vs_raw, vs_one;
};

// Runs body(side, run) for RUNS runs, the sides in turning order within a
// run, so that a machine getting busier or quieter weighs on all alike.
// count: operations a run; commits: durable commits a run (0: no fsyncs shown).
template <class Body>
Row measure(int count, int commits, Body body) {
    Row row;
    for (int run = 0; run < RUNS; run++) {
        double t[SIDES];
        for (int k = 0; k < SIDES; k++) {
            int side = (run + k) % SIDES;
            long s0 = bench::fsync_count;
            double t0 = now();
            body(side, run);
            t[side] = now() - t0;
            row.time[side].add(t[side] / count);
            if (commits) row.syncs[side].add(double(bench::fsync_count - s0) / commits);
        }
        row.vs_raw.add(t[OURS] / t[RAW]);
        row.vs_one.add(t[OURS] / t[ONE]);
    }
    return row;
}

std::vector<std::pair<const char*, Row>> rows;

void report(const char* what, const Row& r, bool synced) {
    rows.push_back({what, r});
    printf("%s\n", what);
    const char* names[SIDES] = {"recman", "raw SQLite, same files", "one SQLite file (WAL)"};
    for (int k = 0; k < SIDES; k++) {
        printf("    %-24s %28s us", names[k], bench::span(r.time[k], "%.2f", 1e6).c_str());
        if (synced) printf("  %s fsyncs a commit", bench::span(r.syncs[k], "%.1f").c_str());
        printf("\n");
    }
    printf("    ratio recman / raw %26s    recman / one %s\n", bench::span(r.vs_raw).c_str(),
           bench::span(r.vs_one).c_str());
    fflush(stdout);
}

}  // namespace

int main() {
    char dir[] = "/tmp/bench-recman-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) die("temporary directory");
    printf(
        "bench_recman in %s: %d products of %d bytes, %d stock cards of 0-%d entries, "
        "SQLite %s\n",
        dir, RECORDS, PRODUCT_LEN, RECORDS, CARD_MAX, sqlite3_libversion());
    printf("time per operation, median [min-max] of %d runs\n", RUNS);

    std::vector<int> order(RECORDS);
    for (int i = 0; i < RECORDS; i++) order[i] = i;
    std::mt19937 shuffle(1);
    std::shuffle(order.begin(), order.end(), shuffle);

    // Bulk insert in one transaction, each run into new files; the last
    // run's files are the ones measured from then on.
    RmFile prod;
    Raw raw[SIDES];
    raw[ONE].one = true;
    std::string prev_name;
    auto raw_insert_all = [&](Raw& r) {
        std::mt19937 gen(2);
        exec(r.db, "BEGIN");
        int64_t id = 0;
        for (int i : order) {
            std::vector<uint8_t> rec = product(i, gen);
            std::string k[4];
            for (int n = 0; n < 4; n++) k[n] = key_value(rec.data(), PRODUCT_KEYS[n]);
            sqlite3_bind_int64(r.insert_p, 1, ++id);
            for (int n = 0; n < 4; n++)
                sqlite3_bind_blob(r.insert_p, 2 + n, k[n].data(), int(k[n].size()), SQLITE_STATIC);
            sqlite3_bind_blob(r.insert_p, 6, rec.data(), int(rec.size()), SQLITE_STATIC);
            step_done(r.insert_p);
        }
        exec(r.db, "COMMIT");
    };
    Row row = measure(RECORDS, 0, [&](int side, int run) {
        std::string tag = std::to_string(run);
        if (side == OURS) {
            if (run > 0) {
                if (prod.call(B_CLOSE)) die("close");
                unlink(prev_name.c_str());
            }
            prev_name = "P" + tag + ".MST";
            rm_create(prev_name.c_str(), 380, PRODUCT_KEYS);
            rm_open(prod, prev_name.c_str());
            std::mt19937 gen(2);
            if (tran(B_BEGIN_TRAN)) die("begin");
            for (int i : order) rm_insert(prod, product(i, gen));
            if (tran(B_END_TRAN)) die("end");
            return;
        }
        Raw& r = raw[side];
        if (run > 0) {
            raw_close(r);
            std::string old = std::to_string(run - 1);
            std::vector<std::string> files = {"raw." + old + ".main", "raw." + old + ".product",
                                              "raw." + old + ".card"};
            if (side == ONE) files = {"one." + old + ".db"};
            for (const std::string& f : files) unlink(f.c_str());
        }
        raw_open(r, side == ONE, tag);
        raw_insert_all(r);
    });
    report("bulk insert, one transaction", row, false);

    // The stock cards, not timed.
    rm_create("STKCARD.MST", CARD_HEADER, CARD_KEYS);
    RmFile cards;
    rm_open(cards, "STKCARD.MST");
    if (tran(B_BEGIN_TRAN)) die("begin");
    for (int i = 0; i < RECORDS; i++) rm_insert(cards, card(i));
    if (tran(B_END_TRAN)) die("end");
    for (int side : {RAW, ONE}) {
        Raw& r = raw[side];
        exec(r.db, "BEGIN");
        for (int i = 0; i < RECORDS; i++) {
            std::vector<uint8_t> rec = card(i);
            std::string k = key_value(rec.data(), CARD_KEYS[0]);
            sqlite3_bind_int64(r.insert_s, 1, i + 1);
            sqlite3_bind_blob(r.insert_s, 2, k.data(), int(k.size()), SQLITE_STATIC);
            sqlite3_bind_blob(r.insert_s, 3, rec.data(), int(rec.size()), SQLITE_STATIC);
            step_done(r.insert_s);
        }
        exec(r.db, "COMMIT");
    }

    // Random Get Equal on key 0, a different slice each run.
    std::vector<std::string> probe_key(LOOKUPS * RUNS);
    std::mt19937 pick(3);
    for (std::string& k : probe_key) {
        k = code_of(int(pick() % RECORDS));
        k.resize(17, '\0');
    }
    row = measure(LOOKUPS, 0, [&](int side, int run) {
        int from = run * LOOKUPS, to = from + LOOKUPS;
        if (side == OURS) {
            for (int i = from; i < to; i++) rm_get_equal(prod, probe_key[i]);
            recman_idle();
            return;
        }
        Raw& r = raw[side];
        exec(r.db, "BEGIN");
        uint8_t buf[PRODUCT_LEN];
        for (int i = from; i < to; i++) {
            sqlite3_bind_blob(r.by_code_p, 1, probe_key[i].data(), 17, SQLITE_STATIC);
            raw_fetch(r.by_code_p, buf, 0, 1);
        }
        exec(r.db, "COMMIT");
    });
    report("Get Equal key 0, random", row, false);

    // A full scan on key 1.
    row = measure(RECORDS, 0, [&](int side, int) {
        int seen = 0;
        if (side == OURS) {
            prod.len = uint16_t(prod.buf.size());
            int status = prod.call(B_GET_FIRST, 1);
            while (status == 0) {
                seen++;
                prod.len = uint16_t(prod.buf.size());
                status = prod.call(B_GET_NEXT, 1);
            }
            recman_idle();
            if (status != BS_END_OF_FILE || seen != RECORDS) die("scan");
            return;
        }
        Raw& r = raw[side];
        exec(r.db, "BEGIN");
        uint8_t buf[PRODUCT_LEN];
        while (sqlite3_step(r.scan_k1) == SQLITE_ROW) {
            memcpy(buf, sqlite3_column_blob(r.scan_k1, 0), sqlite3_column_bytes(r.scan_k1, 0));
            seen++;
        }
        sqlite3_reset(r.scan_k1);
        exec(r.db, "COMMIT");
        if (seen != RECORDS) die("raw scan");
    });
    report("Get Next scan, key 1", row, false);
    double scan_rate = 1 / row.time[OURS].median();

    // Update by position: the positions of random records first (the ids are
    // the same in both references).
    const int UPDATES = BATCHED;
    std::vector<uint32_t> pos(UPDATES);
    std::vector<int64_t> raw_id(UPDATES);
    for (int i = 0; i < UPDATES; i++) {
        rm_get_equal(prod, probe_key[i]);
        uint16_t len = 4;
        if (recman_call(B_GET_POSITION, prod.pb, &pos[i], &len, prod.key, 0)) die("position");
        sqlite3_bind_blob(raw[RAW].by_code_p, 1, probe_key[i].data(), 17, SQLITE_STATIC);
        uint8_t buf[PRODUCT_LEN];
        raw_id[i] = raw_fetch(raw[RAW].by_code_p, buf, 0, 1);
    }
    recman_idle();

    auto updates = [&](int side, int from, int to, int base) {
        uint8_t buf[PRODUCT_LEN];
        for (int i = from; i < to; i++) {
            if (side == OURS) {
                rm_get_direct(prod, pos[i]);
                touch(prod.buf.data(), base + i);
                rm_update(prod);
                continue;
            }
            Raw& r = raw[side];
            sqlite3_bind_int64(r.by_id_p, 1, raw_id[i]);
            raw_fetch(r.by_id_p, buf, -1, 0);
            touch(buf, base + i);
            sqlite3_bind_int64(r.update_p, 1, raw_id[i]);
            sqlite3_bind_blob(r.update_p, 2, buf, PRODUCT_LEN, SQLITE_STATIC);
            step_done(r.update_p);
        }
    };
    row = measure(DURABLE, DURABLE, [&](int side, int run) {
        updates(side, run * DURABLE % UPDATES, run * DURABLE % UPDATES + DURABLE, 1 + run);
    });
    report("Update by position, each durable", row, true);
    if (row.syncs[OURS].median() < 1) die("the fsync counter saw no fsync");

    row = measure(BATCHED, 1, [&](int side, int run) {
        if (side == OURS) {
            if (tran(B_BEGIN_TRAN)) die("begin");
        } else {
            exec(raw[side].db, "BEGIN");
        }
        updates(side, 0, BATCHED, 20000 * (run + 1));
        if (side == OURS) {
            if (tran(B_END_TRAN)) die("end");
        } else {
            exec(raw[side].db, "COMMIT");
        }
    });
    report("Update by position, one transaction", row, true);

    // Document posting: 20 lines, each a product and its stock card.
    std::vector<std::string> line_key(RUNS * POSTINGS * LINES);
    for (std::string& k : line_key) {
        k = code_of(int(pick() % RECORDS));
        k.resize(17, '\0');
    }
    row = measure(POSTINGS, POSTINGS, [&](int side, int run) {
        for (int d = run * POSTINGS; d < (run + 1) * POSTINGS; d++) {
            if (side == OURS) {
                if (tran(B_BEGIN_TRAN)) die("begin");
                for (int l = 0; l < LINES; l++) {
                    rm_get_equal(prod, line_key[d * LINES + l]);
                    touch(prod.buf.data(), d);
                    rm_update(prod);
                }
                for (int l = 0; l < LINES; l++) {
                    rm_get_equal(cards, line_key[d * LINES + l]);
                    put_text(cards.buf.data(), 17, 14, std::to_string(d) + ".00");
                    rm_update(cards);
                }
                if (tran(B_END_TRAN)) die("end");
                continue;
            }
            Raw& r = raw[side];
            exec(r.db, "BEGIN");
            static uint8_t buf[CARD_HEADER + CARD_ENTRY * CARD_MAX];
            for (int l = 0; l < LINES; l++) {
                sqlite3_bind_blob(r.by_code_p, 1, line_key[d * LINES + l].data(), 17,
                                  SQLITE_STATIC);
                int64_t rid = raw_fetch(r.by_code_p, buf, 0, 1);
                touch(buf, d);
                sqlite3_bind_int64(r.update_p, 1, rid);
                sqlite3_bind_blob(r.update_p, 2, buf, PRODUCT_LEN, SQLITE_STATIC);
                step_done(r.update_p);
            }
            for (int l = 0; l < LINES; l++) {
                sqlite3_bind_blob(r.by_code_s, 1, line_key[d * LINES + l].data(), 17,
                                  SQLITE_STATIC);
                if (sqlite3_step(r.by_code_s) != SQLITE_ROW) die("raw card");
                int64_t rid = sqlite3_column_int64(r.by_code_s, 0);
                int len = sqlite3_column_bytes(r.by_code_s, 1);
                memcpy(buf, sqlite3_column_blob(r.by_code_s, 1), len);
                sqlite3_reset(r.by_code_s);
                put_text(buf, 17, 14, std::to_string(d) + ".00");
                sqlite3_bind_int64(r.update_s, 1, rid);
                sqlite3_bind_blob(r.update_s, 2, buf, len, SQLITE_STATIC);
                step_done(r.update_s);
            }
            exec(r.db, "COMMIT");
        }
    });
    report("20-line posting over two files, durable", row, true);

    // A transaction that changes one file, with ten files open (the most a
    // process may have), against
    // a lone durable write of the same record (the record manager alone).
    std::vector<RmFile> extra(EXTRA_FILES);
    for (int n = 0; n < EXTRA_FILES; n++) {
        std::string name = "EXTRA" + std::to_string(n) + ".DAT";
        rm_create(name.c_str(), 31, CARD_KEYS);
        rm_open(extra[n], name.c_str());
        rm_insert(extra[n], card(n));
    }
    Figure lone_t, lone_s, tran_t, tran_s;
    const int ONE_FILE = 20;
    for (int run = 0; run < RUNS; run++) {
        for (int k = 0; k < 2; k++) {
            bool in_tran = (run + k) % 2;
            long s0 = bench::fsync_count;
            double t0 = now();
            for (int i = 0; i < ONE_FILE; i++) {
                if (in_tran && tran(B_BEGIN_TRAN)) die("begin");
                rm_get_direct(prod, pos[i]);
                touch(prod.buf.data(),
                      90000 + run * 100 + (in_tran ? 50 : 0) + i);  // a change each time
                rm_update(prod);
                if (in_tran && tran(B_END_TRAN)) die("end");
            }
            double t = (now() - t0) / ONE_FILE;
            double syncs = double(bench::fsync_count - s0) / ONE_FILE;
            (in_tran ? tran_t : lone_t).add(t);
            (in_tran ? tran_s : lone_s).add(syncs);
        }
    }
    printf("one-record write, %d files open (recman)\n", RM_MAX_OPEN_FILES);
    printf("    %-24s %28s us  %s fsyncs a commit\n", "lone durable write",
           bench::span(lone_t, "%.2f", 1e6).c_str(), bench::span(lone_s, "%.1f").c_str());
    printf("    %-24s %28s us  %s fsyncs a commit\n", "Begin, Update, End",
           bench::span(tran_t, "%.2f", 1e6).c_str(), bench::span(tran_s, "%.1f").c_str());

    printf("Get Next scan: %.0f records a second\n", scan_rate);
    bench::goal(scan_rate > 250000, "Get Next scan above 250000 records a second");
    bench::goal(tran_s.median() <= lone_s.median(),
                "a transaction that changes one file with %d files open: %.1f fsyncs, a lone "
                "write %.1f",
                RM_MAX_OPEN_FILES, tran_s.median(), lone_s.median());
    for (const auto& [what, r] : rows)
        bench::goal(r.vs_raw.median() <= 1.2, "%s: recman / raw SQLite %.2f, at most 1.2", what,
                    r.vs_raw.median());

    for (RmFile& f : extra)
        if (f.call(B_CLOSE)) die("close");
    if (prod.call(B_CLOSE) || cards.call(B_CLOSE)) die("close");
    raw_close(raw[RAW]);
    raw_close(raw[ONE]);
    std::string cleanup = std::string("rm -rf ") + dir;
    if (system(cleanup.c_str()) != 0) return 1;
    return bench::goals_status();
}
