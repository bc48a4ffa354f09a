// The group/categories master: record screen, pick list and add-new form.
#include "masters/group.h"

#include <cstring>

#include "records/data_screen.h"
#include "records/field_editor.h"
#include "records/form_editor.h"
#include "records/memo_file.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

// Shows, finds and adds the group records of GROUP.MST. Form fields, query columns and pick list
// columns all point into group_rec, so the call that last filled or cleared that buffer decides
// what they show. group_master builds the grid's lines and hands static tables to the general
// record screen; group_add_new gives the same fields, drawing and check to the add-new form and
// supplies its Insert. group_lookup stands apart from the screens and works through whichever
// DbFile its caller passes.
GroupRecord group_rec;
uint16_t group_len;

namespace {

constexpr int GS_ATTR = 0x17;  // white on blue
constexpr int GS_COL = 10, GS_ROW = 7, GS_W = 59, GS_H = 9;

char group_key[KEY_BUF_SIZE];

FieldDesc f_code = {FT_TEXT, 1, 26, 11, 10, 10, "!!!!!!!!!!", group_rec.code};
FieldDesc f_name = {FT_TEXT, 1, 26, 12, 40, 40, nullptr, group_rec.name};
FieldDesc f_memo = {FT_MEMO, 1, 26, 13, 4, 4, nullptr, group_rec.memo};
FieldDesc* fields[] = {&f_code, &f_name, &f_memo, nullptr};

const uint8_t all_on[] = {1, 1};
const char* const key_items[] = {"Group Code", "Group Name", nullptr};
PopupList key_names = {53, 2, 14, 4, key_items, all_on};
FieldDesc* key0[] = {&f_code, nullptr};
FieldDesc* key1[] = {&f_name, nullptr};
// Runs parallel to key_items: entry 0 goes with Group Code, entry 1 with Group Name. A further key
// needs an entry in both lists and a flag in all_on.
FieldDesc** key_fields[] = {key0, key1};
KeyChoice keys = {&key_names, key_fields};

// The query: both fields, in a 57-wide grid.
const char* const query_items[] = {"Group Code", "Group Name", nullptr};
PopupList query_names = {53, 2, 14, 4, query_items, all_on};
FieldDesc q_code = {FT_TEXT, 0, 0, 0, 10, 10, "!!!!!!!!!!", group_rec.code};
FieldDesc q_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, group_rec.name};
FieldDesc* q_columns[] = {&q_code, &q_name, nullptr};
// Each column is its field's width plus 3: 10 + 3 = 13 for the code, 40 + 3 = 43 for the name.
const int16_t q_widths[] = {13, 43};
char q_top[GRID_LINE_MAX], q_title[GRID_LINE_MAX], q_rule[GRID_LINE_MAX], q_blank[GRID_LINE_MAX],
    q_bottom[GRID_LINE_MAX];
const char* q_header[] = {q_top, q_title, q_rule, nullptr};
const char* q_footer[] = {q_bottom, nullptr};
GridDesc q_grid = {10,       5, 57, 15, q_header, q_blank, q_footer,
                   q_widths, 2, 0,  0,  52,       nullptr, q_columns};
QueryDesc query = {&query_names, &q_grid, nullptr};

ViewFile view_file = {"GROUP.MST", GR_LEN, &group_file, &keys, &query};

constexpr ScreenWindow GS_WINDOW = {GS_COL, GS_ROW, GS_W, GS_H};

void draw_group_screen(void*) {
    explode_frame(GS_COL, GS_ROW, GS_W, GS_H, GS_ATTR, FRAME_DOUBLE,
                  FR_FILL | FR_RULE | FR_TICK_TL | FR_SHADOW);
    put_text(24, 8, GS_ATTR, "Group/Categories Database File");
    put_text(14, 11, GS_ATTR, "%s:", "Group Code");
    put_text(14, 12, GS_ATTR, "%s:", "Group Name");
    put_text(20, 13, GS_ATTR, "Note:");
}

bool field_check(void*, int* index, void*, int*) {
    // Index 0 is f_code, the first entry of fields. An unchanged code passes at once, so editing
    // the name or note starts no search for duplicates.
    if (!field_changed || *index != 0) return true;
    return unique_code(&group_file, &f_code, GR_LEN, "Duplicate group/categories code");
}

ViewDesc view = {draw_group_screen, nullptr, nullptr, field_check, 0, fields};

void build_lines() {
    static const char* const titles[] = {"Group Code", "Group Name"};
    // The buffers start out as zeros, so an empty q_top means the lines are not built yet; later
    // runs reuse them.
    if (q_top[0] == '\0')
        grid_lines(q_widths, 2, titles, q_top, q_title, q_rule, q_blank, q_bottom);
}

// The pick list's columns show the record in group_rec.
FieldDesc p_code = {FT_TEXT, 0, 0, 0, 10, 10, nullptr, group_rec.code};
FieldDesc p_name = {FT_TEXT, 0, 0, 0, 40, 40, nullptr, group_rec.name};
FieldDesc* p_columns[] = {&p_code, &p_name, nullptr};
const char* const p_headings[] = {"Group Code", "Group Name"};

}  // namespace

DbFile group_file = make_db_file(&group_rec, &group_len, group_key);
PickDesc group_pick = {11, 8, 6, GR_LEN, p_headings, &group_file, p_columns};

int group_lookup(DbFile* f, const char* code) {
    GroupRecord* g = static_cast<GroupRecord*>(f->data_buf);
    // Cleared before code is copied to the key, so code must not point into f's own record buffer:
    // it would be blank by then.
    std::memset(g, 0, sizeof *g);
    char* key = static_cast<char*>(f->key_buf);
    std::memset(key, 0, sizeof g->code);
    text_copy_n(key, code, sizeof g->code - 1);
    f->key_num = 0;
    *f->data_len = GR_LEN;
    if (db_call(B_GET_EQUAL, f) == 0) return 1;
    // Cleared again in case the failed call left something behind; show_group_name prints the name
    // without testing the result.
    std::memset(g, 0, sizeof *g);
    return 0;
}

int group_master() {
    static const LegendItem* const legend[] = {&LG_HELP, &LG_CONFIRM, &LG_CANCEL,
                                               &LG_CALC, &LG_MEMO,    nullptr};
    static const DataScreen screen = {
        .window = GS_WINDOW,
        .file = &view_file,
        .view = &view,
        .legend = legend,
        .memo_link = group_rec.memo,
        .memo_owner_size = GR_LEN,
        .remember_on_edit = 1,
    };
    build_lines();
    data_screen_run(screen);
    return 0;
}

int group_add_new(const char* code) {
    static const AddNewForm form = {
        .window = GS_WINDOW,
        .draw = [] { draw_group_screen(nullptr); },
        .fields = fields,
        .code = &f_code,
        .check = field_check,
        .shown = nullptr,
        .insert =
            [] {
                // Set for each Insert, since the length word is shared with the other calls on
                // this file and may hold another value.
                group_len = GR_LEN;
                return int(db_call_err(B_INSERT, &group_file) == 0);
            },
    };
    return add_new_form(form, code);
}
