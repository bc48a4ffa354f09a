// A data file as CSV: a header row of the layout's column names, then one
// row per record; a file with rows in its variable part (document lines,
// stock card entries) gives one row per such line with the record's own
// columns repeated (one row with empty line columns when it has none). Texts
// go out as UTF-8, pictured codes without their padding blanks, numbers as
// the numbers stored (an empty number as an empty field), dates as ISO 8601
// (yyyy-mm-dd), a memo link as the memorandum's text (lines joined by line
// breaks). Rows end with CRLF (records/csv.h quotes what needs it).
#pragma once

#include <cstdio>
#include <string>

#include "records/csv_layout.h"

// Writes the layout's data file in the current directory as CSV to out.
// Returns 1, or 0 with *error set ("PRODUCT.MST: ...").
int csv_export(const CsvLayout& layout, FILE* out, std::string* error);
