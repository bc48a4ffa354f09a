// A pseudo-terminal for tests and benchmarks: the program side (slave) is
// handed to the terminal backend, and a reader thread collects everything it
// sends on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

struct TestPty {
    int master = -1;
    int slave = -1;

    // Opens a pty of rows x cols in the usual cooked mode; false when the
    // system has none.
    bool open(int rows, int cols) {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        const char* name = ptsname(master);
        if (!name) return false;
        slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) return false;
        resize(rows, cols);
        stop_ = false;
        reader_ = std::thread([this] { read_loop(); });
        return true;
    }

    void resize(int rows, int cols) {
        winsize ws{};
        ws.ws_row = static_cast<unsigned short>(rows);
        ws.ws_col = static_cast<unsigned short>(cols);
        ioctl(master, TIOCSWINSZ, &ws);
    }

    // Bytes typed on the keyboard of the terminal.
    void send(const std::string& bytes) {
        ssize_t n = ::write(master, bytes.data(), bytes.size());
        (void)n;
    }

    // Waits until nothing more has come for quiet_ms, then hands over and
    // forgets everything received so far.
    std::string take(int quiet_ms = 150) {
        size_t seen = size();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(quiet_ms));
            size_t now = size();
            if (now == seen) break;
            seen = now;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        std::string out;
        out.swap(output_);
        return out;
    }

    size_t size() {
        std::lock_guard<std::mutex> lock(mutex_);
        return output_.size();
    }

    // The terminal modes of the program side as they are now.
    termios modes() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }

    ~TestPty() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }

   private:
    void read_loop() {
        char buf[4096];
        while (!stop_) {
            pollfd p = {master, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(buf, static_cast<size_t>(n));
        }
    }

    std::mutex mutex_;
    std::string output_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};
