// bench_reports: the six inventory listings and the valuation over 10,000,
// 100,000 and 1,000,000 items (0-5 cost layers each, 20 groups, a stock card
// each with 0 or 1 entries), printed through the program's own printer port
// (VANTOR_PRINTER) to a real file and, as the reference, to /dev/null, so
// that the share of the printing shows. Each run opens the data files and
// closes them after the job, as the Report menu does. Every size is built
// first; then each report runs 5 times a size, the reports in turning order.
// At 10,000 items a run prints to the file and to /dev/null, one after the
// other. At 100,000 and 1,000,000 items the two sizes take turns (each goes
// first in turn), so that the machine's load falls on both alike, and a run
// prints to the file from a cold page cache (the data files written out with
// fsync, then dropped with posix_fadvise DONTNEED: the bench's own files
// only), to the file again warm, and to /dev/null warm. Prints per report and
// size the seconds as median [min-max], items a second (to the file, warm),
// the ratio file / /dev/null and the ratio cold / warm (medians of the
// per-run ratios); then the ratio of the medians 1M / 100k warm and cold
// (near 10 when a report is linear), the largest private memory of the
// process at the end of a report with its files still open (a report keeps
// one record at a time, so it must not grow with the file; the data files
// read through a memory map are the page cache's, not counted), and the
// inventory listing of 10,000 items to pdf: beside /dev/null; on each layout
// of the data (a new company's one database, the twelve files), with the
// machine's load average at its start and end. Goals:
// printing to a file or pdf: at most 1.3 times the same report to /dev/null;
// 1M / 100k at most 10.5, warm and cold; cold at most 2 x warm. An argument
// caps the largest size (bench_reports 100000).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_figures.h"
#include "bench/bench_support.h"
#include "platform/printer_port.h"
#include "reports/report_frame.h"
#include "reports/reports.h"
#include "shell/printer.h"
#include "shell/screen.h"

using namespace bench;

namespace {

NullTerminal terminal;

int one_in_three(int i) { return i % 3 == 0 ? 1 : 0; }

const char* const NAMES[] = {"Inventory listing",  "Dead-stock listing", "Reorder listing",
                             "Overstock listing",  "Price list",         "Physical inventory",
                             "Inventory valuation"};
constexpr int REPORTS = 7;
constexpr double PRINT_GOAL = 1.3;    // to a file or pdf: against /dev/null
constexpr double LINEAR_GOAL = 10.5;  // 1M / 100k
constexpr double COLD_GOAL = 2.0;     // cold / warm

// The two layouts of a company's data: a new company's one database, and
// the twelve files of one database each that an earlier version made (an
// empty .recman beside them says so).
struct Layout {
    const char* name;
    void (*lay_out)();
};
const Layout LAYOUTS[] = {
    {"company database (a new company)", [] {}},
    {"twelve files",
     [] {
         if (FILE* f = std::fopen(".recman", "w")) std::fclose(f);
     }},
};

off_t file_size(const std::string& path) {
    struct stat sb;
    return stat(path.c_str(), &sb) == 0 ? sb.st_size : 0;
}

long private_kib = 0;  // the largest private memory at the end of a report

// The private (not file-backed) memory of the process now, in KiB.
long private_now_kib() {
    long kib = 0;
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "RssAnon:", 8) == 0) kib = std::atol(line + 8);
        std::fclose(f);
    }
    return kib;
}

// Seconds of one report over the whole file of the current directory, in
// item code order (group code order for the valuation), printed to the
// destination: the files opened, the report, the job ended as it is when the
// program next waits for a key, the files closed.
double run_report(int r, const std::string& destination) {
    setenv("VANTOR_PRINTER", destination.c_str(), 1);
    report_partial = 0;
    report_order = r == 6 ? 2 : 0;
    double t0 = now();
    if (open_file(&product_file, "PRODUCT.MST") || open_file(&stock_file, "STKCARD.MST"))
        die("open", r);
    if (r == 6)
        run_valuation();
    else
        run_listing(r, r < 4, r != 4);
    printer_port_end_job();
    private_kib = std::max(private_kib, private_now_kib());
    db_call(B_CLOSE, &stock_file);
    db_call(B_CLOSE, &product_file);
    recman_idle();
    double t = now() - t0;
    if (printer_aborted) die("the printer refused the report", r);
    return t;
}

// The data files of the current directory written out and dropped from the
// page cache; nothing of the bench has them open.
void drop_data_files(const std::string& printed) {
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        if (!e.is_regular_file() || e.path().filename() == printed) continue;
        int fd = open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) die("open for fsync", 0);
        if (fsync(fd) != 0) die("fsync", 0);
        if (posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) die("fadvise", 0);
        close(fd);
    }
}

// The 10,000-item inventory listing to pdf: beside /dev/null.
// A pair of runs takes a tenth of a second: more of them than of the other
// figures, so that the median ratio stands above the machine's noise.
void pdf_figures(const std::string& dir) {
    constexpr int PDF_RUNS = 15;
    std::string pdf_dir = dir + "/prints";
    std::filesystem::create_directory(pdf_dir);
    Figure null, pdf, ratio;
    for (int run = 0; run < PDF_RUNS; run++) {
        double n = run_report(0, "/dev/null");
        double p = run_report(0, "pdf:" + pdf_dir);
        null.add(n);
        pdf.add(p);
        ratio.add(p / n);
    }
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(pdf_dir)) files += e.is_regular_file();
    if (files != PDF_RUNS) die("the pdf jobs were not written", files);
    std::printf("%-20s %10d  pdf: %s  /dev/null: %s  ratio %.2f\n", NAMES[0], 10000,
                span(pdf).c_str(), span(null).c_str(), ratio.median());
    goal(ratio.median() <= PRINT_GOAL, "the inventory listing to pdf: %.2f x /dev/null (<= %.1f)",
         ratio.median(), PRINT_GOAL);
    std::filesystem::remove_all(pdf_dir);
}

// One size's figures per report.
struct Sized {
    Figure cold[REPORTS], file[REPORTS], null[REPORTS], ratio[REPORTS], cold_ratio[REPORTS];
};

const char* const PRINTED = "REPORT.PRN";

// One run of report r in the current directory: to the file (cold first when
// `cold`), then to /dev/null.
void run_once(int r, bool cold, Sized& f) {
    double c = 0;
    if (cold) {
        unlink(PRINTED);
        drop_data_files(PRINTED);
        c = run_report(r, PRINTED);
    }
    unlink(PRINTED);
    double to_file = run_report(r, PRINTED);
    if (file_size(PRINTED) == 0) die("nothing printed", r);
    double to_null = run_report(r, "/dev/null");
    f.file[r].add(to_file);
    f.null[r].add(to_null);
    f.ratio[r].add(to_file / to_null);
    if (cold) {
        f.cold[r].add(c);
        f.cold_ratio[r].add(c / to_file);
    }
    unlink(PRINTED);
}

void print_size(int items, const Sized& f, bool cold) {
    for (int r = 0; r < REPORTS; r++) {
        std::printf("%-20s %8d %24s %24s %24s %10.0f %8.2f", NAMES[r], items,
                    cold ? span(f.cold[r]).c_str() : "-", span(f.file[r]).c_str(),
                    span(f.null[r]).c_str(), items / f.file[r].median(), f.ratio[r].median());
        if (cold)
            std::printf(" %9.2f\n", f.cold_ratio[r].median());
        else
            std::printf(" %9s\n", "-");
    }
    for (int r = 0; r < REPORTS; r++)
        goal(f.ratio[r].median() <= PRINT_GOAL,
             "%s of %d items to a file: %.2f x /dev/null (<= %.1f)", NAMES[r], items,
             f.ratio[r].median(), PRINT_GOAL);
    if (cold)
        for (int r = 0; r < REPORTS; r++)
            goal(f.cold_ratio[r].median() <= COLD_GOAL,
                 "%s of %d items cold: %.2f x warm (<= %.1f)", NAMES[r], items,
                 f.cold_ratio[r].median(), COLD_GOAL);
    std::fflush(stdout);
}

// The machine's load average over the last minute, to read the figures by:
// the machine may be shared.
double load_now() {
    double load = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &load) != 1) load = 0;
        std::fclose(f);
    }
    return load;
}

void enter(const std::string& sub) {
    if (chdir(sub.c_str()) != 0) die("chdir", 0);
}

}  // namespace

int main(int argc, char** argv) {
    long cap = argc > 1 ? std::atol(argv[1]) : 1000000;
    platform_install(&terminal, nullptr, nullptr);  // the real printer port
    screen_init();
    std::string dir = "/tmp/vantor_bench_reports_XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp", 0);
    const int SIZES[] = {10000, 100000, 1000000};
    int sizes = 0;
    while (sizes < 3 && SIZES[sizes] <= cap) sizes++;
    for (const Layout& layout : LAYOUTS) {
        std::printf("%s (load average %.1f)\n", layout.name, load_now());
        std::string subs[3];
        for (int s = 0; s < sizes; s++) {
            subs[s] = dir + "/" + std::to_string(SIZES[s]);
            std::filesystem::create_directory(subs[s]);
            enter(subs[s]);
            layout.lay_out();
            double t0 = now();
            build_items(SIZES[s], one_in_three);
            db_call(B_CLOSE, &stock_file);
            db_call(B_CLOSE, &product_file);
            recman_idle();
            std::printf("%8d items built in %.2f s (peak %ld KiB)\n", SIZES[s], now() - t0,
                        peak_kib());
        }
        std::printf("%-20s %8s %24s %24s %24s %10s %8s %9s\n", "report", "items",
                    "to a file cold (s)", "to a file (s)", "to /dev/null (s)", "items/s", "ratio",
                    "cold/warm");
        Sized fig[3];
        private_kib = 0;
        if (sizes > 0) {
            enter(subs[0]);
            for (int run = 0; run < RUNS; run++)
                for (int k = 0; k < REPORTS; k++) run_once((run + k) % REPORTS, false, fig[0]);
            print_size(SIZES[0], fig[0], false);
            if (&layout == LAYOUTS) pdf_figures(subs[0]);
            std::printf("private memory at the end of a report of %d items: %ld KiB\n", SIZES[0],
                        private_kib);
        }
        // The two larger sizes in turn, each going first in turn.
        private_kib = 0;
        for (int run = 0; run < RUNS; run++)
            for (int k = 0; k < REPORTS; k++)
                for (int i = 0; i < 2; i++) {
                    int s = 1 + (run + i) % 2;
                    if (s >= sizes) continue;
                    enter(subs[s]);
                    run_once((run + k) % REPORTS, true, fig[s]);
                }
        for (int s = 1; s < sizes; s++) print_size(SIZES[s], fig[s], true);
        if (sizes > 1)
            std::printf("private memory at the end of a report of %d items or fewer: %ld KiB\n",
                        SIZES[sizes - 1], private_kib);
        if (sizes == 3) {
            std::printf("ratio of the medians 1M / 100k (linear: near 10)\n%-20s %6s %6s\n", "",
                        "warm", "cold");
            double q[REPORTS], c[REPORTS];
            for (int r = 0; r < REPORTS; r++) {
                q[r] = fig[2].file[r].median() / fig[1].file[r].median();
                c[r] = fig[2].cold[r].median() / fig[1].cold[r].median();
                std::printf("%-20s %6.2f %6.2f\n", NAMES[r], q[r], c[r]);
            }
            for (int r = 0; r < REPORTS; r++) {
                goal(q[r] <= LINEAR_GOAL, "%s: %s warm 1M / 100k: %.2f (<= %.1f)", layout.name,
                     NAMES[r], q[r], LINEAR_GOAL);
                goal(c[r] <= LINEAR_GOAL, "%s: %s cold 1M / 100k: %.2f (<= %.1f)", layout.name,
                     NAMES[r], c[r], LINEAR_GOAL);
            }
        }
        std::printf("load average at the end: %.1f\n", load_now());
        enter(dir);
        for (int s = 0; s < sizes; s++) std::filesystem::remove_all(subs[s]);
    }
    std::filesystem::remove_all(dir);
    return goals_status();
}
