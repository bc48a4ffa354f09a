// Saves inside one transaction: the Insert or Update and the posting of the
// save step that follows it, or before_command and the Delete, are kept
// together or not at all.
#include <algorithm>

#include "platform/keys.h"
#include "record_screen_fixture.h"
#include "shell/message_box.h"

using namespace rs_test;

namespace {

// The module's second file, open while its screen runs.
struct SideOpen {
    SideOpen() {
        std::strcpy(side_key, "SIDE.DAT");
        EXPECT_EQ(db_call(B_OPEN, &side_file), 0);
    }
    ~SideOpen() { db_call(B_CLOSE, &side_file); }
};

int post_side(const char* text) {
    std::memset(side_rec, 0, sizeof side_rec);
    std::strncpy(side_rec, text, sizeof side_rec - 1);
    side_len = sizeof side_rec;
    return db_call_err(B_INSERT, &side_file);
}

// A posting that writes the second file and then fails.
int failing_post(int command) {
    if (command != RS_APPEND && command != RS_UPDATE && command != RS_DELETE) return 1;
    if (post_side("posted") != 0) return 0;
    error_box("Posting failed.");
    return 0;
}

int good_post(int command) {
    if (command != RS_APPEND && command != RS_UPDATE && command != RS_DELETE) return 1;
    return post_side("posted") == 0;
}

// The same, as the screen's save step.
bool failing_save(int command) { return failing_post(command) != 0; }
bool good_save(int command) { return good_post(command) != 0; }

void append_a001() {
    headless_keys({'A'});
    headless_type("A001");
    headless_keys({KEY_ENTER});
    headless_type("Alpha");
    headless_keys({KEY_F10});
}

}  // namespace

TEST(RecordScreenAtomic, FailedPostingLeavesNeitherWrite) {
    start();
    SideOpen side;
    save_in_transaction = 1;
    save_hook = failing_save;
    append_a001();
    expect_box("Posting failed.");
    headless_then([] {
        // Nothing was kept, and the record is still on screen as typed, in edit.
        EXPECT_EQ(count_records("TEST.DAT"), 0);
        EXPECT_EQ(count_records("SIDE.DAT"), 0);
        EXPECT_EQ(shown_code(), "A001    ");
        EXPECT_EQ(headless_row(6, 20, 10), "Alpha     ");
    });
    headless_keys({KEY_F10});  // the same failure again
    expect_box("Posting failed.");
    headless_keys({KEY_ESC});  // gives up: the file is as before
    headless_then([] { EXPECT_EQ(shown_code(), "        "); });
    headless_keys({'E'});
    run();
    EXPECT_EQ(count_records("TEST.DAT"), 0);
    EXPECT_EQ(count_records("SIDE.DAT"), 0);
}

TEST(RecordScreenAtomic, RecordInEditCanBeSavedOnceThePostingWorks) {
    start();
    SideOpen side;
    save_in_transaction = 1;
    save_hook = failing_save;
    append_a001();
    expect_box("Posting failed.");
    headless_then([] { save_hook = good_save; });
    headless_keys({KEY_F10});
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
    EXPECT_EQ(count_records("SIDE.DAT"), 1);
}

TEST(RecordScreenAtomic, FailedUpdatePostingKeepsTheStoredRecord) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    SideOpen side;
    save_in_transaction = 1;
    save_hook = failing_save;
    headless_keys({'N', 'U', KEY_ENTER, KEY_CTRL_Y});
    headless_type("Changed");
    headless_keys({KEY_F10});
    expect_box("Posting failed.");
    headless_then([] { EXPECT_EQ(headless_row(6, 20, 10), "Changed   "); });
    headless_keys({KEY_ESC});
    headless_then([] {
        EXPECT_EQ(shown_code(), "B002    ");
        EXPECT_EQ(headless_row(6, 20, 10), "Beta      ");
    });
    headless_keys({'E'});
    run();
    Probe p("TEST.DAT");
    p.key[0] = 0;
    ASSERT_EQ(p.call(B_GET_LAST), 0);
    EXPECT_STREQ(reinterpret_cast<TestRecord*>(p.buf)->name, "Beta");
    EXPECT_EQ(count_records("SIDE.DAT"), 0);
}

TEST(RecordScreenAtomic, SuccessfulPostingKeepsBothWrites) {
    start();
    SideOpen side;
    save_in_transaction = 1;
    save_hook = good_save;
    append_a001();
    headless_keys({'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
    EXPECT_EQ(count_records("SIDE.DAT"), 1);
}

TEST(RecordScreenAtomic, FailedInsertInsideTransactionStaysInEdit) {
    start();
    put("A001", "Old", "1");
    SideOpen side;
    save_in_transaction = 1;
    save_hook = good_save;
    append_a001();
    expect_box("BTRIEVE error on status 5.");
    headless_then([] { EXPECT_EQ(headless_row(6, 20, 10), "Alpha     "); });
    headless_keys({KEY_HOME, KEY_CTRL_Y});  // back to the code: a new one
    headless_type("B002");
    headless_keys({KEY_F10, 'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001", "B002"}));
    EXPECT_EQ(count_records("SIDE.DAT"), 1);  // only the save that worked posted
}

TEST(RecordScreenAtomic, DeleteIsUndoneWhenItsBeforeCommandFails) {
    start();
    put("A001", "Alpha", "1");
    SideOpen side;
    save_in_transaction = 1;
    before_hook = failing_post;
    headless_keys({'D', KEY_ENTER});
    expect_box("Posting failed.");
    headless_then([] { EXPECT_EQ(shown_code(), "A001    "); });
    headless_keys({'E'});
    run();
    EXPECT_EQ(count_records("TEST.DAT"), 1);
    EXPECT_EQ(count_records("SIDE.DAT"), 0);
}

TEST(RecordScreenAtomic, DeleteAndItsBeforeCommandCommitTogether) {
    start();
    put("A001", "Alpha", "1");
    SideOpen side;
    save_in_transaction = 1;
    before_hook = good_post;
    headless_keys({'D', KEY_ENTER, 'E'});
    run();
    EXPECT_EQ(count_records("TEST.DAT"), 0);
    EXPECT_EQ(count_records("SIDE.DAT"), 1);
}

TEST(RecordScreenAtomic, WithoutTransactionsThePostingResultIsOnlyReported) {
    start();
    SideOpen side;
    save_hook = failing_save;
    append_a001();
    expect_box("Posting failed.");
    headless_keys({'E'});
    run();
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
    EXPECT_EQ(count_records("SIDE.DAT"), 1);
}

// The save step hears of the screen's context, runs after the Insert and
// before the Delete (each record still on file then), and a save whose step
// failed is not announced to after_command.
TEST(RecordScreenAtomic, SaveStepRunsWithTheContextBetweenTheWrites) {
    start();
    SideOpen side;
    save_in_transaction = 1;
    struct Call {
        void* context;
        int command;
        int records;
    };
    static std::vector<Call> calls;
    static int marker;
    static bool fail_next;
    calls.clear();
    fail_next = true;
    static ViewDesc own = view;
    own.context = &marker;
    own.save = [](void* context, int command) {
        calls.push_back({context, command, count_records("TEST.DAT")});
        if (!fail_next) return true;
        fail_next = false;
        error_box("Posting failed.");
        return false;
    };
    append_a001();
    expect_box("Posting failed.");
    headless_then([] { EXPECT_EQ(after_calls, std::vector<int>({RS_NEXT, RS_NEXT})); });
    headless_keys({KEY_F10});
    headless_then([] { EXPECT_EQ(after_calls.back(), RS_VIEW); });
    headless_keys({'D', KEY_ENTER, 'E'});
    record_screen(&view_file, &own, nullptr);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].command, RS_APPEND);
    EXPECT_EQ(calls[1].command, RS_APPEND);
    EXPECT_EQ(calls[2].command, RS_DELETE);
    for (const Call& c : calls) {
        EXPECT_EQ(c.context, &marker);
        EXPECT_EQ(c.records, 1);  // inside the save: after the Insert, before the Delete
    }
    EXPECT_EQ(std::count(after_calls.begin(), after_calls.end(), RS_APPEND), 1);
    EXPECT_EQ(count_records("TEST.DAT"), 0);
}
