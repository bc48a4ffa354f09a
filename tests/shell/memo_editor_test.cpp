// The memorandum editor: its editing keys, split and join, the 50-line and
// 80-column limits, scrolling, and leaving with F10 or Esc.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "memo_fixture.h"

namespace {

using namespace memo_test;

// A test queues a script of keys with headless_then checks between them, and memo_edit then works
// through it; a check sees the screen as the keys queued before it have left it. What reached
// MEMO.DAT is read through reader, a position block apart from memo_file, so looking at a record
// does not move the module's own current record.
class MemoEditor : public MemoDirTest {
   protected:
    Reader reader;
    uint8_t owner[12] = {};
    // The link takes bytes 5 to 8, which leaves bytes 4 and 9 as neighbours that a misplaced write
    // would touch. The owner starts as zeros, so a test that sets no link begins with a new
    // memorandum.
    uint8_t* link = owner + 5;  // inside a record, not aligned

    void SetUp() override {
        MemoDirTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone; without this
        // check the reader would go on to open a MEMO.DAT that may not be there.
        if (HasFatalFailure()) return;
        ASSERT_EQ(reader.open(), 0);
        for (int y = 1; y < 24; ++y)
            for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70, 0xB0);
    }

    // Stores a memorandum and links the owner to it.
    uint32_t given(const Lines& lines) {
        // The position lets a test tell a rewrite from an insertion: after a rewrite the link
        // still equals it.
        const uint32_t pos = reader.store(lines);
        set_link(link, pos);
        return pos;
    }
};

void keys(const std::vector<int>& list) {
    for (int k : list) headless_keys({k});
}

// The parentheses matter: they choose the constructor taking a count and a value, where braces
// would make a vector of the two numbers n and key.
std::vector<int> times(int key, int n) { return std::vector<int>(size_t(n), key); }

// Joins script pieces. A bare brace list cannot be an operand, which is why the scripts spell out
// std::vector<int>{...} next to a plus sign.
std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Going through unsigned char keeps bytes from 0x80 up positive; as a signed char, 0x80 would
// become the key -128.
std::vector<int> text(const std::string& s) {
    std::vector<int> out;
    for (unsigned char c : s) out.push_back(c);
    return out;
}

// Neighbouring letters differ, so a view or a join that is off by one column gives a different
// string. The alphabet wraps round: letters(3, 25) is "zab".
std::string letters(int n, int from = 0) {
    std::string s;
    for (int i = 0; i < n; ++i) s += char('a' + (from + i) % 26);
    return s;
}

}  // namespace

TEST_F(MemoEditor, NewOwnerTypesALineAndF10InsertsAnEightyOneByteRecord) {
    headless_type("Call the supplier");
    headless_then([] {
        EXPECT_EQ(headless_row(7, 34, 10), "Memorandum");
        EXPECT_EQ(headless_attr(34, 7), 0x50);
        EXPECT_EQ(view_row(0), "Call the supplier");
        // Column 20 is the first text column inside the frame, and the 17 characters typed put the
        // cursor just after them.
        EXPECT_EQ(headless_cursor_col(), 20 + 17);
        EXPECT_EQ(headless_cursor_row(), 9);
    });
    headless_keys({KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_F10);
    ASSERT_NE(link_value(link), 0u);
    // A stored line takes 81 bytes, 80 characters and a NUL, and the record holds as many lines as
    // the text has, here one.
    EXPECT_EQ(reader.length(link_value(link)), 81);
    EXPECT_EQ(reader.lines(link_value(link)), (Lines{"Call the supplier"}));
    EXPECT_EQ(reader.count(), 1);
    EXPECT_EQ(owner[4], 0);  // nothing around the link changed
    EXPECT_EQ(owner[9], 0);
}

TEST_F(MemoEditor, LeavingWithoutAChangeWritesNothing) {
    // Moving around is not a change; neither F10 nor Esc writes or asks.
    const std::vector<std::vector<int>> scripts = {
        {KEY_F10},
        {KEY_ESC},
        {KEY_DOWN, KEY_RIGHT, KEY_END, KEY_PGDN, KEY_CTRL_PGDN, KEY_HOME, KEY_LEFT, KEY_CTRL_W,
         KEY_F10},
    };
    // This unrelated record gives a stray update or delete something to damage, and it is the one
    // record counted while the link is zero.
    const uint32_t other = reader.store({"other"});
    for (const auto& script : scripts) {
        set_link(link, 0);
        keys(script);
        // F10 on an unchanged text reports KEY_ESC, so a caller can take KEY_F10 to mean that a
        // memorandum was saved.
        EXPECT_EQ(memo_edit(link), KEY_ESC);
        EXPECT_EQ(link_value(link), 0u);
        EXPECT_EQ(reader.count(), 1);

        const uint32_t pos = given({"kept", "as is"});
        keys(script);
        EXPECT_EQ(memo_edit(link), KEY_ESC);
        EXPECT_EQ(link_value(link), pos);
        EXPECT_EQ(reader.lines(pos), (Lines{"kept", "as is"}));
        EXPECT_EQ(reader.count(), 2);
        // Brings the file back to the one unrelated record, so that the count of 1 holds again in
        // the next round. The link keeps the old position, hence the reset to zero at the top of
        // the loop.
        memo_delete(link);
    }
    EXPECT_EQ(reader.lines(other), (Lines{"other"}));
}

TEST_F(MemoEditor, EscThenContinueLeavesTheStoredMemorandum) {
    const uint32_t pos = given({"old text"});
    keys({KEY_END, '!', '!', KEY_ESC});
    headless_then([] {
        const std::string screen = headless_screen();
        EXPECT_NE(screen.find("Verify"), std::string::npos);
        EXPECT_NE(screen.find("Memo data has been changed. Save it?"), std::string::npos);
        EXPECT_NE(screen.find("SAVE"), std::string::npos);
    });
    // The letter picks the button that leaves without saving, so the two exclamation marks are
    // dropped and the result is KEY_ESC.
    headless_keys({'c'});
    EXPECT_EQ(memo_edit(link), KEY_ESC);
    EXPECT_EQ(link_value(link), pos);
    EXPECT_EQ(reader.lines(pos), (Lines{"old text"}));
}

TEST_F(MemoEditor, EscThenAbortOrEscGoesBackToTheChangedText) {
    const uint32_t pos = given({"old"});
    keys({KEY_END, 'X', KEY_ESC, KEY_ESC});  // Esc in the question: back to editing
    headless_then([] { EXPECT_EQ(view_row(0), "oldX"); });
    keys({KEY_ESC, 'a'});
    headless_then([] { EXPECT_EQ(view_row(0), "oldX"); });
    // Y lands directly after X, which shows that the cursor, like the text, came through both
    // questions unchanged.
    keys({'Y', KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_F10);
    EXPECT_EQ(link_value(link), pos);  // the same record, rewritten
    EXPECT_EQ(reader.lines(pos), (Lines{"oldXY"}));
    EXPECT_EQ(reader.count(), 1);
}

TEST_F(MemoEditor, EscThenSaveSavesAsF10Does) {
    headless_type("new note");
    keys({KEY_ESC, KEY_ENTER});  // SAVE is the first button
    EXPECT_EQ(memo_edit(link), KEY_F10);
    EXPECT_EQ(reader.lines(link_value(link)), (Lines{"new note"}));
}

TEST_F(MemoEditor, EditingKeys) {
    // 70 characters leave room for 10, so joining a 16-character line moves "0123456789" up and
    // leaves "abcdef" below.
    const std::string s70 = letters(70);
    // 78 characters leave room for 2, so of "xyz" the first two move up and "z" stays on its own
    // line.
    const std::string s78 = letters(78);
    struct Case {
        const char* what;
        Lines before;
        // Keys are pressed from the start of the first line. In the case that keeps the column,
        // End goes to 6, Down stays at 6 and '!' pads "xy" with four blanks; the cursor is then at
        // 7, so after Ctrl-E the '?' lands one blank beyond "abcdef".
        std::vector<int> keys;
        // Nonzero turns Insert on. It decides cases such as Ctrl-Backspace: at column 2 of
        // "abcdef" it leaves "cdef", and in overwrite mode the X then replaces the c, giving
        // "Xdef".
        int insert;
        // The lines as stored, with trailing blanks gone. {""} is a record of one empty line,
        // which differs from the empty list that reader.lines gives for a missing record; deleting
        // the last text still leaves one line.
        Lines after;
    } cases[] = {
        {"Enter splits and moves",
         {"HelloWorld"},
         std::vector<int>{KEY_END} + times(KEY_LEFT, 5) + std::vector<int>{KEY_ENTER, '+'},
         1,
         {"Hello", "+World"}},
        {"Ctrl-N splits and stays",
         {"HelloWorld"},
         std::vector<int>{KEY_END} + times(KEY_LEFT, 5) + std::vector<int>{KEY_CTRL_N, '+'},
         1,
         {"Hello+", "World"}},
        {"Enter at the end", {"abc", "z"}, {KEY_END, KEY_ENTER, 'd'}, 0, {"abc", "d", "z"}},
        {"Enter past the end",
         {"abc"},
         times(KEY_RIGHT, 6) + std::vector<int>{KEY_ENTER},
         0,
         {"abc", ""}},
        {"Backspace joins what fits",
         {s70, "0123456789abcdef"},
         {KEY_DOWN, KEY_BACKSPACE},
         0,
         {s70 + "0123456789", "abcdef"}},
        {"Backspace joins all",
         {"abc", "def", "ghi"},
         {KEY_DOWN, KEY_BACKSPACE},
         0,
         {"abcdef", "ghi"}},
        {"Backspace joins and trims", {"abc  ", "   "}, {KEY_DOWN, KEY_BACKSPACE}, 0, {"abc"}},
        {"Backspace at the very start", {"abc", "def"}, {KEY_BACKSPACE}, 0, {"abc", "def"}},
        {"Backspace deletes left",
         {"abcdef"},
         {KEY_RIGHT, KEY_RIGHT, KEY_BACKSPACE, 'X'},
         1,
         {"aXcdef"}},
        {"Del deletes here", {"abcd"}, {KEY_RIGHT, KEY_DEL}, 0, {"acd"}},
        {"Ctrl-G deletes here", {"abcd"}, {KEY_CTRL_G}, 0, {"bcd"}},
        {"Del past the end pads and joins",
         {"ab", "cd"},
         times(KEY_RIGHT, 4) + std::vector<int>{KEY_DEL},
         0,
         {"ab  cd"}},
        {"Del at the end joins what fits", {s78, "xyz"}, {KEY_END, KEY_DEL}, 0, {s78 + "xy", "z"}},
        {"Del at the end of the last line", {"ab"}, {KEY_END, KEY_DEL}, 0, {"ab"}},
        {"Ctrl-T deletes to the end", {"abcdef"}, {KEY_RIGHT, KEY_RIGHT, KEY_CTRL_T}, 0, {"ab"}},
        {"Ctrl-T trims", {"ab  cd"}, times(KEY_RIGHT, 3) + std::vector<int>{KEY_CTRL_T}, 0, {"ab"}},
        {"Ctrl-Backspace deletes to the start",
         {"abcdef"},
         {KEY_RIGHT, KEY_RIGHT, KEY_CTRL_BACKSPACE, 'X'},
         0,
         {"Xdef"}},
        {"Ctrl-Backspace past the end",
         {"abc"},
         times(KEY_RIGHT, 5) + std::vector<int>{KEY_CTRL_BACKSPACE},
         0,
         {""}},
        {"Ctrl-Y removes a line", {"a", "b", "c"}, {KEY_DOWN, KEY_CTRL_Y, 'X'}, 0, {"a", "X"}},
        {"Ctrl-Y empties the last line", {"a", "b"}, {KEY_DOWN, KEY_END, KEY_CTRL_Y}, 0, {"a", ""}},
        {"Ctrl-Y empties the only line", {"abc"}, {KEY_CTRL_Y}, 0, {""}},
        {"Overwrite", {"abcdef"}, {KEY_CTRL_D, 'X', 'Y'}, 0, {"aXYdef"}},
        {"Insert", {"abcdef"}, {KEY_RIGHT, 'X', 'Y'}, 1, {"aXYbcdef"}},
        {"Typing past the end pads",
         {"ab"},
         times(KEY_RIGHT, 5) + std::vector<int>{'Z'},
         0,
         {"ab   Z"}},
        {"A blank past the end adds nothing",
         {"ab"},
         times(KEY_RIGHT, 4) + std::vector<int>{' '},
         1,
         {"ab"}},
        {"Bytes from 0x80 up are characters", {""}, {0x80, 0xFF}, 0, {"\x80\xFF"}},
        {"Up and Down keep the column",
         {"abcdef", "xy"},
         {KEY_END, KEY_DOWN, '!', KEY_CTRL_E, '?'},
         0,
         {"abcdef ?", "xy    !"}},
        {"Ctrl-PgUp and Ctrl-PgDn",
         {"abc", "de"},
         {KEY_CTRL_PGDN, '1', KEY_CTRL_PGUP, '2'},
         1,
         {"2abc", "de1"}},
        {"Ctrl-S and Home", {"abc"}, {KEY_END, KEY_CTRL_S, '1', KEY_HOME, '2'}, 1, {"2ab1c"}},
    };
    for (const Case& c : cases) {
        const uint32_t pos = given(c.before);
        // Set afresh for each case, so that no case depends on the mode of the one before.
        kbd_flags = c.insert ? KF_INSERT : 0;
        keys(c.keys + std::vector<int>{KEY_F10});
        // KEY_F10 is expected even where before and after are equal, as with Backspace at the very
        // start: pressing an editing key counts as a change, whether or not the text ends up
        // different.
        EXPECT_EQ(memo_edit(link), KEY_F10) << c.what;
        EXPECT_EQ(link_value(link), pos) << c.what;
        EXPECT_EQ(reader.lines(pos), c.after) << c.what;
    }
}

TEST_F(MemoEditor, BackspaceAfterSeventyCharactersMovesTenUp) {
    const std::string s70 = letters(70);
    given({s70, "0123456789abcdef"});
    keys({KEY_DOWN, KEY_BACKSPACE});
    // Capturing by reference works because the check runs inside memo_edit below, while s70 is
    // still alive.
    headless_then([&] {
        // The cursor sits where the lines met, at column 70: the view has
        // scrolled so that it is in the last shown column.
        EXPECT_EQ(headless_cursor_col(), 20 + 37);
        EXPECT_EQ(headless_cursor_row(), 9);
        // The cursor at column 70 is in the last of 38 shown columns, so the first one shown is 70
        // - 37 = 33.
        EXPECT_EQ(view_row(0), (s70 + "0123456789").substr(33, 38));
        EXPECT_EQ(view_row(1), "");  // "abcdef" lies left of the view
    });
    // Home takes the cursor to column 0 and the view follows, which brings the short second line
    // back into sight.
    keys({KEY_HOME});
    headless_then([] { EXPECT_EQ(view_row(1), "abcdef"); });
    keys({KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_F10);
    EXPECT_EQ(reader.lines(link_value(link)), (Lines{s70 + "0123456789", "abcdef"}));
}

TEST_F(MemoEditor, FiftyLinesAtMost) {
    Lines full;
    for (int k = 0; k < 50; ++k) full.push_back("L" + std::to_string(k));
    const uint32_t pos = given(full);
    // Enter and Ctrl-N do nothing, neither at the end nor in the middle.
    keys({KEY_CTRL_PGDN, KEY_ENTER, KEY_CTRL_N, '!', KEY_CTRL_PGUP, KEY_RIGHT, KEY_ENTER, '#',
          KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_F10);
    Lines expect = full;
    // Overwrite mode: Right moves to column 1, Enter is refused, and '#' replaces the 0 of "L0".
    // On the last line '!' goes after the text, because Ctrl-PgDn leaves the cursor at its end.
    expect[0] = "L#";
    expect[49] = "L49!";
    EXPECT_EQ(reader.lines(pos), expect);

    // Sixty times Enter on a new memorandum makes fifty lines.
    set_link(link, 0);
    keys(times(KEY_ENTER, 60) + text("last") + std::vector<int>{KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_F10);
    // 50 lines of 81 bytes.
    EXPECT_EQ(reader.length(link_value(link)), 4050);
    EXPECT_EQ(reader.lines(link_value(link)).back(), "last");
}

TEST_F(MemoEditor, EightyColumnsAtMost) {
    const std::string s80 = letters(80);
    set_link(link, 0);
    keys(text(s80));
    headless_then([] { EXPECT_EQ(headless_bells(), 0); });
    keys({'X'});
    headless_then([] { EXPECT_EQ(headless_bells(), 1); });
    keys({KEY_RIGHT, KEY_F10});  // Right stops at column 80 too
    EXPECT_EQ(memo_edit(link), KEY_F10);
    EXPECT_EQ(reader.lines(link_value(link)), (Lines{s80}));

    // With Insert on, a character inserted in the middle pushes the 80th out;
    // in overwrite, column 79 still takes one.
    kbd_flags = KF_INSERT;
    keys(times(KEY_RIGHT, 10) + std::vector<int>{'#', KEY_END, 'Y'});
    // The count runs on from the first edit: one beep for the X there and one for the Y here.
    // Neither Right at column 80 nor the insertion that pushes a character out adds to it.
    headless_then([] { EXPECT_EQ(headless_bells(), 2); });
    keys({KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_F10);
    // 10 + 1 + 69 characters make 80 again; the last letter of s80 is the one lost.
    EXPECT_EQ(reader.lines(link_value(link)),
              (Lines{s80.substr(0, 10) + "#" + s80.substr(10, 69)}));
    kbd_flags = 0;
    // End stands at column 80, behind the text, so one Left is needed to reach the last character,
    // which '@' replaces.
    keys({KEY_END, KEY_LEFT, '@', KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_F10);
    EXPECT_EQ(reader.lines(link_value(link)),
              (Lines{s80.substr(0, 10) + "#" + s80.substr(10, 68) + "@"}));
}

TEST_F(MemoEditor, TheViewScrollsSidewaysWithTheCursor) {
    const std::string s45 = letters(45);
    keys(text(s45));
    headless_then([&] {
        // After 45 characters the cursor is at column 45 and the view begins at 45 - 37 = 8. That
        // leaves 37 letters to show, with the cursor on the blank after them.
        EXPECT_EQ(view_row(0), s45.substr(8));
        EXPECT_EQ(headless_cursor_col(), 20 + 37);
    });
    keys({KEY_HOME});
    headless_then([&] {
        EXPECT_EQ(view_row(0), s45.substr(0, 38));
        EXPECT_EQ(headless_cursor_col(), 20);
    });
    keys(times(KEY_RIGHT, 38));
    headless_then([&] {
        EXPECT_EQ(view_row(0), s45.substr(1, 38));
        EXPECT_EQ(headless_cursor_col(), 20 + 37);
    });
    // From column 38 this reaches column 1, the first one shown, so the view must not move yet;
    // the next Left scrolls it.
    keys(times(KEY_LEFT, 37));
    headless_then([&] { EXPECT_EQ(view_row(0), s45.substr(1, 38)); });
    keys({KEY_LEFT});
    headless_then([&] { EXPECT_EQ(view_row(0), s45.substr(0, 38)); });
    keys({KEY_ESC, 'c'});
    EXPECT_EQ(memo_edit(link), KEY_ESC);
    EXPECT_EQ(reader.count(), 0);
}

TEST_F(MemoEditor, TheViewScrollsUpAndDownWithTheCursor) {
    Lines twenty;
    for (int k = 0; k < 20; ++k) twenty.push_back("L" + std::to_string(k));
    given(twenty);
    struct Case {
        std::vector<int> keys;
        int top;   // first line shown
        int line;  // the cursor's line
    } cases[] = {
        {times(KEY_DOWN, 6), 0, 6},
        {times(KEY_DOWN, 7), 1, 7},  // the 8th row shows the line below the cursor
        {times(KEY_DOWN, 30), 13, 19},
        {{KEY_CTRL_PGDN}, 13, 19},
        {{KEY_CTRL_PGDN, KEY_CTRL_HOME}, 13, 13},
        {{KEY_CTRL_PGDN, KEY_UP, KEY_UP}, 13, 17},
        {std::vector<int>{KEY_CTRL_PGDN} + times(KEY_CTRL_E, 7), 12, 12},
        {{KEY_CTRL_END}, 0, 6},
        {{KEY_PGDN}, 7, 7},
        {{KEY_CTRL_C, KEY_CTRL_C}, 14, 14},
        {{KEY_PGDN, KEY_PGDN, KEY_PGDN}, 14, 19},
        {{KEY_PGDN, KEY_PGUP}, 0, 0},
        {{KEY_PGDN, KEY_DOWN, KEY_CTRL_R}, 0, 1},
        {{KEY_DOWN, KEY_DOWN, KEY_PGUP}, 0, 0},
        {{KEY_CTRL_Z}, 1, 1},
        {{KEY_CTRL_Z, KEY_CTRL_W}, 0, 1},
        {std::vector<int>{KEY_CTRL_X, KEY_CTRL_X} + times(KEY_CTRL_Z, 20), 13, 13},
        {std::vector<int>{KEY_CTRL_PGDN, KEY_CTRL_Z}, 13, 19},
        {times(KEY_DOWN, 7) + std::vector<int>{KEY_CTRL_W}, 0, 6},
        {times(KEY_DOWN, 6) + std::vector<int>{KEY_CTRL_W}, 0, 6},
        {{KEY_CTRL_PGDN, KEY_CTRL_PGUP}, 0, 0},
    };
    for (const Case& c : cases) {
        keys(c.keys);
        headless_then([c] {
            EXPECT_EQ(view_row(0), "L" + std::to_string(c.top)) << c.top << "/" << c.line;
            EXPECT_EQ(headless_cursor_row(), 9 + c.line - c.top) << c.top << "/" << c.line;
            const int below = c.top + 7;
            EXPECT_EQ(view_row(7), below < 20 ? "L" + std::to_string(below) : "");
        });
        // Moving is no change, so Esc leaves without a question, and the next case starts again at
        // the first line.
        keys({KEY_ESC});
        EXPECT_EQ(memo_edit(link), KEY_ESC);
    }
}

TEST_F(MemoEditor, OtherKeysBeepAndChangeNothing) {
    const uint32_t pos = given({"abc"});
    keys({KEY_TAB, KEY_F2, KEY_ALT_P, KEY_CTRL_A});
    headless_then([] { EXPECT_EQ(headless_bells(), 4); });
    keys({KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_ESC);
    EXPECT_EQ(reader.lines(pos), (Lines{"abc"}));
}

TEST_F(MemoEditor, AFailedReadStartsEmptyAndSavesAsANewRecord) {
    // The link names a record that is gone; MEMO.DAT's current record is
    // another owner's memorandum, which must not be overwritten.
    const uint32_t other = reader.store({"someone else"});
    uint8_t other_link[4];
    set_link(other_link, other);
    // Makes the other owner's memorandum the current record of memo_file and leaves its text in
    // memo_text, the state in which a careless save would do damage.
    ASSERT_EQ(memo_read(other_link), 1);
    set_link(link, other + 1000);
    headless_then([] {
        EXPECT_NE(headless_screen().find("BTRIEVE error on status 43."), std::string::npos);
    });
    keys({KEY_ENTER});
    // An empty row shows that the text left by the earlier read is gone as well.
    headless_then([] { EXPECT_EQ(view_row(0), ""); });
    keys(text("mine") + std::vector<int>{KEY_F10});
    EXPECT_EQ(memo_edit(link), KEY_F10);
    const uint32_t mine = link_value(link);
    // An update would have rewritten the current record, which is the other owner's; a position of
    // its own proves that the save was an insertion.
    EXPECT_NE(mine, other);
    EXPECT_NE(mine, other + 1000);
    EXPECT_EQ(reader.lines(mine), (Lines{"mine"}));
    EXPECT_EQ(reader.lines(other), (Lines{"someone else"}));
}

TEST_F(MemoEditor, ClosingRestoresTheScreenAndTheCursor) {
    cursor_set(5, 20);
    std::string before = headless_screen();
    headless_type("x");
    keys({KEY_ESC, 'c'});
    EXPECT_EQ(memo_edit(link), KEY_ESC);
    EXPECT_EQ(headless_screen(), before);
    // The cursor comes back as one number, the row in the high byte and the column in the low one.
    EXPECT_EQ(cursor_get(), 20 * 256 + 5);
}
