// View: a query built as a sentence (scope and conditions), a scan of the
// file into a bounded result buffer, and the browse of the matching records.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "records/dates.h"
#include "records/dbfile.h"
#include "records/record_screen.h"
#include "records/record_screen_io.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

int16_t query_scope = QS_ALL;
int16_t query_count = 0;

namespace {

enum : int {
    // The scan keeps its rows in one buffer: the free memory less what the
    // rest of the program needs meanwhile, but never more than the largest
    // block the program takes at once.
    QUERY_MAX_BUFFER = 65535,
    QUERY_RESERVE = 3928,
    QUERY_MAX_ROWS = 32767,  // rows a grid can count

    VALUE_ROW = 10,      // the "Enter data" window of a condition's value
    RESULT_ATTR = 0x20,  // black on green
};

const char* const main_items[] = {"Execute the command", "Specify the command scopes",
                                  "Specify search conditions", nullptr};
const char* const scope_items[] = {"All database records ", "Start from current to \xF1N Record ",
                                   "To the rest of database file ", nullptr};
const char* const op_items[] = {"=  Equal to",
                                "<= Less than or equal to",
                                "<  Less than",
                                ">  Greater than",
                                ">= Greater than or equal to",
                                "<> Not equal to",
                                nullptr};
const char* const op_texts[] = {"= ", "<= ", "< ", "> ", ">= ", "<> "};
const char* const connector_items[] = {"No more condition", "Combine with 'AND'",
                                       "Combine with 'OR'", nullptr};
const char* const connector_texts[] = {"", "And ", "Or "};
const uint8_t all_enabled[8] = {1, 1, 1, 1, 1, 1, 1, 1};

PopupList scope_list = {40, 2, 35, 5, scope_items, all_enabled};
PopupList op_list = {44, 5, 30, 8, op_items, all_enabled};
PopupList connector_list = {44, 5, 22, 5, connector_items, all_enabled};

std::string scope_text;  // the scope's part of the sentence

void free_conditions() {
    while (query_conditions) {
        Condition* next = query_conditions->next;
        std::free(query_conditions->value);
        delete query_conditions;
        query_conditions = next;
    }
}

// The query count typed must not be 0.
char count_text[8];
int count_accept() {
    if (std::atoi(count_text) != 0) return 1;
    beep();
    return 0;
}

// The scope list; 1 when a scope was chosen.
int ask_scope() {
    int choice = 0;
    if (popup_list(&scope_list, &choice, nullptr, 0, 0) == KEY_ESC) return 0;
    if (choice == QS_COUNT) {
        std::memset(count_text, 0, sizeof count_text);
        FieldDesc count = {FT_NUMBER, 1, 0, 0, 5, 0, nullptr, count_text};
        FieldDesc* list[] = {&count, nullptr};
        if (rs_enter_data(list, VALUE_ROW, count_accept) == KEY_ESC) return 0;
        long n = std::strtol(count_text, nullptr, 10);
        if (n > 32767) n = 32767;
        if (n < -32767) n = -32767;
        query_count = static_cast<int16_t>(n);
        char text[64];
        std::snprintf(text, sizeof text, "Start from current to %ld Records ", n);
        scope_text = text;
    } else {
        scope_text = scope_items[choice];
    }
    query_scope = static_cast<int16_t>(choice);
    view_line(3, scope_text.c_str());
    return 1;
}

// A condition's value as the sentence shows it.
std::string value_text(const FieldDesc* f, const char* v) {
    char out[300];
    switch (f->type) {
        case FT_NUMBER: {
            const char* s = format_number(f->length, f->width, field_picture(f), v);
            while (*s == ' ') ++s;
            return s;
        }
        case FT_CHAR:
            std::snprintf(out, sizeof out, "'%c'", v[0]);
            return out;
        case FT_LOGICAL:
            return v[0] ? ".T." : ".F.";
        case FT_DATE:
            return date_to_display(v);
        case FT_TIME:
            return std::string(v, strnlen(v, 8));
        case FT_CHOICE: {
            const char* const* c = field_choices(f);
            int i = static_cast<uint8_t>(v[0]);
            for (int k = 0; c && c[k]; ++k)
                if (k == i) return std::string("\"") + c[k] + "\"";
            return "\"\"";
        }
        case FT_MEMO:
            return "memo";
        default:
            std::snprintf(out, sizeof out, "\"%.*s\"", f->length, v);
            return out;
    }
}

// The conditions, one after another until "No more condition". 1 when the
// list was completed; on Esc the conditions are dropped and 0 returned.
int ask_conditions(QueryDesc* q) {
    FieldDesc* const* columns = q->grid->columns;
    int ncols = rs_count(columns);
    Condition** tail = &query_conditions;
    int field = 0;
    for (;;) {
        if (popup_list(q->names, &field, nullptr, 0, 0) == KEY_ESC || field >= ncols) break;
        if (!query_conditions) view_line(3, "For ");
        view_line(3, q->names->items[field]);
        view_line(3, " ");

        int op = 0;
        if (popup_list(&op_list, &op, nullptr, 0, 0) == KEY_ESC) break;
        view_line(3, op_texts[op]);

        FieldDesc typed = *columns[field];
        int size = query_field_size(&typed);
        void* value = std::calloc(static_cast<size_t>(size) + 1, 1);
        typed.editable = 1;
        typed.data = value;
        FieldDesc* list[] = {&typed, nullptr};
        clear_fields(list);
        if (rs_enter_data(list, VALUE_ROW, nullptr) == KEY_ESC) {
            std::free(value);
            break;
        }
        view_line(3, (value_text(&typed, static_cast<char*>(value)) + " ").c_str());

        int connector = 0;
        if (popup_list(&connector_list, &connector, nullptr, 0, 0) == KEY_ESC) {
            std::free(value);
            break;
        }
        Condition* c = new Condition{static_cast<int16_t>(field), static_cast<int16_t>(op),
                                     static_cast<int16_t>(connector), value, nullptr};
        *tail = c;
        tail = &c->next;
        if (connector == QC_NONE) return 1;
        view_line(3, connector_texts[connector]);
    }
    free_conditions();
    view_line(2, nullptr);
    view_line(3, scope_text.c_str());
    return 0;
}

// The sentence box and its list. 0 when the user left the View with Esc.
int build_query(QueryDesc* q) {
    uint8_t enabled[3] = {1, 1, 1};
    PopupList main_list = {5, 2, 30, 5, main_items, enabled};
    int choice = 0;
    for (;;) {
        if (popup_list(&main_list, &choice, nullptr, 0, 0) == KEY_ESC) return 0;
        if (choice == 0) return 1;
        if (choice == 1 && ask_scope()) enabled[1] = 0;
        if (choice == 2 && ask_conditions(q)) enabled[2] = 0;
    }
}

struct Scan {
    std::vector<int> offset;      // of each column in a result row
    std::vector<const void*> at;  // each column's value in the row being tested
    std::vector<int> tested;      // the columns a condition tests, once each
    std::vector<uint8_t> is_tested;
    int row_size = 0;
    int capacity = 0;
    uint8_t* rows = nullptr;
    int kept = 0;
};

// Copies column i of the record in the buffer into its place in row.
void fill_column(Scan& s, QueryDesc* q, uint8_t* row, size_t i) {
    const FieldDesc* col = q->grid->columns[i];
    uint8_t* place = row + s.offset[i];
    int size = query_field_size(col);
    if (col->data) {
        std::memcpy(place, col->data, size);
    } else {
        std::memset(place, 0, size);
        if (q->column_value) q->column_value(static_cast<int>(i), reinterpret_cast<char*>(place));
    }
}

// The columns the conditions test: the only ones a record must have filled
// in before it is known to be kept.
void find_tested(Scan& s) {
    s.is_tested.assign(s.offset.size(), 0);
    s.tested.clear();
    for (const Condition* c = query_conditions; c; c = c->next) {
        size_t i = static_cast<size_t>(c->field);
        if (i < s.is_tested.size() && !s.is_tested[i]) {
            s.is_tested[i] = 1;
            s.tested.push_back(c->field);
        }
    }
}

// Copies the record in the buffer into the next result row and keeps it when
// the conditions hold. The tested columns come first, so that a record that
// fails costs only those (a worked-out column is worked out only when needed).
void take_record(Scan& s, QueryDesc* q) {
    uint8_t* row = s.rows + static_cast<size_t>(s.kept) * s.row_size;
    for (size_t i = 0; i < s.offset.size(); ++i) s.at[i] = row + s.offset[i];
    for (int i : s.tested) fill_column(s, q, row, static_cast<size_t>(i));
    if (!conditions_hold(query_conditions, q->grid->columns, s.at.data())) return;
    for (size_t i = 0; i < s.offset.size(); ++i)
        if (!s.is_tested[i]) fill_column(s, q, row, i);
    ++s.kept;
}

// The bytes the result rows may take: free memory less the reserve, at most
// QUERY_MAX_BUFFER, so with memory to spare the whole of it.
long query_buffer_bytes() {
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long page = sysconf(_SC_PAGESIZE);
    const long most = QUERY_MAX_BUFFER;
    if (pages < 0 || page <= 0) return most;  // not known: not short
    long spare = pages > LONG_MAX / page ? LONG_MAX : pages * page;
    spare -= QUERY_RESERVE;
    if (spare < 0) return 0;
    return spare < most ? spare : most;
}

// Reads the records of the scope. Returns 0 when the buffer could not be had.
int scan(ViewFile* vf, Scan& s, uint32_t home) {
    DbFile* f = vf->file;
    s.capacity = s.row_size > 0 ? static_cast<int>(query_buffer_bytes() / s.row_size) : 0;
    if (s.capacity > QUERY_MAX_ROWS) s.capacity = QUERY_MAX_ROWS;
    if (s.capacity > 0)
        s.rows = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(s.capacity) * s.row_size));
    if (!s.rows) {
        error_box("Not enough memory.");
        return 0;
    }

    find_tested(s);
    wait_box_open();
    bool full = false;
    int st = query_scope == QS_ALL ? rs_get(f, B_GET_FIRST, vf->record_length)
                                   : rs_get_direct(f, home, vf->record_length, false);
    int step = query_scope == QS_COUNT && query_count < 0 ? B_GET_PREVIOUS : B_GET_NEXT;
    int limit = query_count < 0 ? -query_count : query_count;
    for (int read = 0; st == 0;) {
        if (s.kept == s.capacity) {
            full = true;
            break;
        }
        take_record(s, vf->query);
        ++read;
        if (query_scope == QS_COUNT && read >= limit) break;
        st = rs_get(f, step, vf->record_length);
    }
    wait_box_close();
    if (full) error_box("Not enough memory.");
    return 1;
}

// The "Database Query" window over the result rows.
void browse(QueryDesc* q, Scan& s) {
    GridDesc* g = q->grid;
    FieldDesc* const* columns = g->columns;
    int n = static_cast<int>(s.offset.size());
    std::vector<void*> data(n);
    std::vector<int16_t> editable(n);
    for (int i = 0; i < n; ++i) {
        data[i] = columns[i]->data;
        editable[i] = columns[i]->editable;
        columns[i]->data = s.rows + s.offset[i];
        columns[i]->editable = 1;
    }
    int16_t keep_rows = g->nrows, keep_max = g->max_rows, keep_size = g->row_size;
    g->nrows = static_cast<int16_t>(s.kept);
    g->max_rows = static_cast<int16_t>(s.kept);
    g->row_size = static_cast<int16_t>(s.row_size);

    SavedRect saved = save_rect(2, 2, 76, 20);
    explode_frame(2, 2, 74, 19, RESULT_ATTR, FRAME_DOUBLE, FR_FILL | FR_SHADOW);
    put_text(31, 3, RESULT_ATTR, "Database Query");
    grid_browse(g, grid_attr, GB_UNTIL_CONFIRM);
    restore_rect(2, 2, 76, 20, saved);
    free_rect(saved);

    g->nrows = keep_rows;
    g->max_rows = keep_max;
    g->row_size = keep_size;
    for (int i = 0; i < n; ++i) {
        columns[i]->data = data[i];
        columns[i]->editable = editable[i];
    }
}

}  // namespace

int database_query(ViewFile* vf) {
    QueryDesc* q = vf->query;
    if (!q || !q->grid || !q->names) return 0;
    DbFile* f = vf->file;
    free_conditions();
    query_scope = QS_ALL;
    query_count = 0;
    scope_text.clear();

    view_line(1, nullptr);
    int go = build_query(q);
    view_line(0, nullptr);
    if (!go) {
        free_conditions();
        return 0;
    }

    uint32_t home = rs_position(f);
    if (home == 0) {
        error_box("Blank database file.");
        free_conditions();
        return 0;
    }

    Scan s;
    for (FieldDesc* const* c = q->grid->columns; c && *c; ++c) {
        s.offset.push_back(s.row_size);
        s.row_size += query_field_size(*c);
    }
    s.at.resize(s.offset.size());
    int found = 0;
    if (scan(vf, s, home)) {
        found = s.kept;
        if (found > 0)
            browse(q, s);
        else
            error_box("No close-match found.");
    }
    std::free(s.rows);
    free_conditions();
    rs_get_direct(f, home, vf->record_length, true);
    return found;
}
