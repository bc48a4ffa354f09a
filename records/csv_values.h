// The values of CSV cells against the stored fields of a column
// (records/csv_layout.h): a cell's UTF-8 text checked as the screens check a
// typed value and laid into its field as they store it, and a stored field as
// a cell's text. Each csv_cell_ operation takes the cell's text in code page
// 437 (csv_cell_cp437 first) and returns false with *reason set when the value
// is refused; the field is then undefined.
#pragma once

#include <cstdint>
#include <string>

#include "records/csv_layout.h"

// The text of a stored field of `size` bytes (up to its first zero byte) as
// UTF-8.
std::string csv_field_text(const uint8_t* field, int size);

// True when text is a plain decimal number: an optional '-', digits with at
// most one '.', at least one digit.
bool csv_is_number(const std::string& text);

// UTF-8 to code page 437. With lines, a line break (LF or CRLF) is kept as
// '\n' (memoranda); any other control character, or a character code page
// 437 cannot hold, is refused ("character U+00E9 cannot be stored"), as is
// text that is not UTF-8.
bool csv_cell_cp437(const std::string& cell, bool lines, std::string* out, std::string* reason);

// A free text of at most size - 1 characters; zero bytes after it.
bool csv_cell_text(char* field, const CsvColumn& column, const std::string& text,
                   std::string* reason);

// A pictured code: each character checked against its picture position (9 a
// digit, A a letter, ! upper-cased, X anything; other picture characters are
// literals the text must hold or leave out at its end), padded to the
// picture's width with blanks and literals, then a zero byte.
bool csv_cell_code(char* field, const CsvColumn& column, const std::string& text,
                   std::string* reason);

// A decimal number, blanks around it dropped: at most the column's decimal
// places, not negative for CF_UNSIGNED, at most size - 1 characters
// ("Number too large."). An empty cell stores an empty number.
bool csv_cell_number(char* field, const CsvColumn& column, const std::string& text,
                     std::string* reason);

// A date yyyy-mm-dd of the years 1969-2068 (the two-digit years the program
// stores) stored yy/mm/dd. An empty cell stores an empty date.
bool csv_cell_date(char* field, const CsvColumn& column, const std::string& text,
                   std::string* reason);

// A number 0..255 in one byte.
bool csv_cell_byte(uint8_t* field, const std::string& text, std::string* reason);

// A number cell in the form csv_cell_number takes: with decimal_comma its
// comma becomes the point ("1234,50" is 1234.50). Thousands separators are
// never read: a cell such as "1,234.50", "1.234,50" or "1 234" is refused
// with a reason that says so. Other text passes unchanged, for
// csv_cell_number to check.
bool csv_cell_decimal(const std::string& cell, bool decimal_comma, std::string* number,
                      std::string* reason);
