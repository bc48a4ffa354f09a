// The text screen: cells, frames, shadows, moving windows and string helpers.
#include "shell/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace {

// Restarts the headless platform before each test and then calls screen_init, in that order,
// because the choice of video segment depends on the mode headless_start sets. Without an argument
// that is the colour mode at B800.
class Screen : public ::testing::Test {
   protected:
    void SetUp() override {
        headless_start();
        screen_init();
    }
};

// Copies the bytes out of video memory, so a snapshot keeps its contents when later drawing
// changes the screen, and two of them compare characters and attributes together.
std::vector<uint8_t> snapshot() {
    const uint8_t* mem = screen_memory();
    return std::vector<uint8_t>(mem, mem + VIDEO_BYTES);
}

// A busy background: every cell different, so a misplaced cell shows.
void draw_pattern() {
    // A step right moves the letter by 3 and changes the background; a step down moves the letter
    // by 1 and changes both colours. Cell (2, 1) gets attribute 3 * 16 + 1 + 1 = 0x32 and the
    // letter 'A' + 7 = 'H'. Backgrounds stay within 0 to 6, so the blink bit is not set.
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x)
            put_cell(x, y, (x + y) % 7 * 16 + 1 + y % 6, 'A' + (x * 3 + y) % 26);
}

// A row takes 160 bytes, two per cell with the character first, so x * 2 picks characters and
// skips attributes. Nothing stops at column 79: a larger col + width reads on into the next row.
std::string row_text(int row, int col, int width) {
    std::string s;
    for (int x = col; x < col + width; ++x) s += char(screen_memory()[row * 160 + x * 2]);
    return s;
}

}  // namespace

TEST_F(Screen, ModeSevenSelectsB000AndColourB800) {
    EXPECT_EQ(screen_memory(), bios_video_memory(0xB800));
    // SetUp has already selected B800, so the platform is restarted with true and screen_init has
    // to run again to pick up the new mode.
    headless_start(true);
    screen_init();
    EXPECT_EQ(screen_memory(), bios_video_memory(0xB000));
    put_cell(3, 4, 0x07, 'M');
    // Row 4, column 3 is byte 4 * 160 + 3 * 2 = 646. The same offset at B800 must still be 0,
    // which proves the write went to one segment.
    EXPECT_EQ(bios_video_memory(0xB000)[4 * 160 + 6], 'M');
    EXPECT_EQ(bios_video_memory(0xB800)[4 * 160 + 6], 0);
}

// A plain TEST, because the Screen fixture would call screen_init, and this case is about a write
// made without it.
TEST(ScreenBeforeInit, WritesGoToB000) {
    headless_start();
    put_cell(0, 0, 0x07, 'Q');
    EXPECT_EQ(bios_video_memory(0xB000)[0], 'Q');
}

// Bits 0 to 2 trade places with bits 4 to 6, while bits 3 and 7 stay. In 0x1F, background 1 and
// foreground 7 swap and the intensity bit remains, giving 0x79.
TEST_F(Screen, AttrReverseSwapsColoursKeepsBlinkAndIntensity) {
    struct {
        int in, out;
    } cases[] = {
        {0x70, 0x07}, {0x30, 0x03}, {0x1F, 0x79}, {0x9E, 0xE9}, {0x4F, 0x7C}, {0x00, 0x00},
    };
    for (auto c : cases) EXPECT_EQ(attr_reverse(c.in), c.out) << std::hex << c.in;
}

// The frame covers columns 10 to 21 and rows 2 to 4. Its shadow recolours what already lies there
// as attr_reverse does, so the result depends on the background: 0x70 becomes 0x07 on the desktop
// and 0x30 becomes 0x03 on the bar.
TEST_F(Screen, ShadowReversesDesktopAndBarColours) {
    for (int y = 1; y < 24; ++y)
        for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70, 0xB0);
    fill_rect(0, 5, 80, 1, 0x30);  // a cyan bar under the frame
    draw_frame(10, 2, 12, 3, 0x1F, FRAME_SINGLE, FR_FILL | FR_SHADOW);  // bottom row 4
    // Right shadow: columns 22 and 23, rows 3 to 5; bottom shadow: row 5, columns 12 to 21.
    EXPECT_EQ(headless_attr(22, 3), 0x07);
    EXPECT_EQ(headless_attr(23, 4), 0x07);
    EXPECT_EQ(headless_char(22, 3), 0xB0);  // the characters stay
    EXPECT_EQ(headless_attr(22, 5), 0x03);
    for (int x = 12; x <= 21; ++x) EXPECT_EQ(headless_attr(x, 5), 0x03) << x;
    // The two plain corners and everything beyond stay untouched.
    EXPECT_EQ(headless_attr(22, 2), 0x70);
    EXPECT_EQ(headless_attr(23, 2), 0x70);
    EXPECT_EQ(headless_attr(10, 5), 0x30);
    EXPECT_EQ(headless_attr(11, 5), 0x30);
    EXPECT_EQ(headless_attr(24, 3), 0x70);
}

TEST_F(Screen, PutTextWidthCutsAndPads) {
    fill_rect(0, 3, 80, 1, 0x07);
    // The formatted text "abcdef-42" has nine characters and is cut to six, in columns 5 to 10.
    // Column 11 must keep the fill's 0x07.
    put_text_width(5, 3, 0x1E, 6, "%s-%d", "abcdef", 42);
    EXPECT_EQ(row_text(3, 5, 7), "abcdef ");
    EXPECT_EQ(headless_attr(10, 3), 0x1E);
    EXPECT_EQ(headless_attr(11, 3), 0x07);

    put_text_width(5, 4, 0x2A, 6, "ab");
    EXPECT_EQ(row_text(4, 5, 6), "ab    ");
    for (int x = 5; x < 11; ++x) EXPECT_EQ(headless_attr(x, 4), 0x2A);
    EXPECT_EQ(headless_attr(11, 4), 0x00);
}

// Rows follow each other in video memory, so text runs from column 79 straight on to column 0
// below. At row 24, column 78 two cells are left, and "345" is dropped.
TEST_F(Screen, TextPastColumn79ContinuesOnNextRowAndStopsAtScreenEnd) {
    put_text(78, 2, 0x07, "WXYZ");
    EXPECT_EQ(row_text(2, 78, 2), "WX");
    EXPECT_EQ(row_text(3, 0, 2), "YZ");
    put_text(78, 24, 0x07, "12345");  // the last cells, nothing beyond
    EXPECT_EQ(row_text(24, 78, 2), "12");
}

TEST_F(Screen, PutCharsKeepsAttributes) {
    fill_rect(0, 24, 80, 1, 0x34);
    put_chars(57, 24, "SCROLL");
    EXPECT_EQ(row_text(24, 57, 6), "SCROLL");
    EXPECT_EQ(headless_attr(57, 24), 0x34);
}

TEST_F(Screen, RepeatChar) {
    EXPECT_STREQ(repeat_char(0xC4, 0), "");
    EXPECT_STREQ(repeat_char(0xC4, -3), "");
    EXPECT_EQ(strlen(repeat_char('x', 5)), 5u);
    // Lengths are capped at 245, and a zero or negative count gives an empty string.
    EXPECT_EQ(strlen(repeat_char('x', 1000)), 245u);
}

// Positions count from 1. A put or insert past the end pads with blanks first, but a blank there
// changes nothing. Trailing blanks are trimmed after a real edit: deleting 2 at 5 from "AB  CD"
// leaves "AB". A delete past the end is no edit, so "AB  " keeps its blanks.
TEST_F(Screen, TextHelpers) {
    struct Case {
        const char* name;
        const char* before;
        char op;  // p put, i insert, d delete
        int ch;   // the character, or n for delete
        int pos;
        const char* after;
    } cases[] = {
        {"put blank at last trims", "AB C", 'p', ' ', 4, "AB"},
        {"put blank at last trims all blanks", "A   B", 'p', ' ', 5, "A"},
        {"put letter past end pads", "AB", 'p', 'X', 5, "AB  X"},
        {"put blank past end does nothing", "AB", 'p', ' ', 5, "AB"},
        {"put blank inside stays", "ABC", 'p', ' ', 2, "A C"},
        {"put letter just after end", "AB", 'p', 'C', 3, "ABC"},
        {"put replaces", "ABC", 'p', 'x', 1, "xBC"},
        {"insert shifts right", "ABC", 'i', 'x', 2, "AxBC"},
        {"insert at first", "ABC", 'i', 'x', 1, "xABC"},
        {"insert blank past end ignored", "AB", 'i', ' ', 4, "AB"},
        {"insert letter past end pads", "AB", 'i', 'Z', 4, "AB Z"},
        {"delete from middle", "ABCDE", 'd', 2, 2, "ADE"},
        {"delete tail cuts", "ABCDE", 'd', 3, 3, "AB"},
        {"delete more than tail cuts", "ABCDE", 'd', 9, 4, "ABC"},
        {"delete then trims", "AB  CD", 'd', 2, 5, "AB"},
        {"delete past end does nothing", "AB  ", 'd', 1, 6, "AB  "},
        {"delete last char", "ABC", 'd', 1, 3, "AB"},
    };
    for (const Case& c : cases) {
        // The helpers edit in place and can lengthen the text, so the buffer is larger than the
        // longest case.
        char buf[32] = {};
        strcpy(buf, c.before);
        if (c.op == 'p')
            text_put_char(c.ch, buf, c.pos);
        else if (c.op == 'i')
            text_insert_char(c.ch, buf, c.pos);
        else
            text_delete(buf, c.pos, c.ch);
        EXPECT_STREQ(buf, c.after) << c.name;
    }
}

TEST_F(Screen, TextCopyN) {
    char buf[8];
    // The '#' filling exposes a missing terminator: without one, the first comparison would see
    // "abc#" and more.
    memset(buf, '#', sizeof buf);
    text_copy_n(buf, "abcdef", 3);
    EXPECT_STREQ(buf, "abc");
    memset(buf, '#', sizeof buf);
    text_copy_n(buf, "ab", 5);
    EXPECT_STREQ(buf, "ab");
}

TEST_F(Screen, SaveRestoreAndCopy) {
    draw_pattern();
    auto before = snapshot();
    SavedRect saved = save_rect(10, 5, 20, 6);
    fill_rect(10, 5, 20, 6, 0x4F);
    restore_rect(10, 5, 20, 6, saved);
    // restore_rect leaves the buffer allocated, so the caller frees it once, after the last
    // restore.
    free_rect(saved);
    EXPECT_EQ(snapshot(), before);

    copy_rect(0, 0, 3, 2, 40, 10);
    EXPECT_EQ(headless_char(40, 10), before[0]);
    // Target cell (42, 11) is two columns and one row into the copy, so it comes from (2, 1); the
    // final + 1 selects the attribute byte.
    EXPECT_EQ(headless_attr(42, 11), before[1 * 160 + 2 * 2 + 1]);
    restore_rect(0, 0, 1, 1, nullptr);  // a null buffer is skipped
}

TEST_F(Screen, ScrollRect) {
    for (int dir = 0; dir < 4; ++dir) {
        draw_pattern();
        auto before = snapshot();
        // Directions 0 to 3 move the contents left, right, up and down, here by 2 cells within
        // columns 10 to 17 and rows 5 to 10.
        scroll_rect(dir, 10, 5, 8, 6, 2, 0x17);
        auto at = [&](int x, int y) { return before[y * 160 + x * 2]; };
        for (int y = 5; y < 11; ++y)
            for (int x = 10; x < 18; ++x) {
                // (sx, sy) is where the character now at (x, y) came from. For direction 0, column
                // 10 receives column 12, while columns 16 and 17 would need 18 and 19, outside the
                // rectangle, and so are blanked with 0x17.
                int sx = x, sy = y;
                bool vacated = false;
                if (dir == 0) {
                    sx = x + 2;
                    vacated = x >= 16;
                }
                if (dir == 1) {
                    sx = x - 2;
                    vacated = x < 12;
                }
                if (dir == 2) {
                    sy = y + 2;
                    vacated = y >= 9;
                }
                if (dir == 3) {
                    sy = y - 2;
                    vacated = y < 7;
                }
                if (vacated) {
                    EXPECT_EQ(headless_char(x, y), ' ');
                    EXPECT_EQ(headless_attr(x, y), 0x17);
                } else {
                    EXPECT_EQ(headless_char(x, y), at(sx, sy)) << dir << " " << x << "," << y;
                }
            }
        // The neighbours just outside two opposite corners must not move.
        EXPECT_EQ(headless_char(9, 5), at(9, 5));
        EXPECT_EQ(headless_char(18, 10), at(18, 10));
    }
}

TEST_F(Screen, FrameWithRuleAndTicks) {
    fill_rect(0, 0, 80, 25, 0x07);
    draw_frame(2, 1, 10, 6, 0x40, FRAME_DOUBLE, FR_FILL | FR_RULE | FR_TICK_TL | FR_TICK_BR);
    // Ten cells per string, starting at row 1, column 2. The top-left tick alters the second cell
    // of the top edge, the left edge one row down and the inner cell between them; the
    // bottom-right tick mirrors this. The rule takes the third row.
    const char* expected[] = {
        "\xC9\xD1\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB",
        "\xC7\xD9       \xBA",
        "\xC7\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB6",
        "\xBA        \xBA",
        "\xBA       \xDA\xB6",
        "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xBC",
    };
    for (int y = 0; y < 6; ++y) EXPECT_EQ(row_text(1 + y, 2, 10), expected[y]) << y;
    for (int y = 1; y < 7; ++y)
        for (int x = 2; x < 12; ++x) EXPECT_EQ(headless_attr(x, y), 0x40);
}

TEST_F(Screen, ExplodeFrameEndsAsTheFullFrame) {
    struct {
        int col, row, w, h;
    } sizes[] = {{18, 9, 44, 7}, {0, 0, 80, 24}, {5, 3, 3, 3}, {12, 6, 54, 11}, {1, 1, 12, 3}};
    for (auto s : sizes) {
        draw_pattern();
        draw_frame(s.col, s.row, s.w, s.h, 0x57, FRAME_DOUBLE, 0x47);
        auto want = snapshot();
        // Both calls must start from the same background, so that a stray cell left outside the
        // final frame shows as a difference.
        draw_pattern();
        explode_frame(s.col, s.row, s.w, s.h, 0x57, FRAME_DOUBLE, 0x47);
        EXPECT_EQ(snapshot(), want) << s.col << "," << s.row << " " << s.w << "x" << s.h;
    }
}

TEST_F(Screen, MoveWindowLimitsAndRestoreRoundTrip) {
    win_min_row = 1;
    win_max_row = 23;
    draw_pattern();
    auto before = snapshot();
    int col = 60, row = 14;
    // The saved rectangle includes the shadow, two columns and one row more than the frame: 14 by
    // 6 for a 12 by 5 frame. The limits apply to this larger size.
    const int fw = 12, fh = 5, w = fw + 2, h = fh + 1;
    SavedRect saved = save_rect(col, row, w, h);
    draw_frame(col, row, fw, fh, 0x30, FRAME_SINGLE, FR_FILL | FR_SHADOW);
    put_text(col + 2, row + 1, 0x30, "Item");

    // Six of the 20 presses move the window, from column 60 to 80 - 14 = 66; the others must leave
    // it there. Downwards, row 14 stops at 18, where the last shadow row is 23.
    for (int i = 0; i < 20; ++i) move_window(KEY_RIGHT, &col, &row, w, h, 1, saved);
    EXPECT_EQ(col + w - 1, 79);
    for (int i = 0; i < 20; ++i) move_window(KEY_DOWN, &col, &row, w, h, 1, saved);
    EXPECT_EQ(row + h - 1, 23);
    move_window(KEY_HOME, &col, &row, w, h, 1, saved);  // other keys change nothing
    EXPECT_EQ(row + h - 1, 23);

    // The window looks as drawn in place, shadow over the new background.
    auto moved = snapshot();
    SavedRect probe = save_rect(col, row, w, h);
    // move_window keeps saved up to date with the background under the current position, so
    // restoring it there and drawing afresh must give the same screen as the moves did.
    restore_rect(col, row, w, h, saved);
    draw_frame(col, row, fw, fh, 0x30, FRAME_SINGLE, FR_FILL | FR_SHADOW);
    put_text(col + 2, row + 1, 0x30, "Item");
    EXPECT_EQ(snapshot(), moved);
    free_rect(probe);

    for (int i = 0; i < 30; ++i) move_window(KEY_UP, &col, &row, w, h, 1, saved);
    EXPECT_EQ(row, 1);
    for (int i = 0; i < 80; ++i) move_window(KEY_LEFT, &col, &row, w, h, 1, saved);
    EXPECT_EQ(col, 0);
    move_window(KEY_DOWN, &col, &row, w, h, 1, saved);
    move_window(KEY_RIGHT, &col, &row, w, h, 1, saved);

    restore_rect(col, row, w, h, saved);
    free_rect(saved);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Screen, MoveWindowWithoutShadow) {
    draw_pattern();
    auto before = snapshot();
    int col = 10, row = 10;
    SavedRect saved = save_rect(col, row, 6, 3);
    draw_frame(col, row, 6, 3, 0x1F, FRAME_SINGLE, FR_FILL);
    move_window(KEY_UP, &col, &row, 6, 3, 0, saved);
    move_window(KEY_LEFT, &col, &row, 6, 3, 0, saved);
    // One step up and one left put the 6 by 3 frame at (9, 9), so its opposite corner is at column
    // 9 + 5 = 14, row 9 + 2 = 11.
    EXPECT_EQ(headless_char(9, 9), 0xDA);
    EXPECT_EQ(headless_char(14, 11), 0xD9);
    restore_rect(col, row, 6, 3, saved);
    free_rect(saved);
    EXPECT_EQ(snapshot(), before);
}

// The position is packed as row * 256 + column, so (12, 7) is 1804. A hidden cursor reads as row
// 25, one below the last visible row, and cursor_restore takes the packed value to bring it back.
TEST_F(Screen, CursorGetSetRestoreHide) {
    cursor_set(12, 7);
    int pos = cursor_get();
    EXPECT_EQ(pos, 7 * 256 + 12);
    cursor_hide();
    EXPECT_EQ(cursor_get(), 25 * 256);
    cursor_restore(pos);
    EXPECT_EQ(bios_cursor_col(), 12);
    EXPECT_EQ(bios_cursor_row(), 7);
}
