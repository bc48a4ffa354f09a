// bench_reports: the six inventory listings and the valuation over 10,000,
// 100,000 and 1,000,000 items (0-5 cost layers each, 20 groups, a stock card
// each with 0 or 1 entries), printed through the program's own printer port
// (VANTOR_PRINTER) to a real file and, as the reference, to /dev/null, so
// that the share of the printing shows. Each report runs 5 times a size and
// destination, the reports in turning order and the two destinations of a
// run one after the other. Prints per report and size the seconds to the
// file and to /dev/null as median [min-max], items a second (to the file),
// and the ratio file / /dev/null; then the ratio of the medians 1M / 100k
// (near 10 when a report is linear), the peak memory of the process after
// each size (a report keeps one record at a time, so the peak must not grow
// with the file), and the inventory listing of 10,000 items to pdf: beside
// /dev/null; on each layout of the data (a new company's one database, the
// twelve files). Goals: printing to a file or pdf: at most 1.3 times the same
// report to /dev/null; 1M / 100k at most 10.5. An argument caps the largest
// size (bench_reports 100000).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// Seconds of one report over the whole file, in item code order (group code
// order for the valuation), printed to the destination; the job ends as it
// does when the program next waits for a key.
double run_report(int r, const std::string& destination) {
    setenv("VANTOR_PRINTER", destination.c_str(), 1);
    report_partial = 0;
    report_order = r == 6 ? 2 : 0;
    double t0 = now();
    if (r == 6)
        run_valuation();
    else
        run_listing(r, r < 4, r != 4);
    printer_port_end_job();
    double t = now() - t0;
    if (printer_aborted) die("the printer refused the report", r);
    return t;
}

// The 10,000-item inventory listing to pdf: beside /dev/null.
void pdf_figures(const std::string& dir) {
    std::string pdf_dir = dir + "/prints";
    std::filesystem::create_directory(pdf_dir);
    Figure null, pdf, ratio;
    for (int run = 0; run < RUNS; run++) {
        double n = run_report(0, "/dev/null");
        double p = run_report(0, "pdf:" + pdf_dir);
        null.add(n);
        pdf.add(p);
        ratio.add(p / n);
    }
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(pdf_dir)) files += e.is_regular_file();
    if (files != RUNS) die("the pdf jobs were not written", files);
    std::printf("%-20s %10d  pdf: %s  /dev/null: %s  ratio %.2f\n", NAMES[0], 10000,
                span(pdf).c_str(), span(null).c_str(), ratio.median());
    goal(ratio.median() <= PRINT_GOAL, "the inventory listing to pdf: %.2f x /dev/null (<= %.1f)",
         ratio.median(), PRINT_GOAL);
    std::filesystem::remove_all(pdf_dir);
}

}  // namespace

int main(int argc, char** argv) {
    long cap = argc > 1 ? std::atol(argv[1]) : 1000000;
    platform_install(&terminal, nullptr, nullptr);  // the real printer port
    screen_init();
    std::string dir = "/tmp/vantor_bench_reports_XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp", 0);
    const int SIZES[] = {10000, 100000, 1000000};
    for (const Layout& layout : LAYOUTS) {
        std::printf("%s\n", layout.name);
        double seconds[3][REPORTS] = {};
        std::printf("%-20s %8s %24s %24s %10s %8s\n", "report", "items", "to a file (s)",
                    "to /dev/null (s)", "items/s", "ratio");
        for (int s = 0; s < 3 && SIZES[s] <= cap; s++) {
            std::string sub = dir + "/" + std::to_string(SIZES[s]);
            std::filesystem::create_directory(sub);
            if (chdir(sub.c_str()) != 0) die("chdir", 0);
            layout.lay_out();
            double t0 = now();
            build_items(SIZES[s], one_in_three);
            std::printf("%-20s %8d %10.2f   (building the files; peak %ld KiB)\n", "-", SIZES[s],
                        now() - t0, peak_kib());
            std::string printed = sub + "/REPORT.PRN";
            Figure file[REPORTS], null[REPORTS], ratio[REPORTS];
            for (int run = 0; run < RUNS; run++)
                for (int k = 0; k < REPORTS; k++) {
                    int r = (run + k) % REPORTS;
                    unlink(printed.c_str());
                    double to_file = run_report(r, printed);
                    if (file_size(printed) == 0) die("nothing printed", r);
                    double to_null = run_report(r, "/dev/null");
                    file[r].add(to_file);
                    null[r].add(to_null);
                    ratio[r].add(to_file / to_null);
                }
            unlink(printed.c_str());
            for (int r = 0; r < REPORTS; r++) {
                seconds[s][r] = file[r].median();
                std::printf("%-20s %8d %24s %24s %10.0f %8.2f\n", NAMES[r], SIZES[s],
                            span(file[r]).c_str(), span(null[r]).c_str(), SIZES[s] / seconds[s][r],
                            ratio[r].median());
            }
            for (int r = 0; r < REPORTS; r++)
                goal(ratio[r].median() <= PRINT_GOAL,
                     "%s of %d items to a file: %.2f x /dev/null (<= %.1f)", NAMES[r], SIZES[s],
                     ratio[r].median(), PRINT_GOAL);
            if (s == 0 && &layout == LAYOUTS) pdf_figures(sub);
            std::printf("peak memory after %d items: %ld KiB\n", SIZES[s], peak_kib());
            std::fflush(stdout);
            db_call(B_CLOSE, &stock_file);
            db_call(B_CLOSE, &product_file);
            if (chdir(dir.c_str()) != 0) die("chdir", 0);
            std::filesystem::remove_all(sub);
        }
        if (seconds[2][0] > 0) {
            std::printf("ratio of the medians 1M / 100k (linear: near 10)\n");
            for (int r = 0; r < REPORTS; r++) {
                double q = seconds[2][r] / seconds[1][r];
                std::printf("%-20s %6.2f\n", NAMES[r], q);
                goal(q <= LINEAR_GOAL, "%s: %s 1M / 100k: %.2f (<= %.1f)", layout.name, NAMES[r], q,
                     LINEAR_GOAL);
            }
        }
    }
    std::filesystem::remove_all(dir);
    return goals_status();
}
