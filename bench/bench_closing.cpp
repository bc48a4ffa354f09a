// bench_closing: End of period over 10,000, 100,000 and 1,000,000 items,
// each with a stock card of 0 to 200 entries (about 100 on average, so the
// largest STKCARD.MST holds some 3 GB), as one transaction. Each size is
// built once and closed in 5 runs, each on a fresh copy of the files as
// built. Prints per size the seconds as median [min-max], items a second
// (median) and the ratio of the medians 1M / 100k (near 10 when the run is
// linear). An argument caps the largest size (bench_closing 100000).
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

const char* const CLOSED_FILES[] = {"PRODUCT.MST", "STKCARD.MST", "SUMMARY.DAT"};

// Copies the files between the size's directory and its copy as built.
void copy_files(const std::string& from, const std::string& to) {
    for (const char* f : CLOSED_FILES)
        std::filesystem::copy_file(from + "/" + f, to + "/" + f,
                                   std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

int main(int argc, char** argv) {
    long cap = argc > 1 ? std::atol(argv[1]) : 1000000;
    platform_install(&terminal, nullptr, nullptr);
    screen_init();
    std::string dir = "/tmp/vantor_bench_closing_XXXXXX";
    if (!mkdtemp(dir.data())) die("mkdtemp", 0);
    const int SIZES[] = {10000, 100000, 1000000};
    double seconds[3] = {};
    std::printf("%10s %12s %24s %14s\n", "items", "build (s)", "close (s)", "items/second");
    for (int s = 0; s < 3 && SIZES[s] <= cap; s++) {
        std::string sub = dir + "/" + std::to_string(SIZES[s]);
        std::string built_copy = sub + ".built";
        std::filesystem::create_directory(sub);
        std::filesystem::create_directory(built_copy);
        if (chdir(sub.c_str()) != 0) die("chdir", 0);
        double t0 = now();
        build_items(SIZES[s], spread_entries);
        if (create_file(&file_specs[FS_SUMMARY]) != 0) die("create summary", 0);
        db_call(B_CLOSE, &stock_file);
        db_call(B_CLOSE, &product_file);
        recman_idle();
        double built = now() - t0;
        copy_files(sub, built_copy);
        Figure close;
        for (int run = 0; run < RUNS; run++) {
            if (run > 0) copy_files(built_copy, sub);
            t0 = now();
            if (int st = close_period()) die("End of period failed", st);
            close.add(now() - t0);
        }
        seconds[s] = close.median();
        std::printf("%10d %12.2f %24s %14.0f\n", SIZES[s], built, span(close).c_str(),
                    SIZES[s] / seconds[s]);
        std::fflush(stdout);
        if (chdir(dir.c_str()) != 0) die("chdir", 0);
        std::filesystem::remove_all(sub);
        std::filesystem::remove_all(built_copy);
    }
    if (seconds[2] > 0)
        std::printf("ratio of the medians 1M / 100k (linear: near 10): %.2f\n",
                    seconds[2] / seconds[1]);
    std::printf("peak memory: %ld KiB\n", peak_kib());
    std::filesystem::remove_all(dir);
    return 0;
}
