// Record screen scenarios: the command bar, navigation, Append, Update and
// Delete on TEST.DAT.
#include "record_screen_fixture.h"

using namespace rs_test;

namespace {

// Types a value into the field being edited and goes on with Enter.
void type_field(const char* text) {
    // Both calls only queue input. The script is built first and consumed later, when run() starts
    // the screen and it waits for keys.
    headless_type(text);
    headless_keys({KEY_ENTER});
}

}  // namespace

TEST(RecordScreen, BarShowsElevenCommandsOnRowZero) {
    start();
    // The check is queued among the keys and runs inside run() at that point of the script, so it
    // sees the screen as it stands before 'E' is taken.
    headless_then([] {
        EXPECT_EQ(
            headless_row(0, 0, 80),
            " Append  Delete  Update  Next  Previous  Top  Bottom  Search  Order  View  Exit ");
        // Append is current: highlighted with its description on the status line.
        EXPECT_EQ(headless_attr(1, 0), 0x04);
        // headless_attr takes column then row, while headless_row takes row, column and width.
        // Column 1 is the hot letter of Append and column 2 the rest of the highlighted word,
        // hence the two attributes.
        EXPECT_EQ(headless_attr(2, 0), 0x03);
        EXPECT_EQ(headless_row(24, 0, 36), "Append a new record to database file");
        EXPECT_EQ(headless_attr(9, 0), 0x34);  // hot letter of Delete
    });
    headless_keys({'E'});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(draws, 1);
    // Showing the first record on entry is reported as RS_NEXT, even on an empty file. Exit adds
    // no call of its own.
    EXPECT_EQ(after_calls, std::vector<int>({RS_NEXT}));
}

TEST(RecordScreen, DisabledCommandIsSkipped) {
    start();
    put("A001", "Alpha", "1");
    // This changes the shared command table and is not undone. It cannot disturb other scenarios
    // because each one runs in its own process.
    view_commands[RS_APPEND].enabled = 0;
    view_commands[RS_DELETE].enabled = 0;
    headless_then([] {
        // The current entry moves on to Update; Append and Delete show no hot letter.
        EXPECT_EQ(headless_attr(17, 0), 0x04);
        EXPECT_EQ(headless_attr(1, 0), 0x30);
    });
    headless_keys({'a'});  // refused with a beep
    headless_keys({'E'});
    // Nothing has run yet, so this is the count before the script. The difference after run() is
    // the single beep for 'a'.
    int bells = headless_bells();
    run();
    EXPECT_EQ(headless_bells(), bells + 1);
    EXPECT_EQ(before_calls, std::vector<int>());
}

TEST(RecordScreen, AppendOnEmptyFileThenBlankRecordFollows) {
    start();
    headless_keys({'A'});
    type_field("A001");
    type_field("Alpha");
    type_field("125");
    headless_keys({KEY_ENTER});  // past the memo field: saved
    headless_then([] {
        EXPECT_EQ(count_records("TEST.DAT"), 1);
        EXPECT_EQ(shown_code(), "        ");  // the next blank record
    });
    // Esc abandons the second blank record, and the one just saved comes back on screen.
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
    // The before callback hears RS_APPEND for each blank record offered, so twice, although the
    // second is abandoned. The after callback hears it once, for the one save; its last RS_VIEW is
    // the return to A001 after Esc.
    EXPECT_EQ(before_calls, std::vector<int>({RS_APPEND, RS_APPEND}));
    EXPECT_EQ(after_calls, std::vector<int>({RS_NEXT, RS_NEXT, RS_APPEND, RS_NEXT, RS_VIEW}));
    Probe p("TEST.DAT");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    const TestRecord* r = reinterpret_cast<TestRecord*>(p.buf);
    EXPECT_STREQ(r->name, "Alpha");
    // The amount is stored as text, so it is compared as a number and does not depend on how the
    // text is padded or how many decimals it has.
    EXPECT_DOUBLE_EQ(std::strtod(r->amount, nullptr), 125.0);
}

TEST(RecordScreen, AppendTwoRecordsInOneCommand) {
    start();
    headless_keys({'A'});
    type_field("B002");
    headless_keys({KEY_F10});  // saves and ends the command at once
    // F10 left no blank record open, so Append must be chosen again. Had one been open, this 'A'
    // would have gone into its code field.
    headless_keys({'A'});
    type_field("C003");
    headless_keys({KEY_PGDN});  // saves, and a blank record follows
    type_field("A001");
    headless_keys({KEY_PGDN});
    headless_keys({KEY_ESC});
    // A001 was saved last and is the record shown again, although it comes first in key order.
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'E'});
    run();
    // The records were entered as B002, C003, A001; codes() walks key 0 and so returns them sorted
    // by code.
    EXPECT_EQ(codes(), std::vector<std::string>({"A001", "B002", "C003"}));
}

TEST(RecordScreen, EscOnBlankRecordSavesNothingAndPreviousRecordIsBack) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    headless_keys({'N'});
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({'A'});
    headless_then([] { EXPECT_EQ(shown_code(), "        "); });
    headless_keys({KEY_ESC});
    headless_then([] {
        EXPECT_EQ(shown_code(), "B002    ");
        EXPECT_EQ(headless_row(6, 20, 10), "Beta      ");
    });
    headless_keys({'N'});  // the file is still on B002
    // The box proves the file position as well as the display: from A001, Next would have moved to
    // B002 without any message.
    expect_box("No more next record.");
    headless_keys({'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001", "B002"}));
}

TEST(RecordScreen, UpdateOrDeleteOnEmptyFileShowsBlankFile) {
    start();
    headless_keys({'U'});
    expect_box("Blank database file.");
    headless_keys({'D'});
    // Delete asks for confirmation before it finds that there is no record, whereas Update reports
    // the blank file straight away.
    headless_then([] { EXPECT_TRUE(on_screen("Do you really want to erase current record?")); });
    headless_keys({KEY_ENTER});  // DELETE
    expect_box("Blank database file.");
    headless_keys({'E'});
    run();
    EXPECT_EQ(before_calls, std::vector<int>({RS_UPDATE, RS_DELETE}));
}

TEST(RecordScreen, NavigationAtTheEndsKeepsTheRecord) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    headless_keys({'P'});
    expect_box("No more previous record.");
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'B'});
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({'N'});
    expect_box("No more next record.");
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({'P'});
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    // The lower-case letter chooses Next just as the capital does.
    headless_keys({'T', 'n'});
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    // Esc at the bar leaves the screen, as Exit does.
    headless_keys({KEY_ESC});
    run();
    // Moves that fail are reported too. After the RS_NEXT of the first display, the six commands
    // P, B, N, P, T, n give one entry each, though the first P and the first N only brought up a
    // box.
    EXPECT_EQ(after_calls, std::vector<int>({RS_NEXT, RS_PREVIOUS, RS_BOTTOM, RS_NEXT, RS_PREVIOUS,
                                             RS_TOP, RS_NEXT}));
}

TEST(RecordScreen, TopAndBottomOnEmptyFile) {
    start();
    headless_keys({'T'});
    expect_box("Blank database file.");
    headless_keys({'B'});
    expect_box("Blank database file.");
    // On an empty file Next gives its usual end-of-file message, not the blank-file one that Top
    // and Bottom give.
    headless_keys({'N'});
    expect_box("No more next record.");
    headless_keys({'E'});
    run();
}

// By name the records run D004 (Alpha), B002 (Mid), C003 (Mid), A001 (Zed), so the walk below
// differs from code order at both ends.
TEST(RecordScreen, OrderByDuplicateKeyThenNextWalksThatOrder) {
    start();
    put("A001", "Zed", "1");
    put("B002", "Mid", "2");
    put("C003", "Mid", "3");
    put("D004", "Alpha", "4");
    headless_keys({'N'});  // B002 by code
    headless_keys({'O'});
    headless_then([] { EXPECT_TRUE(on_screen(" Name")); });
    headless_keys({KEY_DOWN, KEY_ENTER});
    // Changing the order keeps the current record; the next move starts from B002 in the new
    // order.
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({'N'});
    headless_then(
        [] { EXPECT_EQ(shown_code(), "C003    "); });  // its duplicate, in insertion order
    headless_keys({'N'});
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'N'});
    expect_box("No more next record.");
    headless_keys({'T'});
    headless_then([] { EXPECT_EQ(shown_code(), "D004    "); });
    headless_keys({'E'});
    run();
    // Key numbers count from 0, so 1 is the name key.
    EXPECT_EQ(test_file.key_num, 1);
}

TEST(RecordScreen, SearchReadsTheNearestRecordAtOrAfterTheKey) {
    start();
    put("A001", "Zed", "1");
    put("B002", "Mid", "2");
    put("C003", "Mid", "3");
    headless_keys({'S', KEY_ENTER});  // by Code
    headless_then([] {
        EXPECT_TRUE(on_screen("Enter data"));
        // The code field has moved into the window, cleared; the form's
        // field shows the record still.
        EXPECT_EQ(shown_code(), "A001    ") << headless_screen();
    });
    // No code equals "B", so the search settles on B002, the first code after it. "Z" lies beyond
    // C003 and finds nothing, which leaves B002 on screen.
    type_field("B");
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({'S', KEY_ENTER});
    type_field("Z");
    expect_box("No close-match found.");
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({'S', KEY_DOWN, KEY_ENTER});  // by Name
    type_field("N");
    headless_then(
        [] { EXPECT_EQ(shown_code(), "A001    "); });   // "Zed" is the first at or after "N"
    headless_keys({'S', KEY_ENTER, KEY_ESC, KEY_ESC});  // Esc in the window, then in the list
    headless_keys({'E'});
    run();
    // Search borrows the field's own descriptor for its window, so position and data pointer must
    // be restored, also when the window is left with Esc. Otherwise the form would go on editing
    // in the wrong place.
    EXPECT_EQ(f_code.row, 5);  // the descriptors are back in place
    EXPECT_EQ(f_code.col, 20);
    EXPECT_EQ(f_code.data, static_cast<void*>(rec.code));
}

TEST(RecordScreen, UpdateChangesTheRecordOnF10) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    // Enter passes the code unchanged, and Ctrl-Y empties the name so that nothing of the old text
    // can remain behind the new.
    headless_keys({'U', KEY_ENTER, KEY_CTRL_Y});
    headless_type("Gamma");
    headless_keys({KEY_F10});
    headless_then([] { EXPECT_EQ(headless_row(6, 20, 10), "Gamma     "); });
    headless_keys({'E'});
    run();
    Probe p("TEST.DAT");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    EXPECT_STREQ(reinterpret_cast<TestRecord*>(p.buf)->name, "Gamma");
    EXPECT_EQ(codes(), std::vector<std::string>({"A001", "B002"}));
}

// A record a file held with bytes behind a NUL is saved clean, also in the
// fields that were not edited: "Alpha" is one key, whatever it was before.
TEST(RecordScreen, SaveWritesEveryTextAndNumberClean) {
    start();
    {
        Probe p("TEST.DAT");
        TestRecord r{};
        // The copy takes all 9 bytes of the code: "A001", a NUL, "old" and the closing NUL. The
        // record is inserted directly because put() uses strncpy, which stops at the first NUL and
        // would lose the bytes behind it.
        std::memcpy(r.code, "A001\0old", 9);
        std::memcpy(r.name, "Alpha\0Ltd", 10);
        std::memcpy(r.amount, "3\0.50", 6);
        std::memcpy(p.buf, &r, sizeof r);
        p.len = TR_LEN;
        ASSERT_EQ(btrieve_call(B_INSERT, p.f.pos_block, p.buf, &p.len, p.key, 0), 0);
    }
    // U starts Update and B overwrites the first character of A001.
    headless_type("UB");  // the code becomes B001; name and amount are not visited
    headless_keys({KEY_F10, 'E'});
    run();
    Probe p("TEST.DAT");
    ASSERT_EQ(p.call(B_GET_FIRST), 0);
    const TestRecord* r = reinterpret_cast<const TestRecord*>(p.buf);
    // The whole array is compared, since a C string comparison would stop at the first NUL and
    // miss leftover bytes. Here 4 characters and 5 NULs fill the 9 bytes.
    EXPECT_EQ(std::string(r->code, sizeof r->code), "B001" + std::string(5, '\0'));
    EXPECT_EQ(std::string(r->name, sizeof r->name), "Alpha" + std::string(6, '\0'));
    EXPECT_EQ(std::string(r->amount, sizeof r->amount), "3" + std::string(8, '\0'));
}

TEST(RecordScreen, UpdateMovesBetweenRecordsWithPgDnAndPgUp) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    put("C003", "Gamma", "3");
    headless_keys({'U', KEY_PGDN});
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({KEY_CTRL_PGDN});
    headless_then([] { EXPECT_EQ(shown_code(), "C003    "); });
    headless_keys({KEY_PGUP});
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({KEY_CTRL_PGUP});
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({KEY_PGUP});  // before the first record: the command ends there
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'E'});
    run();
    // One call for each record taken into edit: A001, B002, C003, B002, A001. The last PgUp
    // reaches no record and adds none.
    EXPECT_EQ(before_calls,
              std::vector<int>({RS_UPDATE, RS_UPDATE, RS_UPDATE, RS_UPDATE, RS_UPDATE}));
}

TEST(RecordScreen, AppendPastTheLastRecordStartsANewBlankOne) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    // An untouched blank record is left without being inserted, as the three codes at the end
    // confirm.
    headless_keys({'A', KEY_PGUP});  // nothing typed: back to the last record
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({KEY_PGUP});
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({KEY_PGDN, KEY_PGDN});  // past B002: a blank record again
    headless_then([] { EXPECT_EQ(shown_code(), "        "); });
    type_field("C003");
    headless_keys({KEY_F10, 'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001", "B002", "C003"}));
}

TEST(RecordScreen, FailedInsertEndsTheCommandAndTheRecordBefore) {
    start();
    put("A001", "Alpha", "1");
    headless_keys({'A'});
    type_field("A001");
    headless_keys({KEY_F10});
    // Status 5 is Btrieve's duplicate key error: the code key is unique and A001 is already
    // stored.
    expect_box("BTRIEVE error on status 5.");
    // The refused record had no name, so "Alpha" shows that the stored record is back on screen.
    headless_then([] { EXPECT_EQ(headless_row(6, 20, 10), "Alpha     "); });
    headless_keys({'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
}

TEST(RecordScreen, DeleteShowsTheNextRecordAndDeletesTheMemorandum) {
    start();
    uint32_t memo_pos = 0;
    {
        Probe m("MEMO.DAT");
        std::strcpy(reinterpret_cast<char*>(m.buf), "A note");
        m.len = MEMO_LINE_BYTES;
        ASSERT_EQ(btrieve_call(B_INSERT, m.f.pos_block, m.buf, &m.len, m.key, 0), 0);
        uint16_t n = 4;
        // Get Position on the same position block returns the 4-byte address of the memo just
        // inserted. It becomes the link in A001, by which Delete finds the memo.
        ASSERT_EQ(btrieve_call(B_GET_POSITION, m.f.pos_block, &memo_pos, &n, m.key, 0), 0);
    }
    put("A001", "Alpha", "1", memo_pos);
    put("B002", "Beta", "2");
    headless_keys({'D', KEY_ESC});  // not confirmed
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'D', KEY_ENTER});
    headless_then([] { EXPECT_EQ(shown_code(), "B002    "); });
    headless_keys({'D', KEY_ENTER});
    // With no record left after B002 or before it, the form goes blank.
    headless_then([] { EXPECT_EQ(shown_code(), "        "); });
    headless_keys({'E'});
    run();
    EXPECT_EQ(count_records("TEST.DAT"), 0);
    EXPECT_EQ(count_records("MEMO.DAT"), 0);
    // Three deletes were started but two reported: the callback is asked only after the user
    // confirms.
    EXPECT_EQ(before_calls, std::vector<int>({RS_DELETE, RS_DELETE}));
}

TEST(RecordScreen, RefusedCommandReturnsToTheBar) {
    start();
    put("A001", "Alpha", "1");
    before_hook = [](int) { return 0; };
    // Delete is refused even though it was confirmed. 'E' then ends the screen, which shows that
    // Update did not open the record, or the letter would have been typed into the code.
    headless_keys({'D', KEY_ENTER, 'U', 'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
    EXPECT_EQ(before_calls, std::vector<int>({RS_DELETE, RS_UPDATE}));
}

TEST(RecordScreen, OpenFailureEndsTheScreen) {
    start();
    // Only the file name differs from view_file, and start() creates no NONE.DAT. Status 12 is
    // Btrieve's file-not-found error.
    ViewFile missing = {"NONE.DAT", TR_LEN, &test_file, &keys, &query};
    expect_box("BTRIEVE error on status 12.");
    EXPECT_EQ(record_screen(&missing, &view, nullptr), 12);
    // The open fails before the form is drawn even once, and its status is what record_screen
    // returns.
    EXPECT_EQ(draws, 0);
}
