// bench_closing: End of period over 10,000, 100,000 and 1,000,000 items,
// each with a stock card of 0 to 200 entries (about 100 on average, so the
// largest STKCARD.MST holds some 3 GB), as one transaction. Every size is
// built first; then each run closes every size once from a cold page cache
// and once from a warm one, each on a fresh copy of the files as built: the
// copy is written out (fsync), and for a cold run its pages are then dropped
// from the page cache (posix_fadvise DONTNEED, the bench's own files only).
// The sizes take turns within a run and cold and warm go first in turn, so
// that the machine's load falls on all alike. Prints per size the seconds
// cold and warm as median [min-max] of 5 runs, items a second (warm, median)
// and the ratio cold / warm (median of the per-run ratios); then 1M / 100k
// warm and cold, as the median of the per-run ratios (near 10 when the
// closing is linear) beside the ratio of the medians, and the largest
// private memory of the process while it closed 1,000,000 items (its page
// cache and what the closing keeps; the files' pages are the kernel's). On
// each layout of the data: a new company's one database, and the twelve
// files. Goals, on each: 1M / 100k at most 10.5, warm and cold; cold at most
// 2 x warm at every size. An argument caps the largest size
// (bench_closing 100000).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/bench_figures.h"
#include "bench/bench_support.h"
#include "records/layouts/summary.h"
#include "shell/screen.h"
#include "stock/closing.h"

using namespace bench;

namespace {

NullTerminal terminal;

int spread_entries(int i) { return int((unsigned(i) * 2654435761u >> 8) % 201u); }

constexpr double LINEAR_GOAL = 10.5;  // 1M / 100k
constexpr double COLD_GOAL = 2.0;     // cold / warm
constexpr int SIZES = 3;
constexpr int SIZE[SIZES] = {10000, 100000, 1000000};

// The files of the directory: the data files and whatever the record
// manager keeps beside them.
void each_file(const std::string& dir, void (*f)(const std::string&)) {
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file()) f(e.path());
}

// Written out, and (cold) dropped from the page cache.
void settle(const std::string& path, bool drop) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) die("open for fsync", 0);
    if (fsync(fd) != 0) die("fsync", 0);
    if (drop && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) != 0) die("fadvise", 0);
    close(fd);
}

// The size's directory made a fresh copy of the files as built.
void fresh_copy(const std::string& built, const std::string& sub, bool cold) {
    std::filesystem::remove_all(sub);
    std::filesystem::copy(built, sub);
    each_file(sub, [](const std::string& p) { settle(p, false); });
    if (cold) each_file(sub, [](const std::string& p) { settle(p, true); });
}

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

long private_kib = 0;  // the largest while closing
long writes = 0;

// The closing's own writes, the private memory looked at now and then.
int sampled_write(int op, DbFile* f) {
    if (++writes % 16384 == 0) private_kib = std::max(private_kib, private_memory_kib());
    return db_call_err(op, f);
}

double close_once() {
    double t0 = now();
    if (int st = close_period()) die("End of period failed", st);
    return now() - t0;
}

// Builds the size's files in directory built (made here).
double build(const Layout& layout, int items, const std::string& built) {
    std::filesystem::create_directory(built);
    if (chdir(built.c_str()) != 0) die("chdir", 0);
    layout.lay_out();
    double t0 = now();
    build_items(items, spread_entries);
    if (create_file(&file_specs[FS_SUMMARY]) != 0) die("create summary", 0);
    db_call(B_CLOSE, &stock_file);
    db_call(B_CLOSE, &product_file);
    recman_idle();
    return now() - t0;
}

Figure ratios(const Figure& big, const Figure& small) {
    Figure r;
    for (size_t i = 0; i < big.v.size() && i < small.v.size(); i++) r.add(big.v[i] / small.v[i]);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    long cap = argc > 1 ? std::atol(argv[1]) : SIZE[SIZES - 1];
    int sizes = 0;
    while (sizes < SIZES && SIZE[sizes] <= cap) sizes++;
    platform_install(&terminal, nullptr, nullptr);
    screen_init();
    closing_write = sampled_write;
    std::string dir = "/tmp/vantor_bench_closing_XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp", 0);
    for (const Layout& layout : LAYOUTS) {
        std::printf("%s\n", layout.name);
        double built[SIZES] = {};
        std::string sub[SIZES], built_copy[SIZES];
        for (int s = 0; s < sizes; s++) {
            sub[s] = dir + "/" + std::to_string(SIZE[s]);
            built_copy[s] = sub[s] + ".built";
            built[s] = build(layout, SIZE[s], built_copy[s]);
            if (chdir(dir.c_str()) != 0) die("chdir", 0);
        }
        Figure cold[SIZES], warm[SIZES], ratio[SIZES];
        long largest_kib = 0;
        for (int run = 0; run < RUNS; run++) {
            for (int t = 0; t < sizes; t++) {
                int s = (run + t) % sizes;  // each size goes first in turn
                double c = 0, w = 0;
                for (int k = 0; k < 2; k++) {
                    bool is_cold = (run + k) % 2 == 0;  // and cold and warm
                    fresh_copy(built_copy[s], sub[s], is_cold);
                    if (chdir(sub[s].c_str()) != 0) die("chdir", 0);
                    private_kib = 0;
                    (is_cold ? c : w) = close_once();
                    if (s == sizes - 1) largest_kib = std::max(largest_kib, private_kib);
                    if (chdir(dir.c_str()) != 0) die("chdir", 0);
                }
                cold[s].add(c);
                warm[s].add(w);
                ratio[s].add(c / w);
            }
        }
        std::printf("%10s %10s %24s %24s %12s %10s\n", "items", "build (s)", "cold (s)", "warm (s)",
                    "items/s", "cold/warm");
        for (int s = 0; s < sizes; s++) {
            std::printf("%10d %10.2f %24s %24s %12.0f %10.2f\n", SIZE[s], built[s],
                        span(cold[s]).c_str(), span(warm[s]).c_str(), SIZE[s] / warm[s].median(),
                        ratio[s].median());
            std::filesystem::remove_all(sub[s]);
            std::filesystem::remove_all(built_copy[s]);
        }
        for (int s = 0; s < sizes; s++)
            goal(ratio[s].median() <= COLD_GOAL,
                 "%s: End of period of %d items cold: %.2f x warm (<= %.1f)", layout.name, SIZE[s],
                 ratio[s].median(), COLD_GOAL);
        if (sizes == SIZES) {
            Figure w = ratios(warm[2], warm[1]), c = ratios(cold[2], cold[1]);
            std::printf(
                "1M / 100k (linear: near 10): warm %s, cold %s; ratio of the medians: "
                "warm %.2f, cold %.2f\n",
                span(w).c_str(), span(c).c_str(), warm[2].median() / warm[1].median(),
                cold[2].median() / cold[1].median());
            std::printf("largest private memory while closing 1,000,000 items: %ld MiB\n",
                        largest_kib / 1024);
            goal(w.median() <= LINEAR_GOAL, "%s: End of period warm 1M / 100k: %.2f (<= %.1f)",
                 layout.name, w.median(), LINEAR_GOAL);
            goal(c.median() <= LINEAR_GOAL, "%s: End of period cold 1M / 100k: %.2f (<= %.1f)",
                 layout.name, c.median(), LINEAR_GOAL);
        }
        std::fflush(stdout);
    }
    std::filesystem::remove_all(dir);
    return goals_status();
}
