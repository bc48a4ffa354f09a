// CSV out by hand (it is only quoting), CSV in through libcsv, which knows
// quoted fields with commas, quotes and line breaks inside.
#include "records/csv.h"

#include <csv.h>

void csv_put(std::string& line, const std::string& field, bool first) {
    if (!first) line += ',';
    bool quote = !field.empty() && (field.front() == ' ' || field.back() == ' ');
    for (char c : field)
        if (c == ',' || c == '"' || c == '\n' || c == '\r') quote = true;
    if (!quote) {
        line += field;
        return;
    }
    line += '"';
    for (char c : field) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

void csv_put_number(std::string& line, const std::string& number, bool first) {
    if (!first) line += ',';
    line += number;
}

namespace {

struct Reader {
    const std::function<int(const std::vector<std::string>&, const std::vector<CsvPlace>&)>* record;
    std::vector<std::string> fields;
    std::vector<CsvPlace> places;
    CsvPlace here{1, 1};  // the byte being fed
    CsvPlace field_start{1, 1};
    CsvPlace quote_start{1, 1};  // where the open quoted field began
    bool stopped = false;
};

void on_field(void* data, size_t size, void* context) {
    auto* r = static_cast<Reader*>(context);
    r->fields.push_back(data ? std::string(static_cast<const char*>(data), size) : std::string());
    r->places.push_back(r->field_start);
}

void on_record(int, void* context) {
    auto* r = static_cast<Reader*>(context);
    if (!r->stopped && !r->fields.empty() && !(r->fields.size() == 1 && r->fields[0].empty()))
        if (!(*r->record)(r->fields, r->places)) r->stopped = true;
    r->fields.clear();
    r->places.clear();
}

}  // namespace

int csv_read(
    FILE* in,
    const std::function<int(const std::vector<std::string>&, const std::vector<CsvPlace>&)>& record,
    std::string* error, CsvPlace* where) {
    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
        *error = "out of memory";
        return 0;
    }
    // Keep blanks: a text's leading blanks are part of it.
    csv_set_space_func(&parser, [](unsigned char) { return 0; });
    Reader r;
    r.record = &record;
    bool in_quotes = false;
    int c;
    // One byte at a time, so that every field knows where it started.
    while (!r.stopped && (c = fgetc(in)) != EOF) {
        unsigned char ch = static_cast<unsigned char>(c);
        size_t fields_before = r.fields.size();
        bool record_end = false;
        if (csv_parse(&parser, &ch, 1, on_field, on_record, &r) != 1) {
            *error = csv_strerror(csv_error(&parser));
            *where = r.here;
            csv_free(&parser);
            return 0;
        }
        if (ch == '"') {
            in_quotes = !in_quotes;
            if (in_quotes) r.quote_start = r.here;
        }
        if (!in_quotes && (ch == '\n' || ch == '\r')) record_end = true;
        if (ch == '\n') {
            ++r.here.line;
            r.here.column = 1;
        } else {
            ++r.here.column;
        }
        if ((!in_quotes && ch == ',') || record_end || r.fields.size() != fields_before)
            r.field_start = r.here;
    }
    if (ferror(in)) {
        *error = "read error";
        *where = r.here;
        csv_free(&parser);
        return 0;
    }
    if (!r.stopped && csv_fini(&parser, on_field, on_record, &r) != 0) {
        *error = in_quotes ? "quoted field not closed" : csv_strerror(csv_error(&parser));
        *where = in_quotes ? r.quote_start : r.here;
        csv_free(&parser);
        return 0;
    }
    csv_free(&parser);
    return 1;
}
