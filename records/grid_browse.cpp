// A grid that only browses: the three grid settings off for one call.
#include "platform/keys.h"
#include "records/field_editor.h"
#include "records/form_editor.h"

// Repeats edit_grid under browse settings until its ending key suits the mode, then restores the
// caller's globals.
int grid_browse(GridDesc* g, int16_t attr, int mode) {
    int16_t keep_edges = grid_exit_at_edges, keep_edit = grid_editable, keep_grow = grid_can_grow;
    int16_t keep_attr = grid_attr;
    grid_exit_at_edges = grid_editable = grid_can_grow = 0;
    grid_attr = attr;
    int key;
    do {
        // With edges off only Esc or confirm_key comes back; under GB_UNTIL_ESC confirm_key starts
        // a new run, cursor at row 0 again.
        key = edit_grid(g);
    } while (mode != GB_ONCE && key != KEY_ESC &&
             !(mode == GB_UNTIL_CONFIRM && key == confirm_key));
    grid_attr = keep_attr;
    grid_exit_at_edges = keep_edges;
    grid_editable = keep_edit;
    grid_can_grow = keep_grow;
    return key;
}
