// A real terminal for the end-to-end tests: tmux at 80x25, keys sent as a
// person would type them, the pane read back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

inline std::string shell_quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

inline std::string output_of(const std::string& command) {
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
        tmux("new-session -d -s main -x 80 -y 25 -c " + shell_quote(dir_) + " " +
             shell_quote(shell));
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
        if (std::system(command.c_str()) != 0 && args != "kill-server")
            ADD_FAILURE() << "tmux " << args;
    }

    std::string dir_;
    std::string socket_;
};
