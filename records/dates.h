// Dates and times as text with a two-digit year.
//
//   display form  mm/dd/yy   what the screen shows and the user types
//   stored form   yy/mm/dd   what records and keys hold (9 bytes with the NUL);
//                            byte order is date order within one century
//   time          hh:mm:ss   24-hour clock, stored as shown
//
// A two-digit year yy means 1969..1999 for 69..99 and 2000..2068 for 00..68,
// as the C library's %y does; leap years, checks and day stepping follow it,
// so 12/31/99 steps to 01/01/00 and 02/29/00 is a valid date.
//
// Numbers are read from the two characters at their place with atoi, which
// stops at the first non-digit: "1 /5 /93" reads as month 1, day 5, year 93.
// A text shorter than its form reads its missing pieces as 0.
//
// Every operation that returns text returns a static buffer of its own,
// overwritten by its next call.
#pragma once

// Month lengths: row 0 a common year, row 1 a leap year.
extern const int month_days[2][12];

// The full year of a two-digit year (93 -> 1993, 5 -> 2005).
int full_year(int yy);

// Today from the system clock in display form ("%02d/%02d/%02d", the year
// modulo 100).
const char* today_date();
// The current time, "%02d:%02d:%02d".
const char* now_time();

// 1 when the (full) year is divisible by 4 and not by 100, or by 400.
int is_leap_year(int year);
// 1 when the display text holds a month 1..12 and a day 1..that month's length.
int valid_date(const char* display);
// 1 when hours 0..23, minutes 0..59 and seconds 0..59.
int valid_time(const char* text);

// "yy/mm/dd" -> "mm/dd/yy" and back, piece by piece ("%2.2s").
const char* date_to_display(const char* stored);
const char* date_to_stored(const char* display);

// -1, 0 or 1 as display date a lies before, on or after b. Within a century
// this is the byte order of the stored forms; across 1999/2000 the century
// decides.
int date_compare(const char* a, const char* b);

// The day after and the day before a valid display date. A text that is not
// a valid date comes back unchanged.
const char* next_date(const char* display);
const char* prev_date(const char* display);

// Day arithmetic on two display-date buffers of at least 9 bytes:
//   *n < 0: second = first moved back -*n days;
//   *n > 0: first = second moved forward *n days;
//   *n = 0: *n = the number of days between them, negative when first lies
//           before second; counting steps the earlier date forward and
//           stops once it reaches or passes the later one, or when the
//           earlier one is not a valid date.
// Returns *n.
int date_step(char* first, char* second, int* n);
