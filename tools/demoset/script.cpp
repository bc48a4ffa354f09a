// The day and the keys of DEMOSET.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/message_box.h"
#include "tools/demoset/demoset.h"
#include "tools/demoset/demoset_internal.h"

namespace {

// The date that ds_set_day() counts back from; all zero until ds_set_today() is called, so that
// call must come first.
DosDateTime run_day{};

}  // namespace

void ds_set_today(const DosDateTime& today) { run_day = today; }

void ds_set_day(int days_before) {
    std::tm t{};
    t.tm_year = run_day.year - 1900;
    t.tm_mon = run_day.month - 1;
    // May be zero or negative: mktime() carries it into the month before. 5 March less 9 days
    // gives -4, which becomes 24 February in a common year, with the weekday filled in.
    t.tm_mday = run_day.day - days_before;
    t.tm_hour = 12;  // away from any daylight-saving edge
    std::mktime(&t);
    DosDateTime d{};
    d.year = t.tm_year + 1900;
    d.month = t.tm_mon + 1;
    d.day = t.tm_mday;
    d.weekday = t.tm_wday;
    d.hour = 9;
    headless_set_now(d);
}

void ds_type_form(std::initializer_list<const char*> fields) {
    for (const char* text : fields) {
        if (text) headless_type(text);
        headless_keys({KEY_ENTER});
    }
    headless_keys({KEY_F10});
}

// "7.5" and "100" get an Enter; "4.95" fills its decimals and gets none.
void ds_type_amount(const char* text) {
    headless_type(text);
    const char* dot = std::strchr(text, '.');
    if (!dot || std::strlen(dot + 1) < 2) headless_keys({KEY_ENTER});
}

void ds_day_step(int days_before) {
    // Runs when the queue reaches this point, not now, so one screen can pass through several
    // days; hence the capture by value.
    headless_then([days_before] { ds_set_day(days_before); });
}

void ds_cell_text(const char* text) {
    headless_type(text);
    headless_keys({KEY_ENTER});
}

void ds_cell_skip(int count) {
    for (int i = 0; i < count; ++i) headless_keys({KEY_RIGHT});
}

void ds_type_item_row(const DsLine& line) {
    ds_cell_text(line.item);
    ds_cell_skip();
    ds_type_amount(line.qty);
    ds_cell_skip();
    // Without a price the cell is skipped and keeps what the screen put there.
    if (line.price)
        ds_type_amount(line.price);
    else
        ds_cell_skip();
    ds_cell_skip(2);
}

bool ds_check(bool ok, const char* what) {
    int left = headless_pending();
    if (ok && left == 0) {
        // Keeps an old message from being blamed for a later failure.
        last_box_clear();
        return true;
    }
    // What the program said, as a person would have read it in its box.
    std::string said = last_box_text();
    if (said.empty())
        said = "the screen did not take the keys typed (" + std::to_string(left) + " left)";
    return ds_fail(std::string(what) + " did not go through: " + said);
}

// Always returns false, so callers can report and fail in one statement.
bool ds_fail(const std::string& reason) {
    std::fprintf(stderr, "DEMOSET.COM: the sample company could not be written: %s\n",
                 reason.c_str());
    return false;
}
