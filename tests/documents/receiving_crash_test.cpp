// A child process saves receiving reports through the real screen, one after
// another, now and then changing one line of the last or deleting it, and is
// killed (SIGKILL) at random moments; after every kill the files hold whole
// saves only: the P/O counts received exactly what the R/Rs on file hold,
// every item's purchase total, cost layers and stock card agree with them,
// and every file passes recutil check.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "docs_fixture.h"
#include "documents/purchase.h"
#include "documents/receive.h"
#include "links_invariant.h"

using namespace dt;

namespace {

constexpr int SAVES = 400;  // more than the child can do before it is killed

// Each R/R takes the P/O's outstanding lines and receives 5 of ITEM1 and 3
// of ITEM2. An item holds five lots: a sixth receipt is averaged into a
// layer, and an R/R whose lot was averaged away can no longer be changed or
// deleted ("Can not change an already posted document"). The script is laid
// down before the screen runs, from the lots on file when the child starts:
// it first deletes R/Rs down to two, then changes and deletes only R/Rs whose
// lot is a layer of its own, deleting the one it just saved once four lots
// are on file; a kill anywhere leaves at most four.
[[noreturn]] void child_saves() {
    headless_start();
    screen_init();
    int lots = 0;
    read_item("ITEM1", &lots);
    for (; lots > 2; --lots) headless_keys({'D', KEY_ENTER});
    for (int i = 0; i < SAVES; ++i) {
        headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER});
        headless_type("000001");
        headless_keys({KEY_RIGHT, KEY_RIGHT});
        type_field("5");
        headless_keys({KEY_CTRL_HOME, KEY_DOWN, KEY_RIGHT, KEY_RIGHT});
        type_field("3");
        headless_keys({KEY_F10});
        ++lots;
        if (i % 3 == 1) {  // the R/R just saved: its ITEM2 line 3 -> 2
            headless_keys(
                {'U', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_DOWN, KEY_RIGHT, KEY_RIGHT});
            type_field("2");
            headless_keys({KEY_F10});
        }
        if (i % 4 == 3 || lots >= 4) {
            headless_keys({'D', KEY_ENTER});
            --lots;
        }
    }
    headless_keys({'E'});
    receiving_report();
    _exit(0);
}

// The number of whole saves on file; every figure must agree with what the
// R/Rs on file hold.
int check_whole_saves() {
    int n = int(dump("RECEIVE.TRN").size());
    links::expect_pos_match_receipts();
    double held[2] = {0, 0};
    {
        Probe r("RECEIVE.TRN");
        for (int st = r.call(B_GET_FIRST); st == 0; st = r.call(B_GET_NEXT)) {
            const auto* rr = reinterpret_cast<const ReceiveRecord*>(r.buf);
            held[0] += text_value(rr->lines[0].qty);
            held[1] += text_value(rr->lines[1].qty);
        }
    }
    for (auto [code, qty] : {std::pair{"ITEM1", held[0]}, std::pair{"ITEM2", held[1]}}) {
        int layers = 0, entries = 0;
        ProductRecord item = read_item(code, &layers);
        EXPECT_NEAR(text_value(item.totals[MV_PURCHASE].quantity), qty, 1e-6) << code;
        EXPECT_NEAR(product_onhand_qty(item, layers), qty, 1e-6) << code;
        StockCard card = read_card(code, &entries);
        double balance = text_value(card.balance);
        for (int e = 0; e < entries; ++e) balance += text_value(card.entries[e].quantity);
        EXPECT_NEAR(balance, qty, 1e-6) << code;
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

    int most = 0;  // deletes make the count go down as well as up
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
        most = std::max(most, check_whole_saves());
        if (HasFailure()) break;
    }
    EXPECT_GT(most, 0) << "no save ever completed";
    for (const char* f : {"PRODUCT.MST", "STKCARD.MST", "PURCHASE.TRN", "RECEIVE.TRN"}) {
        std::string cmd = std::string(VANTOR_BIN_DIR) + "/recutil check " + f + " >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
}
