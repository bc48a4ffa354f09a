// A child process posts a document of several lines over and over and is
// killed (SIGKILL) at random moments; after every kill the product records
// and stock cards must show a whole number of postings, the same for every
// line: all of a posting or none of it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "tests/stock/stock_fixture.h"

using namespace stock_test;

namespace {

constexpr int POSTINGS = 400;  // more than the child can do before it is killed

// One document: receipts and sales over three items.
const PostingLine LINES[] = {
    {PL_POST, MV_PURCHASE, SC_IN, "A", "93/03/01", "000001", "10.00", "2.0000", 20.0, nullptr},
    {PL_POST, MV_SALES, SC_OUT, "A", "93/03/01", "000101", "3.00", "5.00", 15.0, nullptr},
    {PL_POST, MV_PURCHASE, SC_IN, "B", "93/03/01", "000001", "5.00", "1.0000", 5.0, nullptr},
    {PL_POST, MV_SALES, SC_OUT, "C", "93/03/01", "000101", "1.00", "4.00", 4.0, nullptr},
};

[[noreturn]] void child_posts() {
    if (open_file(&product_file, "PRODUCT.MST") != 0) _exit(3);
    if (open_file(&stock_file, "STKCARD.MST") != 0) _exit(3);
    for (int i = 0; i < POSTINGS; i++)
        if (post_lines(LINES, 4) != 0) _exit(4);
    _exit(0);
}

struct ItemState {
    double purchased, sold, onhand, card;
};

ItemState item_state(const char* code) {
    ItemState s{};
    EXPECT_EQ(read_item(code), 0) << code;
    s.purchased = text_value(product_rec.totals[MV_PURCHASE].quantity);
    s.sold = text_value(product_rec.totals[MV_SALES].quantity);
    s.onhand = product_onhand_qty(product_rec, product_layers);
    EXPECT_EQ(product_len, PR_FIXED_LEN + PR_LAYER_LEN * product_layers) << code;
    EXPECT_EQ(read_card(code), 0) << code;
    s.card = card_closing();
    return s;
}

// The number of whole postings on file; every figure must agree with it.
int check_whole_postings() {
    open_stock_files();
    ItemState a = item_state("A"), b = item_state("B"), c = item_state("C");
    int j = int(b.purchased / 5.0 + 0.5);
    EXPECT_DOUBLE_EQ(b.purchased, 5.0 * j);
    EXPECT_DOUBLE_EQ(b.onhand, 5.0 * j);
    EXPECT_DOUBLE_EQ(b.card, 5.0 * j);
    EXPECT_DOUBLE_EQ(a.purchased, 10.0 * j);
    EXPECT_DOUBLE_EQ(a.sold, 3.0 * j);
    EXPECT_NEAR(a.onhand, 100.0 + 7.0 * j, 1e-6);
    EXPECT_NEAR(a.card, 100.0 + 7.0 * j, 1e-6);
    EXPECT_DOUBLE_EQ(c.sold, 1.0 * j);
    EXPECT_NEAR(c.onhand, 100000.0 - j, 1e-6);
    EXPECT_NEAR(c.card, 100000.0 - j, 1e-6);
    close_stock_files();
    return j;
}

bool file_exists(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

TEST(PostingCrash, KilledPostingLeavesAllOrNothing) {
    set_up_stock_files();
    add_item("A", {{"93/01/01", "BEGENT", "100.00", "2.0000", CL_BEGIN}}, "100.00");
    add_item("B", {});
    add_item("C", {{"93/01/01", "BEGENT", "100000.00", "1.0000", CL_BEGIN}}, "100000.00");
    close_stock_files();

    unsigned seed = unsigned(std::random_device{}());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(0, 250000);

    int done = 0;
    for (int round = 0; round < 24; round++) {
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) child_posts();
        usleep(useconds_t(delay_us(rng)));
        kill(pid, SIGKILL);
        int wstatus = 0;
        ASSERT_EQ(waitpid(pid, &wstatus, 0), pid);
        if (WIFEXITED(wstatus)) {
            ASSERT_EQ(WEXITSTATUS(wstatus), 0) << "the child could not post";
        }
        int j = check_whole_postings();
        EXPECT_GE(j, done) << "round " << round;
        done = j;
        if (HasFailure()) break;
    }
    EXPECT_GT(done, 0) << "no posting ever completed";

    std::string recutil = std::string(VANTOR_BIN_DIR) + "/recutil";
    if (file_exists(recutil)) {
        for (const char* f : {"PRODUCT.MST", "STKCARD.MST"}) {
            std::string cmd = recutil + " check " + f;
            EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        }
    }
}

}  // namespace
