// bench_reports: the six inventory listings and the valuation over 10,000,
// 100,000 and 1,000,000 items (0-5 cost layers each, 20 groups, a stock card
// each with 0 or 1 entries), printed to a file through a buffered printer
// port. Prints per report and size the seconds and items a second, the ratio
// 1M / 100k (near 10 when a report is linear), and the peak memory of the
// process after each size: a report keeps one record at a time, so the peak
// must not grow with the file.
#include <stdlib.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "masters/product.h"
#include "platform/backend.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "shell/screen.h"
#include "stock/stock.h"

namespace {

double now() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

long peak_kib() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void die(const char* what, int status) {
    std::fprintf(stderr, "bench_reports: %s (status %d)\n", what, status);
    std::exit(1);
}

// No screen, no keys: a report that asked for one would be a failure.
class NullTerminal : public Terminal {
   public:
    void present(const ScreenImage&) override {}
    int read_key(int) override {
        die("a report waited for a key", 0);
        return -1;
    }
    void bell() override {}
    bool has_colour() override { return true; }
    uint8_t lock_state(uint8_t* known) override { return *known = 0; }
    void suspend() override {}
    void resume() override {}
    int run_shell() override { return -1; }
    void close() override {}
};

// The printer as a file, buffered as a spooler would take it.
class FilePrinter : public PrinterPort {
   public:
    void start(const char* path) {
        if (out_) std::fclose(out_);
        out_ = std::fopen(path, "w");
        if (!out_) die("cannot open the printer file", 0);
        bytes = 0;
    }
    void stop() {
        if (out_) std::fclose(out_);
        out_ = nullptr;
    }
    int status() override { return 0x90; }
    int write(uint8_t ch) override {
        std::fputc(ch, out_);
        bytes++;
        return 0x90;
    }
    long bytes = 0;

   private:
    FILE* out_ = nullptr;
};

NullTerminal terminal;
FilePrinter printer;

int open_file(DbFile* f, const char* name) {
    std::strcpy(static_cast<char*>(f->key_buf), name);
    return db_call(B_OPEN, f);
}

int tran(int op) {
    uint16_t len = 0;
    return btrieve_call(op, nullptr, nullptr, &len, nullptr, 0);
}

// n items IT00000000.. in 20 groups and 7 warehouses, item i with i % 6
// layers; every third item's card holds a receipt.
void build_data(int n) {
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
            std::snprintf(p.totals[k].quantity, sizeof p.totals[k].quantity, "%.2f",
                          double(rand() % 10));
            std::snprintf(p.totals[k].value, sizeof p.totals[k].value, "%.2f",
                          double(rand() % 1000));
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
        stock_card_len = SC_HEADER_LEN;
        if (i % 3 == 0) {
            StockEntry& e = stock_card.entries[0];
            std::snprintf(e.date, sizeof e.date, "93/02/01");
            std::snprintf(e.document, sizeof e.document, "000001");
            std::snprintf(e.quantity, sizeof e.quantity, "1.00");
            stock_card_len = SC_HEADER_LEN + SC_ENTRY_LEN;
        }
        if (int st = db_call(B_INSERT, &stock_file)) die("insert card", st);
        if (i % 10000 == 9999 || i == n - 1)
            if (tran(B_END_TRAN) != 0) die("end", 0);
    }
}

const char* const NAMES[] = {"Inventory listing",  "Dead-stock listing", "Reorder listing",
                             "Overstock listing",  "Price list",         "Physical inventory",
                             "Inventory valuation"};
constexpr int REPORTS = 7;

// Seconds of one report over the whole file, in item code order (group code
// order for the valuation).
double run_report(int r) {
    printer.start("PRINTER.PRN");
    report_partial = 0;
    report_order = r == 6 ? 2 : 0;
    double t0 = now();
    if (r == 6)
        run_valuation();
    else
        run_listing(r, r < 4, r != 4);
    double t = now() - t0;
    printer.stop();
    if (printer.bytes == 0) die("nothing printed", r);
    return t;
}

}  // namespace

int main() {
    platform_install(&terminal, nullptr, &printer);
    screen_init();
    std::string dir = "/tmp/vantor_bench_reports_XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp", 0);
    const int SIZES[] = {10000, 100000, 1000000};
    double seconds[3][REPORTS];
    std::printf("%-20s %10s %10s %14s\n", "report", "items", "seconds", "items/second");
    for (int s = 0; s < 3; s++) {
        std::string sub = dir + "/" + std::to_string(SIZES[s]);
        std::filesystem::create_directory(sub);
        if (chdir(sub.c_str()) != 0) die("chdir", 0);
        double t0 = now();
        build_data(SIZES[s]);
        std::printf("%-20s %10d %10.2f   (building the files; peak %ld KiB)\n", "-", SIZES[s],
                    now() - t0, peak_kib());
        for (int r = 0; r < REPORTS; r++) {
            seconds[s][r] = run_report(r);
            std::printf("%-20s %10d %10.2f %14.0f\n", NAMES[r], SIZES[s], seconds[s][r],
                        SIZES[s] / seconds[s][r]);
        }
        std::printf("peak memory after %d items: %ld KiB\n", SIZES[s], peak_kib());
        std::fflush(stdout);
        db_call(B_CLOSE, &stock_file);
        db_call(B_CLOSE, &product_file);
        if (chdir(dir.c_str()) != 0) die("chdir", 0);
        std::filesystem::remove_all(sub);
    }
    std::printf("ratio 1M / 100k (linear: near 10)\n");
    for (int r = 0; r < REPORTS; r++)
        std::printf("%-20s %6.2f\n", NAMES[r], seconds[2][r] / seconds[1][r]);
    std::filesystem::remove_all(dir);
    return 0;
}
