// Record-manager and window helpers of the record screen, the query and the
// pick list.
#include "records/record_screen_io.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "records/form_editor.h"
#include "records/record_screen.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

// Wraps the record manager's reads by position and runs a small pop-up form over a list of fields.
// A caller takes a position with rs_position while a record is current and later gives it to
// rs_get_direct, which loads that record, or to rs_reposition, which moves the file but spares its
// data buffer. The list helpers walk NULL-terminated arrays; rs_enter_data sizes its box with
// them, then lends the fields its own coordinates until it closes.
enum : int {
    ED_ATTR = 0x40,       // the "Enter data" box, black on red
    ED_EDIT_ATTR = 0x30,  // the value being typed in it
    ED_MIN_WIDTH = 14,
    ED_MAX_WIDTH = 72,
};

}  // namespace

uint32_t rs_position(DbFile* f) {
    uint32_t pos = 0;
    uint16_t len = sizeof pos;
    if (btrieve_call(B_GET_POSITION, f->pos_block, &pos, &len, f->key_buf, f->key_num) != 0)
        return 0;
    return pos;
}

// The length word is overwritten even when the read fails, so a caller that keeps the old record
// on screen must save and restore it, as move_to does.
int rs_get(DbFile* f, int op, int len) {
    *f->data_len = static_cast<uint16_t>(len);
    return db_call(op, f);
}

void rs_say_status(const ViewDesc* vd, int status) {
    const char* own = vd && vd->status_message ? vd->status_message(vd->context, status) : nullptr;
    if (own)
        error_box("%s", own);
    else
        error_box("BTRIEVE error on status %d.", status);
}

int rs_get_direct(DbFile* f, uint32_t pos, int len, bool err) {
    // The position goes where the record comes; a record that is gone (another
    // user deleted it) leaves the buffer as it was, not the position's bytes.
    uint8_t head[sizeof pos];
    std::memcpy(head, rs_data(f), sizeof head);
    // Kept along with the bytes because the length word describes the record in the buffer;
    // rows_in_record derives the item row count from it.
    uint16_t keep = *f->data_len;
    std::memcpy(rs_data(f), &pos, sizeof pos);
    *f->data_len = static_cast<uint16_t>(len);
    int st = err ? db_call_err(B_GET_DIRECT, f) : db_call(B_GET_DIRECT, f);
    if (st != 0) {
        std::memcpy(rs_data(f), head, sizeof head);
        *f->data_len = keep;
    }
    return st;
}

int rs_reposition(DbFile* f, uint32_t pos, int len) {
    // Get Direct takes the position from the first 4 bytes of the data buffer, so the scratch
    // buffer holds at least 4 even for a shorter record.
    std::vector<uint8_t> scratch(len > 4 ? len : 4);
    std::memcpy(scratch.data(), &pos, sizeof pos);
    uint16_t n = static_cast<uint16_t>(scratch.size());
    return btrieve_call(B_GET_DIRECT, f->pos_block, scratch.data(), &n, f->key_buf, f->key_num);
}

FieldDesc* rs_memo_field(FieldDesc* const* list) {
    for (; list && *list; ++list)
        if ((*list)->type == FT_MEMO) return *list;
    return nullptr;
}

int rs_count(FieldDesc* const* list) {
    int n = 0;
    while (list && list[n]) ++n;
    return n;
}

int rs_display_width(const FieldDesc* f) {
    if (f->type == FT_NUMBER) return f->length;
    if (f->width > 0) return f->width;
    switch (f->type) {
        case FT_DATE:
        case FT_TIME:
            return 8;
        case FT_MEMO:
            return 4;
        case FT_CHOICE: {
            // The widest choice text decides, so "No" and "Yes" give 3; without choices the width
            // stays 1.
            int w = 1;
            for (const char* const* c = field_choices(f); c && *c; ++c)
                w = std::max(w, static_cast<int>(std::strlen(*c)));
            return w;
        }
        case FT_TEXT:
            return f->length;
        default:
            return 1;
    }
}

int rs_enter_data(FieldDesc** fields, int top, int (*accept)()) {
    int n = rs_count(fields);
    int w = ED_MIN_WIDTH;
    for (int i = 0; i < n; ++i) w = std::max(w, rs_display_width(fields[i]));
    w = std::min(w, static_cast<int>(ED_MAX_WIDTH));
    // With w = 72 the box starts at column 2 and is 76 wide; the 2 shadow columns then end at
    // column 79, the screen's last.
    int bw = w + 4, bh = n + 2, bx = (76 - w) / 2;

    int cursor = cursor_get();
    SavedRect saved = save_rect(bx, top, bw + 2, bh + 1);
    draw_frame(bx, top, bw, bh, ED_ATTR, FRAME_SINGLE, FR_FILL | FR_SHADOW);
    put_text(bx + (bw - 10) / 2, top, ED_ATTR, "Enter data");

    std::vector<int16_t> cols(n), rows(n);
    for (int i = 0; i < n; ++i) {
        cols[i] = fields[i]->col;
        rows[i] = fields[i]->row;
        fields[i]->col = static_cast<int16_t>(bx + 2);
        fields[i]->row = static_cast<int16_t>(top + 1 + i);
    }
    show_fields(fields);

    int16_t keep_attr = edit_attr;
    edit_attr = ED_EDIT_ATTR;
    int key;
    for (;;) {
        key = edit_form(fields, nullptr);
        if (key == KEY_ESC) break;
        // Any other key that ends the form starts it again. Esc leaves without asking accept, so
        // the caller must check the returned key.
        if ((key == confirm_key || key == KEY_ENTER) && (!accept || accept())) break;
    }
    edit_attr = keep_attr;

    for (int i = 0; i < n; ++i) {
        fields[i]->col = cols[i];
        fields[i]->row = rows[i];
    }
    restore_rect(bx, top, bw + 2, bh + 1, saved);
    free_rect(saved);
    cursor_restore(cursor);
    return key;
}
