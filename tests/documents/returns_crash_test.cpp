// A child process saves returns to the vendor, customer returns and stock
// counts through the real screens, one after another, and is killed
// (SIGKILL) at random moments; after every kill the files hold whole saves
// only: each item's lots, card and movement totals agree with the number of
// documents on file, and every file passes recutil check.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "returns_fixture.h"

using namespace rt;

namespace {

constexpr int ROUNDS = 60;  // more than the child can do before it is killed

void return_keys(const char* party, const char* item) {
    headless_keys({'A', KEY_ENTER});
    type_field(party);
    headless_keys({KEY_ENTER, KEY_ENTER, KEY_ENTER});
    type_field(item);
    headless_keys({KEY_ENTER});
    type_field("1");
    headless_keys({KEY_F10});
}

// Each round: one unit of ITEM1 back to the vendor, one of ITEM2 back from
// the customer, and ITEM3 counted one above its stock.
[[noreturn]] void child_saves() {
    int counts = int(dump("STKCOUNT.TRN").size());
    headless_start();
    screen_init();
    for (int round = 0; round < ROUNDS; ++round) {
        return_keys("V1", "ITEM1");
        headless_keys({'E'});
        back_to_supplier();
        return_keys("C1", "ITEM2");
        headless_keys({'E'});
        customer_return();
        headless_keys({'A', KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
        type_field("ITEM3");
        headless_keys({KEY_ENTER});
        type_field(std::to_string(10 + counts + round + 1).c_str());
        headless_keys({KEY_F10, 'E'});
        inventory_count();
    }
    _exit(0);
}

// The documents on file; every figure must agree with them.
int check_whole_saves() {
    int back = int(dump("VENDRET.TRN").size());
    int in = int(dump("CUSTRET.TRN").size());
    int counted = int(dump("STKCOUNT.TRN").size());
    struct Expect {
        const char* item;
        int kind;
        double onhand, moved;
    } expected[] = {{"ITEM1", MV_RETURN, 1000.0 - back, double(back)},
                    {"ITEM2", MV_CLAIM, 100.0 + in, double(in)},
                    {"ITEM3", MV_ADJUST, 10.0 + counted, double(counted)}};
    for (const Expect& e : expected) {
        int layers = 0;
        ProductRecord item = read_item(e.item, &layers);
        EXPECT_NEAR(product_onhand_qty(item, layers), e.onhand, 1e-6) << e.item;
        EXPECT_NEAR(text_value(item.totals[e.kind].quantity), e.moved, 1e-6) << e.item;
    }
    expect_books_agree();
    return back + in + counted;
}

}  // namespace

TEST(ReturnsCrash, KilledSavesLeaveWholeSavesOnly) {
    start_returns_company();
    put_item(make_item("ITEM3", "FOOD"), 0);
    receive("ITEM1", "000001", "1000.00", "1.0000", "26/01/05");
    receive("ITEM2", "000002", "100.00", "2.0000", "26/01/05");
    receive("ITEM3", "000003", "10.00", "3.0000", "26/01/05");
    unsigned seed = unsigned(std::random_device{}());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(150000, 700000);

    int done = 0;
    for (int round = 0; round < 12; ++round) {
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
    for (const char* f :
         {"PRODUCT.MST", "STKCARD.MST", "VENDRET.TRN", "CUSTRET.TRN", "STKCOUNT.TRN"}) {
        std::string cmd = std::string(VANTOR_BIN_DIR) + "/recutil check " + f + " >/dev/null";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
}
