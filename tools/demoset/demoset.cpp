// The order of DEMOSET's steps: the empty files, the masters, the documents.
#include "tools/demoset/demoset.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/headless.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "shell/message_box.h"
#include "shell/screen.h"
#include "tools/demoset/demoset_internal.h"

namespace {

// Days before the run day on which the opening stock was taken.
constexpr int DS_OPENING_DAY = 42;

// What a status of Create means here.
const char* create_status_text(int status) {
    switch (status) {
        case 2:
            return "I/O error";
        case 18:
            return "the disk is full";
        case 20:
            return "the record manager or its server cannot be reached";
        case 46:
            return "the directory or schema may not be written";
        default:
            return "the record manager refused it";
    }
}

// A screen that waits for a key the script does not have stopped the script:
// a box the program showed took the keys meant for the form behind it.
void script_ran_out() {
    std::string said = last_box_text();
    ds_fail(said.empty() ? std::string("a screen waited for a key DEMOSET does not type") : said);
    std::fflush(stderr);
    _exit(1);
}

bool create_files() {
    for (const FileSpecEntry& entry : file_specs) {
        // A failed Create says why in an error box, which ends the script
        // (script_ran_out); a status without one is told here.
        int status = create_file(&entry);
        if (status != 0)
            return ds_fail(std::string(entry.name) + " cannot be created: record manager status " +
                           std::to_string(status) + " (" + create_status_text(status) + ")" +
                           (*recman_last_error() ? std::string(": ") + recman_last_error() : ""));
    }
    return true;
}

}  // namespace

int demoset_run(const DosDateTime& today) {
    for (const FileSpecEntry& entry : file_specs) {
        // A file of its name, or a data file of that name in the company database.
        uint8_t pb[POS_BLOCK_SIZE] = {};
        char key[KEY_BUF_SIZE] = {};
        std::snprintf(key, sizeof key, "%s", entry.name);
        uint16_t len = 0;
        bool in_database = recman_call(B_OPEN, pb, nullptr, &len, key, 0) == 0;
        if (in_database) recman_call(B_CLOSE, pb, nullptr, &len, key, 0);
        if (in_database || access(entry.name, F_OK) == 0) {
            std::fprintf(
                stderr,
                "DEMOSET.COM: this directory holds Vantor data already (%s); nothing was written\n",
                entry.name);
            return 1;
        }
    }
    screen_init();
    headless_on_script_end(script_ran_out);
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
