// A CSV file read as a header naming columns and rows of cells under it.
#include "records/csv_table.h"

#include <algorithm>
#include <cctype>

// Counting comes before the limit test, so errors past the limit still count: with 103 added, 100
// are kept and text() ends with "and 3 more".
void CsvErrors::add(const CsvPlace& at, const std::string& reason) {
    if (++count_ > CSV_MAX_ERRORS) return;
    // One error a line: a line break of a cell the reason quotes is shown as \n.
    std::string text;
    for (char c : reason) text += c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c);
    kept_.push_back(file_ + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                    text);
}

std::string CsvErrors::text() const {
    std::string out;
    for (const std::string& e : kept_) out += (out.empty() ? "" : "\n") + e;
    if (count_ > CSV_MAX_ERRORS)
        out += "\nand " + std::to_string(count_ - CSV_MAX_ERRORS) + " more";
    return out;
}

// Compares pointers, not names, so column must come from the same list the header was read
// against.
int CsvHeader::index_of(const CsvColumn* column) const {
    auto at = std::find(columns.begin(), columns.end(), column);
    return at == columns.end() ? -1 : int(at - columns.begin());
}

std::string csv_header_name(const std::string& cell) {
    std::string name;
    bool gap = false;
    for (unsigned char c : cell) {
        if (c == ' ' || c == '_' || c == '\t') {
            gap = true;
            continue;
        }
        // The underscore is written only when another character follows the gap, so blanks at
        // either end leave nothing: " Item  Code_" becomes "item_code".
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += char(std::tolower(c));
    }
    return name;
}

namespace {

const CsvColumn* find_column(const CsvColumn* list, const std::string& name) {
    for (const CsvColumn* c = list; c && c->name; ++c)
        if (name == c->name) return c;
    return nullptr;
}

std::string known_names(const CsvColumn* list) {
    std::string names;
    for (const CsvColumn* c = list; c && c->name; ++c)
        names += std::string(names.empty() ? "" : ", ") + c->name;
    return names;
}

// The header's cells against the column list; false after its errors.
bool read_header(const CsvColumn* columns, const std::vector<CsvField>& fields, CsvHeader* header,
                 CsvErrors* errors) {
    // The list of known columns goes into the first unknown-column error only; listed remembers
    // that it has been given.
    bool good = true, listed = false;
    for (const CsvField& field : fields) {
        const CsvColumn* c = nullptr;
        std::string name = csv_header_name(field.text);
        if (!name.empty()) {
            c = find_column(columns, name);
            if (!c) {
                std::string reason = "unknown column '" + field.text + "'";
                if (!listed) reason += "; the columns are " + known_names(columns);
                listed = true;
                errors->add(field.place, reason);
                good = false;
            } else if (header->index_of(c) >= 0) {
                errors->add(field.place, "column '" + field.text + "' given twice");
                good = false;
            }
        }
        // Pushed for empty and refused cells too, so that index i here stays the index of the
        // row's cell. It must follow the index_of test above, or every column would be found as
        // its own duplicate.
        header->columns.push_back(c);
        header->places.push_back(field.place);
    }
    for (const CsvColumn* c = columns; c->name; ++c)
        if ((c->flags & CF_KEY) && header->index_of(c) < 0) {
            errors->add(fields.empty() ? CsvPlace{1, 1} : fields[0].place,
                        std::string("missing column '") + c->name + "'");
            good = false;
        }
    return good;
}

// The cells a row must have: up to the header's last named one.
size_t named_width(const CsvHeader& h) {
    // For the header "code,name,," the two empty cells at the end are dropped and the width is 2,
    // so a row may leave those cells out.
    size_t n = h.columns.size();
    while (n > 0 && !h.columns[n - 1]) --n;
    return n;
}

}  // namespace

bool csv_read_table(
    FILE* in, const CsvColumn* columns, const CsvReadOptions& options, CsvErrors* errors,
    const std::function<bool(const CsvHeader& header, const std::vector<CsvCell>& cells)>& row,
    CsvHeader* header_out) {
    CsvHeader header;
    bool have_header = false, usable = true;
    size_t width = 0;
    std::vector<CsvCell> cells;
    // Called by csv_read for each record, the header first; 1 goes on reading and 0 stops it.
    auto record = [&](const std::vector<CsvField>& fields) {
        if (!have_header) {
            have_header = true;
            // csv_read holds the address of header.separator, so a separator worked out from the
            // header line is read here, not before the reading starts.
            header.decimal_comma = options.decimal_comma || header.separator == ';';
            usable = read_header(columns, fields, &header, errors);
            width = named_width(header);
            return usable ? 1 : 0;
        }
        if (fields.size() < width) {
            errors->add(fields[0].place, "expected " + std::to_string(width) + " fields, found " +
                                             std::to_string(fields.size()));
            // A refused row does not stop the reading, so one run gathers the errors of the later
            // rows as well.
            return 1;
        }
        // Starts every row from empty cells, since the vector is shared by all rows and would
        // otherwise keep the previous row's text.
        cells.assign(header.columns.size(), CsvCell{});
        bool good = true;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i < header.columns.size() && header.columns[i]) {
                cells[i] = {fields[i].text, fields[i].place};
            } else if (!fields[i].text.empty()) {
                errors->add(fields[i].place, "a value under a column with no name");
                good = false;
            }
        }
        // The width test leaves only cells under empty header cells to be missing here; they get
        // the place of the row's last field.
        for (size_t i = fields.size(); i < cells.size(); ++i) cells[i].place = fields.back().place;
        // Only row itself can stop the reading; a row with a misplaced value is skipped, never
        // handed on.
        return good ? (row(header, cells) ? 1 : 0) : 1;
    };
    header.separator = options.separator;
    std::string read_error;
    CsvPlace where{0, 0};
    bool read = csv_read(in, &header.separator, record, &read_error, &where);
    if (!read) errors->add(where, read_error);
    if (read && !have_header) errors->add({1, 1}, "no header row");
    if (header_out) *header_out = header;
    // usable is tested apart from read, so that stopping at a refused header is not taken for a
    // stop asked for by row.
    return read && have_header && usable;
}
