/*
 * Checks how a dollar amount is turned into upper-case words. One table pairs amounts with the
 * exact text expected, a second covers the three-digit groups by themselves, and a last test
 * searches for the longest text. That search runs three_digits_in_words over 000 to 999 and feeds
 * the widest result into amount_in_words, whose caller provides a buffer of AMOUNT_WORDS_MAX.
 */
#include "records/amount_in_words.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct AmountCase {
    double amount;
    const char* want;
};

// AND joins non-zero groups of three digits, not the hundreds to the tens, and a group of zeros is
// left out: 12005 gives TWELVE THOUSAND AND FIVE. ONLY closes an amount without cents, and cents
// without dollars stand alone. Range errors come back as text in the same buffer.
const AmountCase AMOUNT_CASES[] = {
    {0, "ZERO DOLLARS ONLY"},
    {0.50, "FIFTY CENTS"},
    {0.29, "TWENTY-NINE CENTS"},
    {0.01, "ONE CENTS"},
    {0.005, "ONE CENTS"},  // rounded to the nearest cent
    {0.004, "ZERO DOLLARS ONLY"},
    {1, "ONE DOLLARS ONLY"},
    {10, "TEN DOLLARS ONLY"},
    {19, "NINETEEN DOLLARS ONLY"},
    {20, "TWENTY DOLLARS ONLY"},
    {45, "FORTY-FIVE DOLLARS ONLY"},
    {100, "ONE HUNDRED DOLLARS ONLY"},
    {101, "ONE HUNDRED ONE DOLLARS ONLY"},
    {110, "ONE HUNDRED TEN DOLLARS ONLY"},
    {115, "ONE HUNDRED FIFTEEN DOLLARS ONLY"},
    {123.45, "ONE HUNDRED TWENTY-THREE DOLLARS AND FORTY-FIVE CENTS"},
    {1000, "ONE THOUSAND DOLLARS ONLY"},
    {12005, "TWELVE THOUSAND AND FIVE DOLLARS ONLY"},
    {12345.67, "TWELVE THOUSAND AND THREE HUNDRED FORTY-FIVE DOLLARS AND SIXTY-SEVEN CENTS"},
    {1000000, "ONE MILLION DOLLARS ONLY"},
    {1000000.05, "ONE MILLION DOLLARS AND FIVE CENTS"},
    {1000001, "ONE MILLION AND ONE DOLLARS ONLY"},
    {2000000000, "TWO BILLION DOLLARS ONLY"},
    {1002003004.50,
     "ONE BILLION AND TWO MILLION AND THREE THOUSAND AND FOUR DOLLARS AND FIFTY CENTS"},
    {999999999999.99,
     "NINE HUNDRED NINETY-NINE BILLION AND NINE HUNDRED NINETY-NINE MILLION AND NINE HUNDRED "
     "NINETY-NINE THOUSAND AND NINE HUNDRED NINETY-NINE DOLLARS AND NINETY-NINE CENTS"},
    {1e12, "Overflow: Number too large"},
    {999999999999.996, "Overflow: Number too large"},  // a thousand billions once rounded
    {-0.01, "Underflow: Negative number"},
    {-1e15, "Underflow: Negative number"},
};

TEST(AmountInWords, TableOfCases) {
    for (const AmountCase& c : AMOUNT_CASES) {
        SCOPED_TRACE(std::to_string(c.amount));
        char out[AMOUNT_WORDS_MAX];
        // The filler is not zero, so a text written without its NUL would not compare equal by
        // luck.
        std::memset(out, 'x', sizeof out);
        EXPECT_EQ(amount_in_words(c.amount, out), out);
        EXPECT_STREQ(out, c.want);
    }
}

TEST(AmountInWords, ThreeDigits) {
    const struct {
        const char* ddd;
        const char* want;
    } cases[] = {
        {"000", ""},
        {"007", "SEVEN"},
        {"010", "TEN"},
        {"013", "THIRTEEN"},
        {"040", "FORTY"},
        {"045", "FORTY-FIVE"},
        {"100", "ONE HUNDRED"},
        {"101", "ONE HUNDRED ONE"},
        {"110", "ONE HUNDRED TEN"},
        {"120", "ONE HUNDRED TWENTY"},
        {"999", "NINE HUNDRED NINETY-NINE"},
    };
    for (const auto& c : cases) {
        char out[40];
        three_digits_in_words(c.ddd, out);
        EXPECT_STREQ(out, c.want) << c.ddd;
    }
}

TEST(AmountInWords, LongestTextFitsTheBuffer) {
    // The longest words of any group, in every group at once.
    size_t longest = 0;
    int widest = 0;
    for (int n = 0; n < 1000; ++n) {
        char ddd[4], out[40];
        std::snprintf(ddd, sizeof ddd, "%03d", n);
        three_digits_in_words(ddd, out);
        // The comparison is strict, so the first of several equally long groups wins: 373, THREE
        // HUNDRED SEVENTY-THREE, with 27 characters.
        if (std::strlen(out) > longest) longest = std::strlen(out), widest = n;
    }
    int widest_cents = 77;  // "SEVENTY-SEVEN", the longest below 100
    // Repeats the group in all four places: 373 gives 373373373373.77, still below the limit of
    // 1e12.
    double amount = widest * (1e9 + 1e6 + 1e3 + 1) + widest_cents / 100.0;
    char out[AMOUNT_WORDS_MAX];
    amount_in_words(amount, out);
    EXPECT_LT(std::strlen(out), size_t(AMOUNT_WORDS_MAX));
    // The overflow message would also pass the length check; finding CENTS shows that the full
    // text was measured.
    EXPECT_NE(std::string(out).find(" CENTS"), std::string::npos) << out;
}

}  // namespace
