// CSV as spreadsheets write it (RFC 4180): fields separated by commas, a
// field quoted when it holds a comma, a quote, a line break or leading or
// trailing blanks, quotes inside doubled; records end with CRLF. Text is UTF-8.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Appends one field to line, with the comma before it unless it is the first.
void csv_put(std::string& line, const std::string& field, bool first);
// Appends a number: never quoted.
void csv_put_number(std::string& line, const std::string& number, bool first);

// Where a field of a CSV file starts: 1-based line and column (bytes).
struct CsvPlace {
    long line;
    long column;
};

// Reads a CSV file record by record. For each record the callback gets its
// fields and where each starts; it returns 0 to stop. Returns 1 when the file
// was read to its end (or the callback stopped it), 0 when it cannot be read
// or is not well-formed CSV (an unclosed quote): then *error says why and
// *where where.
int csv_read(FILE* in,
             const std::function<int(const std::vector<std::string>& fields,
                                     const std::vector<CsvPlace>& places)>& record,
             std::string* error, CsvPlace* where);
