// bench_view: the View of the inventory master as the program runs it -- the
// sentence box, a condition no item meets, so that the scan reads every
// record through db_call, fills in the columns the condition tests and tests
// it -- against the bare cursor scan of the same file on the same key (Get
// First, Get Next straight to the record manager). Two Views: one whose
// condition tests a stored column (Item Code#), one whose condition tests a
// column worked out per item (Ending QTY., from the cost layers). 50,000
// items of 0-5 cost layers.
//
// Time per record as median [min-max] of 5 runs, the three interleaved in
// turning order in each run; a ratio is the median of the per-run ratios.
// Goal: the View on a stored column within 1.5 times the bare scan. A
// missed goal exits 1.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/bench_figures.h"
#include "bench/bench_support.h"
#include "masters/inventory_internal.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "records/record_screen.h"
#include "shell/screen.h"

using namespace bench;

namespace {

constexpr int ITEMS = 50000;

int no_entries(int) { return 0; }

// One View: Specify search conditions, the query field `field` (its index in
// the list) = value, no more conditions, Execute; the scan ends in "No
// close-match found.", whose Esc stops the clock. Returns the seconds from the
// start to that box.
double run_view(ViewFile* vf, int field, const char* value) {
    double t1 = 0;
    headless_keys({KEY_DOWN, KEY_DOWN, KEY_ENTER});
    for (int i = 0; i < field; ++i) headless_keys({KEY_DOWN});
    headless_keys({KEY_ENTER, KEY_ENTER});  // the field, "="
    for (const char* c = value; *c; ++c) headless_keys({*c});
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_HOME, KEY_ENTER});
    bool seen = false;
    headless_then([&] {
        t1 = now();
        seen = headless_screen().find("No close-match found.") != std::string::npos;
    });
    headless_keys({KEY_ESC});
    if (db_call(B_GET_FIRST, &product_file) != 0) die("get first", 0);
    double t0 = now();
    int found = database_query(vf);
    if (!seen || found != 0) die("the View did not end as planned", found);
    if (headless_pending() != 0) die("keys left over", headless_pending());
    return t1 - t0;
}

constexpr int FIELD_CODE = 0;
constexpr int FIELD_ENDING_QTY = 18;

double bare_scan() {
    uint8_t pos[POS_BLOCK_SIZE];
    std::memcpy(pos, product_file.pos_block, sizeof pos);
    double t0 = now();
    int seen = 0;
    uint16_t len = PR_MAX_LEN;
    int st = btrieve_call(B_GET_FIRST, pos, &product_rec, &len, product_file.key_buf, 0);
    while (st == 0) {
        ++seen;
        len = PR_MAX_LEN;
        st = btrieve_call(B_GET_NEXT, pos, &product_rec, &len, product_file.key_buf, 0);
    }
    recman_idle();
    if (st != BS_END_OF_FILE || seen != ITEMS) die("bare scan", st);
    return now() - t0;
}

}  // namespace

int main() {
    std::string dir = "/tmp/vantor_bench_view_XXXXXX";
    if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) die("mkdtemp", 0);
    headless_start();
    screen_init();
    build_items(ITEMS, no_entries);
    recman_idle();
    ViewFile vf = {"PRODUCT.MST", PR_MAX_LEN, &product_file, nullptr, &inventory_query};

    Figure view, view_worked, bare, ratio, ratio_worked;
    run_view(&vf, FIELD_CODE, "ZZZZ");  // the file in the cache for all
    for (int run = 0; run < RUNS; ++run) {
        double t[3];
        for (int k = 0; k < 3; ++k) {
            int which = (run + k) % 3;
            t[which] = which == 0   ? run_view(&vf, FIELD_CODE, "ZZZZ")
                       : which == 1 ? run_view(&vf, FIELD_ENDING_QTY, "99999999")
                                    : bare_scan();
        }
        view.add(t[0] / ITEMS);
        view_worked.add(t[1] / ITEMS);
        bare.add(t[2] / ITEMS);
        ratio.add(t[0] / t[2]);
        ratio_worked.add(t[1] / t[2]);
    }
    std::printf("bench_view: %d items, time a record, median [min-max] of %d runs\n", ITEMS, RUNS);
    std::printf("%-44s %s us\n", "View, Item Code# = \"ZZZZ\" (no match)",
                span(view, "%.2f", 1e6).c_str());
    std::printf("%-44s %s us\n", "View, Ending QTY. = 99999999 (no match)",
                span(view_worked, "%.2f", 1e6).c_str());
    std::printf("%-44s %s us\n", "bare cursor scan (Get Next)", span(bare, "%.2f", 1e6).c_str());
    std::printf("%-44s %s\n", "ratio View on Item Code# / bare", span(ratio).c_str());
    std::printf("%-44s %s\n", "ratio View on Ending QTY. / bare", span(ratio_worked).c_str());
    goal(ratio.median() <= 1.5, "View scan / bare scan %.2f, at most 1.5", ratio.median());
    db_call(B_CLOSE, &stock_file);
    db_call(B_CLOSE, &product_file);
    if (chdir("/") != 0) return 1;
    std::filesystem::remove_all(dir);
    return goals_status();
}
