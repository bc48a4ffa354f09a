// The decimal texts of the records: text_value reads a text exactly as
// strtod does, and put_decimal writes exactly what "%.*f" of the rounded
// value writes, on a table of awkward cases and on many random ones.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "records/layouts/product.h"

namespace {

// What put_decimal writes, as snprintf alone would write it; "" when it does not fit.
std::string reference_text(double v, int decimals, size_t size) {
    // Room for the longest finite double: 309 digits, a sign, the point and four decimals make 315
    // characters.
    char text[400];
    // The rounding is the records' own round_decimals, so the comparison is about how the rounded
    // value is written and not about the rounding rule.
    int n = std::isfinite(v)
                ? std::snprintf(text, sizeof text, "%.*f", decimals, round_decimals(v, decimals))
                : -1;
    // n leaves out the terminating zero, so a text as long as the field doesn't fit: 1234.50 has
    // seven characters and goes into 8 bytes, 12345.67 has eight and doesn't.
    if (n < 0 || size_t(n) >= size) return "";
    return std::string(text, size_t(n));
}

// The field starts full of x so that bytes put_decimal failed to clear show up. size may be at
// most 40, the length of the buffer.
std::string written(double v, int decimals, size_t size) {
    char field[40];
    std::memset(field, 'x', sizeof field);
    if (!put_decimal(field, size, v, decimals)) return "";
    // The text, then zero bytes to the end of the field.
    size_t n = strnlen(field, size);
    for (size_t i = n; i < size; i++) EXPECT_EQ(field[i], '\0') << v;
    return std::string(field, n);
}

// The same double, bit for bit (so -0.0 is not 0.0).
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

// Results are compared by their bits, which tells -0 from 0 and lets a NaN match itself, as ==
// would not. The last text is split in two so that the 5 isn't read as part of the hex escape.
TEST(DecimalText, ReadsEveryTextAsStrtodDoes) {
    const char* texts[] = {
        "",
        "0",
        "-0",
        "+0",
        "0.00",
        "-0.00",
        "150",
        "1.3333",
        "-12.50",
        "10%",
        "7.00",
        ".5",
        "5.",
        "-.25",
        ".",
        "-",
        "+",
        "1.2.3",
        "1e5",
        "1E-2",
        "2e",
        "0x1A",
        "-0x10",
        "00x1",
        " 5",
        "5 ",
        "\t1",
        "inf",
        "-nan",
        "007.50",
        "0.0001",
        "99999.99",
        "123456789012345",
        "1234567890123456",
        "0.000000000000000000000001",
        "9007199254740993",
        "0.1",
        "0.7",
        "1000000.00",
        "-999999999.9999",
        "3.14159x",
        "1,5",
        "\xb0"
        "5",
    };
    for (const char* t : texts)
        EXPECT_TRUE(same(text_value(t), std::strtod(t, nullptr))) << '"' << t << '"';
    std::mt19937 rng(42);
    char t[40];
    for (int i = 0; i < 200000; i++) {
        // Up to 22 digits, more than a double can hold exactly, and at times none, which leaves an
        // empty text, a lone sign or a lone point. The longest text takes 25 of the 40 bytes.
        int whole = int(rng() % 16), frac = int(rng() % 8);
        int n = 0;
        if (rng() % 3 == 0) t[n++] = '-';
        for (int k = 0; k < whole; k++) t[n++] = char('0' + rng() % 10);
        // Without decimals the point is still written half the time, to cover texts such as 12.
        // with nothing after it.
        if (frac || rng() % 2) t[n++] = '.';
        for (int k = 0; k < frac; k++) t[n++] = char('0' + rng() % 10);
        t[n] = '\0';
        ASSERT_TRUE(same(text_value(t), std::strtod(t, nullptr))) << '"' << t << '"';
    }
}

TEST(DecimalText, WritesWhatPrintfWritesOfTheRoundedValue) {
    const double values[] = {0,
                             -0.0,
                             0.005,
                             -0.005,
                             0.004999,
                             0.015,
                             0.125,
                             2.675,
                             1.005,
                             -1.005,
                             0.30 - 0.10 - 0.20,
                             1e-9,
                             -1e-9,
                             99.995,
                             1234.5,
                             -0.5,
                             1e12,
                             9.99999e12,
                             1e13,
                             -1e13,
                             1e15,
                             1e16,
                             123456789.12345,
                             1e300,
                             -1e300,
                             1.0 / 3,
                             2.0 / 3,
                             150.0 / 7,
                             4503599627370495.5,
                             0.1 + 0.2};
    // The small sizes make some values too long, so refusals are compared as well as texts; 1e300
    // fits none of the three.
    for (double v : values)
        for (int d : {0, 2, 4})
            for (size_t size : {size_t(8), size_t(14), size_t(40)})
                EXPECT_EQ(written(v, d, size), reference_text(v, d, size))
                    << v << " to " << d << " decimals in " << size;
    EXPECT_EQ(written(NAN, 2, 14), "");
    EXPECT_EQ(written(INFINITY, 2, 14), "");
    std::mt19937_64 rng(7);
    // A fraction of 53 random bits below 1 is scaled by a power of two from -20 to 53.
    for (int i = 0; i < 200000; i++) {
        // Magnitudes from 1e-6 to 1e16, either sign, and sums of two-decimal texts.
        double v = std::ldexp(double(rng() >> 11) / double(1ull << 53), int(rng() % 74) - 20);
        // The cast makes the subtraction signed; unsigned, it would wrap for half the draws.
        // Adding and taking away 0.1 can leave the value a hair off its two decimals.
        if (rng() % 4 == 0) v = double(int64_t(rng() % 2000000) - 1000000) / 100 + 0.1 - 0.1;
        if (rng() % 2) v = -v;
        int d = rng() % 2 ? 2 : 4;
        // Below 2 to the 53rd a text has at most 22 characters, so 40 bytes hold it and each round
        // compares a real text.
        ASSERT_EQ(written(v, d, 40), reference_text(v, d, 40)) << v << " to " << d;
    }
}
