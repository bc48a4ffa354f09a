// bench_postgresql: the record manager on PostgreSQL against the SQLite
// engine, on a private server this benchmark starts (scripts/pg_test_server.sh).
//
// Per engine, each in a process of its own: Get Equal on a 20,000-record
// file of 620-byte records (time a call), a Get Next scan of it (records a
// second), and the save of a 20-line document (a transaction of 20 inserts
// into a ledger file and 20 updates of item records). Then 1, 2, 4 and 8
// clients saving such documents at once, each on items of its own, for two
// seconds: saves a second for each engine. Figures only, no goals.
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

#include "platform/recman/recman.h"

namespace {

const int RECORDS = 20000;
const int LOOKUPS = 5000;
const int LINES = 20;
const int REC_LEN = 620;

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

// One document: 20 ledger lines and 20 items' balances, in one transaction.
void post(File& items, File& ledger, int first_item, int doc) {
    uint16_t no = 0;
    if (int s = recman_call(B_BEGIN_TRAN, nullptr, nullptr, &no, nullptr, 0)) die("begin", s);
    for (int l = 0; l < LINES; l++) {
        memset(ledger.rec, 'l', REC_LEN);
        snprintf(reinterpret_cast<char*>(ledger.rec), 13, "D%07dL%03d", doc, l);
        item_key(ledger.rec + 12, first_item + l);
        if (int s = ledger.call(B_INSERT)) die("insert", s);
        item_key(items.key, first_item + l);
        if (int s = items.call(B_GET_EQUAL)) die("get", s);
        items.rec[100] = uint8_t(items.rec[100] + 1);
        if (int s = items.call(B_UPDATE)) die("update", s);
    }
    if (int s = recman_call(B_END_TRAN, nullptr, nullptr, &no, nullptr, 0)) die("end", s);
    recman_idle();
}

// The single-client figures, printed as one line: Get Equal µs, scan records/s, save ms.
void single() {
    make("ITEMS.DAT", 2);
    make("LEDGER.DAT", 2);
    File items, ledger;
    open(items, "ITEMS.DAT");
    open(ledger, "LEDGER.DAT");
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
    t = now();
    const int DOCS = 30;
    for (int d = 0; d < DOCS; d++) post(items, ledger, (d * LINES) % (RECORDS - LINES), d);
    double save = (now() - t) / DOCS * 1e3;
    printf("%.1f %.0f %.2f\n", equal, scan, save);
}

// One of several clients: saves documents on its own items for `seconds`; prints the count.
void client(int id, int clients, double seconds) {
    File items, ledger;
    open(items, "ITEMS.DAT");
    open(ledger, "LEDGER.DAT");
    int done = 0;
    double end = now() + seconds;
    while (now() < end)
        post(items, ledger, id * 1000 + (done * LINES) % 900, (clients * 10 + id) * 10000 + done),
            done++;
    printf("%d\n", done);
}

// Runs body in a child with the engine's environment; its standard output.
std::string in_child(bool pg, const std::string& dsn, const std::string& where, void (*body)(int),
                     int arg) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        if (pg)
            setenv("VANTOR_DATABASE", dsn.c_str(), 1), setenv("VANTOR_SCHEMA", where.c_str(), 1);
        else if (chdir(where.c_str()) != 0)
            _exit(1);
        body(arg);
        fflush(stdout);
        _exit(0);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fds[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) return "";
    return out;
}

}  // namespace

int main() {
    char tmpl[] = "/tmp/bench-pg-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    std::string root = tmpl, server = root + "/server", files = root + "/files";
    chmod(tmpl, 0755);  // the server's own user must reach its directory
    std::filesystem::create_directories(files);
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
    double sq[3] = {}, pq[3] = {};
    std::string a = in_child(
        false, dsn, files, [](int) { single(); }, 0);
    std::string b = in_child(
        true, dsn, "bench", [](int) { single(); }, 0);
    if (a.empty() || b.empty() || sscanf(a.c_str(), "%lf %lf %lf", &sq[0], &sq[1], &sq[2]) != 3 ||
        sscanf(b.c_str(), "%lf %lf %lf", &pq[0], &pq[1], &pq[2]) != 3) {
        fprintf(stderr, "bench_postgresql: a run failed\n");
        status = 1;
    } else {
        printf("                          SQLite   PostgreSQL   PostgreSQL / SQLite\n");
        printf("Get Equal (us a call)   %8.1f     %8.1f     %6.2f\n", sq[0], pq[0], pq[0] / sq[0]);
        printf("Get Next scan (rec/s)   %8.0f     %8.0f     %6.2f\n", sq[1], pq[1], pq[1] / sq[1]);
        printf("20-line save (ms)       %8.2f     %8.2f     %6.2f\n", sq[2], pq[2], pq[2] / sq[2]);
        printf("clients   saves/s SQLite   saves/s PostgreSQL\n");
        for (int clients : {1, 2, 4, 8}) {
            double rate[2] = {};
            for (int e = 0; e < 2; e++) {
                int fds[8][2];
                pid_t pids[8];
                for (int c = 0; c < clients; c++) {
                    if (pipe(fds[c]) != 0) return 1;
                    fflush(stdout);  // or the child writes the table so far once more
                    pids[c] = fork();
                    if (pids[c] == 0) {
                        dup2(fds[c][1], 1);
                        if (e)
                            setenv("VANTOR_DATABASE", dsn.c_str(), 1),
                                setenv("VANTOR_SCHEMA", "bench", 1);
                        else if (chdir(files.c_str()) != 0)
                            _exit(1);
                        client(c, clients, 2.0);
                        fflush(stdout);
                        _exit(0);
                    }
                    close(fds[c][1]);
                }
                for (int c = 0; c < clients; c++) {
                    char buf[64] = {};
                    ssize_t n = read(fds[c][0], buf, sizeof buf - 1);
                    close(fds[c][0]);
                    int st = 0;
                    waitpid(pids[c], &st, 0);
                    if (n <= 0 || !WIFEXITED(st) || WEXITSTATUS(st) != 0)
                        status = 1;
                    else
                        rate[e] += atof(buf) / 2.0;
                }
            }
            printf("%7d   %14.1f   %18.1f\n", clients, rate[0], rate[1]);
        }
    }
    FILE* q = popen((script + " stop " + server + " >/dev/null").c_str(), "r");
    if (q) pclose(q);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return status;
}
