// Reading a CSV file as a table of known columns: its header row names
// columns of a list (records/csv_layout.h) in any order, every other row is
// one record of cells under them. The reading knows nothing of records or
// files: it gives each row's cells, with the place each starts, to its
// caller, which checks their values (records/csv_values.h) and stores them.
// The CSV import of the data files (records/csv_import.h) is built on it, and
// so may any other import of a table.
//
// Files as spreadsheets write them are read: a byte-order mark first, ';' as
// the separator (with a decimal comma), header names in any case with blanks
// for underscores ("Item Code" is item_code), empty header cells at the end
// with empty cells under them, blanks around unquoted cells.
//
// Every error is kept as "file:line:column: reason" (line and column of the
// cell, 1-based, the column in bytes).
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "records/csv.h"
#include "records/csv_layout.h"

// The errors of one file, in the order found: up to CSV_MAX_ERRORS of them
// kept, the others counted.
enum : int { CSV_MAX_ERRORS = 100 };
class CsvErrors {
   public:
    explicit CsvErrors(std::string file) : file_(std::move(file)) {}
    // Adds "file:line:column: reason", a line break in reason shown as \n.
    void add(const CsvPlace& at, const std::string& reason);
    bool empty() const { return count_ == 0; }
    long count() const { return count_; }
    // The errors kept, one a line without a line break after the last, then
    // "and N more" when there were more than CSV_MAX_ERRORS.
    std::string text() const;

   private:
    std::string file_;
    std::vector<std::string> kept_;
    long count_ = 0;
};

// How the file is written.
struct CsvReadOptions {
    char separator = 0;          // ',', ';' or '\t'; 0: ';' when the header line has
                                 // semicolons and no comma, else ','
    bool decimal_comma = false;  // numbers are written 1234,50 (always so with ';')
};

// One cell of a row: its text (UTF-8 as the file holds it; blanks around an
// unquoted cell dropped) and where it starts.
struct CsvCell {
    std::string text;
    CsvPlace place;
};

// The header row as read: for each of its cells the column it names (nullptr
// for an empty header cell, whose cells must be empty), and how the file's
// numbers are written.
struct CsvHeader {
    std::vector<const CsvColumn*> columns;
    std::vector<CsvPlace> places;
    char separator = ',';
    bool decimal_comma = false;
    // The index of column's cell in a row, or -1 when the header does not name it.
    int index_of(const CsvColumn* column) const;
};

// The name a header cell gives, compared with the column names: lower case,
// a run of blanks or underscores one underscore, none at either end.
std::string csv_header_name(const std::string& cell);

// Reads the CSV of in. Its first record is the header: each cell names a
// column of the list `columns` (ended by a column named nullptr) or is empty;
// a name that is none of them (the first such error lists the names that
// are), a column named twice or a CF_KEY column not named is an error, and
// then no row is read. Then for each record row(header, cells) is called with
// one cell for each header cell, cells[i] under header.columns[i]. A record
// with fewer cells than the header up to its last name, or with a value under
// an empty header cell or past the header's end, is an error and not passed
// on. row returns false to stop the reading. *header (when not null) is the
// header as read.
//
// Returns true when the file was read to its end or row stopped it; false
// when its header cannot be used, it is not well-formed CSV or cannot be
// read. The errors found are in *errors either way.
bool csv_read_table(
    FILE* in, const CsvColumn* columns, const CsvReadOptions& options, CsvErrors* errors,
    const std::function<bool(const CsvHeader& header, const std::vector<CsvCell>& cells)>& row,
    CsvHeader* header = nullptr);
