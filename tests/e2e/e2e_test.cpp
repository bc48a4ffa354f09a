// The real program in a real terminal: tmux at 80x25, keys sent as a person
// would type them, the pane read back.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

std::string output_of(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// One tmux server of its own, a shell in an 80x25 pane, started in a fresh
// temporary directory; the server is killed when the test ends.
class Pane {
public:
    Pane() {
        char path[] = "/tmp/vantor-e2e-XXXXXX";
        if (mkdtemp(path)) dir_ = path;
        socket_ = "vantor-e2e-" + std::to_string(getpid());
        std::string shell = "env -u TMUX COMSPEC=/bin/sh PS1='$ ' /bin/sh";
        tmux("new-session -d -s main -x 80 -y 25 -c " + shell_quote(dir_) + " " + shell_quote(shell));
    }
    ~Pane() {
        tmux("kill-server");
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    const std::string& dir() const { return dir_; }

    // Literal text, then optionally Enter.
    void type(const std::string& text) { tmux("send-keys -t main -l " + shell_quote(text)); }
    // tmux key names: Enter, Escape, Space, Down, F1 ...
    void key(const std::string& name) { tmux("send-keys -t main " + name); }

    std::string screen() { return output_of("tmux -L " + socket_ + " capture-pane -p -t main"); }

    // Polls the pane until the text shows (or, with present false, is gone),
    // for at most timeout_ms.
    bool wait_for(const std::string& text, bool present = true, int timeout_ms = 15000) {
        for (int waited = 0; waited <= timeout_ms; waited += 50) {
            bool shown = screen().find(text) != std::string::npos;
            if (shown == present) return true;
            timespec nap{0, 50'000'000};
            nanosleep(&nap, nullptr);
        }
        return false;
    }

    // Starts the program from the pane's shell.
    void start_vantor() {
        type(std::string(VANTOR_BIN_DIR) + "/vantor; echo VANTOR_STATUS=$?");
        key("Enter");
    }

private:
    void tmux(const std::string& args) {
        std::string command = "tmux -L " + socket_ + " -f /dev/null " + args + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0 && args != "kill-server") ADD_FAILURE() << "tmux " << args;
    }

    std::string dir_;
    std::string socket_;
};

// The About screen, then the menu after a key.
void reach_menu(Pane& pane) {
    pane.start_vantor();
    ASSERT_TRUE(pane.wait_for("Release as of: December 20, 2026")) << pane.screen();
    EXPECT_NE(pane.screen().find("Press any key to continue"), std::string::npos);
    EXPECT_NE(pane.screen().find("\u2588\u2588"), std::string::npos);  // the banner's blocks
    pane.key("Space");
    ASSERT_TRUE(pane.wait_for("Access to database information")) << pane.screen();
    std::string screen = pane.screen();
    EXPECT_NE(screen.find("\u2261    Database    Transaction    Process    Report    Setup    Quit"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\u2591\u2591\u2591\u2591"), std::string::npos);  // the desktop
}

void expect_clean_exit(Pane& pane) {
    ASSERT_TRUE(pane.wait_for("VANTOR_STATUS=0")) << pane.screen();
    EXPECT_EQ(pane.screen().find("Database    Transaction"), std::string::npos);
}

}  // namespace

TEST(EndToEnd, AboutScreenMenuAndExitToDos) {
    Pane pane;
    reach_menu(pane);
    pane.type("q");
    ASSERT_TRUE(pane.wait_for("Exit Vantor and return to DOS")) << pane.screen();
    EXPECT_NE(pane.screen().find("OS shell"), std::string::npos);
    pane.type("e");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.type("x");
    expect_clean_exit(pane);
}

TEST(EndToEnd, EscAsksAndOnlyExitEnds) {
    Pane pane;
    reach_menu(pane);
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Access to inventory file")) << pane.screen();
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.type("c");  // CONTINUE: back in the pull-down
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?", false)) << pane.screen();
    EXPECT_NE(pane.screen().find("Access to inventory file"), std::string::npos);
    EXPECT_NE(pane.screen().find("Group/Categories"), std::string::npos);
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.type("x");
    expect_clean_exit(pane);
}

TEST(EndToEnd, OsShellAndBack) {
    Pane pane;
    reach_menu(pane);
    pane.type("q");
    ASSERT_TRUE(pane.wait_for("Exit Vantor and return to DOS")) << pane.screen();
    pane.type("o");
    ASSERT_TRUE(pane.wait_for("Type EXIT to return to Vantor. . .")) << pane.screen();
    pane.type("echo INSIDE-$((6*7))");
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("INSIDE-42")) << pane.screen();
    pane.type("exit");
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Operating system (DOS) shell")) << pane.screen();
    EXPECT_NE(pane.screen().find("Exit to DOS"), std::string::npos);
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.key("Enter");  // EXIT is the first button
    expect_clean_exit(pane);
}
