// A child process saves receiving reports through the real screen, one after
// another, and is killed (SIGKILL) at random moments; after every kill the
// files hold whole saves only: as many R/Rs as the P/O counts received, every
// item's purchase total, cost layers and stock card agreeing with them, and
// every file passing recutil check.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "docs_fixture.h"
#include "documents/purchase.h"
#include "documents/receive.h"

using namespace dt;

namespace {

constexpr int SAVES = 400;  // more than the child can do before it is killed

// Each R/R takes the P/O's outstanding lines and receives 5 of ITEM1 and 3
// of ITEM2.
[[noreturn]] void child_saves() {
    headless_start();
    screen_init();
    for (int i = 0; i < SAVES; ++i) {
        headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER});
        headless_type("000001");
        headless_keys({KEY_RIGHT, KEY_RIGHT});
        type_field("5");
        headless_keys({KEY_CTRL_HOME, KEY_DOWN, KEY_RIGHT, KEY_RIGHT});
        type_field("3");
        headless_keys({KEY_F10});
    }
    headless_keys({'E'});
    receiving_report();
    _exit(0);
}

// The number of whole saves on file; every figure must agree with it.
int check_whole_saves() {
    int n = int(dump("RECEIVE.TRN").size());
    PurchaseRecord po = read_po("000001");
    EXPECT_DOUBLE_EQ(text_value(po.lines[0].received), 5.0 * n);
    EXPECT_DOUBLE_EQ(text_value(po.lines[1].received), 3.0 * n);
    for (auto [code, qty] : {std::pair{"ITEM1", 5.0}, std::pair{"ITEM2", 3.0}}) {
        int layers = 0, entries = 0;
        ProductRecord item = read_item(code, &layers);
        EXPECT_NEAR(text_value(item.totals[MV_PURCHASE].quantity), qty * n, 1e-6) << code;
        EXPECT_NEAR(product_onhand_qty(item, layers), qty * n, 1e-6) << code;
        StockCard card = read_card(code, &entries);
        double balance = text_value(card.balance);
        for (int e = 0; e < entries; ++e) balance += text_value(card.entries[e].quantity);
        EXPECT_NEAR(balance, qty * n, 1e-6) << code;
    }
    return n;
}

}  // namespace

TEST(ReceivingCrash, KilledSavesLeaveWholeSavesOnly) {
    start_company();
    put_po(make_po("000001", {{"ITEM1", "1000000.00", "1.00", "", ""},
                              {"ITEM2", "1000000.00", "2.00", "", ""}}),
           2);
    unsigned seed = unsigned(std::random_device{}());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(100000, 600000);

    int done = 0;
    for (int round = 0; round < 16; ++round) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) child_saves();
        usleep(useconds_t(delay_us(rng)));
        kill(pid, SIGKILL);
        int wstatus = 0;
        ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
        if (WIFEXITED(wstatus)) {
            ASSERT_EQ(WEXITSTATUS(wstatus), 0) << "the child could not save";
        }
        int n = check_whole_saves();
        EXPECT_GE(n, done) << "round " << round;
        done = n;
        if (HasFailure()) break;
    }
    EXPECT_GT(done, 0) << "no save ever completed";
    for (const char* f : {"PRODUCT.MST", "STKCARD.MST", "PURCHASE.TRN", "RECEIVE.TRN"}) {
        std::string cmd = std::string(VANTOR_BIN_DIR) + "/recutil check " + f + " >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
}
