// A report printed while another copy of the program runs End of period, on
// a company of 10,000 items with movements: the Inventory valuation's
// printed totals are those of before the closing or those of after it,
// never a mix. Where a report reads one snapshot (the company database,
// PostgreSQL) the closing commits beside it; in a directory of separate
// data files the one waits for the other under the busy indicator.
#include "tests/period/two_copies.h"

using namespace copies;

namespace {

// Big enough that a report reading through two states would show it in
// every group's total (End of period changes every item's line), small
// enough for a few seconds an engine.
constexpr int ITEMS = 10000;

class ReportDuringClosing : public CompanyCopies {
   protected:
    ReportDuringClosing() : CompanyCopies(ITEMS) {}

    std::string path(const char* name) const { return printouts_ + "/" + name; }

    // The valuation printed by a copy alone.
    std::string valuation_alone(const char* name) {
        std::string out = path(name);
        Copy a = start_copy([out](int, int to_test) {
            program(out);
            keys_valuation();
            step_say(to_test, PRINTED);
            return leave();
        });
        EXPECT_EQ(hear(a.from), PRINTED);
        EXPECT_EQ(finish(a), 0);
        return read_file(out);
    }

    // The printout of `during` against those printed alone before and after
    // the closing: one of the two whole, never a mix.
    void expect_one_state(const std::string& before, const std::string& during,
                          const std::string& after, bool expect_before) {
        std::vector<std::string> b = totals_of(before), d = totals_of(during), a = totals_of(after);
        ASSERT_EQ(b.size(), 8u) << "seven groups and the grand total";
        ASSERT_EQ(a.size(), 8u);
        ASSERT_NE(b.back(), a.back()) << "the closing changes the totals";
        std::string seen =
            "\nprinted: " + in_brief(d) + "\nbefore:  " + in_brief(b) + "\nafter:   " + in_brief(a);
        EXPECT_TRUE(d == b || d == a) << "a mix of two states" << seen;
        EXPECT_TRUE(d == (expect_before ? b : a)) << seen;
        EXPECT_TRUE(during == (expect_before ? before : after)) << "the printouts differ";
    }
};

// The report is half-way, inside its Printer Error box, when the other copy
// runs End of period from its menu.
TEST_P(ReportDuringClosing, TheClosingStartsWhileTheReportIsHalfWay) {
    std::string before = valuation_alone("before.prn");
    ASSERT_GT(before.size(), 1000000u);
    std::string during = path("during.prn"), closing = path("closing.prn");
    long half = long(before.size() / 2);
    Copy a = start_copy([during, half](int in, int out) {
        program(during);
        printer_fails_once_at(half);
        keys_valuation();
        box_say_and_wait(in, out);
        step_say(out, PRINTED);
        return leave();
    });
    Copy b = start_copy([closing](int in, int out) {
        program(closing);
        say_when_busy(out);
        step_wait(in);
        keys_process('E');
        step_say(out, DONE);
        return leave();
    });
    ASSERT_EQ(hear(a.from), AT_BOX);
    say(b.to, GO);
    if (they_wait()) {
        EXPECT_EQ(hear(b.from), BUSY) << "the closing waits for the report";
    } else {
        EXPECT_EQ(hear(b.from), DONE) << "the closing commits beside the report";
    }
    say(a.to, GO);  // RETRY: the report prints its second half
    EXPECT_EQ(hear(a.from), PRINTED);
    if (they_wait()) {
        EXPECT_EQ(hear(b.from), DONE) << "then the closing runs";
    }
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    std::string after = valuation_alone("after.prn");
    expect_one_state(before, read_file(during), after, true);
}

// The report is asked for while the other copy's End of period is half-way
// through its items: where they wait, the report waits for the closing and
// prints the new period; else it prints the state the closing has not yet
// committed.
TEST_P(ReportDuringClosing, TheReportStartsWhileTheClosingIsHalfWay) {
    std::string before = valuation_alone("before.prn");
    std::string during = path("during.prn"), closing = path("closing.prn");
    Copy b = start_copy([closing](int in, int out) {
        program(closing);
        // The stock cards, then the items: half of these written.
        closing_holds_before_write(ITEMS + ITEMS / 2, in, out);
        keys_process('E');
        step_say(out, DONE);
        return leave();
    });
    Copy a = start_copy([during](int in, int out) {
        program(during);
        say_when_busy(out);
        step_wait(in);
        keys_valuation();
        step_say(out, PRINTED);
        return leave();
    });
    ASSERT_EQ(hear(b.from), HELD);
    say(a.to, GO);
    if (they_wait()) {
        EXPECT_EQ(hear(a.from), BUSY) << "the report waits for the closing";
        say(b.to, GO);
        EXPECT_EQ(hear(b.from), DONE);
        EXPECT_EQ(hear(a.from), PRINTED) << "then the report runs";
    } else {
        EXPECT_EQ(hear(a.from), PRINTED) << "the report runs beside the closing";
        say(b.to, GO);
        EXPECT_EQ(hear(b.from), DONE);
    }
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    std::string after = valuation_alone("after.prn");
    expect_one_state(before, read_file(during), after, !they_wait());
}

ON_EVERY_ENGINE(ReportDuringClosing);

}  // namespace
