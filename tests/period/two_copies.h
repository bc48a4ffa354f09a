// Two copies of the whole program on one data directory, each a forked
// process of its own that runs vantor_main through the headless harness:
// scripted keys in, its printer output to a file through the real printer
// port. The test process lays the company out first and then only starts,
// tells and waits for the copies; a copy says where it is over a pipe (a
// step of its key script, or the moment its busy indicator reaches the
// screen) and waits there to be told to go on.
#pragma once

#include <errno.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "platform/keys.h"
#include "platform/printer_port.h"
#include "records/catalogue.h"
#include "records/dbfile.h"
#include "records/layouts/product.h"
#include "records/layouts/purchase.h"
#include "records/layouts/stock_card.h"
#include "records/layouts/summary.h"
#include "shell/printer.h"
#include "shell/screen.h"
#include "stock/closing.h"
#include "tests/recman/engines.h"

namespace copies {

// What a copy says to the test process.
constexpr char AT_BOX = 'B';   // its Printer Error box is up, the report half-way
constexpr char BUSY = 'W';     // its busy indicator is up: it waits for the other copy
constexpr char HELD = 'H';     // its closing has begun and waits before a write
constexpr char PRINTED = 'F';  // its report has printed and its print job has ended
constexpr char DONE = 'D';     // its operation has ended; the menu is back
constexpr char GO = 'g';       // the test process: go on

struct Copy {
    pid_t pid = -1;
    int to = -1;    // the test process writes here
    int from = -1;  // and reads here
};

inline void say(int fd, char ch) {
    if (write(fd, &ch, 1) != 1) _exit(90);
}

// The next thing said, or 0 when the other end has gone.
inline char hear(int fd) {
    char ch = 0;
    while (read(fd, &ch, 1) < 0 && errno == EINTR) {
    }
    return ch;
}

// Forks a copy running body(in, out); the process ends with body's result.
inline Copy start_copy(const std::function<int(int, int)>& body) {
    int down[2], up[2];
    Copy c;
    if (pipe(down) != 0 || pipe(up) != 0) return c;
    std::fflush(nullptr);
    c.pid = fork();
    if (c.pid == 0) {
        close(down[1]);
        close(up[0]);
        _exit(body(down[0], up[1]));
    }
    close(down[0]);
    close(up[1]);
    c.to = down[1];
    c.from = up[0];
    return c;
}

// Waits for the copy to end: its exit status, or 128 + the signal that ended it.
inline int finish(Copy& c) {
    int st = 0;
    while (waitpid(c.pid, &st, 0) < 0 && errno == EINTR) {
    }
    close(c.to);
    close(c.from);
    return WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
}

// kill -9, then the ending collected.
inline int kill_copy(Copy& c) {
    kill(c.pid, SIGKILL);
    return finish(c);
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- Inside a copy ----

// Set by a step of the copy's script that found the screen not as expected:
// the copy's exit status.
inline int fault = 0;

// The program as a user starts it: the headless terminal, printing through
// the real printer port into `printout` with the hooks main() binds (a
// Printer Error box for a failed write), past the About screen.
inline void program(const std::string& printout) {
    headless_start();
    headless_use_real_printer();
    setenv("VANTOR_PRINTER", printout.c_str(), 1);
    printer_port_hooks({busy_show, busy_hide, printer_job_retry, printer_job_delivered});
    headless_keys({' '});
}

// Leaves through the menu (Esc, EXIT) and gives the copy's exit status.
inline int leave() {
    headless_keys({KEY_ESC, 'x'});
    int status = vantor_main();
    if (fault) return fault;
    if (status != 0) return 80;
    return headless_pending() == 0 ? 0 : 81;
}

// The busy indicator's mark (the upper half block at 63,3) is on the screen.
inline bool busy_on_screen() {
    return headless_char(63, 3) == 0xDF && headless_attr(63, 3) == 0xA4;
}

// Whether the busy indicator means a wait for another copy: set by the test
// process before it starts the copies. True in a directory of separate
// files; on PostgreSQL the indicator also shows for an answer slow in coming
// (a busy machine), so there it tells nothing.
inline bool busy_is_a_wait = false;

// From now on, the first time the busy indicator reaches the screen the copy
// says BUSY: it is then waiting for the other copy (only where the
// indicator means that).
inline void say_when_busy(int out) {
    if (!busy_is_a_wait) return;
    headless_on_present([out, told = false]() mutable {
        if (told || !busy_on_screen()) return;
        told = true;
        say(out, BUSY);
    });
}

// A step of the script: says `what`, then waits for GO.
inline void step_say_and_wait(int in, int out, char what) {
    headless_then([in, out, what] {
        say(out, what);
        if (hear(in) != GO) _exit(91);
    });
}

inline void step_say(int out, char what) {
    headless_then([out, what] { say(out, what); });
}

inline void step_wait(int in) {
    headless_then([in] {
        if (hear(in) != GO) _exit(91);
    });
}

// The Inventory valuation from the Report menu, by group code over the
// entire database.
inline void keys_valuation() { headless_keys({'R', 'V', KEY_ENTER, KEY_ENTER}); }

// The Yearly summary from the Report menu: every closed period.
inline void keys_yearly_summary() { headless_keys({'R', 'Y'}); }

// A Process menu item through its hot letter, CONTINUE in both boxes; the
// clearance first takes its period (January 1993, the fixture's documents).
inline void keys_process(char item) {
    headless_keys({'P', item});
    if (item == 'T') {
        headless_type("010193");
        headless_type("013193");
        headless_keys({KEY_F10});
    }
    headless_keys({'C', 'C'});
}

// The printer port's writes fail once, with ENOSPC, at the block that
// crosses byte `at` of the job: the "Printer is paper out." box comes up
// there, and RETRY writes the rest.
inline long fail_at = -1;
inline long written = 0;
inline ssize_t write_failing_once(int fd, const void* buf, size_t n) {
    if (fail_at >= 0 && written + long(n) > fail_at) {
        fail_at = -1;
        errno = ENOSPC;
        return -1;
    }
    ssize_t w = ::write(fd, buf, n);
    if (w > 0) written += w;
    return w;
}
inline void printer_fails_once_at(long at) {
    fail_at = at;
    written = 0;
    printer_port_write_call = write_failing_once;
}

// At the Printer Error box: says AT_BOX (or the box is not there: a fault)
// and waits for GO, then RETRY.
inline void box_say_and_wait(int in, int out) {
    headless_then([in, out] {
        if (headless_screen().find("Printer is paper out.") == std::string::npos) fault = 82;
        say(out, AT_BOX);
        if (hear(in) != GO) _exit(91);
    });
    headless_keys({'R'});
}

// The closing's writes go on as always, except that before write number
// `n` the copy says HELD and waits for GO: its transaction has begun (the
// period lock, where there is one, held alone) and part of it is written.
inline int hold_before = 0;
inline int hold_in = -1, hold_out = -1;
inline int writes_seen = 0;
inline int write_holding(int op, DbFile* f) {
    if (++writes_seen == hold_before) {
        say(hold_out, HELD);
        if (hear(hold_in) != GO) _exit(91);
    }
    return db_call_err(op, f);
}
inline void closing_holds_before_write(int n, int in, int out) {
    hold_before = n;
    hold_in = in;
    hold_out = out;
    writes_seen = 0;
    closing_write = write_holding;
}

// ---- The company, laid out by the test process ----

// Every catalogue file, created empty in the current directory (the
// engine's layout already chosen); then `items` items in 7 groups, each
// with movements in the period, one cost layer and a stock card with two
// entries, so that End of period changes every line of the valuation (its
// Beginning becomes the Ending, the period's columns go to 0); three summary
// records and three P/Os of January 1993. Everything closed again, so that
// the copies forked next each open their own connection.
inline void lay_out_company(int items) {
    headless_start();
    screen_init();
    for (int f = 0; f < FS_COUNT; f++) ASSERT_EQ(create_file(&file_specs[f]), 0) << f;
    uint16_t no_len = 0;
    Handle product, card, summary, purchase;
    ASSERT_EQ(product.open("PRODUCT.MST"), 0);
    ASSERT_EQ(card.open("STKCARD.MST"), 0);
    ASSERT_EQ(summary.open("SUMMARY.DAT"), 0);
    ASSERT_EQ(purchase.open("PURCHASE.TRN"), 0);
    ASSERT_EQ(recman_call(B_BEGIN_TRAN, nullptr, nullptr, &no_len, nullptr, 0), 0);
    auto text = [](auto& field, const std::string& s) {
        std::memset(field, 0, sizeof field);
        std::memcpy(field, s.data(), std::min(s.size(), sizeof field - 1));
    };
    auto money = [](double v) {
        char t[24];
        std::snprintf(t, sizeof t, "%.2f", v);
        return std::string(t);
    };
    for (int i = 0; i < items; i++) {
        ProductRecord p{};
        char code[17];
        std::snprintf(code, sizeof code, "K%05d", i);
        text(p.code, std::string(code) + std::string(16 - std::strlen(code), ' '));
        text(p.description, std::string("Item ") + code);
        text(p.group, "G" + std::to_string(i % 7) + std::string(8, ' '));
        text(p.unit, "PCS");
        text(p.warehouse, std::string("MAIN") + std::string(11, ' '));
        text(p.begin_qty, "1.00");
        text(p.begin_value, money(1 + i % 3));
        text(p.totals[MV_PURCHASE].quantity, "1.00");
        text(p.totals[MV_PURCHASE].value, money(2 + i % 4));
        text(p.totals[MV_SALES].quantity, "1.00");
        text(p.totals[MV_SALES].value, money(5 + i % 2));
        text(p.cogs, money(4));
        CostLayer& l = p.layers[0];
        text(l.date, "93/01/15");
        text(l.document, "000001");
        text(l.quantity, "1.00");
        text(l.unit_cost, money(3 + i % 5) + "00");
        l.kind = CL_PURCHASE;
        std::string r(reinterpret_cast<const char*>(&p), PR_FIXED_LEN + PR_LAYER_LEN);
        ASSERT_EQ(product.write(B_INSERT, r), 0) << i;
        StockCard c{};
        std::memcpy(c.code, p.code, sizeof c.code);
        text(c.balance, "1.00");
        text(c.entries[0].date, "93/01/15");
        text(c.entries[0].document, "000001");
        text(c.entries[0].quantity, "1.00");
        c.entries[0].direction = SC_IN;
        c.entries[1] = c.entries[0];
        c.entries[1].direction = SC_OUT;
        ASSERT_EQ(card.write(B_INSERT, std::string(reinterpret_cast<const char*>(&c),
                                                   SC_HEADER_LEN + 2 * SC_ENTRY_LEN)),
                  0)
            << i;
    }
    for (int k = 1; k <= 3; k++) {
        SummaryRecord s{};
        text(s.period, "00" + std::to_string(k));
        text(s.group, std::string("G0") + std::string(8, ' '));
        for (auto& sum : s.sums) text(sum, money(k));
        ASSERT_EQ(summary.write(B_INSERT, std::string(reinterpret_cast<const char*>(&s), SM_LEN)),
                  0);
        PurchaseHeader po{};
        text(po.po_no, "00000" + std::to_string(k));
        text(po.date, "93/01/1" + std::to_string(k));
        ASSERT_EQ(
            purchase.write(B_INSERT, std::string(reinterpret_cast<const char*>(&po), PO_FIXED_LEN)),
            0);
    }
    ASSERT_EQ(recman_call(B_END_TRAN, nullptr, nullptr, &no_len, nullptr, 0), 0);
    for (Handle* h : {&product, &card, &summary, &purchase}) ASSERT_EQ(h->close(), 0);
    recman_idle();
}

// The number of records in a data file, read in a copy of its own (the test
// process keeps no connection of its own).
inline int count_in_copy(const char* name) {
    Copy c = start_copy([name](int, int out) {
        Handle h;
        if (h.open(name)) return 1;
        int n = 0;
        for (int st = h.get(B_GET_FIRST, 0); st == 0; st = h.get(B_GET_NEXT, 0)) n++;
        h.close();
        char text[16];
        int len = std::snprintf(text, sizeof text, "%d\n", n);
        return write(out, text, len) == len ? 0 : 2;
    });
    std::string got;
    for (char ch; (ch = hear(c.from)) != 0 && ch != '\n';) got += ch;
    EXPECT_EQ(finish(c), 0);
    return got.empty() ? -1 : std::atoi(got.c_str());
}

// The totals lines of a valuation printout (each group's TOTAL and the
// GRAND TOTAL), in order.
inline std::vector<std::string> totals_of(const std::string& printout) {
    std::vector<std::string> out;
    std::istringstream in(printout);
    for (std::string line; std::getline(in, line);)
        if (line.find("T O T A L") != std::string::npos) out.push_back(line);
    return out;
}

// The grand total's figures, for a failure message.
inline std::string in_brief(const std::vector<std::string>& totals) {
    if (totals.empty()) return "(none)";
    std::string out;
    for (char ch : totals.back().substr(totals.back().find("L   * * *") + 9))
        if (ch != ' ') out += ch == '\xB3' ? ' ' : ch;
    return out;
}

// A company of `items` laid out in a data directory of its own on the
// engine under test, and a directory for the copies' printouts. On the
// separate files the copies wait for each other (the period lock); with
// snapshots they do not.
class CompanyCopies : public EngineTest {
   protected:
    explicit CompanyCopies(int items) : items_(items) {}
    void SetUp() override {
        EngineTest::SetUp();
        if (HasFatalFailure()) return;
        enter_data_dir();
        busy_is_a_wait = they_wait();
        printouts_ = make_temp_dir("printouts");
        lay_out_company(items_);
    }

    bool they_wait() const { return GetParam() == ENGINE_SQLITE; }

    std::string printouts_;

   private:
    int items_;
};

}  // namespace copies
