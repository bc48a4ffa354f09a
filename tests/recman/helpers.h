// Shared by the record manager tests: a fresh data directory, creation
// blocks, and a position block with its buffers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/recman/recman.h"
#include "tests/support/fixture.h"

struct Seg {
    int pos, len, flags;
};

// The 224-byte creation block: header, then one 16-byte layout per segment.
struct Block {
    uint8_t bytes[224] = {};
    uint16_t len = 0;
};

inline Block make_block(int rec_len, int file_flags, int nkeys, const std::vector<Seg>& segs,
                        int page_size = 2560) {
    Block b;
    auto put = [&](int off, int v) {
        b.bytes[off] = uint8_t(v);
        b.bytes[off + 1] = uint8_t(v >> 8);
    };
    put(0, rec_len);
    put(2, page_size);
    put(4, nkeys);
    put(10, file_flags);
    for (size_t i = 0; i < segs.size(); i++) {
        put(16 * (i + 1), segs[i].pos);
        put(16 * (i + 1) + 2, segs[i].len);
        put(16 * (i + 1) + 4, segs[i].flags);
    }
    b.len = uint16_t(16 * (1 + segs.size()));
    return b;
}

inline int create_file(const char* name, Block b) {
    uint8_t pb[POS_BLOCK_SIZE] = {};
    char key[KEY_BUF_SIZE] = {};
    strncpy(key, name, sizeof key - 1);
    return recman_call(B_CREATE, pb, b.bytes, &b.len, key, 0);
}

// One open file: position block, a record buffer, a key buffer.
struct Handle {
    uint8_t pb[POS_BLOCK_SIZE] = {};
    std::vector<uint8_t> rec = std::vector<uint8_t>(65535);
    uint8_t key[KEY_BUF_SIZE] = {};
    uint16_t len = 0;

    int open(const char* name) {
        memset(key, 0, sizeof key);
        strncpy(reinterpret_cast<char*>(key), name, sizeof key - 1);
        return recman_call(B_OPEN, pb, rec.data(), &len, key, 0);
    }
    int close() { return recman_call(B_CLOSE, pb, rec.data(), &len, key, 0); }
    // A write of `data` (its length is the record length).
    int write(int op, const std::string& data, int key_num = 0) {
        memcpy(rec.data(), data.data(), data.size());
        len = uint16_t(data.size());
        return recman_call(op, pb, rec.data(), &len, key, key_num);
    }
    // A get with the key buffer holding `k` (padded with zeros) and room for `room` bytes.
    int get(int op, int key_num, const std::string& k = "", int room = 65535) {
        memset(key, 0, sizeof key);
        memcpy(key, k.data(), k.size());
        len = uint16_t(room);
        return recman_call(op, pb, rec.data(), &len, key, key_num);
    }
    std::string data() const { return std::string(rec.begin(), rec.begin() + len); }
    uint32_t position() {
        uint16_t l = 4;
        uint8_t p[4] = {};
        if (recman_call(B_GET_POSITION, pb, p, &l, key, 0) != 0) return 0;
        return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
    }
    int get_direct(uint32_t pos, int key_num, int room = 65535) {
        for (int i = 0; i < 4; i++) rec[i] = uint8_t(pos >> (8 * i));
        len = uint16_t(room);
        return recman_call(B_GET_DIRECT, pb, rec.data(), &len, key, key_num);
    }
};
