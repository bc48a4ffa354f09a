/*
 * Checks the date and time helpers on eight-character texts: stepping, validity, conversion,
 * order, day counts and reading the clock. One table drives most operations through a switch, and
 * a second one holds day counts, because date_step moves a date when its count is nonzero and
 * measures the distance when it is zero. A walk through the whole two-digit year range then backs
 * up the hand-picked rows. The clock test works on the headless clock, so its results don't depend
 * on the real date.
 */
#include "records/dates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/headless.h"

namespace {

// One row per case: the operation, its input(s) and the expected result.
enum DateOp { NEXT, PREV, VALID, TO_STORED, TO_DISPLAY, COMPARE, STEP };

// A row needs a real text in a, and in b too for COMPARE and STEP, which use it without a null
// test. A STEP row also needs a nonzero n, since zero makes date_step count days instead of moving
// a date.
struct DateCase {
    DateOp op;
    const char* a;
    const char* b;     // second date, or nullptr
    int n;             // day count for STEP, expected sign for COMPARE, 0/1 for VALID
    const char* want;  // expected text (STEP: the buffer that changes), or nullptr
};

// Order goes by the full year: 12/20/26 lies in 2026 and so comes after 06/30/95, while a blank
// date comes before a real one. A stored text without its day still converts, with blanks in the
// day's place.
const DateCase DATE_CASES[] = {
    // stepping within the 1900s
    {NEXT, "02/28/92", nullptr, 0, "02/29/92"},
    {NEXT, "02/29/92", nullptr, 0, "03/01/92"},
    {NEXT, "02/28/93", nullptr, 0, "03/01/93"},
    {NEXT, "12/31/92", nullptr, 0, "01/01/93"},
    {NEXT, "04/30/93", nullptr, 0, "05/01/93"},
    {NEXT, "01/05/93", nullptr, 0, "01/06/93"},
    {PREV, "03/01/92", nullptr, 0, "02/29/92"},
    {PREV, "03/01/93", nullptr, 0, "02/28/93"},
    {PREV, "01/01/93", nullptr, 0, "12/31/92"},
    {PREV, "05/01/93", nullptr, 0, "04/30/93"},
    // across the century: 00..68 are the 2000s
    {NEXT, "12/31/99", nullptr, 0, "01/01/00"},
    {PREV, "01/01/00", nullptr, 0, "12/31/99"},
    {NEXT, "02/28/00", nullptr, 0, "02/29/00"},  // 2000 is a leap year (divisible by 400)
    {PREV, "03/01/00", nullptr, 0, "02/29/00"},
    {NEXT, "02/28/26", nullptr, 0, "03/01/26"},
    {NEXT, "02/28/24", nullptr, 0, "02/29/24"},
    {NEXT, "12/31/68", nullptr, 0, "01/01/69"},  // the two-digit range wraps
    // a text that is no date is left as it is
    {NEXT, "13/01/93", nullptr, 0, "13/01/93"},
    {PREV, "", nullptr, 0, ""},
    // checks
    {VALID, "02/29/92", nullptr, 1, nullptr},
    {VALID, "02/29/93", nullptr, 0, nullptr},
    {VALID, "13/01/93", nullptr, 0, nullptr},
    {VALID, "00/10/93", nullptr, 0, nullptr},
    {VALID, "01/00/93", nullptr, 0, nullptr},
    {VALID, "04/31/93", nullptr, 0, nullptr},
    {VALID, "12/31/93", nullptr, 1, nullptr},
    {VALID, "1 /5 /93", nullptr, 1, nullptr},  // atoi stops at the blank
    {VALID, "02/29/00", nullptr, 1, nullptr},
    {VALID, "02/29/01", nullptr, 0, nullptr},
    {VALID, "02/29/96", nullptr, 1, nullptr},
    {VALID, "", nullptr, 0, nullptr},
    {VALID, "  /  /  ", nullptr, 0, nullptr},
    // conversions
    {TO_STORED, "01/05/93", nullptr, 0, "93/01/05"},
    {TO_STORED, "12/20/26", nullptr, 0, "26/12/20"},
    {TO_DISPLAY, "93/01/05", nullptr, 0, "01/05/93"},
    {TO_DISPLAY, "00/02/29", nullptr, 0, "02/29/00"},
    {TO_DISPLAY, "93/01", nullptr, 0, "01/  /93"},
    // order
    {COMPARE, "01/05/93", "01/05/93", 0, nullptr},
    {COMPARE, "01/05/93", "01/06/93", -1, nullptr},
    {COMPARE, "12/31/92", "01/01/93", -1, nullptr},
    {COMPARE, "02/01/93", "01/31/93", 1, nullptr},
    {COMPARE, "01/01/00", "12/31/99", 1, nullptr},
    {COMPARE, "12/20/26", "06/30/95", 1, nullptr},
    {COMPARE, "  /  /  ", "01/01/93", -1, nullptr},
    // day arithmetic: n > 0 moves first on from second, n < 0 second back from first
    {STEP, "01/01/93", "01/25/93", 10, "02/04/93"},
    {STEP, "03/10/92", "01/01/90", -10, "02/29/92"},
    {STEP, "01/01/93", "12/31/92", 30, "01/30/93"},
    {STEP, "12/25/99", "12/25/99", 30, "01/24/00"},
    {STEP, "01/24/00", "12/25/99", -30, "12/25/99"},
};

// The wanted count is first minus second in days, so it is negative when first is the earlier
// date.
struct CountCase {
    const char* first;
    const char* second;
    int want;
};

// 02/01/92 to 03/01/92 is 29 days and 01/01/92 to 01/01/93 is 366, both because 1992 is a leap
// year.
const CountCase COUNT_CASES[] = {
    {"01/05/93", "01/05/93", 0},    {"01/05/93", "01/06/93", -1},
    {"01/06/93", "01/05/93", 1},    {"03/01/92", "02/01/92", 29},
    {"01/01/92", "01/01/93", -366}, {"12/31/99", "01/01/00", -1},
    {"01/01/00", "12/31/99", 1},    {"01/01/26", "12/20/26", -353},
    {"00/15/93", "01/01/93", 0},  // the earlier one is no date: nothing to count
    {"13/01/93", "12/31/93", 1},  // a later non-date counts to the first day past it
};

TEST(Dates, TableOfCases) {
    for (const DateCase& c : DATE_CASES) {
        // Names the failing row in the test output; b is tested first because a null pointer can't
        // be appended to a string.
        SCOPED_TRACE(std::string(c.a) + (c.b ? std::string(" / ") + c.b : std::string()));
        switch (c.op) {
            case NEXT:
                EXPECT_STREQ(next_date(c.a), c.want);
                break;
            case PREV:
                EXPECT_STREQ(prev_date(c.a), c.want);
                break;
            case VALID:
                EXPECT_EQ(valid_date(c.a), c.n);
                break;
            case TO_STORED:
                EXPECT_STREQ(date_to_stored(c.a), c.want);
                break;
            case TO_DISPLAY:
                EXPECT_STREQ(date_to_display(c.a), c.want);
                break;
            case COMPARE:
                EXPECT_EQ(date_compare(c.a, c.b), c.n);
                // Swapping the dates must flip the sign exactly, and equal dates must give 0 both
                // ways.
                EXPECT_EQ(date_compare(c.b, c.a), -c.n);
                break;
            case STEP: {
                // date_step writes into its date buffers, so it gets copies and not the table's
                // literals. Nine bytes hold the eight characters and the terminating zero.
                char first[9], second[9];
                std::strcpy(first, c.a);
                std::strcpy(second, c.b);
                int n = c.n;
                EXPECT_EQ(date_step(first, second, &n), c.n);
                EXPECT_EQ(n, c.n);
                // Only one buffer may change, and the other is checked to be untouched. With n =
                // 10, first becomes 01/25/93 plus ten days, 02/04/93; with n = -10, second becomes
                // 03/10/92 less ten days, 02/29/92.
                if (c.n > 0) {
                    EXPECT_STREQ(first, c.want);
                    EXPECT_STREQ(second, c.b);
                } else {
                    EXPECT_STREQ(second, c.want);
                    EXPECT_STREQ(first, c.a);
                }
                break;
            }
        }
    }
    for (const CountCase& c : COUNT_CASES) {
        SCOPED_TRACE(std::string(c.first) + " - " + c.second);
        char first[9], second[9];
        std::strcpy(first, c.first);
        std::strcpy(second, c.second);
        // Zero asks for the count, which comes back both as the result and in n, with neither date
        // changed.
        int n = 0;
        EXPECT_EQ(date_step(first, second, &n), c.want);
        EXPECT_EQ(n, c.want);
        EXPECT_STREQ(first, c.first);
        EXPECT_STREQ(second, c.second);
    }
}

TEST(Dates, StepsEveryDayOfTheTwoDigitRange) {
    // From 01/01/69 forward to 12/31/68 (1969..2068) and back again, with
    // every day valid and every step counted once.
    char day[9] = "01/01/69";
    int days = 0;
    while (std::strcmp(day, "12/31/68") != 0) {
        // This has to be an ASSERT: next_date hands back a text that is no date unchanged, so
        // going on with one would keep the loop from ever ending.
        ASSERT_EQ(valid_date(day), 1) << day;
        std::strcpy(day, next_date(day));
        ++days;
    }
    EXPECT_EQ(days, 36524);  // 100 years with 25 leap days, less the first day
    // Each step back takes one off the same counter, so it ends at 0 only if both directions
    // needed equally many steps.
    while (std::strcmp(day, "01/01/69") != 0) {
        std::strcpy(day, prev_date(day));
        --days;
    }
    EXPECT_EQ(days, 0);
}

// A century year is a leap year only when 400 divides it, hence 2000 but not 1900 or 2100.
// full_year turns over between 68 and 69.
TEST(Dates, LeapYears) {
    EXPECT_TRUE(is_leap_year(1992));
    EXPECT_FALSE(is_leap_year(1993));
    EXPECT_FALSE(is_leap_year(1900));
    EXPECT_TRUE(is_leap_year(2000));
    EXPECT_FALSE(is_leap_year(2100));
    EXPECT_EQ(full_year(93), 1993);
    EXPECT_EQ(full_year(69), 1969);
    EXPECT_EQ(full_year(68), 2068);
    EXPECT_EQ(full_year(0), 2000);
}

TEST(Dates, TodayAndNowFromTheClock) {
    // The first two expectations rely on the time the headless clock has right after this call.
    headless_start();
    EXPECT_STREQ(today_date(), "12/20/26");
    EXPECT_STREQ(now_time(), "10:30:00");
    headless_set_now({1993, 1, 5, 2, 7, 8, 9, 0});
    EXPECT_STREQ(today_date(), "01/05/93");
    EXPECT_STREQ(now_time(), "07:08:09");
    headless_set_now({2000, 2, 29, 2, 23, 59, 59, 0});
    EXPECT_STREQ(today_date(), "02/29/00");
    EXPECT_EQ(valid_date(today_date()), 1);
    EXPECT_STREQ(now_time(), "23:59:59");
}

// Each part is tried one past its highest value, and a blank after a single digit is accepted as
// it is in dates.
TEST(Dates, Times) {
    EXPECT_EQ(valid_time("00:00:00"), 1);
    EXPECT_EQ(valid_time("23:59:59"), 1);
    EXPECT_EQ(valid_time("24:00:00"), 0);
    EXPECT_EQ(valid_time("12:60:00"), 0);
    EXPECT_EQ(valid_time("12:00:60"), 0);
    EXPECT_EQ(valid_time("7 :5 :3 "), 1);
}

}  // namespace
