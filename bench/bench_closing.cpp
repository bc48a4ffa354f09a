// bench_closing: End of period over 10,000, 100,000 and 1,000,000 items,
// each with a stock card of 0 to 200 entries (about 100 on average, so the
// largest STKCARD.MST holds some 3 GB), as one transaction. Each size is
// built once and closed in 5 runs from a cold page cache and 5 from a warm
// one, in turn, each on a fresh copy of the files as built: the copy is
// written out (fsync), and for a cold run its pages are then dropped from the
// page cache (posix_fadvise DONTNEED, the bench's own files only). Prints per
// size the seconds cold and warm as median [min-max], items a second (warm,
// median), the ratio cold / warm (median of the runs), and the ratio of the
// medians 1M / 100k (near 10 when the run is linear); on each layout of the
// data: a new company's one database, and the twelve files. Goals, on each:
// 1M / 100k at most 10.5, cold at most 2 x warm. An argument caps the
// largest size (bench_closing 100000).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

double close_once() {
    double t0 = now();
    if (int st = close_period()) die("End of period failed", st);
    return now() - t0;
}

}  // namespace

int main(int argc, char** argv) {
    long cap = argc > 1 ? std::atol(argv[1]) : 1000000;
    platform_install(&terminal, nullptr, nullptr);
    screen_init();
    std::string dir = "/tmp/vantor_bench_closing_XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp", 0);
    const int SIZES[] = {10000, 100000, 1000000};
    for (const Layout& layout : LAYOUTS) {
        std::printf("%s\n", layout.name);
        double warm_s[3] = {}, cold_s[3] = {};
        std::printf("%10s %10s %24s %24s %12s %10s\n", "items", "build (s)", "cold (s)", "warm (s)",
                    "items/s", "cold/warm");
        for (int s = 0; s < 3 && SIZES[s] <= cap; s++) {
            std::string sub = dir + "/" + std::to_string(SIZES[s]);
            std::string built_copy = sub + ".built";
            std::filesystem::create_directory(sub);
            if (chdir(sub.c_str()) != 0) die("chdir", 0);
            layout.lay_out();
            double t0 = now();
            build_items(SIZES[s], spread_entries);
            if (create_file(&file_specs[FS_SUMMARY]) != 0) die("create summary", 0);
            db_call(B_CLOSE, &stock_file);
            db_call(B_CLOSE, &product_file);
            recman_idle();
            double built = now() - t0;
            if (chdir(dir.c_str()) != 0) die("chdir", 0);
            std::filesystem::rename(sub, built_copy);
            Figure cold, warm, ratio;
            for (int run = 0; run < RUNS; run++) {
                double c = 0, w = 0;
                for (int k = 0; k < 2; k++) {
                    bool is_cold = (run + k) % 2 == 0;  // each goes first in turn
                    fresh_copy(built_copy, sub, is_cold);
                    if (chdir(sub.c_str()) != 0) die("chdir", 0);
                    (is_cold ? c : w) = close_once();
                    if (chdir(dir.c_str()) != 0) die("chdir", 0);
                }
                cold.add(c);
                warm.add(w);
                ratio.add(c / w);
            }
            cold_s[s] = cold.median();
            warm_s[s] = warm.median();
            std::printf("%10d %10.2f %24s %24s %12.0f %10.2f\n", SIZES[s], built,
                        span(cold).c_str(), span(warm).c_str(), SIZES[s] / warm_s[s],
                        ratio.median());
            goal(ratio.median() <= COLD_GOAL,
                 "%s: End of period of %d items cold: %.2f x warm (<= %.1f)", layout.name, SIZES[s],
                 ratio.median(), COLD_GOAL);
            std::fflush(stdout);
            std::filesystem::remove_all(sub);
            std::filesystem::remove_all(built_copy);
        }
        if (warm_s[2] > 0) {
            double w = warm_s[2] / warm_s[1], c = cold_s[2] / cold_s[1];
            std::printf("ratio of the medians 1M / 100k (linear: near 10): warm %.2f, cold %.2f\n",
                        w, c);
            goal(w <= LINEAR_GOAL, "%s: End of period warm 1M / 100k: %.2f (<= %.1f)", layout.name,
                 w, LINEAR_GOAL);
            goal(c <= LINEAR_GOAL, "%s: End of period cold 1M / 100k: %.2f (<= %.1f)", layout.name,
                 c, LINEAR_GOAL);
        }
    }
    std::printf("peak memory: %ld KiB\n", peak_kib());
    std::filesystem::remove_all(dir);
    return goals_status();
}
