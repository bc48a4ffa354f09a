// Search and Order: choosing the key path, and reading the nearest record at
// or after a typed key value.
#include <cstring>
#include <vector>

#include "platform/keys.h"
#include "records/dbfile.h"
#include "records/record_screen.h"
#include "records/record_screen_io.h"
#include "shell/message_box.h"

namespace {

enum : int {
    ED_BOTTOM = 13,  // the "Enter data" window of a key ends on this row
};

// Asks for the value of a key in the "Enter data" window, typed straight into
// the file's key buffer. Returns the key that closed the window.
int enter_key_value(FieldDesc** fields, DbFile* f) {
    int n = rs_count(fields);
    std::vector<void*> data(n);
    std::vector<int16_t> editable(n);
    char* key = rs_key(f);
    std::memset(key, 0, KEY_BUF_SIZE);
    int offset = 0;
    for (int i = 0; i < n; ++i) {
        data[i] = fields[i]->data;
        editable[i] = fields[i]->editable;
        fields[i]->editable = 1;  // a key part shown only on the form is still typed here
        int size = query_field_size(fields[i]);
        if (offset + size > KEY_BUF_SIZE) size = 0;  // a key never exceeds the buffer
        fields[i]->data = key + offset;
        offset += size;
    }
    clear_fields(fields);
    int ended = rs_enter_data(fields, rs_enter_top(n, ED_BOTTOM), nullptr);
    for (int i = 0; i < n; ++i) {
        fields[i]->data = data[i];
        fields[i]->editable = editable[i];
    }
    return ended;
}

}  // namespace

int select_key(int command, ViewFile* vf) {
    DbFile* f = vf->file;
    KeyChoice* keys = vf->keys;
    if (!keys || !keys->names) return 0;
    int chosen = f->key_num;
    uint16_t keep_len = *f->data_len;
    for (;;) {
        if (popup_list(keys->names, &chosen, nullptr, 0, 0) == KEY_ESC) return 0;
        uint32_t pos = rs_position(f);
        if (command == RS_SEARCH) {
            if (enter_key_value(keys->key_fields[chosen], f) == KEY_ESC) continue;
            f->key_num = static_cast<int16_t>(chosen);
            if (rs_get(f, B_GET_GE, vf->record_length) == 0) return 1;
            error_box("No close-match found.");
        }
        // Read the current record again under the chosen key, so that Next
        // and Previous follow the new order from it.
        f->key_num = static_cast<int16_t>(chosen);
        if (pos)
            rs_get_direct(f, pos, vf->record_length, true);
        else
            *f->data_len = keep_len;
        return command == RS_ORDER;
    }
}
