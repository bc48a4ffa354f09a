// The "INVENTORY COUNT" screen over STKCOUNT.TRN: a count's scope (every
// item, a group, a warehouse), F3 filling the grid with the scope's items
// and their stock on hand, the counted quantities typed down the grid, and
// the record screen callbacks that post and take back the differences.
#include <cstdio>
#include <cstring>

#include "documents/count_internal.h"
#include "documents/doc_posting.h"
#include "documents/documents.h"
#include "masters/group.h"
#include "records/catalogue.h"
#include "records/data_screen.h"
#include "records/layouts/product.h"
#include "records/pick_list.h"
#include "records/record_screen.h"
#include "shell/keyboard.h"
#include "shell/screen.h"
#include "stock/stock.h"

// The one count in memory: the screen fields point into it, the file reads and writes it, and the
// import and the posting work on it too.
CountRecord count_rec;
// Length of the record in count_rec. It alone says how many lines the count has, so it must be set
// whenever rows are added outside the editor.
uint16_t count_len;
CountScreen count_screen = {};
void (*count_print_hook)() = nullptr;
// The difference is not stored in the record; this text is worked out again from each line when it
// is shown.
char count_diff[SK_MAX_LINES][14];
char count_onhand[SK_MAX_LINES][14];

namespace {

constexpr int CS_ATTR = 0x17;   // white on blue
constexpr int CS_TITLE = 0x1F;  // bright white on blue
constexpr int CS_SHOWN = 0x1E;  // yellow on blue

const LegendItem LG_FILL = {"F3", "Fill"};

// Key buffer of count_file; the import also puts the file name here for the open.
char count_key[KEY_BUF_SIZE];

CountHeader& h = count_rec.h;
CountLine* const lines = count_rec.lines;

// The number a new count keeps when another user saved the proposed one.
DocNumber ct_number = {&count_file, h.count_no, sizeof h.count_no, "Count No.",
                       false,       false,      SK_LETTER};

// Not editable as a rule, since the program proposes the number; before_command opens the field
// for a search and after_command closes it again.
FieldDesc f_no = {FT_TEXT, 0, 65, 2, 6, 6, "!99999", h.count_no};
FieldDesc f_date = {FT_DATE, 1, 65, 3, 8, 8, nullptr, h.date};
FieldDesc f_group = {FT_TEXT, 1, 65, 4, 10, 10, "!!!!!!!!!!", h.group_code};
FieldDesc f_warehouse = {FT_TEXT, 1, 65, 5, 15, 15, nullptr, h.warehouse};
FieldDesc f_note = {FT_TEXT, 1, 9, 6, 36, 36, nullptr, h.note};
FieldDesc f_memo = {FT_MEMO, 1, 65, 6, 4, 4, nullptr, h.memo};

// The two typed columns, item code and counted, point into the first line of the record. The other
// four show arrays that must be refilled whenever a line changes.
FieldDesc g_item = {FT_TEXT, 1, 0, 0, 16, 16, "!!!!!!!!!!!!!!!!", lines[0].item_code};
FieldDesc g_description = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, doc_description};
FieldDesc g_counted = {FT_NUMBER, 1, 0, 0, 13, 2, "99,999,999.99", lines[0].counted};
FieldDesc g_unit = {FT_TEXT, 0, 0, 0, 15, 15, nullptr, doc_unit};
FieldDesc g_onhand = {FT_NUMBER, 0, 0, 0, 13, 2, "99,999,999.99", count_onhand};
FieldDesc g_diff = {FT_NUMBER, 0, 0, 0, 13, 2, "99,999,999.99", count_diff};
// The order is the column number that ct_check_row receives, where 0 must stay the item code.
FieldDesc* g_columns[] = {&g_item,   &g_description, &g_counted, &g_unit,
                          &g_onhand, &g_diff,        nullptr};
const char* const g_titles[] = {"Item Code#", "Description", "Counted",
                                "Unit",       "On Hand",     "Difference"};
// Each width is the column's field length plus 3: 16 gives 19, 40 gives 43.
const int16_t g_widths[] = {19, 43, 16, 18, 16, 16};
char g_lines[5][GRID_LINE_MAX];
const char* g_header[] = {g_lines[0], g_lines[1], g_lines[2], nullptr};
const char* g_footer[] = {g_lines[4], nullptr};

// ---- Keys and the browse -------------------------------------------------------------

const uint8_t all_on[] = {1, 1, 1, 1, 1, 1, 1};
// The place in this list is the key number, so it must keep the same order as key_fields.
const char* const key_items[] = {"Count No.", "Date", "Group Code", nullptr};
PopupList key_names = {50, 2, 15, 5, key_items, all_on};
FieldDesc* key0[] = {&f_no, nullptr};
FieldDesc* key1[] = {&f_date, nullptr};
FieldDesc* key2[] = {&f_group, nullptr};
FieldDesc** key_fields[] = {key0, key1, key2};
KeyChoice keys = {&key_names, key_fields};

// Columns past the four header fields, worked out by list_column; the values are places in
// query_items and q_columns.
enum : int { QC_LINES = 4, QC_SURPLUS = 5, QC_SHORTAGE = 6, QC_COLUMNS = 7 };
const char* const query_items[] = {"Count No.", "Date",    "Group Code", "Warehouse",
                                   "Lines",     "Surplus", "Shortage",   nullptr};
PopupList query_names = {40, 2, 15, 9, query_items, all_on};
FieldDesc q_no = {FT_TEXT, 0, 0, 0, 6, 6, nullptr, h.count_no};
FieldDesc q_date = {FT_DATE, 0, 0, 0, 8, 8, nullptr, h.date};
FieldDesc q_group = {FT_TEXT, 0, 0, 0, 10, 10, nullptr, h.group_code};
FieldDesc q_warehouse = {FT_TEXT, 0, 0, 0, 15, 15, nullptr, h.warehouse};
// This and the next two have no data pointer because no field of the record holds them.
FieldDesc q_lines = {FT_NUMBER, 0, 0, 0, 5, 0, nullptr, nullptr};
FieldDesc q_surplus = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", nullptr};
FieldDesc q_shortage = {FT_NUMBER, 0, 0, 0, 18, 2, "$99,999,999,999.99", nullptr};
FieldDesc* q_columns[] = {&q_no,    &q_date,    &q_group,    &q_warehouse,
                          &q_lines, &q_surplus, &q_shortage, nullptr};
const int16_t q_widths[] = {12, 11, 13, 18, 8, 21, 21};
char q_lines_text[5][GRID_LINE_MAX];
const char* q_header[] = {q_lines_text[0], q_lines_text[1], q_lines_text[2], nullptr};
const char* q_footer[] = {q_lines_text[4], nullptr};
// The sum is the length of one row's text: each column's field length plus one byte for its end,
// 87 in all. A changed field length must be changed here too.
GridDesc q_grid = {3,        5,        72, 15, q_header, q_lines_text[3],
                   q_footer, q_widths, 7,  0,  0,        7 + 9 + 11 + 16 + 6 + 19 + 19,
                   nullptr,  q_columns};

void list_column(int column, char* out);
QueryDesc query = {&query_names, &q_grid, list_column};
ViewFile view_file = {STKCOUNT_NAME, SK_MAX_LEN, &count_file, &keys, &query};

// Builds the lines once. A filled first heading line marks them as done, so both the start of the
// screen and each redraw may call it.
void build_lines() {
    if (g_lines[0][0] != '\0') return;
    grid_lines(g_widths, 6, g_titles, g_lines[0], g_lines[1], g_lines[2], g_lines[3], g_lines[4]);
    grid_lines(q_widths, QC_COLUMNS, query_items, q_lines_text[0], q_lines_text[1], q_lines_text[2],
               q_lines_text[3], q_lines_text[4]);
}

int ct_lines() { return count_line_count(count_len); }

void show_scope() {
    char text[64];
    if (h.group_code[0] != '\0' && !doc_blank_code(h.group_code)) {
        // Looks the group up for its name, which the count does not hold; the name is then read
        // from group_rec.
        group_lookup(&group_file, h.group_code);
        std::snprintf(text, sizeof text, "Group %s", group_rec.name);
    } else {
        std::snprintf(text, sizeof text, "All groups");
    }
    put_text_width(13, 2, CS_SHOWN, 40, "%s", text);
    if (h.warehouse[0] != '\0' && !doc_blank_code(h.warehouse))
        put_text_width(13, 3, CS_SHOWN, 40, "Warehouse %s", h.warehouse);
    else
        put_text_width(13, 3, CS_SHOWN, 40, "%s", "All warehouses");
}

void draw_screen(void*) {
    build_lines();
    fill_rect(0, 1, 80, 22, CS_ATTR);
    put_text(33, 1, CS_TITLE, "INVENTORY COUNT");
    put_text(3, 2, CS_ATTR, "%s:", "Counting");
    put_text(54, 2, CS_ATTR, "%s:", "Count No.");
    put_text(59, 3, CS_ATTR, "%s:", "Date");
    put_text(53, 4, CS_ATTR, "%s:", "Group Code");
    put_text(54, 5, CS_ATTR, "%s:", "Warehouse");
    put_text(3, 6, CS_ATTR, "%s:", "Note");
    put_text(59, 6, CS_ATTR, "%s:", "Memo");
}

// A shorter record read over a longer one leaves the old lines behind its end. All beyond the
// current length is cleared, in the record and in the shown columns, before the grid is edited.
void prepare_lines() {
    int n = ct_lines();
    if (n < SK_MAX_LINES) std::memset(&lines[n], 0, sizeof(CountLine) * size_t(SK_MAX_LINES - n));
    doc_clear_rows(n);
    for (int i = n; i < SK_MAX_LINES; ++i) count_diff[i][0] = count_onhand[i][0] = '\0';
    ct_grid.nrows = static_cast<int16_t>(n);
}

// A new count; continuing one of the same date and scope from an item on
// when the last save left the scope unfinished and the user wants that.
void new_count() {
    char number[7];
    next_letter_number(&count_file, SK_MAX_LEN, SK_LETTER, number);
    // Taken before clear_fields empties the header, since a count that goes on needs the old date
    // and scope.
    CountHeader keep = h;
    bool go_on = count_screen.next_from[0] != '\0' &&
                 verify_box("NEXT", 0, "The count goes on after item %s. Next count document?",
                            count_screen.next_from) == 0;
    count_screen.fill_next[0] = '\0';
    FieldDesc* header[] = {&f_no, &f_date, &f_group, &f_warehouse, &f_note, &f_memo, nullptr};
    clear_fields(header);
    // Must follow clear_fields, which empties the number along with the other fields.
    copy_field_text(h.count_no, number);
    doc_number_proposed(ct_number);
    // A length of the header alone means no lines, so prepare_lines clears the whole grid.
    count_len = SK_HEADER_LEN;
    prepare_lines();
    if (!go_on) {
        // A declined continuation is forgotten and not offered again on the next Append.
        count_screen.next_from[0] = '\0';
        return;
    }
    // Group and warehouse have to be back before ct_fill, which reads the scope from the header.
    // Note and memo start empty.
    std::memcpy(h.date, keep.date, sizeof h.date);
    std::memcpy(h.group_code, keep.group_code, sizeof h.group_code);
    std::memcpy(h.warehouse, keep.warehouse, sizeof h.warehouse);
    char from[17];
    copy_field_text(from, count_screen.next_from);
    ct_fill(from);
    // Brings the length in step with the filled rows: seven rows make the header plus seven line
    // lengths.
    count_len = static_cast<uint16_t>(SK_HEADER_LEN + SK_LINE_LEN * ct_grid.nrows);
}

// Returning 0 refuses the command before anything is edited.
bool before_command(void*, int command) {
    switch (command) {
        case RS_APPEND:
            count_screen.before_lines = 0;
            count_screen.command = RS_APPEND;
            new_count();
            return 1;
        case RS_UPDATE:
            // Checked before editing, so that the user does not retype a count whose old postings
            // can no longer be taken back; the save checks again.
            if (!ct_can_take_back(count_rec, ct_lines())) return 0;
            remember_position(&count_file);
            // The image as it was posted: the save reverses these differences, and by then
            // count_rec holds the edited ones.
            count_screen.before = count_rec;
            count_screen.before_lines = ct_lines();
            count_screen.command = RS_UPDATE;
            // An Update that is not refilled with F3 must not inherit the stopping point of an
            // earlier fill.
            count_screen.fill_next[0] = '\0';
            prepare_lines();
            ct_show_rows();
            return 1;
        case RS_SEARCH:
            f_no.editable = 1;
            return 1;
        default:
            return 1;
    }
}

// Inside the save's transaction: the differences, or a Delete's reversal.
bool save(void*, int command) {
    // A Delete only takes back what the count posted and leaves next_from alone.
    if (command == RS_DELETE) return ct_reverse_for_delete();
    if (!ct_post_saved(command)) return false;
    // A fill that stopped at twenty lines is offered to go on.
    std::memcpy(count_screen.next_from, count_screen.fill_next, sizeof count_screen.fill_next);
    return true;
}

void after_command(void*, int command) {
    if (command == RS_APPEND) doc_number_saved(ct_number);
    // The lines below would read every item of the count again, although the grid already shows
    // them.
    if (command == RS_APPEND || command == RS_UPDATE) return;  // the saved count stays shown
    if (command == RS_SEARCH) f_no.editable = 0;
    count_screen.command = RS_NEXT;
    show_scope();
    ct_show_rows();
}

void list_column(int column, char* out) {
    // Works on the record in count_rec, with the line count taken from its length.
    int n = ct_lines();
    if (column == QC_LINES) {
        // 6 bytes are the five characters of the Lines column and the end of the text.
        std::snprintf(out, 6, "%d", n);
        return;
    }
    double surplus = 0, shortage = 0;
    for (int i = 0; i < n; ++i) {
        double d = ct_difference(lines[i]);
        // Each line's value is put through cents_of before it is added, and a shortage is shown as
        // a positive amount: 8 counted against 10 at a unit cost of 2.5000 adds 5.00 to the
        // shortage.
        double v = std::abs(d) * text_value(lines[i].unit_cost);
        (d > 0 ? surplus : shortage) += d != 0 ? cents_of(v) : 0;
    }
    // 19 bytes match the 18 characters of the amount columns plus the end of the text.
    if (column == QC_SURPLUS) doc_put_amount(out, 19, surplus);
    if (column == QC_SHORTAGE) doc_put_amount(out, 19, shortage);
}

// Inside the save's transaction: a new count takes its number.
bool before_write(void*, int command) {
    // Only an Append goes through the number check; other commands pass, since their count already
    // has its number.
    return command != RS_APPEND || doc_number_before_insert(ct_number);
}

const char* status_message(void*, int status) { return doc_status_text(&count_file, status); }

ViewDesc view = {draw_screen, before_command, after_command, ct_check_field, 0,
                 ct_fields,   save,           nullptr,       before_write,   status_message};
// The grid's rows begin in the record right after the header.
GridLink grid_link = {SK_HEADER_LEN, &ct_grid};

// Beeps while no print function has been set in count_print_hook.
void print_count() {
    if (count_print_hook)
        count_print_hook();
    else
        beep();
}

}  // namespace

DbFile count_file = make_db_file(&count_rec, &count_len, count_key);

// Must keep the order of the CTF_ values, because ct_check_field uses one index both for this
// array and for its cases.
FieldDesc* ct_fields[CTF_COUNT + 1] = {&f_no,   &f_date, &f_group, &f_warehouse,
                                       &f_note, &f_memo, nullptr};
// Rows lie SK_LINE_LEN apart, at most SK_MAX_LINES of them, and ct_check_row checks their cells.
// The 0 rows here are replaced by prepare_lines or ct_fill.
GridDesc ct_grid = {0,        7, 80,           16, g_header,    g_lines[3],   g_footer,
                    g_widths, 6, SK_MAX_LINES, 0,  SK_LINE_LEN, ct_check_row, g_columns};

void ct_show_scope() { show_scope(); }

// Description and unit are not in the count and are read from each item again, which overwrites
// product_rec. The stock on hand shown is the one stored in the line, not today's.
void ct_show_rows() {
    int n = ct_lines();
    for (int i = 0; i < n; ++i) {
        const CountLine& l = lines[i];
        doc_read_item(l.item_code);
        copy_field_text(doc_description[i], product_rec.description);
        copy_field_text(doc_unit[i], product_rec.unit);
        ct_show_difference(i);
    }
    doc_clear_rows(n);
    for (int i = n; i < SK_MAX_LINES; ++i) count_diff[i][0] = count_onhand[i][0] = '\0';
}

void ct_show_difference(int row) {
    const CountLine& l = lines[row];
    copy_field_text(count_onhand[row], l.onhand);
    // An emptied count shows an empty difference, so that it can be told from a counted row that
    // agrees and shows zero.
    if (l.counted[0] == '\0')
        count_diff[row][0] = '\0';
    else
        doc_put_amount(count_diff[row], sizeof count_diff[row], ct_difference(l));
}

int inventory_count() {
    if (ensure_data_file(FS_STKCOUNT) != 0) return 0;
    static const LegendItem* const legend[] = {&LG_HELP,   &LG_PICK,  &LG_FILL, &LG_CONFIRM,
                                               &LG_CANCEL, &LG_PRINT, nullptr};
    static const ScreenHotkey hotkeys[] = {{KEY_ALT_P, print_count}, {0, nullptr}};
    static const ScreenFile files[] = {{&product_file, "PRODUCT.MST"},
                                       {&stock_file, "STKCARD.MST"},
                                       {&group_file, "GROUP.MST"},
                                       {nullptr, nullptr}};
    static const DataScreen screen = {
        .window = DOC_WINDOW,
        .file = &view_file,
        .view = &view,
        .grid = &grid_link,
        .legend = legend,
        .hotkeys = hotkeys,
        .files = files,
        .memo_link = h.memo,
        .memo_owner_size = SK_MAX_LEN,
        // The count, its differences and card entries as one.
        .save_in_transaction = 1,
        .clear_on_append = 0,
    };
    build_lines();
    // count_screen outlives a run of the screen, so a continuation left from the last run is
    // dropped here and the first Append starts without a question.
    count_screen.command = RS_NEXT;
    count_screen.next_from[0] = '\0';
    count_screen.fill_next[0] = '\0';
    f_no.editable = 0;
    data_screen_run(screen);
    return 0;
}
