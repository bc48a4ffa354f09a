// The export and import engine over a layout's column table.
#include "records/csv_layout.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/cp437.h"
#include "platform/recman/recman.h"
#include "records/csv.h"
#include "records/dates.h"

namespace {

constexpr int MEMO_LINE = 81;
constexpr int MEMO_LINES = 50;

std::vector<const CsvLayout*>& layouts() {
    static std::vector<const CsvLayout*> all;
    return all;
}

int call(int op, uint8_t* pos, void* data, uint16_t* len, void* key, int key_num) {
    return recman_call(op, pos, data, len, key, key_num);
}

std::string status_text(const char* file, int status) {
    return std::string(file) + ": record manager status " + std::to_string(status);
}

// ---- Values out -----------------------------------------------------------------

std::string stored_text(const uint8_t* p, int size) {
    std::string out;
    for (int i = 0; i < size - 1 && p[i]; ++i) out += cp437_to_utf8(p[i]);
    return out;
}

bool is_number(const std::string& s) {
    size_t i = s[0] == '-' ? 1 : 0, digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (isdigit(static_cast<unsigned char>(s[i]))) {
            ++digits;
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits > 0;
}

uint32_t link_of(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

std::string memo_text(CsvSession* s, uint32_t link, std::string* error) {
    int st = 0;
    uint8_t* pos = s->file("MEMO.DAT", &st);
    if (!pos) {
        *error = status_text("MEMO.DAT", st);
        return {};
    }
    std::vector<uint8_t> buf(MEMO_LINE * MEMO_LINES);
    std::memcpy(buf.data(), &link, 4);
    uint16_t len = buf.size();
    char key[KEY_BUF_SIZE] = {};
    st = call(B_GET_DIRECT, pos, buf.data(), &len, key, 0);
    if (st != 0) {
        *error = "MEMO.DAT: memorandum at " + std::to_string(link) + ": record manager status " +
                 std::to_string(st);
        return {};
    }
    std::vector<std::string> lines;
    for (int k = 0; k < len / MEMO_LINE; ++k)
        lines.push_back(stored_text(buf.data() + k * MEMO_LINE, MEMO_LINE));
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    std::string text;
    for (size_t k = 0; k < lines.size(); ++k) text += (k ? "\n" : "") + lines[k];
    return text;
}

// Appends the column of field f of the record at rec (a line's bytes for line fields).
bool put_column(CsvSession* s, const CsvLayout& layout, const CsvColumn& f,
                const uint8_t* record, int length, const uint8_t* at, int line, std::string& row,
                bool first, std::string* error) {
    const uint8_t* p = at + f.offset;
    switch (f.type) {
        case CT_TEXT:
            csv_put(row, stored_text(p, f.size), first);
            break;
        case CT_CODE: {
            std::string text = stored_text(p, f.size);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            csv_put(row, text, first);
            break;
        }
        case CT_NUMBER: {
            std::string text = stored_text(p, f.size);
            if (!text.empty() && is_number(text))
                csv_put_number(row, text, first);
            else
                csv_put(row, text, first);
            break;
        }
        case CT_DATE: {
            std::string text = stored_text(p, f.size);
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
            uint32_t link = link_of(p);
            std::string text;
            if (link != 0) {
                text = memo_text(s, link, error);
                if (!error->empty()) return false;
            }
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

// ---- Values in -------------------------------------------------------------------

// UTF-8 to code page 437; false with *reason when a character has no cp437 form.
bool to_cp437(const std::string& in, std::string* out, bool lines, std::string* reason) {
    out->clear();
    for (size_t i = 0; i < in.size();) {
        unsigned char c = in[i];
        char32_t cp;
        int n;
        if (c < 0x80) {
            cp = c;
            n = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else {
            *reason = "not UTF-8 text";
            return false;
        }
        if (i + n > in.size()) {
            *reason = "not UTF-8 text";
            return false;
        }
        for (int k = 1; k < n; ++k) {
            unsigned char cc = in[i + k];
            if ((cc & 0xC0) != 0x80) {
                *reason = "not UTF-8 text";
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        i += n;
        if (lines && (cp == '\n' || cp == '\r')) {
            if (cp == '\n') *out += '\n';
            continue;
        }
        int b = cp < 0x20 ? -1 : unicode_to_cp437(cp);
        if (b <= 0 || b == 0x7F) {
            char text[64];
            snprintf(text, sizeof text, "character U+%04X cannot be stored", unsigned(cp));
            *reason = text;
            return false;
        }
        *out += char(b);
    }
    return true;
}

bool picture_position(char pc) { return pc == '!' || pc == '9' || pc == 'A' || pc == 'X'; }

bool put_code(char* field, const CsvColumn& f, const std::string& text, std::string* reason) {
    int width = f.size - 1;
    if (int(text.size()) > width) {
        *reason = "longer than " + std::to_string(width) + " characters";
        return false;
    }
    for (int i = 0; i < width; ++i) {
        char pc = f.picture[i];
        char c = i < int(text.size()) ? text[i] : (picture_position(pc) ? ' ' : pc);
        if (!picture_position(pc)) {
            if (c != pc) {
                *reason = std::string("does not fit its picture \"") + f.picture + "\"";
                return false;
            }
        } else if (c != ' ') {
            unsigned char u = c;
            if ((pc == '9' && !isdigit(u)) || (pc == 'A' && !isalpha(u))) {
                *reason = std::string("does not fit its picture \"") + f.picture + "\"";
                return false;
            }
            if (pc == '!') c = char(toupper(u));
        }
        field[i] = c;
    }
    std::memset(field + width, 0, f.size - width);
    return true;
}

bool put_number(char* field, const CsvColumn& f, const std::string& raw, std::string* reason) {
    std::string text = raw;
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    std::memset(field, 0, f.size);
    if (text.empty()) return true;
    if (!is_number(text)) {
        *reason = "not a number";
        return false;
    }
    if (text[0] == '-' && (f.flags & CF_UNSIGNED)) {
        *reason = "may not be negative";
        return false;
    }
    size_t point = text.find('.');
    if (point != std::string::npos && int(text.size() - point - 1) > f.decimals) {
        *reason = f.decimals == 0 ? "must be a whole number"
                                  : "more than " + std::to_string(f.decimals) + " decimal places";
        return false;
    }
    if (int(text.size()) > f.size - 1) {
        *reason = "Number too large.";
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    return true;
}

bool put_date(char* field, const CsvColumn& f, const std::string& text, std::string* reason) {
    std::memset(field, 0, f.size);
    if (text.empty()) return true;
    int y, m, d;
    char tail;
    if (text.size() != 10 || sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3 ||
        text[4] != '-' || text[7] != '-') {
        *reason = "not a date (yyyy-mm-dd)";
        return false;
    }
    if (y < 1969 || y > 2068) {
        *reason = "year outside 1969-2068";
        return false;
    }
    char display[16];
    snprintf(display, sizeof display, "%02d/%02d/%02d", m, d, y % 100);
    if (!valid_date(display)) {
        *reason = "not a valid date";
        return false;
    }
    std::memcpy(field, date_to_stored(display), 8);
    return true;
}

// The memorandum text of a row into MEMO.DAT: Insert, or Update of the one
// linked already; an empty text deletes a linked one. The link follows.
int store_memo(CsvSession* s, uint8_t* link, const std::string& text) {
    int st = 0;
    uint8_t* pos = s->file("MEMO.DAT", &st);
    if (!pos) return st;
    std::vector<uint8_t> buf(MEMO_LINE * MEMO_LINES, 0);
    char key[KEY_BUF_SIZE] = {};
    uint32_t old = link_of(link);
    if (old != 0) {
        std::memcpy(buf.data(), &old, 4);
        uint16_t len = buf.size();
        st = call(B_GET_DIRECT, pos, buf.data(), &len, key, 0);
        if (st != 0) old = 0;  // a dangling link: the text gets a record of its own
    }
    if (text.empty()) {
        if (old != 0) {
            uint16_t len = 0;
            st = call(B_DELETE, pos, buf.data(), &len, key, 0);
            if (st != 0) return st;
        }
        std::memset(link, 0, 4);
        return 0;
    }
    std::fill(buf.begin(), buf.end(), 0);
    int n = 0;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        std::memcpy(buf.data() + n * MEMO_LINE, line.data(), line.size());
        ++n;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    uint16_t len = uint16_t(n * MEMO_LINE);
    st = call(old != 0 ? B_UPDATE : B_INSERT, pos, buf.data(), &len, key, 0);
    if (st != 0) return st;
    uint32_t at = old;
    if (old == 0) {
        len = 4;
        st = call(B_GET_POSITION, pos, &at, &len, key, 0);
        if (st != 0) return st;
    }
    std::memcpy(link, &at, 4);
    return 0;
}

bool check_memo(const std::string& text, std::string* reason) {
    int lines = 1;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        size_t len = (end == std::string::npos ? text.size() : end) - start;
        if (len > 80) {
            *reason = "a memorandum line is longer than 80 characters";
            return false;
        }
        if (end == std::string::npos) break;
        start = end + 1;
        ++lines;
    }
    if (lines > MEMO_LINES) {
        *reason = "a memorandum has more than 50 lines";
        return false;
    }
    return true;
}

const CsvColumn* find_field(const CsvColumn* list, const std::string& name) {
    for (const CsvColumn* f = list; f && f->name; ++f)
        if (name == f->name) return f;
    return nullptr;
}

}  // namespace

// ---- Session ------------------------------------------------------------------

uint8_t* CsvSession::file(const char* name, int* status) {
    for (int i = 0; i < count; ++i)
        if (std::strcmp(open[i].name, name) == 0) return open[i].pos;
    if (count == int(sizeof open / sizeof open[0])) {
        *status = BS_FILE_TABLE_FULL;
        return nullptr;
    }
    Open& o = open[count];
    std::memset(&o, 0, sizeof o);
    std::snprintf(o.name, sizeof o.name, "%s", name);
    char key[KEY_BUF_SIZE] = {};
    std::snprintf(key, sizeof key, "%s", name);
    uint8_t none[4];
    uint16_t len = 0;
    *status = call(B_OPEN, o.pos, none, &len, key, 0);
    if (*status != 0) return nullptr;
    return open[count++].pos;
}

void CsvSession::close_all() {
    for (int i = 0; i < count; ++i) {
        uint16_t len = 0;
        char key[KEY_BUF_SIZE] = {};
        call(B_CLOSE, open[i].pos, key, &len, key, 0);
    }
    count = 0;
}

// ---- Layout registry ------------------------------------------------------------

void csv_register(const CsvLayout* layout) {
    for (const CsvLayout* l : layouts())
        if (std::strcmp(l->file, layout->file) == 0) return;
    layouts().push_back(layout);
}

const CsvLayout* csv_layout(const char* file) {
    for (const CsvLayout* l : layouts())
        if (strcasecmp(l->file, file) == 0) return l;
    return nullptr;
}

// ---- Export ------------------------------------------------------------------------

int csv_export(const CsvLayout& layout, FILE* out, std::string* error) {
    CsvSession s{};
    int st = 0;
    uint8_t* pos = s.file(layout.file, &st);
    if (!pos) {
        *error = status_text(layout.file, st);
        return 0;
    }
    std::string row;
    bool first = true;
    for (const CsvColumn* f = layout.fields; f->name; ++f, first = false)
        csv_put(row, f->name, first);
    for (const CsvColumn* f = layout.line_fields; f && f->name; ++f)
        csv_put(row, f->name, false);
    row += "\r\n";
    fputs(row.c_str(), out);

    std::vector<uint8_t> rec(RM_MAX_RECORD);
    char key[KEY_BUF_SIZE] = {};
    uint16_t len = rec.size();
    st = call(B_GET_FIRST, pos, rec.data(), &len, key, 0);
    error->clear();
    while (st == 0) {
        uint16_t four = 4;
        char pkey[KEY_BUF_SIZE];
        if (call(B_GET_POSITION, pos, &s.position, &four, pkey, 0) != 0) s.position = 0;
        int lines = layout.line_fields ? (len - layout.fixed_length) / layout.line_length : 0;
        for (int line = 0; line < (lines > 0 ? lines : 1); ++line) {
            row.clear();
            first = true;
            for (const CsvColumn* f = layout.fields; f->name; ++f, first = false)
                if (!put_column(&s, layout, *f, rec.data(), len, rec.data(), -1, row, first, error))
                    break;
            for (const CsvColumn* f = layout.line_fields; error->empty() && f && f->name; ++f) {
                if (lines == 0) {
                    csv_put(row, "", false);
                    continue;
                }
                const uint8_t* at = rec.data() + layout.fixed_length + line * layout.line_length;
                put_column(&s, layout, *f, rec.data(), len, at, line, row, false, error);
            }
            if (!error->empty()) {
                s.close_all();
                return 0;
            }
            row += "\r\n";
            fputs(row.c_str(), out);
        }
        len = rec.size();
        st = call(B_GET_NEXT, pos, rec.data(), &len, key, 0);
    }
    s.close_all();
    if (st != BS_END_OF_FILE) {
        *error = status_text(layout.file, st);
        return 0;
    }
    if (ferror(out)) {
        *error = "write error";
        return 0;
    }
    return 1;
}

// ---- Import ------------------------------------------------------------------------

int csv_import(const CsvLayout& layout, FILE* in, const char* csv_name,
                    const CsvImportOptions& options, long* rows, std::string* error) {
    *rows = 0;
    if (!layout.import) {
        *error = std::string(layout.file) + ": cannot be imported";
        return 0;
    }
    CsvSession s{};
    s.options = &options;
    int st = 0;
    uint8_t* pos = s.file(layout.file, &st);
    bool has_memo = false;
    for (const CsvColumn* f = layout.fields; f->name; ++f) has_memo |= f->type == CT_MEMO;
    if (pos && has_memo && !s.file("MEMO.DAT", &st)) pos = nullptr;
    for (const char* const* o = layout.import->other_files; pos && o && *o; ++o)
        if (!s.file(*o, &st)) pos = nullptr;
    if (!pos) {
        *error = status_text(s.count < 1 ? layout.file : "a data file", st);
        s.close_all();
        return 0;
    }
    uint8_t none[4];
    uint16_t zero = 0;
    char key[KEY_BUF_SIZE] = {};
    st = call(B_BEGIN_TRAN, pos, none, &zero, key, 0);
    if (st != 0) {
        *error = status_text(layout.file, st);
        s.close_all();
        return 0;
    }

    std::vector<const CsvColumn*> columns;  // by CSV column; nullptr: none
    std::string reason;
    CsvPlace bad{0, 0};
    bool header = true;
    std::set<std::string> written;  // codes this import has stored
    std::vector<uint8_t> rec(RM_MAX_RECORD), stored(RM_MAX_RECORD);
    auto fail = [&](const CsvPlace& at, const std::string& why) {
        bad = at;
        reason = why;
        return 0;
    };
    auto row = [&](const std::vector<std::string>& fields, const std::vector<CsvPlace>& places) {
        if (header) {
            header = false;
            for (size_t i = 0; i < fields.size(); ++i) {
                const CsvColumn* f = find_field(layout.fields, fields[i]);
                if (!f) return fail(places[i], "unknown column '" + fields[i] + "'");
                for (const CsvColumn* c : columns)
                    if (c == f) return fail(places[i], "column '" + fields[i] + "' given twice");
                columns.push_back(f);
            }
            for (const CsvColumn* f = layout.fields; f->name; ++f)
                if ((f->flags & CF_KEY) &&
                    std::find(columns.begin(), columns.end(), f) == columns.end())
                    return fail(places.empty() ? CsvPlace{1, 1} : places[0],
                                std::string("missing column '") + f->name + "'");
            return 1;
        }
        if (fields.size() != columns.size())
            return fail(places[0], "expected " + std::to_string(columns.size()) +
                                       " fields, found " + std::to_string(fields.size()));
        // The record's code first: an Update starts from the stored record.
        std::fill(rec.begin(), rec.begin() + layout.fixed_length, 0);
        for (const CsvColumn* f = layout.fields; f->name; ++f)
            if (f->type == CT_CODE)
                put_code(reinterpret_cast<char*>(rec.data()) + f->offset, *f, "", &reason);
        reason.clear();
        std::vector<std::string> texts(columns.size());
        for (size_t i = 0; i < columns.size(); ++i) {
            const CsvColumn* f = columns[i];
            if (f->flags & CF_READ_ONLY) continue;
            if (!to_cp437(fields[i], &texts[i], f->type == CT_MEMO, &reason))
                return fail(places[i], reason);
            if (f->flags & CF_KEY) {
                std::string t = texts[i];
                while (!t.empty() && t.back() == ' ') t.pop_back();
                if (t.empty()) return fail(places[i], std::string(f->name) + " is empty");
                if (!put_code(reinterpret_cast<char*>(rec.data()) + f->offset, *f, t, &reason))
                    return fail(places[i], reason);
            }
        }
        std::memcpy(key, rec.data(), layout.key_length);
        uint16_t stored_len = stored.size();
        int found = call(B_GET_EQUAL, pos, stored.data(), &stored_len, key, 0);
        size_t key_column = 0;
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i]->flags & CF_KEY) key_column = i;
        if (found != 0 && found != BS_KEY_NOT_FOUND)
            return fail(places[0], status_text(layout.file, found));
        bool update = found == 0;
        std::string code(reinterpret_cast<const char*>(rec.data()), layout.key_length);
        if (update && written.count(code))
            return fail(places[key_column], "code '" + fields[key_column] + "' is given twice");
        if (update && !options.update)
            return fail(places[key_column], "code '" + fields[key_column] + "' is on file already");
        written.insert(code);
        uint16_t length = layout.fixed_length;
        if (update) {
            std::memcpy(rec.data(), stored.data(), stored_len);
            length = stored_len;
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            const CsvColumn* f = columns[i];
            if (f->flags & (CF_READ_ONLY | CF_KEY)) continue;
            char* at = reinterpret_cast<char*>(rec.data()) + f->offset;
            bool ok = true;
            switch (f->type) {
                case CT_TEXT:
                    if (int(texts[i].size()) > f->size - 1) {
                        reason = "longer than " + std::to_string(f->size - 1) + " characters";
                        ok = false;
                    } else {
                        std::memset(at, 0, f->size);
                        std::memcpy(at, texts[i].data(), texts[i].size());
                    }
                    break;
                case CT_CODE:
                    ok = put_code(at, *f, texts[i], &reason);
                    break;
                case CT_NUMBER:
                    ok = put_number(at, *f, texts[i], &reason);
                    break;
                case CT_DATE:
                    ok = put_date(at, *f, texts[i], &reason);
                    break;
                case CT_BYTE: {
                    char* end;
                    long v = strtol(texts[i].c_str(), &end, 10);
                    if (texts[i].empty() || *end || v < 0 || v > 255) {
                        reason = "not a number 0-255";
                        ok = false;
                    } else {
                        *reinterpret_cast<uint8_t*>(at) = uint8_t(v);
                    }
                    break;
                }
                case CT_MEMO:
                    ok = check_memo(texts[i], &reason);
                    break;
                default:
                    break;
            }
            if (!ok) return fail(places[i], reason);
        }
        const char* column = nullptr;
        if (layout.import->complete && !layout.import->complete(&s, rec.data(), &length, update,
                                                                update ? stored.data() : nullptr,
                                                                stored_len, &reason, &column)) {
            size_t at = 0;
            for (size_t i = 0; i < columns.size(); ++i)
                if (column && std::strcmp(columns[i]->name, column) == 0) at = i;
            return fail(places[at], reason);
        }
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i]->type != CT_MEMO) continue;
            int ms = store_memo(&s, rec.data() + columns[i]->offset, texts[i]);
            if (ms != 0) return fail(places[i], status_text("MEMO.DAT", ms));
        }
        if (update) {  // the memorandum's calls moved nothing on this file, but be sure
            uint16_t again = stored.size();
            std::memcpy(key, rec.data(), layout.key_length);
            st = call(B_GET_EQUAL, pos, stored.data(), &again, key, 0);
            if (st == 0) st = call(B_UPDATE, pos, rec.data(), &length, key, 0);
        } else {
            st = call(B_INSERT, pos, rec.data(), &length, key, 0);
        }
        if (st == BS_DUPLICATE_KEY)
            return fail(places[key_column], "code '" + fields[key_column] + "' is given twice");
        if (st != 0) return fail(places[0], status_text(layout.file, st));
        if (layout.import->stored) {
            st = layout.import->stored(&s, rec.data(), length, update,
                                       update ? stored.data() : nullptr);
            if (st != 0)
                return fail(places[0], "stock card: record manager status " + std::to_string(st));
        }
        ++*rows;
        return 1;
    };
    std::string read_error;
    CsvPlace where{0, 0};
    int ok = csv_read(in, row, &read_error, &where);
    if (!ok) {
        bad = where;
        reason = read_error;
    } else if (header) {
        bad = {1, 1};
        reason = "no header row";
    }
    bool good = ok && reason.empty();
    if (good && !options.dry_run) {
        st = call(B_END_TRAN, pos, none, &zero, key, 0);
        if (st != 0) {
            call(B_ABORT_TRAN, pos, none, &zero, key, 0);
            *error = status_text(layout.file, st);
            s.close_all();
            return 0;
        }
    } else {
        call(B_ABORT_TRAN, pos, none, &zero, key, 0);
    }
    s.close_all();
    if (!good) {
        *error = std::string(csv_name) + ":" + std::to_string(bad.line) + ":" +
                 std::to_string(bad.column) + ": " + reason;
        *rows = 0;
        return 0;
    }
    return 1;
}
