// CSV out by hand (it is only quoting), CSV in through libcsv, which knows
// quoted fields with separators, quotes and line breaks inside.
#include "records/csv.h"

#include <csv.h>

#include <cstring>

void csv_put(std::string& line, const std::string& field, bool first) {
    if (!first) line += ',';
    bool quote = !field.empty() && (field.front() == ' ' || field.back() == ' ' ||
                                    field.front() == '\t' || field.back() == '\t');
    for (char c : field)
        if (c == ',' || c == ';' || c == '"' || c == '\n' || c == '\r') quote = true;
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
    const std::function<int(const std::vector<CsvField>&)>* record;
    std::vector<CsvField> fields;
    CsvPlace here{1, 1};  // the byte being fed
    CsvPlace field_start{1, 1};
    bool field_begun = false;    // a byte other than a blank seen in this field
    bool field_quoted = false;   // and it was a quote
    CsvPlace quote_start{1, 1};  // where the open quoted field began
    bool stopped = false;
};

void on_field(void* data, size_t size, void* context) {
    auto* r = static_cast<Reader*>(context);
    r->fields.push_back({data ? std::string(static_cast<const char*>(data), size) : std::string(),
                         r->field_start, r->field_quoted});
}

void on_record(int, void* context) {
    auto* r = static_cast<Reader*>(context);
    if (!r->stopped && !r->fields.empty() &&
        !(r->fields.size() == 1 && r->fields[0].text.empty() && !r->fields[0].quoted))
        if (!(*r->record)(r->fields)) r->stopped = true;
    r->fields.clear();
}

bool blank(unsigned char c, char separator) { return c == ' ' || (c == '\t' && separator != '\t'); }

// What the parser met, as the person who wrote the file can mend it.
std::string reason_of(int error) {
    if (error == CSV_EPARSE)
        return "a quote inside a cell: quote the whole cell and double the quotes in it "
               "(\"5\"\" nails\")";
    return csv_strerror(error);
}

int space_only(unsigned char c) { return c == ' '; }
int space_or_tab(unsigned char c) { return c == ' ' || c == '\t'; }

char separator_of(const std::string& text) {
    size_t end = text.find('\n');
    std::string first = text.substr(0, end);
    return first.find(',') == std::string::npos && first.find(';') != std::string::npos ? ';' : ',';
}

}  // namespace

int csv_read(FILE* in, char* separator,
             const std::function<int(const std::vector<CsvField>& fields)>& record,
             std::string* error, CsvPlace* where) {
    // The whole file first: the separator may have to be found in its first line.
    std::string text;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
    if (ferror(in)) {
        *error = "read error";
        *where = {1, 1};
        return 0;
    }
    size_t start = text.compare(0, 3, CSV_BOM) == 0 ? 3 : 0;
    if (*separator == 0) *separator = separator_of(text.substr(start));
    const char sep = *separator;

    csv_parser parser;
    if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
        *error = "out of memory";
        return 0;
    }
    csv_set_delim(&parser, static_cast<unsigned char>(sep));
    // Blanks around an unquoted field are dropped; a quoted one keeps its own.
    csv_set_space_func(&parser, sep == '\t' ? space_only : space_or_tab);
    Reader r;
    r.record = &record;
    bool in_quotes = false;
    // One byte at a time, so that every field knows where it started.
    for (size_t i = start; i < text.size() && !r.stopped; ++i) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        bool separates = !in_quotes && (ch == sep || ch == '\n' || ch == '\r');
        if (!r.field_begun && !separates && !blank(ch, sep)) {
            r.field_begun = true;
            r.field_quoted = ch == '"';
            r.field_start = r.here;
        }
        size_t fields_before = r.fields.size();
        if (csv_parse(&parser, &ch, 1, on_field, on_record, &r) != 1) {
            *error = reason_of(csv_error(&parser));
            *where = r.here;
            csv_free(&parser);
            return 0;
        }
        if (ch == '"') {
            in_quotes = !in_quotes;
            if (in_quotes) r.quote_start = r.here;
        }
        if (ch == '\n') {
            ++r.here.line;
            r.here.column = 1;
        } else {
            ++r.here.column;
        }
        if (separates || r.fields.size() != fields_before) {
            r.field_start = r.here;
            r.field_begun = false;
            r.field_quoted = false;
        }
    }
    if (!r.stopped && csv_fini(&parser, on_field, on_record, &r) != 0) {
        *error = in_quotes ? "quoted field not closed" : reason_of(csv_error(&parser));
        *where = in_quotes ? r.quote_start : r.here;
        csv_free(&parser);
        return 0;
    }
    csv_free(&parser);
    return 1;
}
