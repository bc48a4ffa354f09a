// CSV export and import of 100,000 inventory items against sqlite3's own
// .import and .mode csv over the same rows, and a 100-page report rendered as
// PDF. Each figure is the median of five runs with min and max; the two sides
// of a ratio run interleaved. Goals: the import writes three records a row (the
// item, its opening lot, its stock card) through the record manager, so it may
// take up to 10 times sqlite3's one row of text cells; the export, one record
// read a row, up to 3 times sqlite3's select.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "masters/csv_masters.h"
#include "platform/escp.h"
#include "records/catalogue.h"
#include "records/csv_export.h"
#include "records/csv_import.h"

namespace {

// ITEMS is both the number of rows generated and the numerator of every rows/s figure, so the two
// sides are always rated over the same count.
constexpr int ITEMS = 100000;
// An odd count makes the median one of the measured runs: with 5, the sorted index is 5 / 2 = 2.
constexpr int RUNS = 5;
constexpr int PAGES = 100;
constexpr double IMPORT_GOAL = 10;
constexpr double EXPORT_GOAL = 3;

// Seconds on a monotonic clock with an arbitrary origin, so only the difference of two calls means
// anything.
double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Figure {
    std::vector<double> v;
    // Sorts a copy, so v stays in run order. Needs at least one value; an even count would give
    // the upper of the two middle values, not their mean.
    double median() const {
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[s.size() / 2];
    }
    double min() const { return *std::min_element(v.begin(), v.end()); }
    double max() const { return *std::max_element(v.begin(), v.end()); }
};

void print(const char* what, const Figure& f, const char* unit) {
    std::printf("%-44s %12.0f %s  [%.0f-%.0f]\n", what, f.median(), unit, f.min(), f.max());
}
void print_ratio(const char* what, const Figure& f) {
    std::printf("%-44s %12.2f x      [%.2f-%.2f]\n", what, f.median(), f.min(), f.max());
}

// Gives the command's exit status, or -1 when it did not exit normally, for example when killed by
// a signal; callers take anything but 0 as failure.
int shell(const std::string& command) {
    int st = std::system(command.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Must run after main has changed into the run's directory and before the first import. The first
// file that cannot be created ends the program.
void fresh_files() {
    for (int f : {FS_MEMO, FS_PRODUCT, FS_GROUP, FS_STKCARD})
        if (create_file(&file_specs[f]) != 0) std::exit(1);
}

// Each row depends only on i, so every run and both sides read identical data. Row 45 gets group
// G05, cost 46.45, price 47.50, quantity 45 % 40 = 5 and warehouse WH0. Row 7 gets quantity 0, as
// every seventh row does. The description is quoted because it contains a comma.
std::string make_items_csv() {
    std::string csv =
        "item_code,description,group_code,unit,cost_per_unit,selling_price,minimum_quantity,"
        "maximum_quantity,beginning_quantity,warehouse\n";
    char line[256];
    for (int i = 0; i < ITEMS; ++i) {
        std::snprintf(line, sizeof line,
                      "ITEM%07d,\"Item number %d, boxed\",G%02d,PCS,%d.%02d,%d.50,5,500,%d,WH%d\n",
                      i, i, i % 20, 1 + i % 90, i % 100, 2 + i % 90, i % 7 == 0 ? 0 : i % 40,
                      i % 3);
        csv += line;
    }
    return csv;
}

// The 20 codes G00 to G19 are exactly those that i % 20 produces in the item rows.
std::string make_groups_csv() {
    std::string csv = "group_code,group_name\n";
    char line[64];
    for (int g = 0; g < 20; ++g) {
        std::snprintf(line, sizeof line, "G%02d,Group %d\n", g, g);
        csv += line;
    }
    return csv;
}

// A failure is printed here, so the caller only has to stop; the row count is received but not
// used.
bool import(const char* file, const std::string& path) {
    FILE* in = std::fopen(path.c_str(), "rb");
    long rows = 0;
    std::string error;
    CsvImportOptions options;
    int ok = csv_import(*csv_layout(file), in, path.c_str(), options, &rows, &error);
    std::fclose(in);
    if (!ok) std::fprintf(stderr, "import: %s\n", error.c_str());
    return ok;
}

// Each page is a top border, 58 item rows and a bottom border, 60 lines closed by a form feed.
// Item numbers run on across pages: the second page starts at 1 * 58 + 0 = 58.
std::vector<uint8_t> make_report() {
    std::string job = "\033P\x0f";
    char line[200];
    for (int p = 0; p < PAGES; ++p) {
        job += '\xda';
        job.append(130, '\xc4');
        job += "\xbf\n";
        for (int r = 0; r < 58; ++r) {
            std::snprintf(line, sizeof line,
                          "\xb3 ITEM%07d  Item number %-8d  %13s  %13s  %18s %48s\xb3\n",
                          p * 58 + r, r, "1,234.50", "12.0000", "$14,814.00", "");
            job += line;
        }
        job += '\xc0';
        job.append(130, '\xc4');
        job += "\xd9\n\f";
    }
    return std::vector<uint8_t>(job.begin(), job.end());
}

}  // namespace

int main() {
    csv_register_masters();
    // A writable array, since mkdtemp replaces the X's in place.
    char dir[] = "/tmp/vantor-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    // The absolute path keeps the input files reachable after each run changes directory.
    std::string base = dir;
    {
        FILE* f = std::fopen("items.csv", "wb");
        std::string csv = make_items_csv();
        std::fwrite(csv.data(), 1, csv.size(), f);
        std::fclose(f);
        f = std::fopen("groups.csv", "wb");
        csv = make_groups_csv();
        std::fwrite(csv.data(), 1, csv.size(), f);
        std::fclose(f);
    }
    Figure imp, exp, ref_imp, ref_exp, imp_ratio, exp_ratio;
    for (int run = 0; run < RUNS; ++run) {
        std::string d = base + "/run" + std::to_string(run);
        // A new directory for each run also means ref.db does not exist yet. With an existing
        // table, .import would append and take the header line as data.
        std::filesystem::create_directory(d);
        if (chdir(d.c_str()) != 0) return 1;
        fresh_files();
        // Loaded before the clock starts, so the groups the items name are there but their import
        // is not measured.
        if (!import("GROUP.MST", base + "/groups.csv")) return 1;
        double t = now();
        if (!import("PRODUCT.MST", base + "/items.csv")) return 1;
        double ti = now() - t;
        t = now();
        FILE* out = std::fopen("out.csv", "wb");
        std::string error;
        if (!csv_export(*csv_layout("PRODUCT.MST"), out, &error)) return 1;
        // Closing inside the timed span counts the flush of buffered output.
        std::fclose(out);
        double te = now() - t;
        // The same rows through sqlite3 itself: one table, one file.
        t = now();
        // The time includes starting a shell and sqlite3, as does the select below. The table is
        // created from the CSV header line.
        if (shell("sqlite3 ref.db '.mode csv' '.import " + base + "/items.csv items'") != 0)
            return 1;
        double ri = now() - t;
        t = now();
        if (shell("sqlite3 -csv -header ref.db 'select * from items' > ref.csv") != 0) return 1;
        double re = now() - t;
        imp.v.push_back(ITEMS / ti);
        exp.v.push_back(ITEMS / te);
        ref_imp.v.push_back(ITEMS / ri);
        ref_exp.v.push_back(ITEMS / re);
        // Times are divided, not rates, so lower is better for the program: 2 s against 0.5 s
        // gives 4.
        imp_ratio.v.push_back(ti / ri);
        exp_ratio.v.push_back(te / re);
        // Leaves the run's directory before it is deleted.
        if (chdir(base.c_str()) != 0) return 1;
        std::filesystem::remove_all(d);
    }
    std::printf("CSV of %d inventory items (median [min-max] of %d runs)\n", ITEMS, RUNS);
    print("import (item, opening lot, stock card)", imp, "rows/s");
    print("sqlite3 .import of the same rows", ref_imp, "rows/s");
    print_ratio("import time / sqlite3 .import time", imp_ratio);
    print("export (with on-hand columns)", exp, "rows/s");
    print("sqlite3 -csv select of the same rows", ref_exp, "rows/s");
    print_ratio("export time / sqlite3 export time", exp_ratio);

    // Built once outside the timed loop, so only the rendering and its small setup are measured.
    std::vector<uint8_t> job = make_report();
    Figure pdf;
    for (int run = 0; run < RUNS; ++run) {
        double t = now();
        std::string error;
        EscpPdfInfo info{{}, "report", "bench_transfer"};
        escp_paper(&info.paper, nullptr);
        if (!escp_write_pdf(job.data(), job.size(), "report.pdf", info, &error)) return 1;
        // Pages over elapsed seconds: 100 pages in 0.05 s count as 2000 pages/s.
        pdf.v.push_back(PAGES / (now() - t));
    }
    std::printf("PDF of a %d-page condensed report\n", PAGES);
    print("rendering", pdf, "pages/s");
    std::filesystem::remove_all(base);
    // A missed goal is only printed and counted, so the export goal is still checked; the final
    // status is 1 if either was missed. The limits are inclusive, and the PDF rate has no goal.
    bench::goal(imp_ratio.median() <= IMPORT_GOAL,
                "the import of %d items: %.2f x sqlite3 .import (<= %.0f)", ITEMS,
                imp_ratio.median(), IMPORT_GOAL);
    bench::goal(exp_ratio.median() <= EXPORT_GOAL,
                "the export of %d items: %.2f x sqlite3's select (<= %.0f)", ITEMS,
                exp_ratio.median(), EXPORT_GOAL);
    return bench::goals_status();
}
