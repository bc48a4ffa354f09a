// The MEMO.DAT record: n lines of 81 bytes read into and written from the
// editor's text buffer, the editor run over an owner's link, and the
// deletion of a memorandum with its owner; the same record for the tools.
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

// After a Get Direct of len bytes into *record: the lines past it zero and
// every line ended within its 81 bytes, whatever the file held. Returns the
// line count; a record shorter than one line still shows as one line.
int settle(MemoRecord* record, int len) {
    int lines = len / MEMO_LINE_BYTES;
    const int used = lines > 0 ? lines * MEMO_LINE_BYTES : len;
    if (lines == 0) lines = 1;
    memset(reinterpret_cast<char*>(record) + used, 0, static_cast<size_t>(MEMO_BUF_BYTES - used));
    for (auto& line : record->lines) line[MEMO_LINE_CHARS] = '\0';
    return lines;
}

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
    return settle(&memo_text, memo_len);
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

bool memo_from_text(const std::string& text, MemoRecord* record, int* lines, std::string* reason) {
    memset(record, 0, sizeof *record);
    *lines = 0;
    if (text.empty()) return true;
    size_t start = 0;
    for (;;) {
        size_t end = text.find('\n', start);
        size_t len = (end == std::string::npos ? text.size() : end) - start;
        if (len > MEMO_LINE_CHARS) {
            *reason = "a memorandum line is longer than 80 characters";
            return false;
        }
        if (*lines == MEMO_MAX_LINES) {
            *reason = "a memorandum has more than 50 lines";
            return false;
        }
        memcpy(record->lines[(*lines)++], text.data() + start, len);
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

std::string memo_to_text(const MemoRecord& record, int lines) {
    while (lines > 0 && record.lines[lines - 1][0] == '\0') --lines;
    std::string text;
    for (int k = 0; k < lines; ++k) {
        if (k) text += '\n';
        text.append(record.lines[k], strnlen(record.lines[k], MEMO_LINE_CHARS));
    }
    return text;
}

int memo_get(uint8_t* pos_block, uint32_t link, MemoRecord* record, int* lines) {
    memcpy(record, &link, sizeof link);
    uint16_t len = MEMO_BUF_BYTES;
    char key[KEY_BUF_SIZE] = {};
    int status = recman_call(B_GET_DIRECT, pos_block, record, &len, key, 0);
    if (status != 0) return status;
    *lines = settle(record, len);
    return 0;
}

int memo_put(uint8_t* pos_block, uint8_t* link, MemoRecord* record, int lines) {
    uint32_t old = 0;
    memcpy(&old, link, sizeof old);
    char key[KEY_BUF_SIZE] = {};
    if (old != 0) {
        // Get Direct makes the linked record current for its Update or Delete.
        MemoRecord stored;
        int n = 0;
        if (memo_get(pos_block, old, &stored, &n) != 0) old = 0;
    }
    if (lines == 0) {
        if (old != 0) {
            uint16_t len = 0;
            const int status = recman_call(B_DELETE, pos_block, record, &len, key, 0);
            if (status != 0) return status;
        }
        memset(link, 0, MEMO_LINK_BYTES);
        return 0;
    }
    uint16_t len = static_cast<uint16_t>(lines * MEMO_LINE_BYTES);
    int status = recman_call(old != 0 ? B_UPDATE : B_INSERT, pos_block, record, &len, key, 0);
    if (status != 0) return status;
    uint32_t at = old;
    if (old == 0) {
        len = sizeof at;
        status = recman_call(B_GET_POSITION, pos_block, &at, &len, key, 0);
        if (status != 0) return status;
    }
    memcpy(link, &at, sizeof at);
    return 0;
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
