// The record-manager calls of the program, and the busy indicator shown
// while one runs.
#include "records/dbfile.h"

#include <cstring>

#include "records/catalogue.h"
#include "shell/message_box.h"
#include "shell/screen.h"

namespace {

const int BUSY_COL = 62;
const int BUSY_ROW = 2;
const int BUSY_W = 16;  // the box and its shadow
const int BUSY_H = 4;
const int BUSY_ATTR = 0x20;  // black on green
const int MARK_ATTR = 0xA4;  // blinking red on green
const int RULE_ATTR = 0x02;  // green on black
const uint8_t MARK = 0xDF;   // cp437 upper half block
const uint8_t RULE = 0xCD;   // cp437 double horizontal

// The cells under the indicator while it is drawn.
uint8_t busy_cells[BUSY_W * BUSY_H * 2];
bool busy_up = false;

// The terminal sees video memory only when it is handed over (video_present),
// and a db_call that does not wait hands nothing over: drawing the indicator
// and putting the cells back would be work that never reaches the screen. So
// db_call draws it when its call starts to wait, the moment the screen is
// handed over; what the terminal shows, and when, stays the same.
bool in_call = false;
bool call_drew = false;

DbConflict conflict{nullptr, 0};

// A call that waits for another process's lock shows the indicator at once.
void show_waiting() {
    if (in_call && !call_drew) {
        busy_show();
        call_drew = true;
    }
    video_present();
}

uint8_t* busy_row(int y) { return screen_memory() + (BUSY_ROW + y) * 160 + BUSY_COL * 2; }

// A file opened under a catalogued name must have that file's layout: a
// file of another kind would take the program's records cut or padded. Such
// a file is closed again at once and never written (status 30).
int check_catalogued(uint8_t* pos_block, const void* key_buf) {
    char name[KEY_BUF_SIZE + 1] = {};
    std::memcpy(name, key_buf, KEY_BUF_SIZE);
    const FileSpecEntry* entry = catalogue_entry(name);
    if (!entry) return 0;
    uint8_t block[FS_BLOCK_BYTES * 2];
    uint16_t len = sizeof block;
    uint8_t key[KEY_BUF_SIZE];
    int status = recman_call(B_STAT, pos_block, block, &len, key, 0);
    if (status == 0 && layout_matches(entry->layout, block, len)) return 0;
    recman_call(B_CLOSE, pos_block, block, &len, key, 0);
    return BS_NOT_RECMAN_FILE;
}

// A catalogued file that came in after a directory was made is created
// empty the first time it is opened there.
int open_made_on_first_use(uint8_t* pos_block, void* data_buf, uint16_t* data_len, void* key_buf,
                           int key_num) {
    char name[KEY_BUF_SIZE + 1] = {};
    std::memcpy(name, key_buf, KEY_BUF_SIZE);
    const FileSpecEntry* entry = catalogue_entry(name);
    if (!entry || !entry->made_on_first_open) return BS_FILE_NOT_FOUND;
    uint8_t block[FS_BLOCK_BYTES];
    uint16_t len = uint16_t(build_create_block(entry->layout, block));
    char key[KEY_BUF_SIZE] = {};
    std::memcpy(key, key_buf, KEY_BUF_SIZE);
    uint8_t create_pos[POS_BLOCK_SIZE] = {};
    int status = recman_call(B_CREATE, create_pos, block, &len, key, 0);
    if (status != 0) return status;
    return recman_call(B_OPEN, pos_block, data_buf, data_len, key_buf, key_num);
}

}  // namespace

int btrieve_call(int op, uint8_t* pos_block, void* data_buf, uint16_t* data_len, void* key_buf,
                 int key_num) {
    int status = recman_call(op, pos_block, data_buf, data_len, key_buf, key_num);
    if (op == B_OPEN && status == BS_FILE_NOT_FOUND)
        status = open_made_on_first_use(pos_block, data_buf, data_len, key_buf, key_num);
    if (op == B_OPEN && status == 0) status = check_catalogued(pos_block, key_buf);
    return status;
}

void busy_show() {
    for (int y = 0; y < BUSY_H; y++)
        std::memcpy(busy_cells + y * BUSY_W * 2, busy_row(y), BUSY_W * 2);
    busy_up = true;
    draw_frame(BUSY_COL, BUSY_ROW, 14, 3, BUSY_ATTR, FRAME_SINGLE, FR_FILL | FR_SHADOW);
    // "▀ ═════════" at (63, 3); its columns 68-70 in green on black.
    put_cell(63, 3, MARK_ATTR, MARK);
    put_cell(64, 3, BUSY_ATTR, ' ');
    for (int col = 65; col <= 73; col++)
        put_cell(col, 3, col >= 68 && col <= 70 ? RULE_ATTR : BUSY_ATTR, RULE);
}

void busy_hide() {
    if (!busy_up) return;
    for (int y = 0; y < BUSY_H; y++)
        std::memcpy(busy_row(y), busy_cells + y * BUSY_W * 2, BUSY_W * 2);
    busy_up = false;
}

int db_call(int op, DbFile* file) {
    recman_wait_hook(show_waiting);
    in_call = true;
    int status = btrieve_call(op, file->pos_block, file->data_buf, file->data_len, file->key_buf,
                              file->key_num);
    in_call = false;
    if (!conflict.status && recman_in_transaction() &&
        (status == BS_RECORD_IN_USE ||
         (status == BS_RECORD_CHANGED && (op == B_UPDATE || op == B_DELETE))))
        conflict = {file, status};
    if (call_drew) {
        busy_hide();
        call_drew = false;
    }
    return status;
}

DbConflict db_conflict() { return conflict; }

void db_conflict_clear() { conflict = {nullptr, 0}; }

void db_hold_snapshot(int on) {
    recman_wait_hook(show_waiting);
    in_call = true;
    recman_hold_snapshot(on);
    in_call = false;
    if (call_drew) {
        busy_hide();
        call_drew = false;
    }
}

int db_call_err(int op, DbFile* file) {
    int status = db_call(op, file);
    if (status != 0) error_box("BTRIEVE error on status %d.", status);
    return status;
}
