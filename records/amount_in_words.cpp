/*
 * Turns a money amount into English words by rounding it to whole cents and taking off billions,
 * millions, thousands, dollars and cents in turn. A group that is not zero goes through
 * three_digits_in_words as a three-digit string and is joined to the text so far with AND. An
 * amount out of range gets a message in place of the words.
 */
#include "records/amount_in_words.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

const char* const AW_UNITS[10] = {"",     "ONE", "TWO",   "THREE", "FOUR",
                                  "FIVE", "SIX", "SEVEN", "EIGHT", "NINE"};
const char* const AW_TEENS[10] = {"TEN",     "ELEVEN",  "TWELVE",    "THIRTEEN", "FOURTEEN",
                                  "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN"};
const char* const AW_TENS[10] = {"",      "",      "TWENTY",  "THIRTY", "FORTY",
                                 "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY"};

// Groups in cents, largest first.
struct AwGroup {
    int64_t divisor;
    const char* name;
};
// amount_in_words divides by these in order, so they must stay descending, and AW_DOLLARS and
// AW_CENTS must match the positions of their rows.
const AwGroup AW_GROUPS[5] = {
    {100000000000LL, "BILLION"}, {100000000LL, "MILLION"}, {100000LL, "THOUSAND"},
    {100LL, "DOLLARS"},          {1LL, "CENTS"},
};
constexpr int AW_DOLLARS = 3;
constexpr int AW_CENTS = 4;
constexpr int64_t AW_LIMIT_CENTS = 100000000000000LL;  // 10^12 dollars

int digit(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

void three_digits_in_words(const char* ddd, char* out) {
    int h = digit(ddd[0]), t = digit(ddd[1]), u = digit(ddd[2]);
    out[0] = 0;
    size_t len = 0;
    // The space is added only when tens or units follow: 300 gives "THREE HUNDRED", 305 "THREE
    // HUNDRED FIVE".
    if (h > 0) len = std::sprintf(out, "%s HUNDRED%s", AW_UNITS[h], (t || u) ? " " : "");
    if (t == 0)
        std::strcpy(out + len, AW_UNITS[u]);
    else if (t == 1)
        std::strcpy(out + len, AW_TEENS[u]);
    else if (u > 0)
        std::sprintf(out + len, "%s-%s", AW_TENS[t], AW_UNITS[u]);
    else
        std::strcpy(out + len, AW_TENS[t]);
}

char* amount_in_words(double amount, char* out) {
    // The limit is tested on the rounded cents as well: 999999999999.996 would
    // otherwise round to a thousand billions, a group of four digits.
    int64_t cents = amount >= 0 && amount < 1e12 ? std::llround(amount * 100) : 0;
    if (amount < 0) {
        std::strcpy(out, "Underflow: Negative number");
        return out;
    }
    // The negated test also sends NaN here, since NaN fails every ordered comparison.
    if (!(amount < 1e12) || cents >= AW_LIMIT_CENTS) {
        std::strcpy(out, "Overflow: Number too large");
        return out;
    }
    out[0] = 0;
    for (int i = 0; i < 5; ++i) {
        const AwGroup& g = AW_GROUPS[i];
        if (cents >= g.divisor) {
            unsigned n = unsigned(cents / g.divisor);  // below 1000: cents < 10^14
            cents -= int64_t(n) * g.divisor;
            char ddd[4], words[40];
            std::snprintf(ddd, sizeof ddd, "%03u", n % 1000);
            three_digits_in_words(ddd, words);
            if (out[0]) std::strcat(out, " AND ");
            std::sprintf(out + std::strlen(out), "%s %s", words, g.name);
        } else if (i == AW_DOLLARS) {
            // No whole dollars remain, but larger groups still need the unit: 1000.50 gives "ONE
            // THOUSAND DOLLARS AND FIFTY CENTS". Zero gives "ZERO DOLLARS", and 0.50 adds nothing
            // here.
            if (out[0])
                std::strcat(out, " DOLLARS");
            else if (cents < 1)
                std::sprintf(out, "ZERO %s", "DOLLARS");
        } else if (i == AW_CENTS) {
            std::strcat(out, " ONLY");
        }
    }
    return out;
}
