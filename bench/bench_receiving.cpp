// bench_receiving: the save of a 20-line receiving report as the screen does
// it -- the Insert, 20 postings (item record and stock card each), the P/O's
// received quantities, one durable transaction -- and its delete (20
// reversals, the P/O, the Delete), with the files the R/R screen has open
// (RECEIVE.TRN, PRODUCT.MST, STKCARD.MST, VENDOR.MST, PURCHASE.TRN) and
// stock cards of 0 to 200 entries. Against two references doing the same
// reads and writes with prepared statements in one transaction: raw SQLite
// over the same files (rollback journal, synchronous FULL), and the same
// tables in one database file (WAL, synchronous FULL), the price of keeping
// a file a data file. Prints for each side the time
// as median [min-max] of the rounds, the two sides interleaved in each, the
// fsyncs per commit, and the median [min-max] of the per-round ratios. The
// program works on a new company, so on the company database (one SQLite
// file in WAL mode, as the third side), and, in a child process of its own,
// on the separate files of an earlier company (the first reference's
// layout). Goals: the save on the company database at most 1.2 times the
// one-file reference, and at most 1.5 fsyncs a save on average over the run
// (the separate files shown beside them).
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "bench/bench_clients.h"
#include "bench/bench_figures.h"
#include "bench/bench_fsync.h"
#include "bench/bench_support.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "masters/party.h"
#include "platform/pc.h"
#include "records/transaction.h"
#include "shell/screen.h"

using namespace bench;

namespace {

constexpr int ITEMS = 1000;
constexpr int LINES = DOC_MAX_LINES;
constexpr int ROUNDS = 40;
constexpr double SAVE_GOAL = 1.2;   // the save against raw SQLite in the same layout
constexpr double FSYNC_GOAL = 1.5;  // fsyncs a save, on average

NullTerminal terminal;

// Stock cards of 0 to 200 entries, spread over the items.
int card_entries(int i) { return int((unsigned(i) * 2654435761u >> 8) % (SC_MAX_ENTRIES + 1)); }

// ---- The program's side -------------------------------------------------------

void make_po() {
    std::memset(&purchase_rec, 0, sizeof purchase_rec);
    std::strcpy(purchase_rec.h.po_no, "000001");
    std::strcpy(purchase_rec.h.date, "27/01/01");
    for (int i = 0; i < LINES; ++i) {
        PurchaseLine& l = purchase_rec.lines[i];
        std::snprintf(l.item_code, sizeof l.item_code, "IT%08d      ", i * 37);
        std::strcpy(l.qty, "1000000.00");
        std::strcpy(l.price, "2.50");
    }
    purchase_len = PO_MAX_LEN;
    if (int st = db_call(B_INSERT, &purchase_file)) die("insert P/O", st);
}

void make_rr(int number) {
    std::memset(&receive_rec, 0, sizeof receive_rec);
    std::snprintf(receive_rec.h.rr_no, sizeof receive_rec.h.rr_no, "%06u",
                  unsigned(number) % 1000000u);
    std::strcpy(receive_rec.h.date, "27/01/02");
    std::strcpy(receive_rec.h.po_no, "000001");
    std::strcpy(receive_rec.h.tax_rate, "7.00");
    for (int i = 0; i < LINES; ++i) {
        ReceiveLine& l = receive_rec.lines[i];
        std::memcpy(&l, &purchase_rec.lines[i], sizeof l);
        std::strcpy(l.qty, "5.00");
        std::strcpy(l.discount, "10%");
    }
    receive_len = RR_MAX_LEN;
}

int save_body(void*) {
    uint16_t len = receive_len;
    if (int st = db_call(B_INSERT, &receive_file)) return st;
    receive_len = len;
    if (int st = rr_post(&receive_rec, LINES, PL_POST)) return st;
    return rr_add_to_po();
}

int delete_body(void*) {
    if (int st = rr_post(&receive_rec, LINES, PL_REVERSE)) return st;
    if (int st = rr_remove_from_po(&receive_rec, LINES)) return st;
    return db_call(B_DELETE, &receive_file);
}

// The files of the R/R screen in the current directory, with the items and the P/O.
void prepare() {
    build_items(ITEMS, card_entries);
    for (int f : {FS_VENDOR, FS_PURCHASE, FS_RECEIVE})
        if (create_file(&file_specs[f]) != 0) die("create", f);
    if (open_file(&vendor_file, "VENDOR.MST") || open_file(&purchase_file, "PURCHASE.TRN") ||
        open_file(&receive_file, "RECEIVE.TRN"))
        die("open", 0);
    make_po();
}

// The program's save (step 0) or delete (step 1) of R/R n: its time and fsyncs.
StepFigures program_step(int n, int step) {
    long s0 = fsync_count;
    double t0 = now();
    if (step == 0) make_rr(n);
    if (int st = run_in_transaction(step == 0 ? save_body : delete_body, nullptr))
        die(step == 0 ? "save" : "delete", st);
    return {now() - t0, 0, fsync_count - s0};
}

// The program on the separate files, in dir, by a child process.
bool start_files_side(ChildSide& side, const std::string& dir) {
    return side.start(
        dir,
        [] {
            // An empty directory with .recman holds the separate files.
            FILE* f = std::fopen(".recman", "w");
            if (!f) die("the separate files' directory", 0);
            std::fclose(f);
            prepare();
        },
        [](int round, int step, StepFigures* out) {
            *out = program_step(round + 1, step);
            return true;
        },
        [] {
            for (DbFile* f :
                 {&receive_file, &purchase_file, &vendor_file, &stock_file, &product_file})
                db_call(B_CLOSE, f);
        });
}

// ---- Raw SQLite ---------------------------------------------------------------------

struct Raw {
    bool one = false;  // every table in one database file
    sqlite3* db = nullptr;
    sqlite3_stmt *insert_r, *delete_r, *by_code_p, *update_p, *by_code_s, *update_s, *by_code_o,
        *update_o;
};

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "bench_receiving: %s\n", err ? err : "sql");
        std::exit(1);
    }
}

// The statement for r: the schemas p, s, o and r are the main database when
// every table is in one file.
std::string in_schema(const Raw& r, const char* sql) {
    if (!r.one) return sql;
    static const std::regex schema(R"(\b[psor]\.)");
    return std::regex_replace(sql, schema, "main.");
}

void exec(Raw& r, const char* sql) { exec(r.db, in_schema(r, sql).c_str()); }

sqlite3_stmt* prep(Raw& r, const char* text) {
    std::string sql = in_schema(r, text);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(r.db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) !=
        SQLITE_OK)
        die(sqlite3_errmsg(r.db), 0);
    return st;
}

void done(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) die("raw step", 0);
    sqlite3_reset(st);
}

// The files as the record manager would hold them: one table a file, an
// index a key.
void raw_open(Raw& r, bool one) {
    r.one = one;
    if (sqlite3_open_v2(one ? "./one.db" : "./raw.main", &r.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        die("raw open", 0);
    if (one)
        exec(r.db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    else
        exec(r.db,
             "ATTACH './raw.product' AS p; ATTACH './raw.card' AS s; ATTACH './raw.po' AS o;"
             "ATTACH './raw.rr' AS r;"
             "PRAGMA p.journal_mode = DELETE; PRAGMA s.journal_mode = DELETE;"
             "PRAGMA o.journal_mode = DELETE; PRAGMA r.journal_mode = DELETE;"
             "PRAGMA p.synchronous = FULL; PRAGMA s.synchronous = FULL;"
             "PRAGMA o.synchronous = FULL; PRAGMA r.synchronous = FULL;");
    exec(r,
         "CREATE TABLE p.product(id INTEGER PRIMARY KEY, k0 BLOB, k1 BLOB, k2 BLOB, k3 BLOB,"
         " data BLOB);"
         "CREATE UNIQUE INDEX p.p0 ON product(k0); CREATE INDEX p.p1 ON product(k1, id);"
         "CREATE INDEX p.p2 ON product(k2, id); CREATE INDEX p.p3 ON product(k3, id);"
         "CREATE TABLE s.card(id INTEGER PRIMARY KEY, k0 BLOB, data BLOB);"
         "CREATE UNIQUE INDEX s.s0 ON card(k0);"
         "CREATE TABLE o.po(id INTEGER PRIMARY KEY, k0 BLOB, k1 BLOB, k2 BLOB, data BLOB);"
         "CREATE UNIQUE INDEX o.o0 ON po(k0); CREATE INDEX o.o1 ON po(k1, id);"
         "CREATE INDEX o.o2 ON po(k2, id);"
         "CREATE TABLE r.rr(id INTEGER PRIMARY KEY, k0 BLOB, k1 BLOB, k2 BLOB, k3 BLOB, data BLOB);"
         "CREATE UNIQUE INDEX r.r0 ON rr(k0); CREATE INDEX r.r1 ON rr(k1, id);"
         "CREATE INDEX r.r2 ON rr(k2, id); CREATE INDEX r.r3 ON rr(k3, id);");
    exec(r.db, "BEGIN");
    sqlite3_stmt* ip = prep(r, "INSERT INTO p.product VALUES(NULL, ?1, ?2, ?3, ?4, ?5)");
    sqlite3_stmt* is = prep(r, "INSERT INTO s.card VALUES(NULL, ?1, ?2)");
    std::vector<uint8_t> rec(PR_MAX_LEN, 'x'), card(SC_MAX_LEN, 'y');
    for (int i = 0; i < ITEMS; ++i) {
        char code[17] = {};
        std::snprintf(code, sizeof code, "IT%08d      ", i);
        sqlite3_bind_blob(ip, 1, code, 17, SQLITE_TRANSIENT);
        for (int k = 2; k <= 4; ++k) sqlite3_bind_blob(ip, k, code, 16, SQLITE_TRANSIENT);
        sqlite3_bind_blob(ip, 5, rec.data(), PR_FIXED_LEN + 2 * PR_LAYER_LEN, SQLITE_STATIC);
        done(ip);
        sqlite3_bind_blob(is, 1, code, 17, SQLITE_TRANSIENT);
        sqlite3_bind_blob(is, 2, card.data(), SC_HEADER_LEN + SC_ENTRY_LEN * card_entries(i),
                          SQLITE_STATIC);
        done(is);
    }
    exec(r, "INSERT INTO o.po VALUES(NULL, CAST('000001' AS BLOB), 'd', 'v', zeroblob(1521))");
    exec(r.db, "COMMIT");
    sqlite3_finalize(ip);
    sqlite3_finalize(is);
    r.insert_r = prep(r, "INSERT INTO r.rr VALUES(NULL, ?1, ?2, ?3, ?4, ?5)");
    r.delete_r = prep(r, "DELETE FROM r.rr WHERE k0 = ?1");
    r.by_code_p = prep(r, "SELECT id, data FROM p.product WHERE k0 = ?1");
    r.update_p = prep(r, "UPDATE p.product SET data = ?2 WHERE id = ?1");
    r.by_code_s = prep(r, "SELECT id, data FROM s.card WHERE k0 = ?1");
    r.update_s = prep(r, "UPDATE s.card SET data = ?2 WHERE id = ?1");
    r.by_code_o = prep(r, "SELECT id, data FROM o.po WHERE k0 = ?1");
    r.update_o = prep(r, "UPDATE o.po SET data = ?2 WHERE id = ?1");
}

// Reads the row of key into buf and writes it back changed, one layer (or
// entry) longer or shorter. (SQLite leaves a page unwritten when a row is
// written back as it was, so the change is needed for a like commit.)
void raw_rewrite(sqlite3_stmt* get, sqlite3_stmt* put, const void* key, int key_len, int grow) {
    static uint8_t buf[8192];
    sqlite3_bind_blob(get, 1, key, key_len, SQLITE_STATIC);
    if (sqlite3_step(get) != SQLITE_ROW) die("raw fetch", 0);
    int64_t id = sqlite3_column_int64(get, 0);
    int len = sqlite3_column_bytes(get, 1);
    std::memcpy(buf, sqlite3_column_blob(get, 1), size_t(len));
    sqlite3_reset(get);
    len = std::max(0, std::min(int(sizeof buf), len + grow));
    if (len > 0) buf[0] ^= 1;  // a change each time, as the program's received quantities
    sqlite3_bind_int64(put, 1, id);
    sqlite3_bind_blob(put, 2, buf, len, SQLITE_STATIC);
    done(put);
}

void raw_save(Raw& r, int number, bool insert) {
    char rr_no[7];
    std::snprintf(rr_no, sizeof rr_no, "%06d", number);
    exec(r.db, "BEGIN");
    if (insert) {
        static uint8_t rec[RR_MAX_LEN];
        sqlite3_bind_text(r.insert_r, 1, rr_no, -1, SQLITE_STATIC);
        for (int k = 2; k <= 4; ++k) sqlite3_bind_text(r.insert_r, k, rr_no, -1, SQLITE_STATIC);
        sqlite3_bind_blob(r.insert_r, 5, rec, RR_MAX_LEN, SQLITE_STATIC);
        done(r.insert_r);
    }
    for (int i = 0; i < LINES; ++i) {
        char code[17] = {};
        std::snprintf(code, sizeof code, "IT%08d      ", i * 37);
        raw_rewrite(r.by_code_p, r.update_p, code, 17, insert ? PR_LAYER_LEN : -PR_LAYER_LEN);
        raw_rewrite(r.by_code_s, r.update_s, code, 17, insert ? SC_ENTRY_LEN : -SC_ENTRY_LEN);
    }
    raw_rewrite(r.by_code_o, r.update_o, "000001", 6, 0);
    if (!insert) {
        sqlite3_bind_text(r.delete_r, 1, rr_no, -1, SQLITE_STATIC);
        done(r.delete_r);
    }
    exec(r.db, "COMMIT");
}

}  // namespace

int main() {
    platform_install(&terminal, nullptr, nullptr);
    screen_init();
    char dir[] = "/tmp/bench-receiving-XXXXXX";
    if (!mkdtemp(dir)) die("temporary directory", 0);
    std::string files_dir = std::string(dir) + "/files";
    ChildSide files;
    if (mkdir(files_dir.c_str(), 0700) != 0 || !start_files_side(files, files_dir))
        die("the separate files' process", 0);
    if (chdir(dir) != 0) die("temporary directory", 0);
    prepare();
    Raw raw[2];
    raw_open(raw[0], false);
    raw_open(raw[1], true);

    // Each round: the save and the delete of each side, the sides in turning
    // order. Side 0 the program, 1 raw SQLite over the same files, 2 one
    // file, 3 the program on the separate files.
    const int SIDES = 4;
    const char* side_name[SIDES] = {"vantor (VANTOR.DB)", "raw SQLite, a file each",
                                    "one SQLite file (WAL)", "vantor (twelve files)"};
    double save_syncs = 0;
    Figure ms[SIDES][2], syncs[SIDES][2], vs_raw[2], vs_one[2], files_vs_raw[2],
        company_vs_files[2];
    for (int round = 0; round < ROUNDS; ++round) {
        double t[SIDES][2];
        for (int k = 0; k < SIDES; ++k) {
            int side = (round + k) % SIDES;
            for (int step = 0; step < 2; ++step) {
                StepFigures x;
                if (side == 0) {
                    x = program_step(round + 1, step);
                } else if (side == 3) {
                    if (!files.run(round, step, &x)) die("the separate files' save", 0);
                } else {
                    long s0 = fsync_count;
                    double t0 = now();
                    raw_save(raw[side - 1], round + 1, step == 0);
                    x = {now() - t0, 0, fsync_count - s0};
                }
                t[side][step] = x.seconds;
                ms[side][step].add(x.seconds * 1e3);
                syncs[side][step].add(double(x.syncs));
                if (side == 0 && step == 0) save_syncs += double(x.syncs);
            }
        }
        for (int step = 0; step < 2; ++step) {
            vs_raw[step].add(t[0][step] / t[1][step]);
            vs_one[step].add(t[0][step] / t[2][step]);
            files_vs_raw[step].add(t[3][step] / t[1][step]);
            company_vs_files[step].add(t[0][step] / t[3][step]);
        }
    }
    if (!files.stop()) die("the separate files' process", 0);
    if (syncs[0][0].median() < 1) die("the fsync counter saw no fsync", 0);
    std::printf("bench_receiving in %s: a %d-line R/R, %d rounds, median [min-max]\n", dir, LINES,
                ROUNDS);
    const char* what[2] = {"save (insert, 20 postings, P/O)", "delete (20 reversals, P/O)"};
    for (int step = 0; step < 2; ++step) {
        std::printf("%s\n", what[step]);
        for (int side = 0; side < SIDES; ++side)
            std::printf("    %-24s %26s ms  %s fsyncs a commit\n", side_name[side],
                        span(ms[side][step]).c_str(), span(syncs[side][step], "%.0f").c_str());
        std::printf("    ratio vantor / raw %s    vantor / one file %s\n",
                    span(vs_raw[step]).c_str(), span(vs_one[step]).c_str());
        std::printf("    twelve files: vantor / raw %s    VANTOR.DB / twelve files %s\n",
                    span(files_vs_raw[step]).c_str(), span(company_vs_files[step]).c_str());
    }
    goal(vs_one[0].median() <= SAVE_GOAL,
         "the R/R save on the company database: %.2f x raw SQLite in one WAL file (<= %.1f)",
         vs_one[0].median(), SAVE_GOAL);
    goal(save_syncs / ROUNDS <= FSYNC_GOAL, "the R/R save: %.2f fsyncs a save on average (<= %.1f)",
         save_syncs / ROUNDS, FSYNC_GOAL);
    std::string rm = std::string("rm -rf ") + dir;
    if (std::system(rm.c_str()) != 0) return 1;
    return goals_status();
}
