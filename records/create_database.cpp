// "Create database": every data file of the catalogue created empty.
#include <cstring>

#include "records/catalogue.h"
#include "records/dbfile.h"
#include "shell/message_box.h"

// Creates the data files listed in file_specs, one at a time from the layout of each entry.
// ensure_data_file first tries an Open and goes on to create_file just for a missing file, while
// the menu command runs create_file over the whole table.
int create_file(const FileSpecEntry* entry) {
    uint8_t block[FS_BLOCK_BYTES];
    uint16_t len = uint16_t(build_create_block(entry->layout, block));
    char key[KEY_BUF_SIZE] = {};
    std::strncpy(key, entry->name, sizeof key - 1);
    DbFile file = make_db_file(block, &len, key, 0);
    int status = db_call(B_CREATE, &file);
    if (status != 0) status_box("Unable to create file '%s' (Error no. %d)", entry->name, status);
    return status;
}

int ensure_data_file(int index) {
    const FileSpecEntry* entry = &file_specs[index];
    uint8_t buf[16];
    uint16_t len = sizeof buf;
    char key[KEY_BUF_SIZE] = {};
    std::strncpy(key, entry->name, sizeof key - 1);
    DbFile file = make_db_file(buf, &len, key, 0);
    int status = db_call(B_OPEN, &file);
    if (status == 0) {
        db_call(B_CLOSE, &file);
        return 0;
    }
    if (status != BS_FILE_NOT_FOUND) return 0;  // the screen's own Open shows why
    return create_file(entry);
}

// Stops at the first file that fails, since create_file has already shown its error. The result is
// 0 whether the user declines, a file fails or all are created.
int create_database_files() {
    if (!confirm_process("Create Database Files")) return 0;
    wait_box_open();
    for (const FileSpecEntry& entry : file_specs)
        if (create_file(&entry) != 0) break;
    wait_box_close();
    return 0;
}
