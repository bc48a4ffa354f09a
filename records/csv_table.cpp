// A CSV file read as a header naming columns and rows of cells under it.
#include "records/csv_table.h"

#include <algorithm>

void CsvErrors::add(const CsvPlace& at, const std::string& reason) {
    if (++count_ > CSV_MAX_ERRORS) return;
    kept_.push_back(file_ + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) + ": " +
                    reason);
}

std::string CsvErrors::text() const {
    std::string out;
    for (const std::string& e : kept_) out += (out.empty() ? "" : "\n") + e;
    if (count_ > CSV_MAX_ERRORS)
        out += "\nand " + std::to_string(count_ - CSV_MAX_ERRORS) + " more";
    return out;
}

int CsvHeader::index_of(const CsvColumn* column) const {
    auto at = std::find(columns.begin(), columns.end(), column);
    return at == columns.end() ? -1 : int(at - columns.begin());
}

namespace {

const CsvColumn* find_column(const CsvColumn* list, const std::string& name) {
    for (const CsvColumn* c = list; c && c->name; ++c)
        if (name == c->name) return c;
    return nullptr;
}

// The header's cells against the column list; false at the first error.
bool read_header(const CsvColumn* columns, const std::vector<std::string>& fields,
                 const std::vector<CsvPlace>& places, CsvHeader* header, CsvErrors* errors) {
    for (size_t i = 0; i < fields.size(); ++i) {
        const CsvColumn* c = find_column(columns, fields[i]);
        if (!c) {
            errors->add(places[i], "unknown column '" + fields[i] + "'");
            return false;
        }
        if (header->index_of(c) >= 0) {
            errors->add(places[i], "column '" + fields[i] + "' given twice");
            return false;
        }
        header->columns.push_back(c);
        header->places.push_back(places[i]);
    }
    for (const CsvColumn* c = columns; c->name; ++c)
        if ((c->flags & CF_KEY) && header->index_of(c) < 0) {
            errors->add(places.empty() ? CsvPlace{1, 1} : places[0],
                        std::string("missing column '") + c->name + "'");
            return false;
        }
    return true;
}

}  // namespace

bool csv_read_table(
    FILE* in, const CsvColumn* columns, CsvErrors* errors,
    const std::function<bool(const CsvHeader& header, const std::vector<CsvCell>& cells)>& row) {
    CsvHeader header;
    bool have_header = false, usable = true;
    std::vector<CsvCell> cells;
    auto record = [&](const std::vector<std::string>& fields, const std::vector<CsvPlace>& places) {
        if (!have_header) {
            have_header = true;
            usable = read_header(columns, fields, places, &header, errors);
            return usable ? 1 : 0;
        }
        if (fields.size() != header.columns.size()) {
            errors->add(places[0], "expected " + std::to_string(header.columns.size()) +
                                       " fields, found " + std::to_string(fields.size()));
            return 1;
        }
        cells.resize(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) cells[i] = {fields[i], places[i]};
        return row(header, cells) ? 1 : 0;
    };
    std::string read_error;
    CsvPlace where{0, 0};
    if (!csv_read(in, record, &read_error, &where)) {
        errors->add(where, read_error);
        return false;
    }
    if (!have_header) {
        errors->add({1, 1}, "no header row");
        return false;
    }
    return usable;
}
