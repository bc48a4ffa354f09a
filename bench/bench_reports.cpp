// bench_reports: the six inventory listings and the valuation over 10,000,
// 100,000 and 1,000,000 items (0-5 cost layers each, 20 groups, a stock card
// each with 0 or 1 entries), printed to a file through a buffered printer
// port. Each report runs 5 times a size, the reports in turning order. Prints
// per report and size the seconds as median [min-max] and items a second
// (median), the ratio of the medians 1M / 100k (near 10 when a report is
// linear), and the peak memory of the process after each size: a report
// keeps one record at a time, so the peak must not grow with the file. An
// argument caps the largest size (bench_reports 100000).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_figures.h"
#include "bench/bench_support.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "shell/screen.h"

using namespace bench;

namespace {

NullTerminal terminal;
FilePrinter printer;

int one_in_three(int i) { return i % 3 == 0 ? 1 : 0; }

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

int main(int argc, char** argv) {
    long cap = argc > 1 ? std::atol(argv[1]) : 1000000;
    platform_install(&terminal, nullptr, &printer);
    screen_init();
    std::string dir = "/tmp/vantor_bench_reports_XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp", 0);
    const int SIZES[] = {10000, 100000, 1000000};
    double seconds[3][REPORTS] = {};
    std::printf("%-20s %10s %24s %14s\n", "report", "items", "seconds", "items/second");
    for (int s = 0; s < 3 && SIZES[s] <= cap; s++) {
        std::string sub = dir + "/" + std::to_string(SIZES[s]);
        std::filesystem::create_directory(sub);
        if (chdir(sub.c_str()) != 0) die("chdir", 0);
        double t0 = now();
        build_items(SIZES[s], one_in_three);
        std::printf("%-20s %10d %10.2f   (building the files; peak %ld KiB)\n", "-", SIZES[s],
                    now() - t0, peak_kib());
        Figure f[REPORTS];
        for (int run = 0; run < RUNS; run++)
            for (int k = 0; k < REPORTS; k++) {
                int r = (run + k) % REPORTS;
                f[r].add(run_report(r));
            }
        for (int r = 0; r < REPORTS; r++) {
            seconds[s][r] = f[r].median();
            std::printf("%-20s %10d %24s %14.0f\n", NAMES[r], SIZES[s], span(f[r]).c_str(),
                        SIZES[s] / seconds[s][r]);
        }
        std::printf("peak memory after %d items: %ld KiB\n", SIZES[s], peak_kib());
        std::fflush(stdout);
        db_call(B_CLOSE, &stock_file);
        db_call(B_CLOSE, &product_file);
        if (chdir(dir.c_str()) != 0) die("chdir", 0);
        std::filesystem::remove_all(sub);
    }
    if (seconds[2][0] > 0) {
        std::printf("ratio of the medians 1M / 100k (linear: near 10)\n");
        for (int r = 0; r < REPORTS; r++)
            std::printf("%-20s %6.2f\n", NAMES[r], seconds[2][r] / seconds[1][r]);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
