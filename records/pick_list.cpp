// The pick list: a window of `rows` lines over a master file in the order of
// its current key, scrolled record by record or page by page.
#include "records/pick_list.h"

#include <cstring>
#include <vector>

#include "records/dbfile.h"
#include "records/record_screen.h"
#include "records/record_screen_io.h"
#include "shell/keyboard.h"
#include "shell/message_box.h"
#include "shell/screen.h"

int16_t pick_frame_attr = 0x5F;
int16_t pick_line_attr = 0x5F;
int16_t pick_select_attr = 0x79;
// 0 means no position is held. remember_position sets it and check_duplicate_key goes back to it.
uint32_t remembered_position = 0;

namespace {

// The lines on show: line i holds the position of its record (0 for an empty
// line) and a copy of the record.
struct Pick {
    PickDesc* p;
    DbFile* f;
    int len;  // record length
    int rows;
    // Filled lines stand together at the top: the first 0 ends them, which filled() relies on.
    std::vector<uint32_t> pos;
    std::vector<uint8_t> recs;     // rows x len
    std::vector<int> width;        // of each column, its value centred in it
    std::vector<int> value_width;  // cells of each column's value
    int frame_w = 0, frame_h = 0;
    SavedRect saved = nullptr;

    uint8_t* rec(int i) { return recs.data() + static_cast<size_t>(i) * len; }
    int filled() const {
        int n = 0;
        while (n < rows && pos[n]) ++n;
        return n;
    }
};

void draw_frame_and_headings(Pick& k) {
    PickDesc* p = k.p;
    draw_frame(p->col, p->row, k.frame_w, k.frame_h, pick_frame_attr, FRAME_SINGLE,
               FR_FILL | FR_SHADOW);
    // Text starts two cells in, past the border and a blank. Each heading is centred in its
    // column, which is at least one cell wider than the heading.
    int x = p->col + 2;
    for (size_t i = 0; i < k.width.size(); ++i) {
        const char* h = p->headings ? p->headings[i] : "";
        int hl = static_cast<int>(std::strlen(h));
        put_text(x + (k.width[i] - hl) / 2, p->row + 1, pick_frame_attr, "%s", h);
        x += k.width[i];
    }
    put_text(p->col, p->row + 2, pick_frame_attr, "\xC3%s\xB4", repeat_char(0xC4, k.frame_w - 2));
}

// Shows line i in attr: its record copy through the columns (whose data are
// moved into the copy for the moment), or a blank line.
void show_line(Pick& k, int i, int attr) {
    PickDesc* p = k.p;
    int y = p->row + 3 + i;
    fill_rect(p->col + 1, y, k.frame_w - 2, 1, attr);
    if (!k.pos[i]) return;
    uint8_t* buf = rs_data(k.f);
    int x = p->col + 2;
    for (size_t c = 0; c < k.width.size(); ++c) {
        FieldDesc* fd = p->columns[c];
        uint8_t* d = static_cast<uint8_t*>(fd->data);
        void* keep = fd->data;
        if (d >= buf && d < buf + k.len) fd->data = k.rec(i) + (d - buf);
        show_field(x + (k.width[c] - k.value_width[c]) / 2, y, attr, fd);
        // The descriptors belong to the caller, so the pointer goes back before the next column is
        // drawn.
        fd->data = keep;
        x += k.width[c];
    }
}

void show_all(Pick& k) {
    for (int i = 0; i < k.rows; ++i) show_line(k, i, pick_line_attr);
}

// Takes the record in the buffer into line i.
void store(Pick& k, int i) {
    std::memcpy(k.rec(i), rs_data(k.f), k.len);
    k.pos[i] = rs_position(k.f);
}

// Fills the lines from the record in the buffer on, reading forward.
void fill(Pick& k) {
    int st = 0;
    for (int i = 0; i < k.rows; ++i) {
        // After the first failed read no more are tried, and the remaining lines are marked empty.
        // The file ends up past the last line shown, so the main loop reads the highlighted record
        // again before it moves on from it.
        if (st == 0) {
            store(k, i);
            st = rs_get(k.f, B_GET_NEXT, k.len);
        } else {
            k.pos[i] = 0;
        }
    }
    show_all(k);
}

// From the record at pos, up to n records back (Get Previous); leaves the
// file on the record reached, in the buffer. Returns the steps taken.
int step_back(Pick& k, uint32_t pos, int n) {
    // Get Previous works from the current record, so the start has to be read first. 0 comes back
    // both when that read fails and when nothing precedes it.
    if (rs_get_direct(k.f, pos, k.len, false) != 0) return 0;
    int steps = 0;
    uint32_t reached = pos;
    while (steps < n && rs_get(k.f, B_GET_PREVIOUS, k.len) == 0) {
        ++steps;
        reached = rs_position(k.f);
    }
    // The last Get Previous may have failed; this puts the record reached back in the buffer,
    // where fill() expects its first line.
    rs_get_direct(k.f, reached, k.len, false);
    return steps;
}

// Whether a record follows line i (the file is then on it, in the buffer).
bool next_after(Pick& k, int i) {
    return rs_get_direct(k.f, k.pos[i], k.len, false) == 0 && rs_get(k.f, B_GET_NEXT, k.len) == 0;
}

void move_lines(Pick& k, int from, int to, int count) {
    // The ranges overlap when the list scrolls by one line, hence memmove. Records and positions
    // must shift together.
    std::memmove(k.rec(to), k.rec(from), static_cast<size_t>(count) * k.len);
    std::memmove(&k.pos[to], &k.pos[from], count * sizeof(uint32_t));
}

}  // namespace

int pick_list(PickDesc* p, const char* start) {
    DbFile* f = p->file;
    FieldDesc** columns = p->columns;
    if (!columns || !columns[0] || p->rows <= 0) return 0;

    char* key = rs_key(f);
    int key_size = query_field_size(columns[0]);
    std::memset(key, 0, key_size < KEY_BUF_SIZE ? key_size : KEY_BUF_SIZE);
    if (start)
        std::strncpy(key, start,
                     columns[0]->length < KEY_BUF_SIZE ? columns[0]->length : KEY_BUF_SIZE - 1);
    // The list opens at the first key not below start; when there is none, it opens at the
    // beginning of the file.
    if (rs_get(f, B_GET_GE, p->record_length) != 0 &&
        rs_get(f, B_GET_FIRST, p->record_length) != 0) {
        error_box("Blank database file.");
        return 0;
    }

    Pick k{p,
           f,
           p->record_length,
           p->rows,
           std::vector<uint32_t>(p->rows),
           std::vector<uint8_t>(static_cast<size_t>(p->rows) * p->record_length),
           {},
           {}};
    int total = 0;
    for (int i = 0; i < rs_count(columns); ++i) {
        int vw = rs_display_width(columns[i]);
        int hw = p->headings ? static_cast<int>(std::strlen(p->headings[i])) : 0;
        k.value_width.push_back(vw);
        // The extra cell separates the columns: a value of 6 cells under a heading of 9 gets a
        // column of 10.
        k.width.push_back((vw > hw ? vw : hw) + 1);
        total += k.width.back();
    }
    // Two cells before the text and the right border make 3; two borders, the headings and the
    // rule make 4 rows, so 10 lines need a height of 14.
    k.frame_w = total + 3;
    k.frame_h = p->rows + 4;

    int cursor = cursor_get();
    cursor_hide();
    // The area is larger than the frame to take in its shadow; moving and restoring must use the
    // same size.
    k.saved = save_rect(p->col, p->row, k.frame_w + 2, k.frame_h + 1);
    draw_frame_and_headings(k);
    fill(k);

    int cur = 0;
    int chosen = 0;
    for (;;) {
        // Makes the highlighted record current, which Up and Down at the window's edge step from,
        // and refreshes its copy. If the read fails, the old copy stays on show.
        if (rs_get_direct(f, k.pos[cur], k.len, false) == 0)
            std::memcpy(k.rec(cur), rs_data(f), k.len);
        show_line(k, cur, pick_select_attr);
        int c = get_key();
        show_line(k, cur, pick_line_attr);
        if (c == KEY_ENTER) {
            rs_get_direct(f, k.pos[cur], k.len, false);
            chosen = 1;
            break;
        }
        if (c == KEY_ESC) break;
        if (c == KEY_LEFT || c == KEY_RIGHT || scroll_arrow(c)) {
            int col = p->col, row = p->row;
            move_window(c, &col, &row, k.frame_w + 2, k.frame_h + 1, 1, k.saved);
            // The new place goes into the caller's descriptor, since all drawing and the final
            // restore take it from there.
            p->col = static_cast<int16_t>(col);
            p->row = static_cast<int16_t>(row);
            continue;
        }
        int last = k.filled() - 1;
        switch (c) {
            case KEY_HOME:
                cur = 0;
                break;
            case KEY_END:
                cur = last;
                break;
            case KEY_UP:
                if (cur > 0) {
                    --cur;
                } else if (rs_get(f, B_GET_PREVIOUS, k.len) == 0) {
                    move_lines(k, 0, 1, k.rows - 1);
                    store(k, 0);
                    show_all(k);
                }
                break;
            case KEY_DOWN:
                if (cur < k.rows - 1) {
                    // An empty line below means the end of the file, so the bar stays.
                    if (k.pos[cur + 1]) ++cur;
                } else if (rs_get(f, B_GET_NEXT, k.len) == 0) {
                    move_lines(k, 1, 0, k.rows - 1);
                    store(k, k.rows - 1);
                    show_all(k);
                }
                break;
            case KEY_PGUP: {
                int steps = step_back(k, k.pos[0], k.rows);
                if (steps == 0) {
                    cur = 0;
                    break;
                }
                fill(k);
                cur = cur + steps < k.filled() ? cur + steps : 0;
                break;
            }
            case KEY_CTRL_HOME:
            case KEY_CTRL_PGUP:
                if (rs_get(f, B_GET_FIRST, k.len) == 0) fill(k);
                cur = 0;
                break;
            case KEY_PGDN:
                // With nothing after the last line the page stays and the bar just drops to its
                // end.
                if (next_after(k, last)) fill(k);
                cur = k.filled() - 1;
                break;
            case KEY_CTRL_END:
            case KEY_CTRL_PGDN:
                if (next_after(k, last) && rs_get(f, B_GET_LAST, k.len) == 0) {
                    // One step fewer than the rows puts the last record on the bottom line: 10
                    // rows go back 9.
                    step_back(k, rs_position(f), k.rows - 1);
                    fill(k);
                }
                cur = k.filled() - 1;
                break;
            default:
                break;
        }
    }

    restore_rect(p->col, p->row, k.frame_w + 2, k.frame_h + 1, k.saved);
    free_rect(k.saved);
    cursor_restore(cursor);
    return chosen;
}

int remember_position(DbFile* file) {
    uint32_t pos = 0;
    uint16_t len = sizeof pos;
    int st =
        btrieve_call(B_GET_POSITION, file->pos_block, &pos, &len, file->key_buf, file->key_num);
    remembered_position = st == 0 ? pos : 0;
    return st;
}

int check_duplicate_key(DbFile* file, const char* key, int key_num, int record_length,
                        const char* message) {
    auto keep_num = file->key_num;
    auto keep_buf = file->data_buf;
    uint16_t keep_len = *file->data_len;
    // The lookup works in a scratch buffer, so the record being edited is not overwritten. It has
    // at least 4 bytes because Get Direct takes the position from there.
    std::vector<uint8_t> scratch(record_length > 4 ? record_length : 4);

    char* kb = rs_key(file);
    std::memset(kb, 0, KEY_BUF_SIZE);
    std::strncpy(kb, key, KEY_BUF_SIZE - 1);
    file->key_num = static_cast<decltype(file->key_num)>(key_num);
    file->data_buf = static_cast<decltype(file->data_buf)>(static_cast<void*>(scratch.data()));
    *file->data_len = static_cast<uint16_t>(scratch.size());
    int found = db_call(B_GET_EQUAL + B_KEY_ONLY, file) == 0;
    if (found) {
        // Back to the record current before the edit, on the screen's key.
        file->key_num = keep_num;
        if (remembered_position) {
            std::memcpy(scratch.data(), &remembered_position, sizeof remembered_position);
            *file->data_len = static_cast<uint16_t>(scratch.size());
            // Uses the length set again just above, as the key lookup may have changed the length
            // word.
            db_call(B_GET_DIRECT, file);
        }
        error_box("%s", message);
        entered_backwards = 0;
    }
    // Runs on both paths; when no duplicate was found, the key number is still the one searched.
    file->key_num = keep_num;
    file->data_buf = keep_buf;
    *file->data_len = keep_len;
    return found;
}
