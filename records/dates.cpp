/*
 * Checks, converts, compares and steps dates held as short text, and prints the system clock in
 * the same shape. Checking and stepping first cut the text into numbers, while conversion only
 * rearranges characters and tests nothing. Comparison goes through the stored form with a century
 * digit in front, so it gives an order even for blank text. Moving by days and counting days
 * repeat the one-day steps, so their cost grows with the distance.
 */
#include "records/dates.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc.h"

const int month_days[2][12] = {
    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

namespace {

constexpr int DT_PIVOT = 69;  // 69..99 are the 1900s, 00..68 the 2000s

// The number in the two characters at pos; missing characters read as nothing.
int piece(const char* text, int pos) {
    // Keeps the read inside the text: past this test text[pos] is a real character, and the one
    // after it is at worst the NUL.
    if (std::strlen(text) <= size_t(pos)) return 0;
    char buf[3] = {text[pos], text[pos] ? text[pos + 1] : char(0), 0};
    return std::atoi(buf);
}

// Two digits of a clock or date number, whatever the clock says.
unsigned two(int x) { return unsigned(x % 100 + 100) % 100; }

struct Ymd {
    int year;  // two digits, 0..99
    int month;
    int day;
};

Ymd read_display(const char* display) {
    return {piece(display, 6), piece(display, 0), piece(display, 3)};
}

// month must already be 1..12, since it indexes the table unchecked.
int month_length(int month, int yy) {
    return month_days[is_leap_year(full_year(yy)) ? 1 : 0][month - 1];
}

// atoi accepts a sign, so a piece can be negative and the lower bounds matter. The month is tested
// before month_length uses it as an index.
bool valid(const Ymd& d) {
    return d.year >= 0 && d.year <= 99 && d.month >= 1 && d.month <= 12 && d.day >= 1 &&
           d.day <= month_length(d.month, d.year);
}

// The stored form with the century in front, so that byte order is date order
// across 1999/2000. A year that is not two digits keeps the 1900s, where
// blank dates have always sorted.
void sort_key(const char* display, char* key) {
    const char* stored = date_to_stored(display);
    bool two_digits = stored[0] >= '0' && stored[0] <= '9' && stored[1] >= '0' && stored[1] <= '9';
    // 12/31/99 gives "199/12/31" and 01/01/00 gives "200/01/01", so the later day compares
    // greater. The key takes 10 bytes with its NUL.
    key[0] = two_digits && piece(stored, 0) < DT_PIVOT ? '2' : '1';
    std::strcpy(key + 1, stored);
}

}  // namespace

int full_year(int yy) { return yy < DT_PIVOT ? 2000 + yy : 1900 + yy; }

const char* today_date() {
    static char buf[9];
    DosDateTime now = dos_now();
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02u", two(now.month), two(now.day), two(now.year));
    return buf;
}

const char* now_time() {
    static char buf[9];
    DosDateTime now = dos_now();
    std::snprintf(buf, sizeof buf, "%02u:%02u:%02u", two(now.hour), two(now.minute),
                  two(now.second));
    return buf;
}

int is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int valid_date(const char* display) { return valid(read_display(display)) ? 1 : 0; }

int valid_time(const char* text) {
    int h = piece(text, 0), m = piece(text, 3), s = piece(text, 6);
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}

const char* date_to_display(const char* stored) {
    static char buf[9];
    // Zero filling ends the copy and keeps offsets 3 and 6 readable for a short text, whose
    // missing pieces print as two blanks.
    char in[9] = {};
    std::strncpy(in, stored, 8);
    std::snprintf(buf, sizeof buf, "%2.2s/%2.2s/%2.2s", in + 3, in + 6, in);
    return buf;
}

const char* date_to_stored(const char* display) {
    static char buf[9];
    char in[9] = {};
    std::strncpy(in, display, 8);
    std::snprintf(buf, sizeof buf, "%2.2s/%2.2s/%2.2s", in + 6, in, in + 3);
    return buf;
}

int date_compare(const char* a, const char* b) {
    char ka[10], kb[10];
    sort_key(a, ka);
    sort_key(b, kb);
    int c = std::strcmp(ka, kb);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

const char* next_date(const char* display) {
    static char buf[9];
    Ymd d = read_display(display);
    if (!valid(d)) {
        std::snprintf(buf, sizeof buf, "%.8s", display);
        return buf;
    }
    if (d.day < month_length(d.month, d.year)) {
        ++d.day;
    } else {
        d.day = 1;
        if (++d.month > 12) {
            d.month = 1;
            d.year = (d.year + 1) % 100;
        }
    }
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02u", two(d.month), two(d.day), two(d.year));
    return buf;
}

const char* prev_date(const char* display) {
    static char buf[9];
    Ymd d = read_display(display);
    if (!valid(d)) {
        std::snprintf(buf, sizeof buf, "%.8s", display);
        return buf;
    }
    if (--d.day == 0) {
        if (--d.month == 0) {
            d.month = 12;
            // Adding 99 instead of subtracting 1 keeps year 0 from going negative: 00 becomes 99.
            d.year = (d.year + 99) % 100;
        }
        // Looked up only after month and year have moved back: 03/01/00 becomes month 2 of 2000,
        // hence 02/29/00.
        d.day = month_length(d.month, d.year);
    }
    std::snprintf(buf, sizeof buf, "%02u/%02u/%02u", two(d.month), two(d.day), two(d.year));
    return buf;
}

int date_step(char* first, char* second, int* n) {
    if (*n < 0) {
        std::memmove(second, first, std::strlen(first) + 1);
        for (int i = 0; i < -*n; ++i) std::strcpy(second, prev_date(second));
    } else if (*n > 0) {
        std::memmove(first, second, std::strlen(second) + 1);
        for (int i = 0; i < *n; ++i) std::strcpy(first, next_date(first));
    } else {
        int order = date_compare(first, second);
        char day[9];
        std::snprintf(day, sizeof day, "%.8s", order < 0 ? first : second);
        const char* later = order < 0 ? second : first;
        int count = 0;
        while (date_compare(day, later) < 0) {
            const char* next = next_date(day);
            // An invalid text comes back unchanged and compares equal; 12/31/68 steps to 01/01/69,
            // which means 1969 and compares earlier. Without this exit either could loop forever.
            if (date_compare(next, day) <= 0) break;  // not a date, or the end of the range
            std::strcpy(day, next);
            ++count;
        }
        *n = order < 0 ? -count : count;
    }
    return *n;
}
