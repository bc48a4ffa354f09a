// Every report prints something meaningful over the sample company.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/keys.h"
#include "reports/reports.h"
#include "tests/support/fixture.h"
#include "tools/demoset/demoset.h"

namespace fs = std::filesystem;

// Builds the sample company once and then runs the reports over it, one table row at a time. A row
// gives the keys that answer the report's prompts, the call that starts it and some texts its
// printout must hold. Keyboard, screen and printer are the headless ones, so a run needs no
// terminal. The rows share the same data, and a failure names its row.
TEST(DemosetReports, EveryReportPrintsTheSampleCompany) {
    enter_temp_dir("demoset");
    headless_start();
    DosDateTime day{};
    day.year = 2027;
    day.month = 1;
    day.day = 15;
    ASSERT_EQ(demoset_run(day), 0);
    // The clock is set to the day the company was written for, so that the reports do not depend
    // on the real date.
    headless_set_now(day);

    struct Case {
        const char* name;
        std::vector<int> keys;
        std::function<int()> run;
        std::vector<std::string> shows;  // texts the printout holds
    };
    const std::vector<int> whole_file = {KEY_ENTER, KEY_ENTER};  // first order, entire database
    // From the day the sample data starts to the run day.
    const std::vector<int> period = {'1', '1', '0', '1', '2', '6', KEY_ENTER};
    const std::vector<Case> cases = {
        {"Inventory listing",
         whole_file,
         [] { return inventory_listing_report(0); },
         {"PAP-A4-80", "515.00"}},
        {"Dead-stock listing",
         whole_file,
         [] { return inventory_listing_report(1); },
         {"FOUNTAIN", "HIGHLIGHT"}},
        {"Reorder listing",
         whole_file,
         [] { return inventory_listing_report(2); },
         {"MARKER-SET", "CABLE-HDMI"}},
        {"Overstock listing",
         whole_file,
         [] { return inventory_listing_report(3); },
         {"HIGHLIGHT", "CABINET-4"}},
        {"Price list",
         whole_file,
         [] { return inventory_listing_report(4); },
         {"DESK-140", "189.00"}},
        {"Physical inventory",
         whole_file,
         [] { return inventory_listing_report(5); },
         {"PAP-A4-80"}},
        {"Inventory valuation",
         {KEY_ENTER, KEY_ENTER},
         inventory_valuation_report,
         {"G R A N D   T O T A L", "FURNITURE"}},
        {"Yearly summary", {}, yearly_summary_report, {"CLEANING", "WRITING"}},
        {"Receiving", period, [] { return period_document_report(0); }, {"NORDPAPER", "PAP-A4-80"}},
        {"Sales/Distribution",
         period,
         [] { return period_document_report(1); },
         {"CITYBANK", "TONER-HP"}},
        {"Outstanding order", whole_file, outstanding_order_report, {"LAMP-DESK", "SOAP-5L"}},
    };
    for (const Case& c : cases) {
        // Without this, a text left by the report before could satisfy the checks of this one.
        headless_printer_clear();
        // The keys are queued before the report starts, since nobody is there to type once it
        // asks.
        for (int key : c.keys) headless_keys({key});
        c.run();
        // A key left over means that the report asked for less than expected or stopped early; the
        // screen in the message shows where.
        EXPECT_EQ(headless_pending(), 0) << c.name << "\n" << headless_screen();
        const std::string& out = headless_printer();
        for (const std::string& text : c.shows)
            EXPECT_NE(out.find(text), std::string::npos) << c.name << ": " << text;
    }
}
