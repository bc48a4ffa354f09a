// The creation block and key values, as every engine reads them.
#include <cstring>

#include "platform/recman/engine.h"

namespace {

// Builds the number low byte first, so bytes 00 02 give 512 whatever the host's byte order; the
// result is 0 to 65535, never negative.
int word(const uint8_t* p) { return p[0] | (p[1] << 8); }

const int KNOWN_KEY_FLAGS = RK_DUPLICATES | RK_MODIFIABLE | RK_BINARY | RK_SEGMENTED;

}  // namespace

// Fills the layout as it checks, so after an error it is only partly set and must not be used.
int rm_parse_block(const uint8_t* block, int len, RmLayout* layout) {
    *layout = RmLayout{};
    if (!block || len < 16 || len % 16 != 0) return BS_RECORD_LENGTH_ERROR;
    layout->rec_len = word(block);
    layout->page_size = word(block + 2);
    layout->nkeys = word(block + 4);
    layout->file_flags = word(block + 10);
    if (layout->rec_len < 1) return BS_RECORD_LENGTH_ERROR;
    if (layout->page_size < 512 || layout->page_size > 4096 || layout->page_size % 512 != 0)
        return BS_PAGE_SIZE_ERROR;
    if (layout->nkeys < 1 || layout->nkeys > RM_MAX_KEYS) return BS_KEY_COUNT_ERROR;

    // Walk the segments key by key: a key goes on while its segment is flagged segmented.
    int nseg = 0;
    int key_end = 1;
    int off = 0;
    for (int k = 0; k < layout->nkeys; k++) {
        RmKey& key = layout->key[k];
        key.first = nseg;
        for (;;) {
            // Segment nseg ends at byte 16 * (nseg + 2), since the header takes the first 16. With
            // len 32 one segment fits; a second would need 48 and fails, which also stops a last
            // segment still flagged segmented.
            if (nseg >= RM_MAX_SEGMENTS || 16 * (nseg + 2) > len) return BS_RECORD_LENGTH_ERROR;
            const uint8_t* s = block + 16 * (nseg + 1);
            RmSegment& seg = layout->seg[nseg++];
            seg.pos = word(s);
            seg.len = word(s + 2);
            seg.flags = word(s + 4);
            if (seg.flags & ~KNOWN_KEY_FLAGS) return BS_INVALID_OP;
            // Positions count from 1: in a 100-byte record a 10-byte segment may start at 91 but
            // not at 92.
            if (seg.pos < 1 || seg.len < 1 || seg.pos + seg.len - 1 > layout->rec_len)
                return BS_KEY_POSITION_ERROR;
            key.count++;
            key.len += seg.len;
            // One flagged segment is enough to mark the whole key.
            if (seg.flags & RK_DUPLICATES) key.dup = true;
            if (seg.flags & RK_MODIFIABLE) key.modifiable = true;
            if (seg.pos + seg.len - 1 > key_end) key_end = seg.pos + seg.len - 1;
            if (!(seg.flags & RK_SEGMENTED)) break;
        }
        if (key.len > KEY_BUF_SIZE) return BS_KEY_LENGTH_ERROR;
        // Keys of 4 and 10 bytes get offsets 0 and 4, and keys_len becomes 14.
        key.off = off;
        off += key.len;
    }
    layout->nseg = nseg;
    layout->keys_len = off;
    // A variable-length record may be shorter than the fixed part as long as
    // it holds every key (a one-line memorandum is 81 bytes of a 162-byte
    // fixed part).
    if (layout->file_flags & RF_VARIABLE) {
        layout->min_len = key_end;
        layout->max_len = RM_MAX_RECORD;
    } else {
        layout->min_len = layout->rec_len;
        layout->max_len = layout->rec_len;
    }
    // Input past the last segment used is dropped, so the kept block depends only on the header
    // and its segments.
    layout->block_len = 16 * (nseg + 1);
    memcpy(layout->block, block, layout->block_len);
    return BS_SUCCESS;
}

void rm_key_value(const RmLayout& layout, int key, const uint8_t* rec, uint8_t* out) {
    const RmKey& k = layout.key[key];
    for (int i = 0; i < k.count; i++) {
        const RmSegment& s = layout.seg[k.first + i];
        memcpy(out, rec + s.pos - 1, s.len);
        out += s.len;
    }
}

void rm_all_keys(const RmLayout& layout, const uint8_t* rec, uint8_t* out) {
    for (int k = 0; k < layout.nkeys; k++) rm_key_value(layout, k, rec, out + layout.key[k].off);
}

std::string rm_table_name(int64_t id, const std::string& name) {
    std::string t = "f" + std::to_string(id) + "_";
    for (char ch : name) {
        // The cap counts the id prefix, and leaves room for a suffix such as "_n" within
        // PostgreSQL's 63-byte identifiers.
        if (t.size() >= 48) break;
        if (ch >= 'A' && ch <= 'Z')
            t += char(ch - 'A' + 'a');
        else if ((ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9'))
            t += ch;
        else
            t += '_';
    }
    return t;
}
