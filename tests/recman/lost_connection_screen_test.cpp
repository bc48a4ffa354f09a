// A record screen on a server whose connection is lost between two keys:
// the user is told so, and the next action connects again and reads the
// record on screen again by its key.
#include <sys/wait.h>

#include "tests/recman/engines.h"
#include "tests/records/record_screen_fixture.h"

using namespace rs_test;

namespace {

// Runs SQL on a connection of its own; the first value of the result.
std::string sql(const std::string& dsn, const std::string& text) {
    PGconn* c = PQconnectdb(dsn.c_str());
    PGresult* r = PQexec(c, text.c_str());
    std::string v =
        PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        ADD_FAILURE() << text << ": " << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    return v;
}

// Another user renames record `code`, in a process (and a session) of its own.
void renamed_elsewhere(const char* code, const char* name) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        Probe p("TEST.DAT");
        std::memset(p.key, 0, sizeof p.key);
        std::strcpy(p.key, code);
        if (p.call(B_GET_EQUAL) != 0) _exit(1);
        TestRecord* r = reinterpret_cast<TestRecord*>(p.buf);
        std::memset(r->name, 0, sizeof r->name);
        std::strcpy(r->name, name);
        p.len = TR_LEN;
        _exit(p.call(B_UPDATE) == 0 ? 0 : 2);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "step " << WEXITSTATUS(st);
}

const char LOST[] = "The connection to the server was lost; the next action connects again.";

}  // namespace

class LostOnScreen : public EngineTest {
   protected:
    // This test's session has a name of its own, so that only it is cut off.
    void SetUp() override {
        EngineTest::SetUp();
        app_ = "vantor_screen_" + std::to_string(getpid());
        setenv("VANTOR_DATABASE", (dsn_ + " application_name=" + app_).c_str(), 1);
    }
    void cut_off() {
        EXPECT_EQ(sql(dsn_,
                      "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                      "application_name = '" +
                          app_ + "'"),
                  "1");
    }
    std::string app_;
};

TEST_P(LostOnScreen, NextSaysSoAndTheNextActionReadsTheRecordAgainByItsKey) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    put("C003", "Gamma", "3");
    headless_keys({'N'});
    headless_then([this] {
        EXPECT_EQ(shown_code(), "B002    ");
        cut_off();
    });
    headless_keys({'N'});
    headless_then([] {
        // What the server or libpq said is the box's second line.
        EXPECT_TRUE(on_screen(LOST)) << headless_screen();
        std::string reason;
        for (int r = 1; r < 24; r++)
            if (headless_row(r).find(LOST) != std::string::npos) reason = headless_row(r + 1);
        EXPECT_TRUE(reason.find("terminating connection") != std::string::npos ||
                    reason.find("server closed the connection unexpectedly") != std::string::npos)
            << headless_screen();
    });
    headless_keys({KEY_ENTER});
    headless_then([this] {
        EXPECT_FALSE(on_screen("No more next record.")) << headless_screen();
        EXPECT_EQ(shown_code(), "B002    ") << "the record on screen stays";
        // Meanwhile another user changes it.
        renamed_elsewhere("B002", "Renamed");
    });
    // The next action (Update) first reads B002 again, connecting again: the
    // form offers what is stored now, and the save is no conflict.
    headless_keys({'U'});
    headless_then([] { EXPECT_EQ(headless_row(6, 20, 10), "Renamed   ") << headless_screen(); });
    headless_keys({KEY_F10});  // saved as it stands
    headless_then([] {
        EXPECT_FALSE(on_screen("BTRIEVE error")) << headless_screen();
        EXPECT_EQ(shown_code(), "B002    ");
    });
    // Next goes on from B002 as before.
    headless_keys({'N'});
    headless_then([] { EXPECT_EQ(shown_code(), "C003    ") << headless_screen(); });
    headless_keys({'E'});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(headless_pending(), 0);
    Probe p("TEST.DAT");
    std::memset(p.key, 0, sizeof p.key);
    std::strcpy(p.key, "B002");
    ASSERT_EQ(p.call(B_GET_EQUAL), 0);
    const TestRecord* r = reinterpret_cast<const TestRecord*>(p.buf);
    EXPECT_STREQ(r->name, "Renamed");
    EXPECT_DOUBLE_EQ(std::strtod(r->amount, nullptr), 2.0);
}

TEST_P(LostOnScreen, WhileTheServerStaysAwayEveryActionSaysSoAgain) {
    start();
    put("A001", "Alpha", "1");
    put("B002", "Beta", "2");
    headless_then([this] {
        cut_off();
        // The server refuses this test from now on: every new session is cut off.
        setenv("VANTOR_DATABASE", (dsn_ + " user=nobody_" + app_).c_str(), 1);
    });
    headless_keys({'N'});
    expect_box(LOST);
    headless_keys({'N'});
    expect_box(LOST);  // the read again failed: the command did not run
    headless_then([this] {
        EXPECT_EQ(shown_code(), "A001    ");
        setenv("VANTOR_DATABASE", (dsn_ + " application_name=" + app_).c_str(), 1);
    });
    headless_keys({'N'});
    headless_then([] { EXPECT_EQ(shown_code(), "B002    ") << headless_screen(); });
    headless_keys({'E'});
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(headless_pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engine, LostOnScreen, testing::Values(ENGINE_POSTGRESQL), engine_label);
