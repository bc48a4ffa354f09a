// CSV into a data file: each row checked into a record, then written.
#include "records/csv_import.h"

#include <cstring>
#include <set>
#include <vector>

#include "platform/recman/recman.h"
#include "records/csv_table.h"
#include "records/csv_values.h"
#include "records/memo_file.h"

namespace {

std::string status_text(const char* file, int status) { return csv_status_text(file, status); }

// One import: the files it has open, its buffers and what it has stored.
struct Import {
    Import(const CsvLayout& l, const CsvImportOptions& o, CsvErrors* e)
        : layout(l), options(o), errors(e) {}
    const CsvLayout& layout;
    const CsvImportOptions& options;
    CsvErrors* errors;
    CsvSession s{};
    uint8_t* pos = nullptr;         // the layout's file
    std::set<std::string> written;  // the codes this import has stored
    std::vector<uint8_t> rec = std::vector<uint8_t>(RM_MAX_RECORD);
    std::vector<uint8_t> stored = std::vector<uint8_t>(RM_MAX_RECORD);
    long rows = 0;
};

// A row made into the record in Import::rec, checked and ready to be written.
struct Checked {
    std::vector<std::string> texts;  // the cells in code page 437
    std::vector<bool> bad;           // a cell refused, or the key: no value check
    bool update = false;             // the code is on file: Import::stored holds it
    uint16_t length = 0;             // of the record
    uint16_t stored_length = 0;
    size_t key_cell = 0;
};

bool refuse(Import& im, const CsvCell& cell, const std::string& reason) {
    im.errors->add(cell.place, reason);
    return false;
}

// ---- Checking -----------------------------------------------------------------

// The cells in code page 437, then the record's code from its key cell and
// whether it is on file (an update starts from the stored record). False when
// a cell or the code is refused; the other cells are still checked.
bool check_code(Import& im, const CsvHeader& h, const std::vector<CsvCell>& cells, Checked* c) {
    const CsvLayout& layout = im.layout;
    std::string reason;
    std::fill(im.rec.begin(), im.rec.begin() + layout.fixed_length, 0);
    for (const CsvColumn* f = layout.fields; f->name; ++f)
        if (f->type == CT_CODE)
            csv_cell_code(reinterpret_cast<char*>(im.rec.data()) + f->offset, *f, "", &reason);
    c->texts.assign(cells.size(), std::string());
    c->bad.assign(cells.size(), false);
    bool good = true, code = false;
    for (size_t i = 0; i < cells.size(); ++i) {
        const CsvColumn* f = h.columns[i];
        if (!f || (f->flags & CF_READ_ONLY)) continue;
        if (!csv_cell_cp437(cells[i].text, f->type == CT_MEMO, &c->texts[i], &reason)) {
            c->bad[i] = true;
            good = refuse(im, cells[i], reason);
            continue;
        }
        if (f->flags & CF_KEY) {
            c->key_cell = i;
            c->bad[i] = true;  // the other checks leave the code alone
            std::string t = c->texts[i];
            while (!t.empty() && t.back() == ' ') t.pop_back();
            if (t.empty()) {
                good = refuse(im, cells[i], std::string(f->name) + " is empty");
            } else if (!csv_cell_code(reinterpret_cast<char*>(im.rec.data()) + f->offset, *f, t,
                                      &reason)) {
                good = refuse(im, cells[i], reason);
            } else {
                code = true;
            }
        }
    }
    if (!code) return false;
    char key[KEY_BUF_SIZE] = {};
    std::memcpy(key, im.rec.data(), layout.key_length);
    c->stored_length = uint16_t(im.stored.size());
    int found = recman_call(B_GET_EQUAL, im.pos, im.stored.data(), &c->stored_length, key, 0);
    if (found != 0 && found != BS_KEY_NOT_FOUND)
        return refuse(im, cells[0], status_text(layout.file, found));
    c->update = found == 0;
    const CsvCell& code_cell = cells[c->key_cell];
    std::string stored_code(reinterpret_cast<const char*>(im.rec.data()), layout.key_length);
    if (im.written.count(stored_code))
        good = refuse(im, code_cell, "code '" + code_cell.text + "' is given twice");
    else if (c->update && !im.options.update)
        good = refuse(im, code_cell, "code '" + code_cell.text + "' is on file already");
    im.written.insert(stored_code);
    c->length = layout.fixed_length;
    if (c->update) {
        std::memcpy(im.rec.data(), im.stored.data(), c->stored_length);
        c->length = c->stored_length;
    }
    return good;
}

// One cell's value into its field of the record.
bool check_value(const CsvHeader& h, const CsvColumn& f, const std::string& text, uint8_t* record,
                 std::string* reason) {
    char* at = reinterpret_cast<char*>(record) + f.offset;
    switch (f.type) {
        case CT_TEXT:
            return csv_cell_text(at, f, text, reason);
        case CT_CODE:
            return csv_cell_code(at, f, text, reason);
        case CT_NUMBER: {
            std::string number;
            return csv_cell_decimal(text, h.decimal_comma, &number, reason) &&
                   csv_cell_number(at, f, number, reason);
        }
        case CT_DATE:
            return csv_cell_date(at, f, text, reason);
        case CT_BYTE:
            return csv_cell_byte(reinterpret_cast<uint8_t*>(at), text, reason);
        case CT_MEMO: {  // stored when the record is written
            static MemoRecord memo;
            int lines = 0;
            return memo_from_text(text, &memo, &lines, reason);
        }
        default:
            return true;
    }
}

// Every cell of a row into the record, then the layout's own checks. Every
// refused cell is named.
bool check_row(Import& im, const CsvHeader& h, const std::vector<CsvCell>& cells, Checked* c) {
    bool good = check_code(im, h, cells, c);
    std::string reason;
    for (size_t i = 0; i < cells.size(); ++i) {
        const CsvColumn* f = h.columns[i];
        if (!f || (f->flags & CF_READ_ONLY) || c->bad[i]) continue;
        if (!check_value(h, *f, c->texts[i], im.rec.data(), &reason))
            good = refuse(im, cells[i], reason);
    }
    if (!good) return false;
    const CsvImportRules& rules = *im.layout.import;
    const char* column = nullptr;
    if (rules.complete && !rules.complete(&im.s, im.rec.data(), &c->length, c->update,
                                          c->update ? im.stored.data() : nullptr, c->stored_length,
                                          &reason, &column)) {
        size_t at = 0;
        for (size_t i = 0; i < cells.size(); ++i)
            if (column && h.columns[i] && std::strcmp(h.columns[i]->name, column) == 0) at = i;
        return refuse(im, cells[at], reason);
    }
    return true;
}

// ---- Writing ------------------------------------------------------------------

// The checked record with its memoranda, and what the layout's rules write
// beside it.
bool write_row(Import& im, const CsvHeader& h, const std::vector<CsvCell>& cells,
               const Checked& c) {
    const CsvLayout& layout = im.layout;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!h.columns[i] || h.columns[i]->type != CT_MEMO) continue;
        static MemoRecord memo;
        int lines = 0;
        std::string reason;
        memo_from_text(c.texts[i], &memo, &lines, &reason);  // checked already
        int st = 0;
        uint8_t* memo_pos = im.s.file("MEMO.DAT", &st);
        if (memo_pos) st = memo_put(memo_pos, im.rec.data() + h.columns[i]->offset, &memo, lines);
        if (st != 0) return refuse(im, cells[i], status_text("MEMO.DAT", st));
    }
    char key[KEY_BUF_SIZE] = {};
    std::memcpy(key, im.rec.data(), layout.key_length);
    uint16_t length = c.length;
    int st;
    if (c.update) {  // the memorandum's calls moved nothing on this file, but be sure
        uint16_t again = uint16_t(im.stored.size());
        st = recman_call(B_GET_EQUAL, im.pos, im.stored.data(), &again, key, 0);
        if (st == 0) st = recman_call(B_UPDATE, im.pos, im.rec.data(), &length, key, 0);
    } else {
        st = recman_call(B_INSERT, im.pos, im.rec.data(), &length, key, 0);
    }
    const CsvCell& code_cell = cells[c.key_cell];
    if (st == BS_DUPLICATE_KEY)
        return refuse(im, code_cell, "code '" + code_cell.text + "' is given twice");
    if (st != 0) return refuse(im, cells[0], status_text(layout.file, st));
    if (layout.import->stored) {
        st = layout.import->stored(&im.s, im.rec.data(), length, c.update,
                                   c.update ? im.stored.data() : nullptr);
        if (st != 0)
            return refuse(im, cells[0], "stock card: record manager status " + std::to_string(st));
    }
    ++im.rows;
    return true;
}

// Opens the layout's file, MEMO.DAT when it has memoranda, and the files its
// rules name; 0 or the failing status (*name the file).
int open_files(Import& im, const char** name) {
    const CsvLayout& layout = im.layout;
    int st = 0;
    *name = layout.file;
    im.pos = im.s.file(layout.file, &st);
    if (!im.pos) return st;
    *name = "a data file";
    for (const CsvColumn* f = layout.fields; f->name; ++f)
        if (f->type == CT_MEMO && !im.s.file("MEMO.DAT", &st)) return st;
    for (const char* const* o = layout.import->other_files; o && *o; ++o)
        if (!im.s.file(*o, &st)) return st;
    return 0;
}

}  // namespace

int csv_import(const CsvLayout& layout, FILE* in, const char* csv_name,
               const CsvImportOptions& options, long* rows, std::string* error,
               std::vector<std::string>* notes) {
    *rows = 0;
    if (!layout.import) {
        *error = std::string(layout.file) + ": cannot be imported";
        return 0;
    }
    CsvErrors errors(csv_name);
    Import im(layout, options, &errors);
    im.s.options = &options;
    const char* failed = nullptr;
    int st = open_files(im, &failed);
    uint8_t none[4];
    uint16_t zero = 0;
    char key[KEY_BUF_SIZE] = {};
    if (st == 0) failed = layout.file, st = recman_call(B_BEGIN_TRAN, im.pos, none, &zero, key, 0);
    if (st != 0) {
        *error = csv_open_failure(failed, st);
        im.s.close_all();
        return 0;
    }
    // Every row is checked, and written when it is good, so that the rows
    // after it see it; nothing stays unless every row was good.
    CsvReadOptions read{options.separator, options.decimal_comma};
    CsvHeader header;
    csv_read_table(
        in, layout.fields, read, &errors,
        [&](const CsvHeader& h, const std::vector<CsvCell>& cells) {
            Checked c;
            if (check_row(im, h, cells, &c)) write_row(im, h, cells, c);
            return true;
        },
        &header);
    bool good = errors.empty();
    if (good && !options.dry_run) {
        st = recman_call(B_END_TRAN, im.pos, none, &zero, key, 0);
        if (st != 0) {
            recman_call(B_ABORT_TRAN, im.pos, none, &zero, key, 0);
            *error = status_text(layout.file, st);
            im.s.close_all();
            return 0;
        }
    } else {
        recman_call(B_ABORT_TRAN, im.pos, none, &zero, key, 0);
    }
    im.s.close_all();
    if (notes) notes->clear();
    for (const CsvColumn* f : header.columns) {
        if (!notes || !f || !(f->flags & CF_READ_ONLY)) continue;
        std::string note =
            std::string("column ") + f->name + " is worked out by the program and was not imported";
        for (const CsvImportRules::CsvIgnored* g = layout.import->ignored; g && g->column; ++g)
            if (std::strcmp(g->column, f->name) == 0) note += std::string("; ") + g->advice;
        notes->push_back(note);
    }
    if (!good) {
        *error = errors.text();
        return 0;
    }
    *rows = im.rows;
    return 1;
}
