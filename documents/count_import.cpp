// A stock count from CSV (vanaux import STKCOUNT.TRN): item codes and
// counted quantities, as a scanner or a spreadsheet writes them, become
// count documents of one date, twenty lines each, posted as the screen posts
// them -- all in one transaction, or nothing when any row is bad.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "documents/count_internal.h"
#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "records/catalogue.h"
#include "records/csv_table.h"
#include "records/csv_values.h"
#include "records/layouts/product.h"
#include "records/transaction.h"
#include "shell/message_box.h"
#include "stock/stock.h"

namespace {

// Each entry ties a CSV heading to a field of CountLine by offset and size, and the null name ends
// the table. Stock on hand is no column, since the posting reads it itself.
const CsvColumn columns[] = {
    {"item_code", CT_CODE, CF_KEY, int16_t(offsetof(CountLine, item_code)),
     int16_t(sizeof(CountLine::item_code)), 0, "!!!!!!!!!!!!!!!!"},
    {"counted", CT_NUMBER, CF_KEY | CF_UNSIGNED, int16_t(offsetof(CountLine, counted)),
     int16_t(sizeof(CountLine::counted)), 2, nullptr},
    {nullptr, 0, 0, 0, 0, 0, nullptr},
};

// The place of the item code cell is kept with the line, so that an unknown or repeated item can
// be reported there after the cells have been read.
struct Row {
    CountLine line;
    CsvPlace item_at;
};

// One cell checked into its field; false with the reason added at the cell.
bool take_cell(const CsvColumn& column, const CsvCell& cell, bool decimal_comma, char* field,
               CsvErrors* errors) {
    // The cell goes through code page 437 first, then a number has its decimal sign settled before
    // it is stored. The first step that fails supplies the reason.
    std::string text, reason;
    bool ok = csv_cell_cp437(cell.text, false, &text, &reason);
    if (ok && column.type == CT_NUMBER) {
        std::string number;
        ok = csv_cell_decimal(text, decimal_comma, &number, &reason) &&
             csv_cell_number(field, column, number, &reason);
    } else if (ok) {
        ok = csv_cell_code(field, column, text, &reason);
    }
    if (!ok) errors->add(cell.place, column.name + std::string(": ") + reason);
    return ok;
}

// What post_all needs and what it gives back, in one struct, because the transaction hands it a
// single pointer.
struct Posting {
    const std::vector<Row>* rows;
    const char* date;
    const char* note;
    int documents;
    char first[7], last[7];
};

// The counts, twenty lines each, numbered on from the last count on file.
int post_all(void* context) {
    Posting& p = *static_cast<Posting*>(context);
    const std::vector<Row>& rows = *p.rows;
    // 45 rows make three documents, of 20, 20 and 5 lines.
    for (size_t at = 0; at < rows.size(); at += SK_MAX_LINES) {
        // Clearing the whole record leaves group and warehouse blank and no lines from the
        // document before.
        std::memset(&count_rec, 0, sizeof count_rec);
        char number[7];
        // Asked for inside the loop, after the previous document was inserted, so that the
        // numbering goes on from it.
        next_letter_number(&count_file, SK_MAX_LEN, SK_LETTER, number);
        copy_field_text(count_rec.h.count_no, number);
        copy_field_text(count_rec.h.date, p.date);
        copy_field_text(count_rec.h.note, p.note);
        size_t n = rows.size() - at < size_t(SK_MAX_LINES) ? rows.size() - at : SK_MAX_LINES;
        for (size_t i = 0; i < n; ++i) count_rec.lines[i] = rows[at + i].line;
        // The length carries the number of lines: the posting works out from it how many to
        // handle.
        count_len = uint16_t(SK_HEADER_LEN + SK_LINE_LEN * int(n));
        // A nonzero status ends the loop at once and goes back to run_in_transaction.
        if (int st = post_count_document(); st != 0) return st;
        if (p.documents++ == 0) std::memcpy(p.first, number, sizeof number);
        std::memcpy(p.last, number, sizeof number);
    }
    return 0;
}

// Messages of the posting, for the caller instead of a screen.
std::string* told = nullptr;
// The sink takes only the text, so the string to add to is reached through `told`; several
// messages are joined by line breaks.
void tell(const char* text) {
    if (told) *told += std::string(told->empty() ? "" : "\n") + text;
}

bool import_body(FILE* in, const char* csv_name, const char* date, const char* note, bool dry_run,
                 CountImported* result, std::string* error) {
    *result = CountImported{};
    // The items are checked against PRODUCT.MST before anything is written.
    if (ensure_data_file(FS_STKCOUNT) != 0) {
        *error = std::string(STKCOUNT_NAME) + ": cannot be created";
        return false;
    }
    struct Open {
        DbFile* file;
        const char* name;
    } files[] = {
        {&product_file, "PRODUCT.MST"}, {&stock_file, "STKCARD.MST"}, {&count_file, STKCOUNT_NAME}};
    // Counts the files that did open, so that only those are closed, last one first. If the second
    // open fails, only PRODUCT.MST is closed.
    int opened = 0;
    for (const Open& o : files) {
        // Open takes the file's name from the key buffer.
        std::strcpy(static_cast<char*>(o.file->key_buf), o.name);
        o.file->key_num = 0;
        if (int st = db_call(B_OPEN, o.file); st != 0) {
            *error = csv_status_text(o.name, st);
            break;
        }
        ++opened;
    }
    if (opened < 3) {
        while (opened > 0) db_call(B_CLOSE, files[--opened].file);
        return false;
    }
    CsvErrors errors(csv_name);
    std::vector<Row> rows;
    CsvReadOptions options;
    // The row function returns true for a bad row too: reading goes on, and one run reports the
    // errors of all rows.
    bool read = csv_read_table(
        in, columns, options, &errors,
        [&](const CsvHeader& header, const std::vector<CsvCell>& cells) {
            Row row{};
            bool ok = true;
            for (size_t i = 0; i < cells.size(); ++i) {
                const CsvColumn* c = header.columns[i];
                // A null column has no entry in the table, and its cell is skipped.
                if (!c) continue;
                char* field = reinterpret_cast<char*>(&row.line) + c->offset;
                // take_cell stands before `&& ok` so that the row's other cells are still checked
                // after one has failed.
                ok = take_cell(*c, cells[i], header.decimal_comma, field, &errors) && ok;
                if (c->type == CT_CODE) row.item_at = cells[i].place;
                // Without this an empty quantity would pass as a line not counted, and the posting
                // would skip it without a word.
                if (c->type == CT_NUMBER && cells[i].text.empty()) {
                    errors.add(cells[i].place, "counted: a counted quantity is needed");
                    ok = false;
                }
            }
            if (!ok) return true;
            // Every row is checked against PRODUCT.MST before anything is written.
            if (doc_read_item(row.line.item_code) != 0) {
                char code[17];
                doc_shown_code(code, sizeof code, row.line.item_code);
                errors.add(row.item_at, std::string("item_code: no item ") + code + " on file");
                return true;
            }
            // Compared with all accepted rows, not just those of the same document: a repeat in a
            // later document would be set against stock the first had already adjusted, and its
            // count would replace the first.
            for (const Row& r : rows)
                if (std::strncmp(r.line.item_code, row.line.item_code, 17) == 0) {
                    char where[32];
                    std::snprintf(where, sizeof where, "%ld", r.item_at.line);
                    errors.add(row.item_at,
                               std::string("item_code: counted already on line ") + where);
                    return true;
                }
            rows.push_back(row);
            return true;
        });
    bool ok = read && errors.empty();
    if (!ok) *error = errors.text();

    // A dry run has made all the checks above and stops here. A CSV without rows succeeds too and
    // posts nothing.
    if (ok && !dry_run && !rows.empty()) {
        Posting p{&rows, date, note, 0, {}, {}};
        int st = run_in_transaction(post_all, &p);
        if (st != 0) {
            *error = "record manager status " + std::to_string(st);
            ok = false;
        } else {
            result->documents = p.documents;
            std::memcpy(result->first, p.first, sizeof p.first);
            std::memcpy(result->last, p.last, sizeof p.last);
        }
    }
    // Also set in a dry run, where `documents` stays 0.
    if (ok) result->lines = long(rows.size());
    while (opened > 0) db_call(B_CLOSE, files[--opened].file);
    return ok;
}

}  // namespace

bool count_import(FILE* in, const char* csv_name, const char* date, const char* note, bool dry_run,
                  CountImported* result, std::string* error) {
    // No screen: what the record calls and the posting would show is told.
    std::string messages;
    // `told` points at a local string, so it is set to null again before the function returns, and
    // the former sink is put back.
    told = &messages;
    void (*keep)(const char*) = error_sink;
    error_sink = tell;
    bool ok = import_body(in, csv_name, date, note, dry_run, result, error);
    error_sink = keep;
    told = nullptr;
    // Collected messages go in front of the error text, and only on failure; after a success they
    // are dropped.
    if (!ok && !messages.empty()) *error = messages + (error->empty() ? "" : "\n" + *error);
    return ok;
}
