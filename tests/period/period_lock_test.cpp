// End of period, Year-end closing and Transaction clearance beside a report
// in another copy of the program, each run from its menu. In a directory of
// separate data files they and the reports wait for each other under the
// busy indicator, whichever came first (there a report cannot keep one
// snapshot), and a copy killed while it holds the other back lets it go on;
// where a report reads one snapshot (the company database, PostgreSQL)
// neither waits. A killed operation leaves its files as they were.
#include "tests/period/two_copies.h"

using namespace copies;

namespace {

// A process of the record manager alone says BUSY when a call of its waits.
int said_fd = -1;
void say_waiting() { say(said_fd, BUSY); }

// A valuation of some 110 KB: its first block is written half-way through.
constexpr int ITEMS = 400;

// The operations in the order each test runs them on one company: each
// finds its records still there (a killed run leaves them).
struct Operation {
    char item;           // its hot letter in the Process menu
    const char* file;    // the file it changes
    int records_before;  // what that file holds before it runs in this order
    int records_after;   // and after it
    int held_before;     // the write before which a held run waits (part done)
};
const Operation OPERATIONS[] = {
    {'T', "PURCHASE.TRN", 3, 0, 2},
    {'Y', "SUMMARY.DAT", 3, 0, 2},
    {'E', "SUMMARY.DAT", 0, 7, ITEMS + ITEMS / 2},  // 7 groups; the cards, then half the items
};

class PeriodLock : public CompanyCopies {
   protected:
    PeriodLock() : CompanyCopies(ITEMS) {}

    std::string next_printout() { return printouts_ + "/" + std::to_string(++printed_) + ".prn"; }

    // A report printed by a copy alone (the valuation unless said).
    std::string report_alone(void (*keys)() = keys_valuation) {
        std::string out = next_printout();
        Copy a = start_copy([out, keys](int, int to_test) {
            program(out);
            keys();
            step_say(to_test, PRINTED);
            return leave();
        });
        EXPECT_EQ(hear(a.from), PRINTED);
        EXPECT_EQ(finish(a), 0);
        return read_file(out);
    }

    // The operation is asked for while a report waits in its Printer Error
    // box; then the report goes on (RETRY), or is killed there.
    void operation_beside_a_report(const Operation& op, bool kill_the_report) {
        SCOPED_TRACE(std::string("operation ") + op.item);
        std::string out = next_printout();
        Copy a = start_copy([out](int in, int to_test) {
            program(out);
            printer_fails_once_at(0);  // the first block
            keys_valuation();
            box_say_and_wait(in, to_test);
            step_say(to_test, PRINTED);
            return leave();
        });
        ASSERT_EQ(hear(a.from), AT_BOX);
        char item = op.item;
        Copy b = start_copy([item](int in, int to_test) {
            program("/dev/null");
            say_when_busy(to_test);
            step_wait(in);
            keys_process(item);
            step_say(to_test, DONE);
            return leave();
        });
        say(b.to, GO);
        if (they_wait()) {
            EXPECT_EQ(hear(b.from), BUSY) << "the operation waits for the report";
        } else {
            EXPECT_EQ(hear(b.from), DONE) << "the operation runs beside the report";
        }
        if (kill_the_report) {
            EXPECT_EQ(kill_copy(a), 128 + SIGKILL);
        } else {
            say(a.to, GO);
            EXPECT_EQ(hear(a.from), PRINTED);
            EXPECT_EQ(finish(a), 0);
        }
        if (they_wait()) {
            EXPECT_EQ(hear(b.from), DONE) << "then the operation runs";
        }
        EXPECT_EQ(finish(b), 0);
        EXPECT_EQ(count_in_copy(op.file), op.records_after);
    }

    // The report is asked for while the operation has begun and written part
    // of its work; then the operation goes on, or is killed there.
    void report_beside_an_operation(const Operation& op, bool kill_the_operation) {
        SCOPED_TRACE(std::string("operation ") + op.item);
        std::string before = report_alone();
        char item = op.item;
        int held = op.held_before;
        Copy b = start_copy([item, held](int in, int to_test) {
            program("/dev/null");
            closing_holds_before_write(held, in, to_test);
            keys_process(item);
            step_say(to_test, DONE);
            return leave();
        });
        ASSERT_EQ(hear(b.from), HELD);
        std::string out = next_printout();
        Copy a = start_copy([out](int in, int to_test) {
            program(out);
            say_when_busy(to_test);
            step_wait(in);
            keys_valuation();
            step_say(to_test, PRINTED);
            return leave();
        });
        say(a.to, GO);
        if (they_wait()) {
            EXPECT_EQ(hear(a.from), BUSY) << "the report waits for the operation";
        } else {
            EXPECT_EQ(hear(a.from), PRINTED) << "the report runs beside the operation";
        }
        if (kill_the_operation) {
            EXPECT_EQ(kill_copy(b), 128 + SIGKILL);
        } else {
            say(b.to, GO);
            EXPECT_EQ(hear(b.from), DONE);
            EXPECT_EQ(finish(b), 0);
        }
        if (they_wait()) {
            EXPECT_EQ(hear(a.from), PRINTED) << "then the report runs";
        }
        EXPECT_EQ(finish(a), 0);
        EXPECT_EQ(count_in_copy(op.file),
                  kill_the_operation ? op.records_before : op.records_after);
        // Printed beside the operation or after a killed one: the state before it.
        if (kill_the_operation || !they_wait()) {
            EXPECT_TRUE(read_file(out) == before) << "the report shows another state";
        }
    }

    int printed_ = 0;
};

TEST_P(PeriodLock, EachOperationWaitsForAReportInProgress) {
    for (const Operation& op : OPERATIONS) operation_beside_a_report(op, false);
}

TEST_P(PeriodLock, AReportWaitsForEachOperationInProgress) {
    for (const Operation& op : OPERATIONS) report_beside_an_operation(op, false);
}

// kill -9 of the copy holding the lock alone (its operation is undone), then
// of one holding it shared.
TEST_P(PeriodLock, AKilledHolderLetsTheOtherGoOn) {
    for (const Operation& op : OPERATIONS) {
        report_beside_an_operation(op, true);
        operation_beside_a_report(op, true);
    }
}

// Reports share the lock: two at once, each in its Printer Error box, and
// neither waits for the other.
TEST_P(PeriodLock, TwoReportsRunSideBySide) {
    auto report_in_box = [](const std::string& out) {
        return [out](int in, int to_test) {
            program(out);
            say_when_busy(to_test);
            printer_fails_once_at(0);
            keys_valuation();
            box_say_and_wait(in, to_test);
            step_say(to_test, PRINTED);
            return leave();
        };
    };
    std::string first = next_printout(), second = next_printout();
    Copy a = start_copy(report_in_box(first));
    ASSERT_EQ(hear(a.from), AT_BOX);
    Copy b = start_copy(report_in_box(second));
    EXPECT_EQ(hear(b.from), AT_BOX) << "the second report does not wait for the first";
    for (Copy* c : {&a, &b}) {
        say(c->to, GO);
        EXPECT_EQ(hear(c->from), PRINTED);
        EXPECT_EQ(finish(*c), 0);
    }
    EXPECT_EQ(read_file(first).size(), read_file(second).size());
    EXPECT_TRUE(read_file(first) == read_file(second));
}

// The Yearly summary asked for while End of period (which adds the
// period's summary records) or Year-end closing (which empties the file) is
// half-way: where they wait, it waits and then prints the file as the
// operation left it, or finds it blank; else it prints the file as it was.
TEST_P(PeriodLock, TheYearlySummaryWaitsForTheOperationsThatWriteItsFile) {
    struct Case {
        char item;
        int held_before;
        bool blank_after;
    };
    for (Case c : {Case{'E', ITEMS + ITEMS / 2, false}, Case{'Y', 2, true}}) {
        SCOPED_TRACE(std::string("operation ") + c.item);
        std::string before = report_alone(keys_yearly_summary);
        ASSERT_FALSE(before.empty());
        Copy b = start_copy([c](int in, int to_test) {
            program("/dev/null");
            closing_holds_before_write(c.held_before, in, to_test);
            keys_process(c.item);
            step_say(to_test, DONE);
            return leave();
        });
        ASSERT_EQ(hear(b.from), HELD);
        std::string out = next_printout();
        bool blank = they_wait() && c.blank_after;
        Copy a = start_copy([out, blank](int in, int to_test) {
            program(out);
            say_when_busy(to_test);
            step_wait(in);
            keys_yearly_summary();
            if (blank) {
                headless_then([] {
                    if (headless_screen().find("Blank database file.") == std::string::npos)
                        fault = 83;
                });
                headless_keys({KEY_ENTER});
            }
            step_say(to_test, PRINTED);
            return leave();
        });
        say(a.to, GO);
        if (they_wait()) {
            EXPECT_EQ(hear(a.from), BUSY) << "the report waits for the operation";
            say(b.to, GO);
            EXPECT_EQ(hear(b.from), DONE) << "the operation is not held back by the report";
            EXPECT_EQ(hear(a.from), PRINTED);
        } else {
            EXPECT_EQ(hear(a.from), PRINTED);
            say(b.to, GO);
            EXPECT_EQ(hear(b.from), DONE);
        }
        EXPECT_EQ(finish(a), 0);
        EXPECT_EQ(finish(b), 0);
        std::string after = c.blank_after ? "" : report_alone(keys_yearly_summary);
        ASSERT_NE(before, after);
        EXPECT_TRUE(read_file(out) == (they_wait() ? after : before)) << read_file(out);
    }
}

// While End of period waits for a report, another copy's save of an item
// goes through: the waiting closing holds nothing back but the period.
TEST_P(PeriodLock, ASaveGoesOnWhileAClosingWaitsForAReport) {
    std::string out = next_printout();
    Copy a = start_copy([out](int in, int to_test) {
        program(out);
        printer_fails_once_at(0);
        keys_valuation();
        box_say_and_wait(in, to_test);
        step_say(to_test, PRINTED);
        return leave();
    });
    ASSERT_EQ(hear(a.from), AT_BOX);
    Copy b = start_copy([](int in, int to_test) {
        program("/dev/null");
        say_when_busy(to_test);
        step_wait(in);
        keys_process('E');
        step_say(to_test, DONE);
        return leave();
    });
    say(b.to, GO);
    if (they_wait()) {
        ASSERT_EQ(hear(b.from), BUSY);
    } else {
        ASSERT_EQ(hear(b.from), DONE);
    }
    Copy save = start_copy([](int, int to_test) {
        said_fd = to_test;
        if (busy_is_a_wait) recman_wait_hook(say_waiting);
        Handle h;
        if (h.open("PRODUCT.MST")) return 51;
        std::string code = "K00001" + std::string(10, ' ');
        if (h.get(B_GET_EQUAL, 0, code)) return 52;
        std::string r = h.data();
        r.replace(17, 11, "Item saved");
        if (h.write(B_UPDATE, r)) return 53;
        say(to_test, DONE);
        return h.close();
    });
    EXPECT_EQ(hear(save.from), DONE) << "the save does not wait for the report";
    say(a.to, GO);
    EXPECT_EQ(hear(a.from), PRINTED);
    EXPECT_EQ(finish(a), 0);
    if (they_wait()) {
        EXPECT_EQ(hear(b.from), DONE);
    }
    EXPECT_EQ(finish(b), 0);
    EXPECT_EQ(finish(save), 0);
}

// A report asked for while End of period waits for another report waits for
// the closing too, and prints the new period: later reports cannot keep a
// waiting closing waiting for ever. (Where neither waits, the closing has
// committed by then.)
TEST_P(PeriodLock, AReportAskedForWhileAClosingWaitsComesAfterIt) {
    std::string first = next_printout(), later = next_printout();
    Copy a = start_copy([first](int in, int to_test) {
        program(first);
        printer_fails_once_at(0);
        keys_valuation();
        box_say_and_wait(in, to_test);
        step_say(to_test, PRINTED);
        return leave();
    });
    ASSERT_EQ(hear(a.from), AT_BOX);
    Copy b = start_copy([](int in, int to_test) {
        program("/dev/null");
        say_when_busy(to_test);
        step_wait(in);
        keys_process('E');
        step_say(to_test, DONE);
        return leave();
    });
    say(b.to, GO);
    ASSERT_EQ(hear(b.from), they_wait() ? BUSY : DONE);
    Copy c = start_copy([later](int in, int to_test) {
        program(later);
        say_when_busy(to_test);
        step_wait(in);
        keys_valuation();
        step_say(to_test, PRINTED);
        return leave();
    });
    say(c.to, GO);
    if (they_wait()) {
        EXPECT_EQ(hear(c.from), BUSY) << "the later report waits for the closing";
        say(a.to, GO);
        EXPECT_EQ(hear(a.from), PRINTED);
        EXPECT_EQ(hear(b.from), DONE) << "the closing runs before the later report";
        EXPECT_EQ(hear(c.from), PRINTED);
    } else {
        EXPECT_EQ(hear(c.from), PRINTED);
        say(a.to, GO);
        EXPECT_EQ(hear(a.from), PRINTED);
    }
    for (Copy* copy : {&a, &b, &c}) EXPECT_EQ(finish(*copy), 0);
    EXPECT_TRUE(read_file(later) == report_alone()) << "the later report shows the new period";
    EXPECT_FALSE(read_file(first) == read_file(later));
}

ON_EVERY_ENGINE(PeriodLock);

}  // namespace

namespace {

uint16_t no_len = 0;
int tran(int op) { return recman_call(op, nullptr, nullptr, &no_len, nullptr, 0); }

// Another data directory has its own period: a process that printed a
// report in one directory and then prints in another holds the other
// one's lock, so that a closing there waits for it.
TEST(PeriodLockOfSeparateFiles, FollowsTheDataDirectory) {
    enter_temp_dir("first");
    use_file_per_data_file_layout();
    std::string second = make_temp_dir("second");
    // Forked before this process takes the lock, so that it shares no lock of its.
    Copy closing = start_copy([second](int in, int out) {
        if (hear(in) != GO || chdir(second.c_str()) != 0) return 50;
        said_fd = out;
        recman_wait_hook(say_waiting);
        Handle h;
        if (h.open("PERIOD.DAT")) return 51;
        recman_tran_alone(1);
        if (tran(B_BEGIN_TRAN) || tran(B_END_TRAN)) return 52;
        recman_tran_alone(0);
        say(out, DONE);
        return h.close();
    });
    Block block = make_block(16, 0, 1, {{1, 8, 0}});
    ASSERT_EQ(create_file("PERIOD.DAT", block), 0);
    recman_hold_snapshot(1);  // a report here
    recman_hold_snapshot(0);
    ASSERT_EQ(chdir(second.c_str()), 0);
    use_file_per_data_file_layout();
    ASSERT_EQ(create_file("PERIOD.DAT", block), 0);
    recman_hold_snapshot(1);  // a report in the second directory
    say(closing.to, GO);
    EXPECT_EQ(hear(closing.from), BUSY) << "the closing there waits for the report";
    recman_hold_snapshot(0);
    EXPECT_EQ(hear(closing.from), DONE);
    EXPECT_EQ(finish(closing), 0);
}

}  // namespace
