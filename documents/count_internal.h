// What the parts of the inventory-count screen share. Internal to documents/.
#pragma once

#include "documents/returns_internal.h"
#include "records/form_editor.h"

// The screen that runs: its old image during an Update, and where a fill
// that stopped at twenty lines would go on.
struct CountScreen {
    CountRecord before;
    int before_lines;
    int command;         // RS_APPEND or RS_UPDATE while a record is edited
    char fill_next[17];  // the last item the last fill took, when more followed
    char next_from[17];  // of the count saved last: offered on the next Append
};
extern CountScreen count_screen;

enum : int {
    CTF_NO = 0,
    CTF_DATE = 1,
    CTF_GROUP = 2,
    CTF_WAREHOUSE = 3,
    CTF_NOTE = 4,
    CTF_MEMO = 5,
    CTF_COUNT = 6,
};
extern FieldDesc* ct_fields[CTF_COUNT + 1];
// ct_grid, count_onhand and count_diff are in documents/returns.h: the
// on-hand and difference columns are display arrays ("%.2f"), as every
// column the grid shows but the user does not type.

bool ct_check_field(void* context, int* index, void* value, int* key);
bool ct_check_row(void* context, void* value, int row, int col, int pos, int* key);
void ct_show_scope();
// Each row's description, unit and difference.
void ct_show_rows();
void ct_show_difference(int row);

// counted - on hand of a line; 0 for a line not counted (no item, or the
// counted quantity emptied).
double ct_difference(const CountLine& l);
// 1 when the line is counted and its item named.
int ct_line_counted(const CountLine& l);

// The grid filled with the scope's items after item `after` (empty: from the
// first), in item-code order, with their stock on hand and no count; at most
// twenty, fill_next set to the last when more follow. Each row's counted
// quantity starts as its stock on hand, so a row nobody counts posts nothing.
void ct_fill(const char* after);

// Inside the save's transaction (count_post.cpp).
int ct_post_saved(int command);
int ct_reverse_for_delete();
int ct_can_take_back(const CountRecord& c, int lines);
// Posts the count in count_rec (inserted already) inside the caller's
// transaction: the stock on hand read now, the differences posted.
int ct_post_current();
