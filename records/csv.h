// CSV as spreadsheets write it (RFC 4180): fields separated by commas (or
// semicolons, or tabs), a field quoted when it holds the separator, a quote, a
// line break or leading or trailing blanks, quotes inside doubled; records end
// with CRLF. Text is UTF-8; a byte-order mark at the start is no part of it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Appends one field to line, with the comma before it unless it is the first.
void csv_put(std::string& line, const std::string& field, bool first);
// Appends a number: never quoted.
void csv_put_number(std::string& line, const std::string& number, bool first);

// The UTF-8 byte-order mark some spreadsheets write first and want to find.
inline constexpr char CSV_BOM[] = "\xEF\xBB\xBF";

// Where a field of a CSV file starts: 1-based line and column (bytes, not
// counting a byte-order mark).
struct CsvPlace {
    long line;
    long column;
};

// One field as read: its text, where it starts (its first character other
// than a blank) and whether it was quoted. Blanks (spaces, and tabs unless
// they separate) around an unquoted field are dropped; a quoted field keeps
// every character between its quotes.
struct CsvField {
    std::string text;
    CsvPlace place;
    bool quoted;
};

// Reads a CSV file record by record; a leading byte-order mark is skipped and
// empty lines are no records. *separator is the field separator, or 0 to take
// it from the first line: ';' when that line has semicolons and no comma, else
// ','; it is set to the one used. For each record the callback gets its
// fields; it returns 0 to stop. Returns 1 when the file was read to its end
// (or the callback stopped it), 0 when it cannot be read or is not
// well-formed CSV (an unclosed quote): then *error says why and *where where.
int csv_read(FILE* in, char* separator,
             const std::function<int(const std::vector<CsvField>& fields)>& record,
             std::string* error, CsvPlace* where);
