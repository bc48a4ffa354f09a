// DEMOSET that cannot write the sample company says what the program met in
// one line on stderr and ends with status 1: no screen dump.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/headless.h"
#include "platform/keys.h"
#include "shell/message_box.h"
#include "shell/screen.h"
#include "tests/support/fixture.h"
#include "tools/demoset/demoset_internal.h"

namespace {

struct Outcome {
    std::string out, err;
    int status = -1;
};

// The real DEMOSET in a directory of its own, with an environment setting.
Outcome demoset_with(const std::string& env) {
    std::string dir = make_temp_dir("demoset-fail");
    std::string command = "cd '" + dir + "' && " + env + " '" VANTOR_BIN_DIR "/demoset' >out 2>err";
    Outcome r;
    int st = std::system(command.c_str());
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    for (auto [name, text] : {std::pair{"/out", &r.out}, std::pair{"/err", &r.err}}) {
        std::ifstream in(dir + name);
        std::stringstream s;
        s << in.rdbuf();
        *text = s.str();
    }
    return r;
}

int lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

TEST(DemosetFailure, AServerThatCannotBeReachedIsOneLineAndStatusOne) {
    Outcome r = demoset_with("VANTOR_DATABASE='host=/nonexistent-socket-dir dbname=x'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(lines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.rfind("DEMOSET.COM: the sample company could not be written: Error Message: "
                          "Unable to create file '",
                          0),
              0u)
        << r.err;
    EXPECT_NE(r.err.find("(Error no. 20)"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("headless"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("\u2550"), std::string::npos) << "no box drawn on stderr: " << r.err;
    EXPECT_EQ(r.out.find("is ready"), std::string::npos) << r.out;
}

TEST(DemosetFailure, DataAlreadyThereIsOneLineAndStatusOne) {
    Outcome r = demoset_with("touch PRODUCT.MST &&");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "DEMOSET.COM: this directory holds Vantor data already (PRODUCT.MST); nothing was "
              "written\n");
}

// A step whose screen showed an error box names the step and the box's text;
// one that left keys unused without a box says that.
TEST(DemosetFailure, AStepThatDidNotGoThroughNamesWhatTheProgramSaid) {
    headless_start();
    screen_init();
    const std::string lead = "DEMOSET.COM: the sample company could not be written: ";
    headless_keys({KEY_ENTER, KEY_ESC});
    error_box("BTRIEVE error on status 80.");
    verify_box("EXIT", 1, "Leave?");  // a question is not what stopped a step
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ds_check(false, "Item ARCH-BOX"));
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        lead + "Item ARCH-BOX did not go through: Error Message: BTRIEVE error on status 80.\n");
    // A step that went through forgets the box; one that left keys unused says so.
    last_box_clear();
    headless_keys({KEY_ESC, KEY_ESC});
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ds_check(true, "Group TOOLS"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              lead +
                  "Group TOOLS did not go through: the screen did not take the keys typed (2 "
                  "left)\n");
}

}  // namespace
