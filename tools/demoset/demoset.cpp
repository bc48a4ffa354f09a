// The order of DEMOSET's steps: the empty files, the masters, the documents.
#include "tools/demoset/demoset.h"

#include <unistd.h>

#include <cstdio>

#include "platform/headless.h"
#include "records/catalogue.h"
#include "shell/screen.h"
#include "tools/demoset/demoset_internal.h"

namespace {

// Days before the run day on which the opening stock was taken.
constexpr int DS_OPENING_DAY = 42;

bool create_files() {
    for (const FileSpecEntry& entry : file_specs)
        if (!ds_check(create_file(&entry) == 0, entry.name)) return false;
    return true;
}

}  // namespace

int demoset_run(const DosDateTime& today) {
    for (const FileSpecEntry& entry : file_specs) {
        if (access(entry.name, F_OK) == 0) {
            std::fprintf(
                stderr,
                "DEMOSET: this directory holds Vantor data already (%s); nothing was written\n",
                entry.name);
            return 1;
        }
    }
    screen_init();
    ds_set_today(today);
    ds_set_day(DS_OPENING_DAY);
    bool ok = create_files() && ds_company() && ds_groups() && ds_parties() && ds_items();
    // The first period is closed, the second is the one still open.
    for (int period = 1; ok && period <= 2; ++period) {
        ok = ds_purchase_orders(period) && ds_receipts(period) && ds_bookings(period) &&
             ds_deliveries(period);
        if (ok && period == 1) ok = ds_close_period();
    }
    return ok ? 0 : 1;
}
