// The data files as CSV tables: each file's fields described once as a table
// of columns (CsvLayout), from which records/csv_export.h writes every record
// as CSV rows and records/csv_import.h checks and stores CSV rows as records.
// The rooms that own record layouts register theirs (masters/csv_masters.h,
// documents/csv_documents.h); the tools find them by file name.
#pragma once

#include <cstdint>
#include <string>

enum : uint8_t {
    CT_TEXT = 0,      // free text of size - 1 characters
    CT_CODE = 1,      // pictured text: exactly size - 1 characters laid into its picture
    CT_NUMBER = 2,    // decimal text of at most size - 1 characters, `decimals` places
    CT_DATE = 3,      // stored yy/mm/dd
    CT_MEMO = 4,      // 4-byte MEMO.DAT link
    CT_BYTE = 5,      // one byte, a number 0..255
    CT_COMPUTED = 6,  // no stored bytes: the layout's compute callback gives the value
    CT_POSITION = 7,  // no stored bytes: the record's position in its file (export only)
};

enum : uint8_t {
    CF_KEY = 1,        // must be given and not blank (the record's code)
    CF_READ_ONLY = 2,  // written by export; accepted and ignored by import
    CF_UNSIGNED = 4,   // a number that may not be negative
};

struct CsvColumn {
    const char* name;     // column name; nullptr ends a list
    uint8_t type;         // CT_
    uint8_t flags;        // CF_KEY, CF_READ_ONLY, CF_UNSIGNED
    int16_t offset;       // in the record's fixed part, or in a line
    int16_t size;         // stored bytes: texts and numbers with their NUL
    int16_t decimals;     // CT_NUMBER: most decimal places accepted
    const char* picture;  // CT_CODE: one picture character per stored character
};

struct CsvSession;

// What import does beyond storing the columns.
struct CsvImportRules {
    // Checks a record built from one row and completes it (derived values,
    // opening cost layer); may change *length. On refusal returns 0 with
    // *reason and *column (a column name of the row) set.
    int (*complete)(CsvSession* s, uint8_t* record, uint16_t* length, bool update,
                    const uint8_t* stored, uint16_t stored_length, std::string* reason,
                    const char** column);
    // After the record's Insert (update false) or Update: the writes that go
    // with it (a stock card). Returns a record-manager status.
    int (*stored)(CsvSession* s, const uint8_t* record, uint16_t length, bool update,
                  const uint8_t* old_record);
    const char* const* other_files;  // opened too, for complete/stored; nullptr ends
    // For CF_READ_ONLY columns a file gives, which import names on standard
    // error as "column X is worked out by the program and was not imported":
    // what to use instead. A column not listed gets no advice.
    const struct CsvIgnored {
        const char* column;  // nullptr ends the list
        const char* advice;  // e.g. "use beginning_quantity"
    } * ignored;
};

struct CsvLayout {
    const char* file;              // e.g. "GROUP.MST"
    const CsvColumn* fields;       // the record's columns
    int fixed_length;              // the fixed part (a fixed-length file's record length)
    const CsvColumn* line_fields;  // columns of one line of the variable part, or nullptr
    int line_length;
    int max_lines;
    int key_length;  // bytes of key 0 from offset 0 (the code)
    // Export of CT_COMPUTED columns: the value for column `name` of the
    // record (and line, -1 for none).
    void (*compute)(const uint8_t* record, int length, int line, const char* name,
                    std::string* out);
    const CsvImportRules* import;  // nullptr: export only
};

// Options of an import.
struct CsvImportOptions {
    bool update = false;         // an existing code is updated instead of refused
    bool create_groups = false;  // a missing group is added (inventory items)
    bool dry_run = false;        // everything checked, nothing written
    char separator = 0;          // ',', ';' or '\t'; 0: from the header line (records/csv_table.h)
    bool decimal_comma = false;  // numbers are written 1234,50 (always so with ';')
};

// Open files of one export or import: position blocks by file name.
struct CsvSession {
    const CsvImportOptions* options;
    // Opens (once) and returns the position block of a data file, nullptr
    // with *status set when it cannot be opened.
    uint8_t* file(const char* name, int* status);
    int count = 0;
    uint32_t position = 0;  // export: the current record's position
    struct Open {
        char name[16];
        uint8_t pos[128];
    } open[12];
    void close_all();
};

// The layout of a data file by its name (any of the catalogue), or nullptr.
const CsvLayout* csv_layout(const char* file);

// Registers the layouts of the files; each room that owns record layouts
// adds its own before csv_layout is asked (see the vanaux tool).
void csv_register(const CsvLayout* layout);

// The message for a data file that cannot be opened with status: for a file
// that is not there (status 12), that the data directory has no database yet.
std::string csv_open_failure(const char* file, int status);
// "FILE: record manager status N", and the reason the record manager was
// given when there is one (a database server's message).
std::string csv_status_text(const char* file, int status);
