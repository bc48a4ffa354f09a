// What a database server says when it refuses a connection reaches the user:
// the record manager keeps it, the error box shows it as its second line and
// the tools print it on standard error.
#include <sys/wait.h>

#include <cstdio>

#include "platform/headless.h"
#include "platform/recman/engine.h"
#include "records/dbfile.h"
#include "shell/screen.h"
#include "tests/recman/engines.h"

namespace {

// Runs a shell command; its exit status, and what it wrote on both outputs.
int run(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    out->clear();
    while (fgets(buf, sizeof buf, p)) *out += buf;
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string sh_quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace

class ServerReason : public EngineTest {};

TEST_P(ServerReason, AWrongRoleIsToldByTheBoxAndTheTools) {
    std::string here = enter_data_dir();
    std::string role = "nobody_" + std::to_string(getpid());
    std::string wrong = dsn_ + " user=" + role;
    std::string said = "role \"" + role + "\" does not exist";
    setenv("VANTOR_DATABASE", wrong.c_str(), 1);

    uint8_t buf[64] = {};
    uint16_t len = sizeof buf;
    char key[KEY_BUF_SIZE] = "GROUP.MST";
    DbFile file = make_db_file(buf, &len, key);
    ASSERT_EQ(db_call(B_OPEN, &file), BS_INACTIVE);
    EXPECT_NE(std::string(recman_last_error()).find(said), std::string::npos)
        << recman_last_error();
    EXPECT_EQ(std::string(recman_last_error()).find('\n'), std::string::npos) << "one line";
    EXPECT_EQ(recman_connection_lost(), 0) << "never connected: nothing was lost";

    // A Close (tidying up after the failure) keeps the reason; the next call clears it.
    uint8_t idle_pb[POS_BLOCK_SIZE] = {};
    EXPECT_EQ(recman_call(B_CLOSE, idle_pb, buf, &len, key, 0), BS_FILE_NOT_OPEN);
    EXPECT_NE(std::string(recman_last_error()).find(said), std::string::npos);
    EXPECT_EQ(recman_call(B_GET_FIRST, idle_pb, buf, &len, key, 0), BS_FILE_NOT_OPEN);
    EXPECT_STREQ(recman_last_error(), "");

    // The program's box: the status, then the server's words under it.
    headless_start();
    screen_init();
    int status_row = -1;
    std::string reason_row;
    headless_then([&] {
        for (int r = 0; r < 24; r++)
            if (headless_row(r).find("BTRIEVE error on status 20.") != std::string::npos) {
                status_row = r;
                reason_row = headless_row(r + 1);
            }
    });
    headless_keys({27});
    EXPECT_EQ(db_call_err(B_OPEN, &file), BS_INACTIVE);
    ASSERT_GE(status_row, 0) << headless_screen();
    EXPECT_NE(reason_row.find("FATAL: " + said), std::string::npos) << headless_screen();

    // The tools, each in an empty directory of its own.
    std::string bin = std::string(VANTOR_BIN_DIR) + "/";
    struct Case {
        const char* what;
        std::string cmd;
    } cases[] = {
        {"vanaux export",
         "VANTOR_DATABASE=" + sh_quoted(wrong) + " " + bin + "vanaux export GROUP.MST"},
        {"vanaux copy --from", "VANTOR_DATABASE= " + bin + "vanaux copy --from " +
                                   sh_quoted(wrong) + " --schema " + schema_},
        {"vanaux copy --to", "VANTOR_DATABASE= " + bin +
                                 "demoset >/dev/null && VANTOR_DATABASE= " + bin +
                                 "vanaux copy --to " + sh_quoted(wrong) + " --schema " + schema_},
        {"demoset", "VANTOR_DATABASE=" + sh_quoted(wrong) + " " + bin + "demoset"},
    };
    for (const Case& c : cases) {
        std::string dir = make_temp_dir("reason");
        std::string out;
        EXPECT_EQ(run("cd " + dir + " && " + c.cmd, &out), 1) << c.what << ": " << out;
        EXPECT_NE(out.find(said), std::string::npos) << c.what << ": " << out;
    }

    // A call that succeeds leaves no reason behind.
    setenv("VANTOR_DATABASE", dsn_.c_str(), 1);
    ASSERT_EQ(create_file("GROUP.MST", make_block(10, 0, 1, {{1, 4, 0}})), 0);
    EXPECT_STREQ(recman_last_error(), "");
    ASSERT_EQ(chdir(here.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(Engine, ServerReason, testing::Values(ENGINE_POSTGRESQL), engine_label);

// libpq's messages span lines (a hint on a line of its own, a sentence
// wrapped): the reason is one line that still reads as they did.
TEST(ServerReasonText, IsOneLine) {
    struct Case {
        const char* given;
        const char* kept;
    } cases[] = {
        {"FATAL:  role \"x\" does not exist\n", "FATAL: role \"x\" does not exist"},
        {"server closed the connection unexpectedly\n\tThis probably means the server "
         "terminated abnormally\n\tbefore or while processing the request.\n",
         "server closed the connection unexpectedly. This probably means the server terminated "
         "abnormally before or while processing the request."},
        {"ERROR:  permission denied for table f1_x\n", "ERROR: permission denied for table f1_x"},
        {"no newline at all", "no newline at all"},
        {"  \n\t ", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        rm_clear_error();
        rm_set_error(c.given);
        EXPECT_STREQ(recman_last_error(), c.kept) << c.given;
        EXPECT_EQ(recman_connection_lost(), 0);
    }
    rm_clear_error();
    rm_set_error("first\n");
    rm_set_error("second\n", true);
    EXPECT_STREQ(recman_last_error(), "first") << "the first reason is the cause";
    EXPECT_EQ(recman_connection_lost(), 1);
    rm_clear_error();
    EXPECT_STREQ(recman_last_error(), "");
    EXPECT_EQ(recman_connection_lost(), 0);
}
