// Two copies of the program on one data directory: a record the other copy
// changed while this one had it on screen is not overwritten.
#include <sys/wait.h>

#include "masters_fixture.h"

using namespace mt;

namespace {

// The other copy: a process of its own that, told 'g', renames group ACME to
// "Theirs" (or deletes it) and answers 'D' (or 'F' when that failed).
struct OtherCopy {
    pid_t pid = -1;
    int to = -1, from = -1;

    explicit OtherCopy(bool remove = false) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return;
        pid = fork();
        if (pid == 0) {
            char go = 0;
            if (read(down[0], &go, 1) != 1) _exit(50);
            int ok = 0;
            {
                Probe p("GROUP.MST");
                GroupRecord g{};
                if (p.find(padded("ACME", 10).c_str(), 11) == 0 && remove) {
                    ok = p.call(B_DELETE) == 0;
                } else if (p.find(padded("ACME", 10).c_str(), 11) == 0) {
                    std::memcpy(&g, p.buf, GR_LEN);
                    put_text_field(g.name, "Theirs");
                    std::memcpy(p.buf, &g, GR_LEN);
                    p.len = GR_LEN;
                    ok = p.call(B_UPDATE) == 0;
                }
            }
            char done = ok ? 'D' : 'F';
            _exit(write(up[1], &done, 1) == 1 ? 0 : 51);
        }
        close(down[0]);
        close(up[1]);
        to = down[1];
        from = up[0];
    }
    // Runs the change and waits for it.
    char change() {
        char go = 'g', done = 0;
        if (write(to, &go, 1) != 1 || read(from, &done, 1) != 1) return 0;
        int st = 0;
        waitpid(pid, &st, 0);
        return done;
    }
};

std::string shown_name() { return headless_row(12, 26, 10); }

}  // namespace

TEST(TwoUsers, AnUpdateOfARecordTheOtherCopyChangedIsRefusedAndKeptInEdit) {
    start();
    put_group("ACME", "First");
    OtherCopy other;  // forked while this process has no file open
    headless_keys({'U', KEY_ENTER, KEY_CTRL_Y});
    headless_type("Mine");
    headless_then([&other] { EXPECT_EQ(other.change(), 'D'); });
    headless_keys({KEY_F10});
    expect_box("BTRIEVE error on status 80.");
    headless_then([] {
        EXPECT_EQ(shown_name(), "Mine      ") << "the typed record stays";
        EXPECT_EQ(cursor_row(), 11) << "in edit";
    });
    headless_keys({KEY_F10});  // saving again does not overwrite theirs either
    expect_box("BTRIEVE error on status 80.");
    headless_keys({KEY_ESC});
    headless_then([] { EXPECT_EQ(shown_name(), "Theirs    ") << "Esc reads the stored one"; });
    headless_keys({'E'});
    group_master();
    Probe p("GROUP.MST");
    ASSERT_EQ(p.find(padded("ACME", 10).c_str(), 11), 0);
    EXPECT_STREQ(reinterpret_cast<GroupRecord*>(p.buf)->name, "Theirs");
}

TEST(TwoUsers, AnUpdateAfterReadingTheOtherCopysChangeIsSaved) {
    start();
    put_group("ACME", "First");
    OtherCopy other;
    headless_then([&other] { EXPECT_EQ(other.change(), 'D'); });
    headless_keys({'T'});  // read again: the other copy's record is on screen
    headless_then([] { EXPECT_EQ(shown_name(), "Theirs    "); });
    headless_keys({'U', KEY_ENTER, KEY_CTRL_Y});
    headless_type("Mine");
    headless_keys({KEY_F10, 'E'});
    group_master();
    Probe p("GROUP.MST");
    ASSERT_EQ(p.find(padded("ACME", 10).c_str(), 11), 0);
    EXPECT_STREQ(reinterpret_cast<GroupRecord*>(p.buf)->name, "Mine");
}

// A memorandum typed while the other copy changed its owner: saving it keeps
// both, the other copy's change and the link to the new memorandum.
TEST(TwoUsers, AMemoSavedAfterTheOtherCopyChangedItsOwnerIsLinked) {
    start();
    put_group("ACME", "First");
    OtherCopy other;
    headless_keys({KEY_ALT_M});
    headless_type("Call before noon");
    headless_then([&other] { EXPECT_EQ(other.change(), 'D'); });
    headless_keys({KEY_F10});
    headless_then([] { EXPECT_FALSE(on_screen("Error Message")) << headless_screen(); });
    headless_keys({'E'});
    group_master();
    Probe g("GROUP.MST");
    ASSERT_EQ(g.find(padded("ACME", 10).c_str(), 11), 0);
    const GroupRecord* rec = reinterpret_cast<const GroupRecord*>(g.buf);
    EXPECT_STREQ(rec->name, "Theirs") << "the other copy's change stays";
    uint32_t link;
    std::memcpy(&link, rec->memo, 4);
    EXPECT_NE(link, 0u) << "the memorandum is linked";
    EXPECT_EQ(dump("MEMO.DAT").size(), 1u);
}

// The record being updated was deleted by the other copy: Esc after the
// refused save shows a stored record, not the typed one nor stray bytes.
TEST(TwoUsers, EscAfterTheOtherCopyDeletedTheRecordShowsAStoredOne) {
    start();
    put_group("ACME", "First");
    put_group("ZETA", "Last");
    OtherCopy other(true);
    headless_keys({'U', KEY_ENTER, KEY_CTRL_Y});
    headless_type("Mine");
    headless_then([&other] { EXPECT_EQ(other.change(), 'D'); });
    headless_keys({KEY_F10});
    expect_box("BTRIEVE error on status 80.");
    headless_keys({KEY_ESC});
    expect_box("BTRIEVE error on status 43.");
    headless_then([] {
        EXPECT_EQ(headless_row(11, 26, 10), "ZETA      ") << headless_screen();
        EXPECT_EQ(shown_name(), "Last      ");
    });
    headless_keys({'E'});
    group_master();
    EXPECT_EQ(dump("GROUP.MST").size(), 1u);
}

// A Delete refused because the other copy changed the record shows the
// stored record, so that the next Delete, knowing it, goes through.
TEST(TwoUsers, ARefusedDeleteShowsTheStoredRecordAndTheNextOneDeletes) {
    start();
    put_group("ACME", "First");
    OtherCopy other;
    headless_then([&other] { EXPECT_EQ(other.change(), 'D'); });
    headless_keys({'D', 'D'});
    expect_box("BTRIEVE error on status 80.");
    headless_then([] { EXPECT_EQ(shown_name(), "Theirs    ") << headless_screen(); });
    headless_keys({'D', 'D'});
    headless_then([] { EXPECT_FALSE(on_screen("Error Message")) << headless_screen(); });
    headless_keys({'E'});
    group_master();
    EXPECT_TRUE(dump("GROUP.MST").empty());
}
