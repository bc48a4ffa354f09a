// CSV into a data file whose layout has import rules (records/csv_layout.h):
// a header row naming the layout's columns in any order (every key column
// present, an unknown column refused), then one row per record. Reading is
// records/csv_table.h's (files as spreadsheets write them); here each row's
// cells are checked as the screens check typed values
// (records/csv_values.h), made into the record (a new one, or the stored one
// under --update), completed by the layout's rules, and written with its
// memorandum and what the rules write beside it.
//
// Every refused value of the file is reported, each as
// "file:line:column: reason", and then nothing is written. A good file is
// stored in one transaction. Columns the import does not store (CF_READ_ONLY:
// worked out by the program) are read past and named in the notes.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "records/csv_layout.h"

// Reads CSV from in (named csv_name in messages) into the layout's data file
// in the current directory. Returns 1 with *rows set to the records stored (or
// that would be), or 0 with *error set to the refusals, one a line
// ("csv_name:line:column: reason", at most 100, then "and N more"), or to the
// record manager's failure; nothing is then written. *notes (when not null)
// gets one line for each column given that was not imported, either way.
int csv_import(const CsvLayout& layout, FILE* in, const char* csv_name,
               const CsvImportOptions& options, long* rows, std::string* error,
               std::vector<std::string>* notes = nullptr);
