// The form editor: a walk over a list of fields, editing the editable ones.
#include "records/field_internal.h"
#include "records/form_editor.h"
#include "shell/keyboard.h"

int16_t form_backwards = 0;
int16_t form_changed = 0;

namespace {

bool moves(int key) {
    return key == KEY_ENTER || key == KEY_RIGHT || key == KEY_DOWN || key == KEY_UP ||
           key == KEY_LEFT || key == KEY_CTRL_HOME || key == KEY_CTRL_END;
}

bool ends_form(int key) {
    return key == KEY_ESC || key == confirm_key || key == KEY_PGUP || key == KEY_PGDN ||
           key == KEY_CTRL_PGUP || key == KEY_CTRL_PGDN;
}

}  // namespace

int edit_form(FieldDesc* const* list, FieldCheck check, void* context) {
    int count = 0;
    while (list[count] != nullptr) ++count;
    int index = 0;
    int key = KEY_ENTER;
    if (entered_backwards || form_backwards) {
        index = count - 1;
        key = KEY_UP;
        form_backwards = 0;
    }
    form_changed = 0;
    if (count == 0) {
        form_backwards = key == KEY_UP;
        return key;
    }

    do {
        FieldDesc* f = list[index];
        if (f->editable) {
            prev_value_copy(f);
            for (;;) {
                key = edit_field(f);
                if (key == KEY_ESC || check == nullptr) break;
                if (check(context, &index, f->data, &key)) break;
                // Refused: the field is edited again from the start, without
                // whatever the edit left in the keyboard queue.
                key_flush();
                entered_backwards = 0;
                if (index >= 0 && index < count && list[index] != f && list[index]->editable) {
                    f = list[index];  // the check sent the cursor to another field
                    prev_value_copy(f);
                } else {
                    for (index = 0; list[index] != f; ++index) {
                    }
                }
            }
            if (field_changed) form_changed = 1;
            if (index < 0 || index >= count) break;  // the check moved past an end
        } else if (key == KEY_CTRL_HOME) {
            key = KEY_DOWN;  // keep walking the same way
        } else if (key == KEY_CTRL_END) {
            key = KEY_UP;
        } else if (!moves(key) && !ends_form(key)) {
            key = KEY_DOWN;  // a shown-only field is never stayed on
        }

        switch (key) {
            case KEY_ENTER:
            case KEY_RIGHT:
            case KEY_DOWN:
                ++index;
                break;
            case KEY_UP:
            case KEY_LEFT:
                --index;
                break;
            case KEY_CTRL_HOME:
                index = 0;
                break;
            case KEY_CTRL_END:
                index = count - 1;
                break;
            default:
                break;
        }
    } while (index >= 0 && index < count && !ends_form(key));
    form_backwards = index < 0;
    return key;
}
