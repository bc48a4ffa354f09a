// bench_recman: the record manager against raw SQLite doing the same logical
// work with prepared statements, the same tables and indexes, the same
// journal mode (rollback journal, synchronous FULL) and the same cache.
//
// PRODUCT.MST: 100,000 records of 620 bytes (380-byte fixed part and five
// cost layers), four keys: item code (unique), description (duplicates),
// group code + item code, warehouse + item code. STKCARD.MST: 100,000 stock
// cards, key item code. Raw SQLite reads inside explicit read transactions,
// as a careful program would; the record manager shares its implicit one.
//
// Prints, for each operation, the time per operation on both sides and
// their ratio (record manager / raw SQLite); goal: every ratio at most 1.3
// and the Get Next scan above 250,000 records a second.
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

#include "platform/recman/recman.h"

namespace {

const int RECORDS = 100000;
const int LOOKUPS = 100000;
const int UPDATES = 10000;
const int POSTINGS = 100;  // documents of 20 lines
const int LINES = 20;
const int PRODUCT_LEN = 620;
const int CARD_LEN = 200;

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

std::vector<uint8_t> card(int i) {
    std::vector<uint8_t> r(CARD_LEN, 0);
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
    std::vector<uint8_t> buf = std::vector<uint8_t>(4096);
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

// ---- The raw SQLite side ------------------------------------------------------

struct Raw {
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

sqlite3_stmt* prep(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        die(sqlite3_errmsg(db));
    return st;
}

void step_done(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) die("raw step");
    sqlite3_reset(st);
}

void raw_open(Raw& r, const std::string& product_file, const std::string& card_file) {
    unlink(product_file.c_str());
    unlink(card_file.c_str());
    // A main database beside the files, so that commits over both are atomic.
    // Single-threaded, as the record manager opens its connection.
    if (sqlite3_open_v2("./raw.main", &r.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        die("raw open");
    std::string attach = "ATTACH './" + product_file + "' AS p; ATTACH './" + card_file + "' AS s";
    exec(r.db, attach.c_str());
    exec(r.db,
         "PRAGMA p.journal_mode = DELETE; PRAGMA s.journal_mode = DELETE;"
         "PRAGMA p.synchronous = FULL; PRAGMA s.synchronous = FULL;"
         "PRAGMA p.cache_size = -65536; PRAGMA s.cache_size = -65536;");
    exec(r.db,
         "CREATE TABLE p.product(id INTEGER PRIMARY KEY, k0 BLOB NOT NULL, k1 BLOB NOT NULL, "
         "s1 INTEGER NOT NULL, k2 BLOB NOT NULL, s2 INTEGER NOT NULL, k3 BLOB NOT NULL, "
         "s3 INTEGER NOT NULL, data BLOB NOT NULL);"
         "CREATE UNIQUE INDEX p.product_k0 ON product(k0);"
         "CREATE INDEX p.product_k1 ON product(k1, s1);"
         "CREATE INDEX p.product_k2 ON product(k2, s2);"
         "CREATE INDEX p.product_k3 ON product(k3, s3);"
         "CREATE TABLE s.card(id INTEGER PRIMARY KEY, k0 BLOB NOT NULL, data BLOB NOT NULL);"
         "CREATE UNIQUE INDEX s.card_k0 ON card(k0);");
    r.insert_p = prep(r.db, "INSERT INTO p.product VALUES(?1, ?2, ?3, ?1, ?4, ?1, ?5, ?1, ?6)");
    r.insert_s = prep(r.db, "INSERT INTO s.card VALUES(?1, ?2, ?3)");
    r.by_code_p = prep(r.db, "SELECT id, data FROM p.product WHERE k0 = ?1");
    r.by_code_s = prep(r.db, "SELECT id, data FROM s.card WHERE k0 = ?1");
    r.by_id_p = prep(r.db, "SELECT data FROM p.product WHERE id = ?1");
    r.update_p = prep(r.db, "UPDATE p.product SET data = ?2 WHERE id = ?1");
    r.update_s = prep(r.db, "UPDATE s.card SET data = ?2 WHERE id = ?1");
    r.scan_k1 = prep(r.db, "SELECT data FROM p.product ORDER BY k1, s1");
}

void raw_close(Raw& r) {
    for (auto* st : {r.insert_p, r.insert_s, r.by_code_p, r.by_code_s, r.by_id_p, r.update_p,
                     r.update_s, r.scan_k1})
        sqlite3_finalize(st);
    sqlite3_close(r.db);
    r = Raw{};
}

// Reads a row's data into buf; returns its id.
int64_t raw_fetch(sqlite3_stmt* st, uint8_t* buf, int id_col, int data_col) {
    if (sqlite3_step(st) != SQLITE_ROW) die("raw fetch");
    int64_t id = id_col >= 0 ? sqlite3_column_int64(st, id_col) : 0;
    memcpy(buf, sqlite3_column_blob(st, data_col), sqlite3_column_bytes(st, data_col));
    sqlite3_reset(st);
    return id;
}

// ---- Report -----------------------------------------------------------------------

struct Row {
    const char* what;
    int count;
    double ours, raw;
};
std::vector<Row> rows;

void report(const char* what, int count, double ours, double raw) {
    rows.push_back({what, count, ours, raw});
    printf("%-44s %10.2f us %10.2f us   %5.2f\n", what, ours / count * 1e6, raw / count * 1e6,
           ours / raw);
    fflush(stdout);
}

// Runs n rounds of both sides, alternating which goes first, so that a
// machine getting busier or quieter weighs on both alike; total times.
struct Pair {
    double ours = 0, raw = 0;
};
template <class Ours, class RawSide>
Pair interleaved(int n, Ours ours, RawSide raw) {
    Pair p;
    for (int i = 0; i < n; i++) {
        for (int side = 0; side < 2; side++) {
            bool ours_now = (side == 0) == (i % 2 == 0);
            double t0 = now();
            if (ours_now)
                ours(i);
            else
                raw(i);
            (ours_now ? p.ours : p.raw) += now() - t0;
        }
    }
    return p;
}

}  // namespace

int main() {
    char dir[] = "/tmp/bench-recman-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) die("temporary directory");
    printf("bench_recman in %s: %d products of %d bytes, SQLite %s\n", dir, RECORDS, PRODUCT_LEN,
           sqlite3_libversion());
    printf("%-44s %13s %13s %7s\n", "operation (time per operation)", "recman", "raw SQLite",
           "ratio");

    std::vector<int> order(RECORDS);
    for (int i = 0; i < RECORDS; i++) order[i] = i;
    std::mt19937 shuffle(1);
    std::shuffle(order.begin(), order.end(), shuffle);

    // Bulk insert in one transaction: two rounds, in both orders, the faster
    // of each side counts (the first files written on a fresh disk are slower).
    auto rm_bulk = [&](const char* name, RmFile& f) {
        rm_create(name, 380, PRODUCT_KEYS);
        rm_open(f, name);
        std::mt19937 gen(2);
        double t0 = now();
        if (tran(B_BEGIN_TRAN)) die("begin");
        for (int i : order) rm_insert(f, product(i, gen));
        if (tran(B_END_TRAN)) die("end");
        return now() - t0;
    };
    auto raw_bulk = [&](Raw& r) {
        std::mt19937 gen(2);
        double t0 = now();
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
        return now() - t0;
    };
    RmFile warm;
    double ours = rm_bulk("WARM.MST", warm);
    if (warm.call(B_CLOSE)) die("close");
    unlink("WARM.MST");
    Raw raw;
    raw_open(raw, "WARM.RAW", "WARMCARD.RAW");
    double raw_time = raw_bulk(raw);
    raw_close(raw);
    unlink("WARM.RAW");
    unlink("WARMCARD.RAW");
    raw_open(raw, "PRODUCT.RAW", "STKCARD.RAW");
    raw_time = std::min(raw_time, raw_bulk(raw));
    RmFile prod;
    ours = std::min(ours, rm_bulk("PRODUCT.MST", prod));
    report("bulk insert, one transaction", RECORDS, ours, raw_time);

    // Random Get Equal on key 0.
    std::vector<int> probe(LOOKUPS);
    std::mt19937 pick(3);
    for (int& p : probe) p = int(pick() % RECORDS);
    std::vector<std::string> probe_key(LOOKUPS);
    for (int i = 0; i < LOOKUPS; i++) {
        probe_key[i] = code_of(probe[i]);
        probe_key[i].resize(17, '\0');
    }
    Pair r = interleaved(
        10,
        [&](int c) {
            for (int i = c * LOOKUPS / 10; i < (c + 1) * LOOKUPS / 10; i++)
                rm_get_equal(prod, probe_key[i]);
            recman_idle();
        },
        [&](int c) {
            exec(raw.db, "BEGIN");
            uint8_t buf[PRODUCT_LEN];
            for (int i = c * LOOKUPS / 10; i < (c + 1) * LOOKUPS / 10; i++) {
                sqlite3_bind_blob(raw.by_code_p, 1, probe_key[i].data(), 17, SQLITE_STATIC);
                raw_fetch(raw.by_code_p, buf, 0, 1);
            }
            exec(raw.db, "COMMIT");
        });
    report("Get Equal key 0, random", LOOKUPS, r.ours, r.raw);

    // Full scans on key 1, twice each.
    r = interleaved(
        2,
        [&](int) {
            int seen = 0;
            prod.len = uint16_t(prod.buf.size());
            int status = prod.call(B_GET_FIRST, 1);
            while (status == 0) {
                seen++;
                prod.len = uint16_t(prod.buf.size());
                status = prod.call(B_GET_NEXT, 1);
            }
            recman_idle();
            if (status != BS_END_OF_FILE || seen != RECORDS) die("scan");
        },
        [&](int) {
            exec(raw.db, "BEGIN");
            int seen = 0;
            uint8_t buf[PRODUCT_LEN];
            while (sqlite3_step(raw.scan_k1) == SQLITE_ROW) {
                memcpy(buf, sqlite3_column_blob(raw.scan_k1, 0),
                       sqlite3_column_bytes(raw.scan_k1, 0));
                seen++;
            }
            sqlite3_reset(raw.scan_k1);
            exec(raw.db, "COMMIT");
            if (seen != RECORDS) die("raw scan");
        });
    report("Get Next scan, key 1", 2 * RECORDS, r.ours, r.raw);
    double scan_rate = 2 * RECORDS / r.ours;

    // Update by position: the positions of random records first.
    std::vector<uint32_t> pos(UPDATES);
    std::vector<int64_t> raw_id(UPDATES);
    for (int i = 0; i < UPDATES; i++) {
        rm_get_equal(prod, probe_key[i]);
        uint16_t len = 4;
        if (recman_call(B_GET_POSITION, prod.pb, &pos[i], &len, prod.key, 0)) die("position");
        sqlite3_bind_blob(raw.by_code_p, 1, probe_key[i].data(), 17, SQLITE_STATIC);
        uint8_t buf[PRODUCT_LEN];
        raw_id[i] = raw_fetch(raw.by_code_p, buf, 0, 1);
    }
    recman_idle();

    const int CHUNK = UPDATES / 10;
    auto rm_updates = [&](int c, int base) {
        for (int i = c * CHUNK; i < (c + 1) * CHUNK; i++) {
            rm_get_direct(prod, pos[i]);
            touch(prod.buf.data(), base + i);
            rm_update(prod);
        }
    };
    auto raw_updates = [&](int c, int base) {
        uint8_t buf[PRODUCT_LEN];
        for (int i = c * CHUNK; i < (c + 1) * CHUNK; i++) {
            sqlite3_bind_int64(raw.by_id_p, 1, raw_id[i]);
            raw_fetch(raw.by_id_p, buf, -1, 0);
            touch(buf, base + i);
            sqlite3_bind_int64(raw.update_p, 1, raw_id[i]);
            sqlite3_bind_blob(raw.update_p, 2, buf, PRODUCT_LEN, SQLITE_STATIC);
            step_done(raw.update_p);
        }
    };
    r = interleaved(
        10, [&](int c) { rm_updates(c, 1); }, [&](int c) { raw_updates(c, 1); });
    report("Update by position, each durable", UPDATES, r.ours, r.raw);

    // Batched: one transaction of all of them (twice each, in both orders).
    r = interleaved(
        2,
        [&](int round) {
            if (tran(B_BEGIN_TRAN)) die("begin");
            for (int c = 0; c < 10; c++) rm_updates(c, 20000 * (round + 1));
            if (tran(B_END_TRAN)) die("end");
        },
        [&](int round) {
            exec(raw.db, "BEGIN");
            for (int c = 0; c < 10; c++) raw_updates(c, 20000 * (round + 1));
            exec(raw.db, "COMMIT");
        });
    report("Update by position, one transaction", 2 * UPDATES, r.ours, r.raw);

    // Document posting: 20 lines, each a product and its stock card.
    rm_create("STKCARD.MST", 31, CARD_KEYS);
    RmFile cards;
    rm_open(cards, "STKCARD.MST");
    if (tran(B_BEGIN_TRAN)) die("begin");
    for (int i = 0; i < RECORDS; i++) rm_insert(cards, card(i));
    if (tran(B_END_TRAN)) die("end");
    exec(raw.db, "BEGIN");
    for (int i = 0; i < RECORDS; i++) {
        std::vector<uint8_t> rec = card(i);
        std::string k = key_value(rec.data(), CARD_KEYS[0]);
        sqlite3_bind_int64(raw.insert_s, 1, i + 1);
        sqlite3_bind_blob(raw.insert_s, 2, k.data(), int(k.size()), SQLITE_STATIC);
        sqlite3_bind_blob(raw.insert_s, 3, rec.data(), int(rec.size()), SQLITE_STATIC);
        step_done(raw.insert_s);
    }
    exec(raw.db, "COMMIT");

    std::vector<std::string> line_key(POSTINGS * LINES);
    for (auto& k : line_key) {
        k = code_of(int(pick() % RECORDS));
        k.resize(17, '\0');
    }
    r = interleaved(
        POSTINGS,
        [&](int d) {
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
        },
        [&](int d) {
            exec(raw.db, "BEGIN");
            uint8_t buf[PRODUCT_LEN];
            for (int l = 0; l < LINES; l++) {
                sqlite3_bind_blob(raw.by_code_p, 1, line_key[d * LINES + l].data(), 17,
                                  SQLITE_STATIC);
                int64_t rid = raw_fetch(raw.by_code_p, buf, 0, 1);
                touch(buf, d);
                sqlite3_bind_int64(raw.update_p, 1, rid);
                sqlite3_bind_blob(raw.update_p, 2, buf, PRODUCT_LEN, SQLITE_STATIC);
                step_done(raw.update_p);
            }
            for (int l = 0; l < LINES; l++) {
                sqlite3_bind_blob(raw.by_code_s, 1, line_key[d * LINES + l].data(), 17,
                                  SQLITE_STATIC);
                int64_t rid = raw_fetch(raw.by_code_s, buf, 0, 1);
                put_text(buf, 17, 14, std::to_string(d) + ".00");
                sqlite3_bind_int64(raw.update_s, 1, rid);
                sqlite3_bind_blob(raw.update_s, 2, buf, CARD_LEN, SQLITE_STATIC);
                step_done(raw.update_s);
            }
            exec(raw.db, "COMMIT");
        });
    report("20-line posting over two files, durable", POSTINGS, r.ours, r.raw);

    printf("Get Next scan: %.0f records a second (goal above 250000)\n", scan_rate);
    bool met = scan_rate > 250000;
    for (const Row& r : rows) met = met && r.ours / r.raw <= 1.3;
    printf("%s\n", met ? "goal met: every ratio at most 1.3" : "GOAL MISSED");

    if (prod.call(B_CLOSE) || cards.call(B_CLOSE)) die("close");
    raw_close(raw);
    std::string cleanup = std::string("rm -rf ") + dir;
    if (system(cleanup.c_str()) != 0) return 0;
    return 0;
}
