// CSV out: every record of a data file as rows of its layout's columns.
#include "records/csv_export.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/recman/recman.h"
#include "records/csv.h"
#include "records/csv_values.h"
#include "records/dates.h"
#include "records/memo_file.h"

namespace {

// Walks a data file in the order of its key 0 and writes it as CSV. csv_export builds each row
// column by column through put_column, which picks the text form by column type and fetches
// memoranda through memo_cell. The CsvSession carries the open files and the position of the
// current record, so the position must be set before the columns are put. A failure travels back
// as text in *error, and csv_export then closes the session and returns 0.
std::string status_text(const char* file, int status) { return csv_status_text(file, status); }

// The memorandum at link as the text of a cell: its lines in UTF-8, joined by
// line breaks.
bool memo_cell(CsvSession* s, uint32_t link, std::string* cell, std::string* error) {
    int st = 0;
    uint8_t* pos = s->file("MEMO.DAT", &st);
    if (!pos) {
        *error = status_text("MEMO.DAT", st);
        return false;
    }
    // Static, so each call overwrites the record of the one before; the text is copied into cell
    // before returning.
    static MemoRecord record;
    int lines = 0;
    st = memo_get(pos, link, &record, &lines);
    if (st != 0) {
        *error = "MEMO.DAT: memorandum at " + std::to_string(link) + ": record manager status " +
                 std::to_string(st);
        return false;
    }
    cell->clear();
    // Line breaks bypass the code page conversion so that they stay line breaks in the cell.
    for (char c : memo_to_text(record, lines))
        *cell += c == '\n' ? std::string("\n") : cp437_to_utf8(uint8_t(c));
    return true;
}

// A pictured code as it was typed: without the blanks and the picture's
// literals after its last typed character ("(555) 123-5566-  ,    -    -" is
// "(555) 123-5566", an untouched one ""). Import lays the picture back.
std::string typed_code(const uint8_t* p, const CsvColumn& f) {
    // end is the length up to the last typed character: literals before it are kept, those after
    // it fall away. The picture is indexed in step with the text, so it must cover every character
    // of the field. The size passed below is end + 1 because field sizes count the terminating
    // NUL.
    int end = 0;
    for (int i = 0; i < f.size - 1 && p[i]; ++i) {
        char pc = f.picture ? f.picture[i] : 'X';
        bool literal = pc != '!' && pc != '9' && pc != 'A' && pc != 'X';
        if (!literal && p[i] != ' ') end = i + 1;
    }
    return csv_field_text(p, end + 1);
}

// Appends the column of field f of the record at rec (a line's bytes for line fields).
bool put_column(CsvSession* s, const CsvLayout& layout, const CsvColumn& f, const uint8_t* record,
                int length, const uint8_t* at, int line, std::string& row, bool first,
                std::string* error) {
    const uint8_t* p = at + f.offset;
    switch (f.type) {
        case CT_TEXT:
            csv_put(row, csv_field_text(p, f.size), first);
            break;
        case CT_CODE:
            csv_put(row, typed_code(p, f), first);
            break;
        case CT_NUMBER: {
            std::string text = csv_field_text(p, f.size);
            // Text that is no number goes through csv_put, so that a comma or quote in it cannot
            // break the row.
            if (!text.empty() && csv_is_number(text))
                csv_put_number(row, text, first);
            else
                csv_put(row, text, first);
            break;
        }
        case CT_DATE: {
            std::string text = csv_field_text(p, f.size);
            // Stored dates are yy/mm/dd. For "98/03/15" atoi stops at the slash and gives 98,
            // full_year supplies the century, and "-03-15" follows. Text of any other shape goes
            // out as it is stored.
            if (text.size() == 8 && text[2] == '/' && text[5] == '/') {
                char iso[16];
                snprintf(iso, sizeof iso, "%04d-%.2s-%.2s", full_year(atoi(text.c_str())),
                         text.c_str() + 3, text.c_str() + 6);
                csv_put(row, iso, first);
            } else {
                csv_put(row, text, first);
            }
            break;
        }
        case CT_MEMO: {
            uint32_t link;
            // Copied out because the field may lie at an unaligned address in the record. A link
            // of 0 means no memorandum and gives an empty cell.
            std::memcpy(&link, p, sizeof link);
            std::string text;
            if (link != 0 && !memo_cell(s, link, &text, error)) return false;
            csv_put(row, text, first);
            break;
        }
        case CT_BYTE:
            csv_put_number(row, std::to_string(*p), first);
            break;
        case CT_POSITION:
            csv_put_number(row, std::to_string(s->position), first);
            break;
        case CT_COMPUTED: {
            std::string value;
            if (layout.compute) layout.compute(record, length, line, f.name, &value);
            csv_put_number(row, value, first);
            break;
        }
    }
    return true;
}

}  // namespace

int csv_export(const CsvLayout& layout, FILE* out, std::string* error) {
    CsvSession s{};
    int st = 0;
    uint8_t* pos = s.file(layout.file, &st);
    if (!pos) {
        *error = csv_open_failure(layout.file, st);
        return 0;
    }
    std::string row;
    bool first = true;
    for (const CsvColumn* f = layout.fields; f->name; ++f, first = false)
        csv_put(row, f->name, first);
    for (const CsvColumn* f = layout.line_fields; f && f->name; ++f) csv_put(row, f->name, false);
    row += "\r\n";
    fputs(row.c_str(), out);

    std::vector<uint8_t> rec(RM_MAX_RECORD);
    char key[KEY_BUF_SIZE] = {};
    uint16_t len = rec.size();
    st = recman_call(B_GET_FIRST, pos, rec.data(), &len, key, 0);
    // From here on an empty *error means no column has failed; the loops below test it, so it must
    // be cleared first.
    error->clear();
    while (st == 0) {
        uint16_t four = 4;
        char pkey[KEY_BUF_SIZE];
        if (recman_call(B_GET_POSITION, pos, &s.position, &four, pkey, 0) != 0) s.position = 0;
        // The lines fill what follows the fixed part: with 100 fixed bytes and lines of 20, a
        // record of 160 bytes has 3. A record without lines still gets one row.
        int lines = layout.line_fields ? (len - layout.fixed_length) / layout.line_length : 0;
        for (int line = 0; line < (lines > 0 ? lines : 1); ++line) {
            row.clear();
            first = true;
            // The record's own columns are put again for every line, with -1 as the line number. A
            // failure leaves *error set, which also skips the line columns.
            for (const CsvColumn* f = layout.fields; f->name; ++f, first = false)
                if (!put_column(&s, layout, *f, rec.data(), len, rec.data(), -1, row, first, error))
                    break;
            for (const CsvColumn* f = layout.line_fields; error->empty() && f && f->name; ++f) {
                if (lines == 0) {
                    csv_put(row, "", false);
                    continue;
                }
                // Offsets of line columns count from the start of their line, not of the record.
                const uint8_t* at = rec.data() + layout.fixed_length + line * layout.line_length;
                put_column(&s, layout, *f, rec.data(), len, at, line, row, false, error);
            }
            // The unfinished row is dropped, but rows already written stay in out.
            if (!error->empty()) {
                s.close_all();
                return 0;
            }
            row += "\r\n";
            fputs(row.c_str(), out);
        }
        // The call before left the length of its record in len, so the full buffer size is set
        // again before the next read.
        len = rec.size();
        st = recman_call(B_GET_NEXT, pos, rec.data(), &len, key, 0);
    }
    s.close_all();
    // End of file is the normal way out of the loop; any other status means the export is
    // incomplete.
    if (st != BS_END_OF_FILE) {
        *error = status_text(layout.file, st);
        return 0;
    }
    // The stream's error flag stays set once a write has failed, so one check here serves for all
    // rows.
    if (ferror(out)) {
        *error = "write error";
        return 0;
    }
    return 1;
}
