// The memorandum's windows (the editor and its help window, both movable and
// reopening where they were left) and the Alt-M hotkey on an owner record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "memo_fixture.h"

namespace {

using namespace memo_test;

// An owner screen's file: record buffer of exactly `size` bytes on the heap,
// so that a read past its end shows under the address sanitizer.
struct Owner {
    std::unique_ptr<uint8_t[]> buf;
    uint16_t len = 0;
    char key[KEY_BUF_SIZE] = {};
    // Must stay the last member: its initializer takes the addresses of buf, len and key, and
    // members are initialized in the order they are declared. For the same reason an Owner must
    // stay where it was built, since file would go on pointing at the old len and key.
    DbFile file;

    Owner(const char* name, int size)
        : buf(new uint8_t[size]()), file(make_db_file(buf.get(), &len, key)) {
        // B_OPEN takes the file name from the key buffer, so it must be there before the first
        // call.
        strcpy(key, name);
    }
};

// The link takes bytes 13 to 16, clear of the 8-byte code at the start and inside the 20 or 24
// bytes that the owner files declare as record length.
enum : int { OWNER_LINK = 13 };  // the owner records keep their link here, unaligned

std::vector<std::string> picture(int col, int row, int w, int h) {
    std::vector<std::string> out;
    // headless_row takes the row before the column, the reverse of this function's own parameters.
    for (int y = row; y < row + h; ++y) out.push_back(headless_row(y, col, w));
    return out;
}

class MemoWindow : public MemoDirTest {
   protected:
    Reader reader;

    void SetUp() override {
        MemoDirTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(reader.open(), 0);
        // The attribute changes from cell to cell in a cycle of three, so a background put back
        // one column or row out of place shows up. Cell (19, 6) gets 0x71, since 25 % 3 is 1.
        for (int y = 1; y < 24; ++y)
            for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70 + (x + y) % 3, 0xB0);
    }

    // Inserts an owner record of `length` bytes: its code at 0, a name at 20
    // when it is long enough, and a zero link; it becomes current.
    void add_owner(Owner& o, const char* code, int length) {
        memset(o.buf.get(), 0, size_t(length));
        strcpy(reinterpret_cast<char*>(o.buf.get()), code);
        // The insert takes the record's length from here, which is what gives the variable-length
        // owners their 30 or 60 bytes.
        o.len = uint16_t(length);
        ASSERT_EQ(db_call(B_INSERT, &o.file), 0);
    }

    // The owner record as stored, read through a position block of its own.
    std::vector<uint8_t> owner_on_file(const char* name, const char* code) {
        uint8_t buf[512] = {};
        uint16_t len = 0;
        char key[KEY_BUF_SIZE] = {};
        strcpy(key, name);
        DbFile f = make_db_file(buf, &len, key);
        if (db_call(B_OPEN, &f) != 0) return {};
        // The name used for opening must go before the search, because the key is compared over 8
        // bytes. Over "OWNERV.DAT", copying "SHORT1" and its NUL would fill bytes 0 to 6 and leave
        // the D in byte 7, and the record would not be found.
        memset(key, 0, sizeof key);
        strcpy(key, code);
        // Goes in as the room in buf and comes back as the length of the record, which then sizes
        // the result. A failed open or search gives an empty vector, which the callers' size
        // checks catch.
        len = sizeof buf;
        std::vector<uint8_t> out;
        if (db_call(B_GET_EQUAL, &f) == 0) out.assign(buf, buf + len);
        db_call(B_CLOSE, &f);
        return out;
    }
};

// The window as picture returns it, 59 columns by 15 rows, wherever it stands on the screen; the
// tests compare it at two places.
const std::vector<std::string> HELP_PICTURE = {
    "┌┬────────────────────────────────────────────────────────┐",
    "├┘                     Help messages                      │",
    "├─────────────────────────────────────────────────────────┤",
    "│  ←/^S    : Character left   →/^D    : Character right   │",
    "│  ↑/^E    : Previous line    ↓/^X    : Next line         │",
    "│ ^W       : Scroll up       ^Z       : Scroll down       │",
    "│  Home    : Begin line       End     : End line          │",
    "│  PgUp/^R : Previous page    PgDn/^C : Next page         │",
    "│ ^Home    : Top window      ^End     : Bottom window     │",
    "│ ^PgUp    : First line      ^PgDn    : Last line         │",
    "│  BS/^H   : Delete left      Del/^G  : Delete character  │",
    "│ ^T       : Delete to end   ^BS      : Delete to begin   │",
    "│ ^Y       : Delete line     ^N       : Insert line       │",
    "│  F10     : Confirm entry    Esc     : Cancel or Retreat │",
    "└─────────────────────────────────────────────────────────┘",
};

}  // namespace

TEST_F(MemoWindow, EditorWindowLooksAsDrawn) {
    uint8_t link[4] = {};
    headless_type("Reorder at 40 units");
    headless_then([] {
        const std::vector<std::string> expect = {
            "┌┬─────────────────────────────────────┐", "├┘             Memorandum              │",
            "├──────────────────────────────────────┤", "│Reorder at 40 units                   │",
            "│                                      │", "│                                      │",
            "│                                      │", "│                                      │",
            "│                                      │", "│                                      │",
            "│                                      │", "└──────────────────────────────────────┘",
        };
        EXPECT_EQ(picture(19, 6, 40, 12), expect);
        // y stays below 40, so this walks a diagonal with one cell in each row of the window, from
        // column 25 to column 36.
        for (int y = 6; y < 18; ++y) EXPECT_EQ(headless_attr(19 + y % 40, y), 0x50);
        // The shadow swaps the colours of what lies under it.
        EXPECT_EQ(headless_attr(59, 7), attr_reverse(0x70 + (59 + 7) % 3));
        // Column 59 is the first to the right of the window (19 + 40) and row 18 the first below
        // it (6 + 12). The next check shows that the shadow does not reach up to the window's top
        // row.
        EXPECT_EQ(headless_attr(21, 18), attr_reverse(0x70 + (21 + 18) % 3));
        EXPECT_EQ(headless_attr(59, 6), 0x70 + (59 + 6) % 3);
    });
    headless_keys({KEY_ESC, 'c'});
    EXPECT_EQ(memo_edit(link), KEY_ESC);
}

TEST_F(MemoWindow, HelpListsTheEditingKeysAndClosesWithEsc) {
    uint8_t link[4] = {};
    std::string editor;
    headless_type("ab");
    // The copy is made when the script gets here, with "ab" typed and help not yet open; taken
    // outside the lambda it would show the screen before the editor.
    headless_then([&] { editor = headless_screen(); });
    headless_keys({KEY_F1});
    headless_then([] {
        EXPECT_EQ(picture(9, 5, 59, 15), HELP_PICTURE);
        EXPECT_EQ(headless_char(12, 8), 0x1B);  // the arrows are the cp437 bytes
        EXPECT_EQ(headless_char(39, 8), 0x1A);
        EXPECT_EQ(headless_char(12, 9), 0x18);
        EXPECT_EQ(headless_char(39, 9), 0x19);
        for (int y = 5; y < 20; ++y) EXPECT_EQ(headless_attr(9 + y % 59, y), 0x40);
        EXPECT_TRUE(headless_cursor_row() >= 25 || headless_cursor_row() < 0);  // hidden
    });
    headless_keys({'x', KEY_ENTER, KEY_DOWN});  // anything but Esc beeps
    headless_then([] {
        EXPECT_EQ(headless_bells(), 3);
        EXPECT_EQ(picture(9, 5, 59, 15), HELP_PICTURE);
    });
    headless_keys({KEY_ESC});
    headless_then([&] {
        EXPECT_EQ(headless_screen(), editor);
        // Two characters after the first text column, 20, so help has put the cursor back as well
        // as the picture.
        EXPECT_EQ(headless_cursor_col(), 22);
        EXPECT_EQ(headless_cursor_row(), 9);
    });
    headless_keys({KEY_ESC, 'c'});
    EXPECT_EQ(memo_edit(link), KEY_ESC);
    EXPECT_EQ(reader.count(), 0);  // CONTINUE dropped the typed text
}

TEST_F(MemoWindow, BothWindowsMoveWithScrollLockAndReopenThere) {
    uint8_t link[4] = {};
    const std::string desktop = headless_screen();
    // With Scroll Lock on, the arrows move the window instead of the cursor: two right and one
    // down take the editor from (19, 6) to (21, 7).
    kbd_flags = KF_SCROLL;
    headless_keys({KEY_RIGHT, KEY_RIGHT, KEY_DOWN});
    headless_then([] {
        EXPECT_EQ(headless_char(21, 7), 0xDA);  // ┌ moved two right, one down
        EXPECT_EQ(headless_row(8, 36, 10), "Memorandum");
        // The strip the window left shows the desktop again.
        EXPECT_EQ(headless_char(19, 6), 0xB0);
        EXPECT_EQ(headless_attr(19, 6), 0x70 + (19 + 6) % 3);
        EXPECT_EQ(headless_attr(20, 10), 0x70 + (20 + 10) % 3);
    });
    // The arrows now act on the help window, which goes from (9, 5) to (8, 3) while the editor
    // stays where it is.
    headless_keys({KEY_F1, KEY_LEFT, KEY_UP, KEY_UP});
    headless_then([] { EXPECT_EQ(picture(8, 3, 59, 15), HELP_PICTURE); });
    headless_keys({KEY_ESC});
    // Has to be a step of the script: cleared out here, the flag would be off before memo_edit
    // read the first arrow.
    headless_then([] { kbd_flags = 0; });
    headless_keys({KEY_CTRL_D, KEY_ESC});  // a move is no change: Esc leaves at once
    EXPECT_EQ(memo_edit(link), KEY_ESC);
    EXPECT_EQ(headless_screen(), desktop);
    EXPECT_EQ(memo_win_col, 21);
    EXPECT_EQ(memo_win_row, 7);
    EXPECT_EQ(memo_help_col, 8);
    EXPECT_EQ(memo_help_row, 3);

    headless_then([] { EXPECT_EQ(headless_row(8, 36, 10), "Memorandum"); });
    headless_keys({KEY_F1});
    headless_then([] { EXPECT_EQ(picture(8, 3, 59, 15), HELP_PICTURE); });
    // The first Esc closes help and the second leaves the unchanged editor.
    headless_keys({KEY_ESC, KEY_ESC});
    EXPECT_EQ(memo_edit(link), KEY_ESC);
    EXPECT_EQ(headless_screen(), desktop);
}

TEST_F(MemoWindow, AltMOnAnOwnerRecordStoresTheLinkInIt) {
    ASSERT_EQ(create_file("OWNER.DAT", 24, 0, 8, 2), 0);
    Owner owner("OWNER.DAT", 24);
    ASSERT_EQ(db_call(B_OPEN, &owner.file), 0);
    add_owner(owner, "ITEM001", 24);
    // The hotkey takes no arguments, so an owner screen hands over its record through these three
    // globals: where the link is in the buffer, which file it belongs to, and how large the buffer
    // is.
    memo_link = owner.buf.get() + OWNER_LINK;
    memo_owner = &owner.file;
    memo_owner_size = 24;
    hotkey_register(KEY_ALT_M, 1, memo_hotkey);

    headless_keys({KEY_ALT_M});
    headless_type("Fragile: top load only");
    // The hotkey is served inside get_key, which goes on waiting afterwards; the 'q' is the
    // ordinary key that lets it return.
    headless_keys({KEY_F10, 'q'});
    EXPECT_EQ(get_key(), 'q');
    const uint32_t pos = link_value(memo_link);
    ASSERT_NE(pos, 0u);
    EXPECT_EQ(reader.lines(pos), (Lines{"Fragile: top load only"}));
    // The link in the buffer is not enough: the owner record itself must have been updated on
    // file, which a separate position block confirms.
    std::vector<uint8_t> rec = owner_on_file("OWNER.DAT", "ITEM001");
    ASSERT_EQ(rec.size(), 24u);
    EXPECT_EQ(link_value(rec.data() + OWNER_LINK), pos);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(owner.buf.get())), "ITEM001");  // read back whole

    // The second time the same memorandum is rewritten.
    headless_keys({KEY_ALT_M, KEY_END});
    headless_then([] { EXPECT_EQ(view_row(0), "Fragile: top load only"); });
    headless_type("!");
    headless_keys({KEY_F10, 'q'});
    EXPECT_EQ(get_key(), 'q');
    // The link was nonzero this time, so the text went back into the same record and the count
    // stays at 1.
    EXPECT_EQ(link_value(memo_link), pos);
    EXPECT_EQ(reader.lines(pos), (Lines{"Fragile: top load only!"}));
    EXPECT_EQ(reader.count(), 1);

    // Esc without a change writes neither file.
    headless_keys({KEY_ALT_M, KEY_ESC, 'q'});
    EXPECT_EQ(get_key(), 'q');
    EXPECT_EQ(reader.count(), 1);
    // memo_link and memo_owner point into the local owner, so the hotkey must not outlast this
    // test.
    hotkey_unregister(KEY_ALT_M);
}

TEST_F(MemoWindow, AltMWithoutACurrentRecordOpensNothing) {
    ASSERT_EQ(create_file("OWNER.DAT", 24, 0, 8, 2), 0);
    Owner owner("OWNER.DAT", 24);
    ASSERT_EQ(db_call(B_OPEN, &owner.file), 0);
    // The file is open but nothing has been read or inserted through this block, so there is no
    // current record to attach a memorandum to.
    memo_link = owner.buf.get() + OWNER_LINK;
    memo_owner = &owner.file;
    memo_owner_size = 24;
    hotkey_register(KEY_ALT_M, 1, memo_hotkey);
    const std::string desktop = headless_screen();
    headless_keys({KEY_ALT_M});
    headless_then([] {
        const std::string screen = headless_screen();
        EXPECT_NE(screen.find("No matching record found"), std::string::npos);
        EXPECT_EQ(screen.find("Memorandum"), std::string::npos);
    });
    headless_keys({KEY_ENTER, 'q'});
    EXPECT_EQ(get_key(), 'q');
    EXPECT_EQ(headless_screen(), desktop);
    EXPECT_EQ(reader.count(), 0);
    hotkey_unregister(KEY_ALT_M);
}

TEST_F(MemoWindow, AltMReadsNoMoreThanTheOwnersBuffer) {
    // A variable-length owner whose record on file is longer than the
    // screen's buffer: the read is refused (status 22) instead of running
    // past the buffer, and the editor does not open.
    ASSERT_EQ(create_file("OWNERV.DAT", 20, 1, 8, 2), 0);
    // Needs the larger buffer to insert the 60-byte record; the owner below then opens the same
    // file with 40 bytes of room.
    Owner big("OWNERV.DAT", 60);
    ASSERT_EQ(db_call(B_OPEN, &big.file), 0);
    add_owner(big, "LONG01", 60);
    Owner owner("OWNERV.DAT", 40);
    ASSERT_EQ(db_call(B_OPEN, &owner.file), 0);
    memset(owner.key, 0, sizeof owner.key);
    strcpy(owner.key, "LONG01");
    owner.len = 40;
    // The call fills the 40 bytes and reports the rest as not fitting, yet it sets the position,
    // so memo_hotkey gets past the check for a current record and on to its own read.
    ASSERT_EQ(db_call(B_GET_EQUAL, &owner.file), BS_DATA_BUFFER_SHORT);  // current all the same
    memo_link = owner.buf.get() + OWNER_LINK;
    memo_owner = &owner.file;
    memo_owner_size = 40;
    headless_then([] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 22."), std::string::npos);
    });
    headless_keys({KEY_ENTER});
    // Called directly, so no hotkey is registered and the script needs no closing key for get_key.
    // Nothing left pending means that the Enter for the error box was taken.
    memo_hotkey();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(owner.buf.get())), "LONG01");
    EXPECT_EQ(reader.count(), 0);
}

TEST_F(MemoWindow, AltMWithoutADeclaredSizeKeepsToTheRecordLastRead) {
    ASSERT_EQ(create_file("OWNERV.DAT", 20, 1, 8, 2), 0);
    Owner owner("OWNERV.DAT", 30);
    ASSERT_EQ(db_call(B_OPEN, &owner.file), 0);
    add_owner(owner, "SHORT1", 30);
    memo_link = owner.buf.get() + OWNER_LINK;
    memo_owner = &owner.file;
    // With no size given, the bound is the length in owner.len, which add_owner set to 30; the
    // record must still have these 30 bytes after the link is written.
    memo_owner_size = 0;
    headless_type("kept short");
    headless_keys({KEY_F10});
    memo_hotkey();
    const uint32_t pos = link_value(memo_link);
    ASSERT_NE(pos, 0u);
    EXPECT_EQ(reader.lines(pos), (Lines{"kept short"}));
    std::vector<uint8_t> rec = owner_on_file("OWNERV.DAT", "SHORT1");
    ASSERT_EQ(rec.size(), 30u);  // the owner record keeps its length
    EXPECT_EQ(link_value(rec.data() + OWNER_LINK), pos);
    EXPECT_EQ(owner.len, 30);
}
