// Alt-M on a screen with a memo link: the memorandum of the owner's current
// record, the link stored in the owner record when the memorandum was saved.
#include <cstring>

#include "platform/keys.h"
#include "records/dbfile.h"
#include "records/memo_file.h"
#include "shell/message_box.h"

uint8_t* memo_link = nullptr;
DbFile* memo_owner = nullptr;
int memo_owner_size = 0;

namespace {

// Get Position writes the position over the first 4 bytes of the owner's
// record buffer, and Get Direct reads the record back over them; these keep
// the buffer whole when a step fails.
struct Head {
    uint8_t bytes[MEMO_LINK_BYTES];
};

Head save_head(DbFile* f) {
    Head h;
    memcpy(h.bytes, f->data_buf, sizeof h.bytes);
    return h;
}

void put_head(DbFile* f, const Head& h) { memcpy(f->data_buf, h.bytes, sizeof h.bytes); }

// Reads the owner's current record again: Get Position, then Get Direct into
// at most `size` bytes. 0 on success; on failure the buffer is as it was.
int reread(DbFile* f, uint16_t size) {
    const Head head = save_head(f);
    *f->data_len = MEMO_LINK_BYTES;
    const int found = db_call_err(B_GET_POSITION, f);
    if (found != 0) {
        put_head(f, head);
        return found;
    }
    *f->data_len = size;
    const int status = db_call_err(B_GET_DIRECT, f);
    if (status != 0) put_head(f, head);
    return status;
}

}  // namespace

void memo_hotkey() {
    DbFile* owner = memo_owner;
    if (owner == nullptr || memo_link == nullptr) {
        error_box("No matching record found");
        return;
    }
    // The owner's buffer may be far shorter than the largest record the record
    // manager could return: reads go no further than the size the screen
    // declared, or than the record the screen last read.
    const uint16_t before = *owner->data_len;
    const uint16_t size =
        memo_owner_size > 0
            ? static_cast<uint16_t>(memo_owner_size > 65535 ? 65535 : memo_owner_size)
            : before;

    const Head head = save_head(owner);
    *owner->data_len = MEMO_LINK_BYTES;
    if (db_call(B_GET_POSITION, owner) != 0) {
        put_head(owner, head);
        *owner->data_len = before;
        error_box("No matching record found");
        return;
    }
    *owner->data_len = size;
    if (db_call_err(B_GET_DIRECT, owner) != 0) {
        put_head(owner, head);
        *owner->data_len = before;
        return;
    }

    if (memo_edit(memo_link) != KEY_F10) return;
    // Another user may have changed the owner while the memorandum was typed:
    // the link goes into the record as it is stored now, so that neither
    // their change nor the new memorandum's link is lost.
    uint8_t link[MEMO_LINK_BYTES];
    memcpy(link, memo_link, sizeof link);
    if (reread(owner, size) != 0) return;
    memcpy(memo_link, link, sizeof link);
    db_call_err(B_UPDATE, owner);
    reread(owner, size);
}
