// The MEMO.DAT record: n lines of 81 bytes read into and written from the
// editor's text buffer, the editor run over an owner's link, and the
// deletion of a memorandum with its owner.
#include <cstring>

#include "records/memo_file.h"
#include "shell/keyboard.h"

namespace {

const char MEMO_FILE_NAME[] = "MEMO.DAT";

uint16_t memo_len;
char memo_key[KEY_BUF_SIZE] = "MEMO.DAT";

// The Gets and writes hand the key value back in the key buffer; the file
// name goes back in so that the screens can open MEMO.DAT with memo_file as
// it stands.
int memo_call(int op) {
    const int status = db_call_err(op, &memo_file);
    memset(memo_key, 0, sizeof memo_key);
    memcpy(memo_key, MEMO_FILE_NAME, sizeof MEMO_FILE_NAME);
    return status;
}

char* memo_bytes() { return reinterpret_cast<char*>(&memo_text); }

// Get Direct of the record at the link's position into memo_text.
int read_direct(const uint8_t* link) {
    memcpy(memo_bytes(), link, MEMO_LINK_BYTES);
    memo_len = MEMO_BUF_BYTES;
    return memo_call(B_GET_DIRECT);
}

}  // namespace

DbFile memo_file = {{}, &memo_text, &memo_len, memo_key, 0};

int memo_read(const uint8_t* link) {
    if (read_direct(link) != 0) {
        memset(&memo_text, 0, sizeof memo_text);
        return 0;
    }
    const int len = memo_len;
    int lines = len / MEMO_LINE_BYTES;
    // A record shorter than one line still shows as one line.
    const int used = lines > 0 ? lines * MEMO_LINE_BYTES : len;
    if (lines == 0) lines = 1;
    memset(memo_bytes() + used, 0, static_cast<size_t>(MEMO_BUF_BYTES - used));
    // Every line ends within its 81 bytes, whatever the file held.
    for (auto& line : memo_text.lines) line[MEMO_LINE_CHARS] = '\0';
    return lines;
}

int memo_write(uint8_t* link, int lines, int update) {
    memo_len = static_cast<uint16_t>(lines * MEMO_LINE_BYTES);
    int status = memo_call(update ? B_UPDATE : B_INSERT);
    // A failed write must not link the owner to whatever record is current.
    if (status != 0) return status;
    memo_file.data_buf = link;
    memo_len = MEMO_LINK_BYTES;
    status = memo_call(B_GET_POSITION);
    memo_file.data_buf = &memo_text;
    return status;
}

int memo_delete(uint8_t* link) {
    if (link == nullptr) return 0;
    uint32_t position = 0;
    memcpy(&position, link, sizeof position);
    if (position == 0) return 0;
    const int status = read_direct(link);
    if (status != 0) return status;
    return memo_call(B_DELETE);
}

namespace {

uint8_t* editing = nullptr;  // the link memo_edit works on

}  // namespace

int memo_edit(uint8_t* link) {
    if (link == nullptr) {
        beep();
        return KEY_ESC;
    }
    uint8_t* outer = editing;
    editing = link;
    int result = memo_edit_text(
        [] {
            uint32_t position = 0;
            memcpy(&position, editing, sizeof position);
            return position != 0 ? memo_read(editing) : 0;
        },
        [](int lines, int loaded) { return memo_write(editing, lines, loaded); });
    editing = outer;
    return result;
}
