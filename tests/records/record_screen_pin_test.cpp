// The record screen as a user meets it where a slip in its code would not
// show otherwise: a failed Delete inside its transaction, the data length
// after a failed move, another process writing while the screen waits,
// which record follows a Delete, and a failed move right after a save.
#include <signal.h>
#include <sys/wait.h>

#include "record_screen_fixture.h"

using namespace rs_test;

namespace {

// Another process inserting a record of TEST.DAT: 0 when it went through
// within a few seconds.
int other_process_inserts(const char* code) {
    pid_t child = fork();
    if (child == 0) {
        alarm(10);  // a lock still held by the screen would keep it waiting
        Probe p("TEST.DAT");
        std::memset(p.buf, 0, TR_LEN);
        std::strcpy(reinterpret_cast<char*>(p.buf), code);
        p.len = TR_LEN;
        _exit(btrieve_call(B_INSERT, p.f.pos_block, p.buf, &p.len, p.key, 0) == 0 ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string stored_name(const char* code) {
    Probe p("TEST.DAT");
    std::memset(p.key, 0, sizeof p.key);
    std::strcpy(p.key, code);
    if (p.call(B_GET_EQUAL) != 0) return "(none)";
    return reinterpret_cast<TestRecord*>(p.buf)->name;
}

}  // namespace

// The record goes from under the Delete (another position block takes it
// inside the same transaction): the Delete fails, and its transaction must
// be over, or every later save would fail.
TEST(RecordScreenPin, FailedDeleteInsideItsTransactionLetsTheNextSaveCommit) {
    start();
    put("A001", "Alpha", "1");
    save_in_transaction = 1;
    before_hook = [](int command) {
        if (command != RS_DELETE) return 1;
        Probe p("TEST.DAT");
        EXPECT_EQ(p.call(B_GET_FIRST), 0);
        EXPECT_EQ(p.call(B_DELETE), 0);
        return 1;
    };
    headless_keys({'D', KEY_ENTER});
    expect_box("Blank database file.");
    headless_keys({'A'});
    headless_type("B002");
    headless_keys({KEY_ENTER});
    headless_type("Beta");
    headless_keys({KEY_F10, 'E'});
    run();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(codes(), std::vector<std::string>({"A001", "B002"}));
}

TEST(RecordScreenPin, UpdateAfterAFailedMoveSavesTheRecordOnScreen) {
    start();
    put("A001", "Alpha", "1");
    for (int move : {'N', 'P'}) {
        headless_keys({move});
        expect_box(move == 'N' ? "No more next record." : "No more previous record.");
        headless_keys({'U', KEY_ENTER, KEY_CTRL_Y});
        headless_type(move == 'N' ? "Next" : "Previous");
        headless_keys({KEY_F10});
    }
    headless_keys({'E'});
    run();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(stored_name("A001"), "Previous");
    EXPECT_EQ(count_records("TEST.DAT"), 1);
}

// While the bar waits for a key after the screen has read records, nothing
// of the file stays locked.
TEST(RecordScreenPin, AnotherProcessWritesWhileTheScreenWaitsForAKey) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    headless_keys({'N'});
    headless_then([] { EXPECT_EQ(other_process_inserts("C003"), 0); });
    headless_keys({'B'});
    headless_then([] {
        EXPECT_EQ(shown_code(), "C003    ");
        EXPECT_EQ(other_process_inserts("D004"), 0);
    });
    headless_keys({'E'});
    run();
    EXPECT_EQ(count_records("TEST.DAT"), 4);
}

TEST(RecordScreenPin, DeleteShowsTheFollowingRecordOrTheOneBeforeTheLast) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    put("C003", "Gamma", "3");
    headless_keys({'N', 'D', KEY_ENTER});  // B002, in the middle
    headless_then([] { EXPECT_EQ(shown_code(), "C003    "); });
    headless_keys({'D', KEY_ENTER});  // C003, the last
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
}

// ^PgUp right after an Append saved the record: the read of the first
// record fails (here its key path is refused once), the saved record stays
// in edit, and a further change updates it rather than inserting it again.
TEST(RecordScreenPin, ChangeAfterAFailedMoveFromASavedAppendUpdatesIt) {
    start();
    static ViewDesc own = view;
    own.field_check = [](void*, int*, void*, int*) {
        test_file.key_num = 0;  // the refusal was once only
        return true;
    };
    after_hook = [](int command) {
        if (command == RS_APPEND) test_file.key_num = 9;  // no such key: Get First fails
    };
    headless_keys({'A'});
    headless_type("A001");
    headless_keys({KEY_ENTER});
    headless_type("Alpha");
    headless_keys({KEY_CTRL_PGUP});
    expect_box("Blank database file.");
    headless_keys({KEY_ENTER, KEY_CTRL_Y});
    headless_type("Changed");
    headless_keys({KEY_F10, 'E'});
    record_screen(&view_file, &own, nullptr);
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
    EXPECT_EQ(stored_name("A001"), "Changed");
}

// The same failed move: the saved record is now the one being updated, so
// the screen hears of the Update before it is saved again (a document takes
// its old image there, and would otherwise reverse the wrong one).
TEST(RecordScreenPin, AFailedMoveFromASavedAppendAnnouncesTheUpdate) {
    start();
    static ViewDesc own = view;
    own.field_check = [](void*, int*, void*, int*) {
        test_file.key_num = 0;
        return true;
    };
    after_hook = [](int command) {
        if (command == RS_APPEND) test_file.key_num = 9;  // no such key: Get First fails
    };
    static std::vector<int> announced;
    before_hook = [](int command) {
        announced.push_back(command);
        return 1;
    };
    headless_keys({'A'});
    headless_type("A001");
    headless_keys({KEY_ENTER});
    headless_type("Alpha");
    headless_keys({KEY_CTRL_PGUP});
    expect_box("Blank database file.");
    headless_keys({KEY_ENTER, KEY_CTRL_Y});
    headless_type("Changed");
    headless_keys({KEY_F10, 'E'});
    record_screen(&view_file, &own, nullptr);
    EXPECT_EQ(announced, std::vector<int>({RS_APPEND, RS_UPDATE}));
    EXPECT_EQ(stored_name("A001"), "Changed");
}
