// bench_postgresql: the record manager on PostgreSQL against SQLite (a new
// company's one database, and the twelve files of an earlier version), on a
// private server this benchmark starts (scripts/pg_test_server.sh).
//
// Per engine, each in a process of its own: Get Equal on a 20,000-record
// file of 620-byte records (time a call) and a Get Next scan of it (records
// a second). Then the program's own save of a 20-line delivery order, as the
// D/O screen does it (bench/bench_delivery.h; each save is followed by its
// delete, which puts the stock back and is not counted): the time of one
// save, and 1, 2, 4 and 8 clients saving at once, each on items, a customer
// and bookings of its own, for two seconds: saves a second. Every figure in
// 5 runs, shown as median [min-max]. Goal: on PostgreSQL, 8 clients save at
// least 3 times as many D/Os a second as one.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "bench/bench_clients.h"
#include "bench/bench_delivery.h"
#include "bench/bench_figures.h"
#include "platform/headless.h"
#include "platform/recman/recman.h"
#include "shell/screen.h"

namespace {

const int RECORDS = 20000;
const int LOOKUPS = 5000;
const int REC_LEN = 620;
const int CLIENTS[] = {1, 2, 4, 8};
const int MAX_CLIENTS = 8;
const double SECONDS = 2.0;
const double SCALE_GOAL = 3.0;  // saves a second, 8 clients against one

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

struct File {
    uint8_t pb[POS_BLOCK_SIZE] = {};
    uint8_t rec[REC_LEN] = {};
    uint8_t key[KEY_BUF_SIZE] = {};
    uint16_t len = REC_LEN;
    int call(int op, int k = 0) {
        len = REC_LEN;
        return recman_call(op, pb, rec, &len, key, k);
    }
};

void die(const char* what, int status) {
    fprintf(stderr, "bench_postgresql: %s: status %d\n", what, status);
    _exit(1);
}

void make(const char* name, int nkeys) {
    uint8_t block[64] = {};
    auto put = [&](int off, int v) { block[off] = uint8_t(v), block[off + 1] = uint8_t(v >> 8); };
    put(0, REC_LEN), put(2, 4096), put(4, nkeys);
    put(16, 1), put(18, 12), put(20, RK_MODIFIABLE);  // key 0: bytes 1-12, unique
    if (nkeys > 1) put(32, 13), put(34, 8), put(36, RK_DUPLICATES | RK_MODIFIABLE);
    uint16_t len = uint16_t(16 * (1 + nkeys));
    uint8_t pb[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = {};
    strcpy(key, name);
    if (int s = recman_call(B_CREATE, pb, block, &len, key, 0)) die("create", s);
}

void item_key(uint8_t* p, int i) {
    char k[13];
    snprintf(k, sizeof k, "ITEM%08d", i);
    memcpy(p, k, 12);
}

void open(File& f, const char* name) {
    strcpy(reinterpret_cast<char*>(f.key), name);
    if (int s = f.call(B_OPEN)) die("open", s);
}

// The record manager's own figures, printed as one line: Get Equal µs, scan records/s.
void single() {
    make("ITEMS.DAT", 2);
    File items;
    open(items, "ITEMS.DAT");
    for (int i = 0; i < RECORDS; i += 1000) {
        uint16_t no = 0;
        recman_call(B_BEGIN_TRAN, nullptr, nullptr, &no, nullptr, 0);
        for (int j = i; j < i + 1000; j++) {
            memset(items.rec, 'x', REC_LEN);
            item_key(items.rec, j);
            memcpy(items.rec + 12, j % 2 ? "GROUP001" : "GROUP002", 8);
            if (int s = items.call(B_INSERT)) die("load", s);
        }
        recman_call(B_END_TRAN, nullptr, nullptr, &no, nullptr, 0);
    }
    std::mt19937 rng(1);
    double t = now();
    for (int i = 0; i < LOOKUPS; i++) {
        item_key(items.key, int(rng() % RECORDS));
        if (int s = items.call(B_GET_EQUAL)) die("get equal", s);
        if (i % 20 == 0) recman_idle();
    }
    double equal = (now() - t) / LOOKUPS * 1e6;
    recman_idle();
    t = now();
    int n = 0;
    for (int s = items.call(B_GET_FIRST); s == 0; s = items.call(B_GET_NEXT)) n++;
    double scan = n / (now() - t);
    recman_idle();
    printf("%.1f %.0f\n", equal, scan);
}

// ---- The program's D/O save ----------------------------------------------------------

// The D/O screen's files with every client's items, cards and bookings.
void make_delivery_files(int) {
    bench::program_start();
    delivery::open_files(true);
    delivery::add_clients(MAX_CLIENTS);
    delivery::close_files();
    printf("ok\n");
}

// Milliseconds of one D/O save (client 0), the median of 10.
void save_time(int run) {
    bench::program_start();
    delivery::open_files(false);
    bench::Figure ms;
    for (int i = 0; i < 11; i++) {
        delivery::fill(0, run * 100 + i + 1);
        double t = now();
        if (int st = run_in_transaction(delivery::save_body, nullptr)) bench::die("D/O save", st);
        double done = now() - t;
        recman_idle();
        if (int st = run_in_transaction(delivery::delete_body, nullptr))
            bench::die("D/O delete", st);
        recman_idle();
        if (i > 0) ms.add(done * 1e3);  // the first one warms the statements up
    }
    delivery::close_files();
    printf("%f\n", ms.median());
}

// An engine as the children reach it: a directory of files, or a schema.
struct Engine {
    const char* name;
    bool pg;
    std::string where;
};

// Starts body(arg) in a child with the engine's environment.
bench::Child spawn(const Engine& e, const std::string& dsn, void (*body)(int), int arg) {
    return bench::spawn([&] {
        if (e.pg)
            setenv("VANTOR_DATABASE", dsn.c_str(), 1), setenv("VANTOR_SCHEMA", e.where.c_str(), 1);
        else if (chdir(e.where.c_str()) != 0)
            _exit(1);
        body(arg);
    });
}

std::string in_child(const Engine& e, const std::string& dsn, void (*body)(int), int arg) {
    return bench::finish(spawn(e, dsn, body, arg));
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/bench-pg-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string root = tmpl, server = root + "/server", files = root + "/files",
                company = root + "/company";
    chmod(tmpl, 0755);  // the server's own user must reach its directory
    std::filesystem::create_directories(files);
    std::filesystem::create_directories(company);
    // An empty .recman: the twelve files of one database each, as an
    // earlier version made them; a new company gets one database.
    if (FILE* f = fopen((files + "/.recman").c_str(), "w")) fclose(f);
    std::string script = std::string(VANTOR_SOURCE_DIR) + "/scripts/pg_test_server.sh";
    FILE* p = popen((script + " start " + server).c_str(), "r");
    char line[512] = {};
    if (!p || !fgets(line, sizeof line, p) || pclose(p) != 0) {
        fprintf(stderr, "bench_postgresql: the private server did not start\n");
        return 1;
    }
    std::string dsn = line;
    while (!dsn.empty() && dsn.back() == '\n') dsn.pop_back();
    int status = 0;
    const Engine engines[] = {{"SQLite company db", false, company},
                              {"SQLite 12 files", false, files},
                              {"PostgreSQL", true, "bench"}};
    constexpr int ENGINES = 3;
    constexpr int PG = 2;
    double rm[ENGINES][2] = {};
    bool ok = true;
    for (int e = 0; e < ENGINES && ok; e++) {
        std::string out = in_child(
            engines[e], dsn, [](int) { single(); }, 0);
        ok = sscanf(out.c_str(), "%lf %lf", &rm[e][0], &rm[e][1]) == 2 &&
             in_child(engines[e], dsn, make_delivery_files, 0) == "ok\n";
    }
    if (!ok) {
        fprintf(stderr, "bench_postgresql: a run failed\n");
        status = 1;
    } else {
        printf("%-28s %18s %18s %18s\n", "", engines[0].name, engines[1].name, engines[2].name);
        printf("%-28s %18.1f %18.1f %18.1f\n", "Get Equal (us a call)", rm[0][0], rm[1][0],
               rm[2][0]);
        printf("%-28s %18.0f %18.0f %18.0f\n", "Get Next scan (records/s)", rm[0][1], rm[1][1],
               rm[2][1]);
        // The D/O save alone, then the clients at once; the engines in turn in every run.
        bench::Figure save[ENGINES], rate[ENGINES][4];
        for (int run = 0; run < bench::RUNS && status == 0; run++) {
            for (int k = 0; k < ENGINES; k++) {
                int e = (run + k) % ENGINES;
                std::string out = in_child(engines[e], dsn, save_time, run);
                if (out.empty()) status = 1;
                save[e].add(atof(out.c_str()));
            }
            for (int n = 0; n < 4; n++)
                for (int k = 0; k < ENGINES; k++) {
                    int e = (run + k) % ENGINES;
                    double saves = bench::saves_at_once(CLIENTS[n], SECONDS, [&](int c) {
                        return spawn(
                            engines[e], dsn, [](int id) { bench::save_for(id, SECONDS); }, c);
                    });
                    if (saves < 0) status = 1;
                    rate[e][n].add(saves);
                }
        }
        printf("20-line D/O save, as the screen does it (ms), %d runs: median [min-max]\n",
               bench::RUNS);
        for (int e = 0; e < ENGINES; e++)
            printf("    %-24s %s\n", engines[e].name, bench::span(save[e]).c_str());
        printf("%-9s", "clients");
        for (int e = 0; e < ENGINES; e++)
            printf("   %28s", (std::string("D/O saves/s ") + engines[e].name).c_str());
        printf("\n");
        for (int n = 0; n < 4; n++) {
            printf("%-9d", CLIENTS[n]);
            for (int e = 0; e < ENGINES; e++)
                printf("   %28s", bench::span(rate[e][n], "%.1f").c_str());
            printf("\n");
        }
        if (status != 0) fprintf(stderr, "bench_postgresql: a run failed\n");
        double scale = rate[PG][3].median() / rate[PG][0].median();
        bench::goal(scale >= SCALE_GOAL,
                    "PostgreSQL D/O saves a second at 8 clients: %.2f x one client (>= %.0f)",
                    scale, SCALE_GOAL);
    }
    FILE* q = popen((script + " stop " + server + " >/dev/null").c_str(), "r");
    if (q) pclose(q);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status ? status : bench::goals_status();
}
