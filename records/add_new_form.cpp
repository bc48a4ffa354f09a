// The add-new form: another screen's form over whatever is on screen, for a
// record of a code the calling screen did not find.
#include <cstring>

#include "records/data_screen.h"
#include "records/field_editor.h"
#include "shell/screen.h"

int add_new_form(const AddNewForm& form, const char* code, void* context) {
    // Called from another form's field check: that form's previous value and
    // change flag are its own.
    char keep_prev[sizeof prev_value];
    std::memcpy(keep_prev, prev_value, sizeof keep_prev);
    int16_t keep_changed = form_changed;
    int16_t keep_editable = form.code->editable;

    const ScreenWindow& w = form.window;
    int cursor = cursor_get();
    SavedRect under = save_rect(w.col, w.row, w.width + 2, w.height + 1);
    form.draw();
    clear_fields(form.fields);
    put_code(static_cast<char*>(form.code->data), form.code->length, code);
    show_fields(form.fields);
    if (form.shown) form.shown();
    form.code->editable = 0;
    entered_backwards = 0;

    bool changed = false;
    int key;
    do {
        key = edit_form(form.fields, form.check, context);
        if (form_changed) changed = true;
    } while (key != KEY_ESC && key != confirm_key);
    int added = key == confirm_key && changed ? form.insert() : 0;

    form.code->editable = keep_editable;
    form_changed = keep_changed;
    std::memcpy(prev_value, keep_prev, sizeof keep_prev);
    restore_rect(w.col, w.row, w.width + 2, w.height + 1, under);
    free_rect(under);
    cursor_restore(cursor);
    return added;
}
