// bench_invoice: saving a 20-line delivery order and deleting it again, as
// the D/O screen does -- the Insert, 20 stock walks, 20 issues taken across
// five cost layers each, 20 stock card entries and the shipping against 5
// open bookings, in one durable transaction; the Delete takes all of it
// back; the files open are those of the D/O screen, the stock cards hold 0
// to 200 entries. Against two references doing the same writes (the same
// records read and rewritten) in one transaction: raw SQLite statements over
// the same four files (rollback journal, synchronous FULL), and the same
// tables in one database file (WAL, synchronous FULL), the price of keeping
// a file a data file.
//
// Prints, for the save and the delete, on each side the time, the bytes
// written and the fsyncs per commit as median [min-max] of the rounds, the
// sides interleaved in turning order, and the medians [min-max] of the
// per-round time ratios. The program works on a new company, so on the
// company database (one SQLite file in WAL mode, as the third side), and,
// in a child process of its own, on the twelve separate files of an earlier
// company (the layout of the first reference). Goals: the save on the
// company database at most 1.2 times the one-file reference, and at most
// 1.5 fsyncs a save on average over the run, checkpoints included. (The
// separate files are shown beside them: the program writes SHIPPED.TRN too,
// a fifth file, which the first reference does not.)
//
// Then 1, 2, 4 and 8 processes saving at once on the company database, each
// on items, a customer and bookings of its own (bench/bench_clients.h), for
// two seconds: saves a second, median [min-max] of 5 runs. Goal: at 2, 4 and
// 8 processes no fewer saves a second than one process alone.
#include <dlfcn.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_clients.h"
#include "bench/bench_figures.h"
#include "bench/bench_fsync.h"
#include "documents/invoice.h"
#include "masters/party.h"
#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/layouts/product.h"
#include "records/record_screen.h"
#include "records/transaction.h"
#include "shell/screen.h"
#include "stock/stock.h"

namespace {

const int ITEMS = 20;
const int BOOKINGS = 5;
const int ROUNDS = 41;
const double SAVE_GOAL = 1.2;   // the program's save against raw SQLite in the same layout
const double FSYNC_GOAL = 1.5;  // fsyncs a save, on average
const int CLIENTS[] = {1, 2, 4, 8};
const double CLIENT_SECONDS = 2.0;

[[noreturn]] void die(const char* what) {
    fprintf(stderr, "bench_invoice: %s\n", what);
    exit(1);
}

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Bytes the process has handed to write calls so far.
long written() {
    FILE* f = fopen("/proc/self/io", "r");
    if (!f) return 0;
    char line[128];
    long n = 0;
    while (fgets(line, sizeof line, f))
        if (sscanf(line, "wchar: %ld", &n) == 1) break;
    fclose(f);
    return n;
}

struct Sample {
    double seconds;
    long bytes, syncs;
};

struct Meter {
    double t0;
    long b0, s0;
    Meter() : t0(now()), b0(written()), s0(bench::fsync_count) {}
    Sample done() const { return {now() - t0, written() - b0, bench::fsync_count - s0}; }
};

template <size_t N>
void put(char (&field)[N], const char* text) {
    memset(field, 0, N);
    memcpy(field, text, std::min(strlen(text), N - 1));
}

// 0 to 200 entries over the items.
int card_entries(int i) { return i * SC_MAX_ENTRIES / (ITEMS - 1); }

void code_of(char* out, int i) { snprintf(out, 17, "ITEM%02d          ", i); }

// ---- The program's side ----------------------------------------------------------

int open_named(DbFile* f, const char* name) {
    memset(f->key_buf, 0, KEY_BUF_SIZE);
    strcpy(static_cast<char*>(f->key_buf), name);
    f->key_num = 0;
    return db_call(B_OPEN, f);
}

void setup_files() {
    for (int f : {FS_PRODUCT, FS_STKCARD, FS_CUSTOMER, FS_ORDER, FS_INVOICE, FS_SHIPPED})
        if (create_file(&file_specs[f]) != 0) die("create");
    for (DbFile* f :
         {&product_file, &stock_file, &customer_file, &order_file, &invoice_file, &shipped_file}) {
        static const char* names[] = {"PRODUCT.MST", "STKCARD.MST", "CUSTOMER.MST",
                                      "ORDER.TRN",   "INVOICE.TRN", "SHIPPED.TRN"};
        static int k = 0;
        if (open_named(f, names[k++]) != 0) die("open");
    }
    // Items with five layers of 100 each; every D/O line takes 150, two layers.
    for (int i = 0; i < ITEMS; ++i) {
        memset(&product_rec, 0, sizeof product_rec);
        code_of(product_rec.code, i);
        put(product_rec.description, "Bench item");
        put(product_rec.price, "9.00");
        for (int l = 0; l < PR_MAX_LAYERS; ++l) {
            CostLayer& c = product_rec.layers[l];
            snprintf(c.date, sizeof c.date, "26/01/%02d", l + 1);
            put(c.document, "R00001");
            put(c.quantity, "100.00");
            snprintf(c.unit_cost, sizeof c.unit_cost, "%d.0000", l + 1);
        }
        product_len = PR_MAX_LEN;
        if (db_call(B_INSERT, &product_file) != 0) die("item");
        memset(&stock_card, 0, sizeof stock_card);
        memcpy(stock_card.code, product_rec.code, sizeof stock_card.code);
        int entries = card_entries(i);
        for (int e = 0; e < entries; ++e) {
            StockEntry& s = stock_card.entries[e];
            snprintf(s.date, sizeof s.date, "26/01/%02d", 1 + e % 28);
            put(s.document, "R00001");
            put(s.quantity, "1.00");
        }
        stock_card_len = uint16_t(SC_HEADER_LEN + SC_ENTRY_LEN * entries);
        if (db_call(B_INSERT, &stock_file) != 0) die("card");
    }
    // Open bookings of C1, each with 30 of every item: a D/O line of 150 ships
    // against all five.
    for (int b = 0; b < BOOKINGS; ++b) {
        memset(&order_rec, 0, sizeof order_rec);
        snprintf(order_rec.h.date, sizeof order_rec.h.date, "26/02/%02d", b + 1);
        put(order_rec.h.customer_code, "C1          ");
        snprintf(order_rec.h.cust_po_no, sizeof order_rec.h.cust_po_no, "%06d", b + 1);
        order_rec.h.due_in = 1;
        for (int i = 0; i < ITEMS; ++i) {
            code_of(order_rec.lines[i].item_code, i);
            put(order_rec.lines[i].qty, "30.00");
            put(order_rec.lines[i].price, "9.00");
        }
        order_len = OR_MAX_LEN;
        if (db_call(B_INSERT, &order_file) != 0) die("booking");
    }
}

void fill_do(int n) {
    memset(&invoice_rec, 0, sizeof invoice_rec);
    snprintf(invoice_rec.h.do_no, sizeof invoice_rec.h.do_no, "%06u", unsigned(n) % 1000000u);
    put(invoice_rec.h.date, "26/03/01");
    put(invoice_rec.h.customer_code, "C1          ");
    put(invoice_rec.h.tax_rate, "7.00");
    for (int i = 0; i < ITEMS; ++i) {
        InvoiceLine& l = invoice_rec.lines[i];
        code_of(l.item_code, i);
        put(l.qty, "150");
        put(l.price, "9.00");
        put(l.unit_cost, "1.3333");
    }
    invoice_len = IV_MAX_LEN;
}

int save_body(void*) {
    if (db_call_err(B_INSERT, &invoice_file) != 0) return 1;
    invoice_len = IV_MAX_LEN;
    return do_post(nullptr, 0) ? 0 : 1;
}

int delete_body(void*) {
    if (!do_reverse_for_delete()) return 1;
    return db_call_err(B_DELETE, &invoice_file);
}

// ---- The raw side ----------------------------------------------------------------

struct Raw {
    bool one = false;  // every table in one database file
    sqlite3* db = nullptr;
    sqlite3_stmt *get[4], *put[4], *ins_do, *del_do;
};

void exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) die(err ? err : sql);
}

sqlite3_stmt* prep(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK)
        die(sqlite3_errmsg(db));
    return st;
}

const char* const raw_tables[] = {"p", "s", "o", "i"};  // product, card, booking, D/O

// The table of each kind: t in its own file, or X_t in the one file.
std::string table(const Raw& r, int k) {
    return r.one ? std::string("main.") + raw_tables[k] + "_t" : std::string(raw_tables[k]) + ".t";
}

void raw_open(Raw& r, bool one) {
    r.one = one;
    if (sqlite3_open_v2(one ? "./one.db" : "./raw.main", &r.db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        die("raw open");
    if (one) exec(r.db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;");
    for (int k = 0; k < 4; ++k) {
        const char* t = raw_tables[k];
        char sql[512];
        if (one)
            snprintf(sql, sizeof sql,
                     "CREATE TABLE %s_t(id INTEGER PRIMARY KEY, k BLOB NOT NULL, data BLOB NOT "
                     "NULL); CREATE INDEX %s_t_k ON %s_t(k);",
                     t, t, t);
        else
            snprintf(sql, sizeof sql,
                     "ATTACH './RAW_%s.DB' AS %s; PRAGMA %s.journal_mode = DELETE; "
                     "PRAGMA %s.synchronous = FULL; CREATE TABLE %s.t(id INTEGER PRIMARY KEY, "
                     "k BLOB NOT NULL, data BLOB NOT NULL); CREATE INDEX %s.t_k ON t(k);",
                     t, t, t, t, t, t);
        exec(r.db, sql);
    }
    for (int k = 0; k < 4; ++k) {
        std::string sql = "SELECT data FROM " + table(r, k) + " WHERE id = ?1";
        r.get[k] = prep(r.db, sql.c_str());
        sql = "UPDATE " + table(r, k) + " SET data = ?2 WHERE id = ?1";
        r.put[k] = prep(r.db, sql.c_str());
    }
    r.ins_do = prep(r.db, ("INSERT INTO " + table(r, 3) + "(k, data) VALUES(?1, ?2)").c_str());
    r.del_do = prep(r.db, ("DELETE FROM " + table(r, 3) + " WHERE k = ?1").c_str());
    std::vector<uint8_t> blob(OR_MAX_LEN);
    exec(r.db, "BEGIN");
    for (int k = 0; k < 3; ++k) {
        int n = k == 2 ? BOOKINGS : ITEMS;
        for (int i = 1; i <= n; ++i) {
            int len = k == 0   ? PR_MAX_LEN
                      : k == 1 ? SC_HEADER_LEN + SC_ENTRY_LEN * card_entries(i - 1)
                               : OR_MAX_LEN;
            char sql[160];
            snprintf(sql, sizeof sql, "INSERT INTO %s VALUES(%d, x'%02x', zeroblob(%d))",
                     table(r, k).c_str(), i, i, len);
            exec(r.db, sql);
        }
    }
    exec(r.db, "COMMIT");
}

// Reads the record and writes it back grown or shrunk by delta bytes.
void raw_rewrite(Raw& r, int table, int id, int delta) {
    sqlite3_bind_int(r.get[table], 1, id);
    if (sqlite3_step(r.get[table]) != SQLITE_ROW) die("raw get");
    std::vector<uint8_t> data(static_cast<const uint8_t*>(sqlite3_column_blob(r.get[table], 0)),
                              static_cast<const uint8_t*>(sqlite3_column_blob(r.get[table], 0)) +
                                  sqlite3_column_bytes(r.get[table], 0));
    sqlite3_reset(r.get[table]);
    data.resize(size_t(int(data.size()) + delta));
    data[0] ^= 1;
    sqlite3_bind_int(r.put[table], 1, id);
    sqlite3_bind_blob(r.put[table], 2, data.data(), int(data.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(r.put[table]) != SQLITE_DONE) die("raw put");
    sqlite3_reset(r.put[table]);
}

void raw_save(Raw& r, int n, bool save) {
    char key[8];
    snprintf(key, sizeof key, "%06d", n);
    exec(r.db, "BEGIN");
    if (save) {
        std::vector<uint8_t> blob(IV_MAX_LEN, 'x');
        sqlite3_bind_blob(r.ins_do, 1, key, 7, SQLITE_STATIC);
        sqlite3_bind_blob(r.ins_do, 2, blob.data(), int(blob.size()), SQLITE_STATIC);
        if (sqlite3_step(r.ins_do) != SQLITE_DONE) die("raw insert");
        sqlite3_reset(r.ins_do);
    }
    for (int i = 1; i <= ITEMS; ++i) {
        raw_rewrite(r, 0, i, save ? -PR_LAYER_LEN : PR_LAYER_LEN);
        raw_rewrite(r, 1, i, save ? SC_ENTRY_LEN : -SC_ENTRY_LEN);
    }
    for (int b = 1; b <= BOOKINGS; ++b) raw_rewrite(r, 2, b, 0);
    if (!save) {
        sqlite3_bind_blob(r.del_do, 1, key, 7, SQLITE_STATIC);
        if (sqlite3_step(r.del_do) != SQLITE_DONE) die("raw delete");
        sqlite3_reset(r.del_do);
    }
    exec(r.db, "COMMIT");
}

// The sides: the program on the company database, the two references, and
// the program on the separate files (a child process of its own).
const int SIDES = 4;
const char* const SIDE_NAMES[SIDES] = {"program (VANTOR.DB)", "raw SQLite, a file each",
                                       "one SQLite file (WAL)", "program (twelve files)"};

// One operation of the sides: their samples and the per-round ratios.
struct Op {
    std::vector<Sample> side[SIDES];
    bench::Figure vs_raw, vs_one, files_vs_raw, company_vs_files;
};

void line(const char* what, const Op& op) {
    printf("%s\n", what);
    for (int k = 0; k < SIDES; ++k) {
        bench::Figure t, b, s;
        for (const Sample& x : op.side[k]) {
            t.add(x.seconds * 1e3);
            b.add(double(x.bytes));
            s.add(double(x.syncs));
        }
        printf("    %-24s %26s ms %28s B  %s fsyncs a commit\n", SIDE_NAMES[k],
               bench::span(t).c_str(), bench::span(b, "%.0f").c_str(),
               bench::span(s, "%.0f").c_str());
    }
    printf("    ratio program / raw %s    program / one file %s\n", bench::span(op.vs_raw).c_str(),
           bench::span(op.vs_one).c_str());
    printf("    twelve files: program / raw %s    VANTOR.DB / twelve files %s\n",
           bench::span(op.files_vs_raw).c_str(), bench::span(op.company_vs_files).c_str());
}

// The program's save (step 0) or delete (step 1) of D/O n, measured.
bool program_step(int n, int step, Sample* out) {
    Meter m;
    if (step == 0) fill_do(n);
    if (run_in_transaction(step == 0 ? save_body : delete_body, nullptr) != 0) return false;
    *out = m.done();
    return true;
}

// The program on twelve separate files, in dir, by a child process.
bool start_files_side(bench::ChildSide& side, const std::string& dir) {
    return side.start(
        dir,
        [] {
            // An empty directory with .recman holds the separate files.
            FILE* f = fopen(".recman", "w");
            if (!f) die("the separate files' directory");
            fclose(f);
            headless_start();
            screen_init();
            setup_files();
        },
        [](int round, int step, bench::StepFigures* out) {
            Sample s;
            if (!program_step(round + 1, step, &s)) return false;
            *out = {s.seconds, s.bytes, s.syncs};
            return true;
        },
        [] {
            for (DbFile* f : {&shipped_file, &invoice_file, &order_file, &customer_file,
                              &stock_file, &product_file})
                db_call(B_CLOSE, f);
        });
}

// Saves a second of 1, 2, 4 and 8 processes at once on a new company's
// database in dir. Run before this process opens anything, so that the
// children inherit no open database.
void at_once(const std::string& dir, bench::Figure (&rate)[4]) {
    auto in_dir = [&](const std::function<void()>& body) {
        return bench::spawn([&] {
            if (chdir(dir.c_str()) != 0) _exit(1);
            body();
        });
    };
    std::string made = bench::finish(in_dir([] {
        bench::program_start();
        delivery::open_files(true);
        delivery::add_clients(CLIENTS[3]);
        delivery::close_files();
        printf("ok\n");
    }));
    if (made != "ok\n") die("the clients' files");
    // BENCH_INVOICE_CLIENT_RUNS=N: only this part, N runs, stopping at the
    // first client that fails.
    const char* runs_env = getenv("BENCH_INVOICE_CLIENT_RUNS");
    int runs = runs_env ? atoi(runs_env) : bench::RUNS;
    for (int run = 0; run < runs; ++run)
        for (int n = 0; n < 4; ++n) {
            double saves = bench::saves_at_once(CLIENTS[n], CLIENT_SECONDS, [&](int id) {
                return in_dir([id] { bench::save_for(id, CLIENT_SECONDS); });
            });
            if (saves < 0) die("a client failed");
            rate[n].add(saves);
        }
}

}  // namespace

int main() {
    std::string dir = std::filesystem::temp_directory_path() / "bench-invoice-XXXXXX";
    if (!mkdtemp(dir.data())) die("temp dir");
    bench::Figure rate[4];
    std::filesystem::create_directories(dir + "/clients");
    at_once(dir + "/clients", rate);
    if (getenv("BENCH_INVOICE_CLIENT_RUNS")) {
        for (int n = 0; n < 4; ++n)
            printf("    %-9d %s\n", CLIENTS[n], bench::span(rate[n], "%.1f").c_str());
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
        return 0;
    }
    std::filesystem::create_directories(dir + "/files");
    bench::ChildSide files;
    if (!start_files_side(files, dir + "/files")) die("the separate files' process");
    if (chdir(dir.c_str()) != 0) die("temp dir");
    headless_start();
    screen_init();
    setup_files();

    Raw raw[2];
    raw_open(raw[0], false);
    raw_open(raw[1], true);
    Op save, del;
    for (int round = 0; round < ROUNDS; ++round) {
        double t[SIDES][2];
        for (int k = 0; k < SIDES; ++k) {
            int side = (round + k) % SIDES;
            for (int step = 0; step < 2; ++step) {
                Op& op = step == 0 ? save : del;
                Sample x;
                if (side == 0) {
                    if (!program_step(round + 1, step, &x)) die(step == 0 ? "save" : "delete");
                } else if (side == 3) {
                    bench::StepFigures f;
                    if (!files.run(round, step, &f)) die("the separate files' save");
                    x = {f.seconds, f.bytes, f.syncs};
                } else {
                    Meter m;
                    raw_save(raw[side - 1], round + 1, step == 0);
                    x = m.done();
                }
                op.side[side].push_back(x);
                t[side][step] = x.seconds;
            }
        }
        for (int step = 0; step < 2; ++step) {
            Op& op = step == 0 ? save : del;
            op.vs_raw.add(t[0][step] / t[1][step]);
            op.vs_one.add(t[0][step] / t[2][step]);
            op.files_vs_raw.add(t[3][step] / t[1][step]);
            op.company_vs_files.add(t[0][step] / t[3][step]);
        }
    }
    for (Raw& r : raw) sqlite3_close(r.db);
    if (!files.stop()) die("the separate files' process");
    if (save.side[0].back().syncs < 1) die("the fsync counter saw no fsync");

    printf("bench_invoice: a %d-line D/O, %d open bookings, median [min-max] of %d rounds\n", ITEMS,
           BOOKINGS, ROUNDS);
    line("save (post + ship)", save);
    line("delete (reverse)", del);
    bench::goal(save.vs_one.median() <= SAVE_GOAL,
                "the D/O save on the company database: %.2f x raw SQLite in one WAL file (<= %.1f)",
                save.vs_one.median(), SAVE_GOAL);
    double syncs = 0;
    for (const Sample& x : save.side[0]) syncs += double(x.syncs);
    syncs /= double(save.side[0].size());
    bench::goal(syncs <= FSYNC_GOAL, "the D/O save: %.2f fsyncs a save on average (<= %.1f)", syncs,
                FSYNC_GOAL);
    printf(
        "processes saving at once on the company database, D/O saves/s, %d runs: median "
        "[min-max]\n",
        bench::RUNS);
    for (int n = 0; n < 4; ++n)
        printf("    %-9d %s\n", CLIENTS[n], bench::span(rate[n], "%.1f").c_str());
    double least = std::min({rate[1].median(), rate[2].median(), rate[3].median()});
    bench::goal(least >= rate[0].median(),
                "D/O saves a second at 2, 4 and 8 processes at once: at least %.1f, one process "
                "%.1f (no fewer)",
                least, rate[0].median());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return bench::goals_status();
}
