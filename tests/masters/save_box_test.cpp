// A save that fails inside its transaction: the transaction is over before
// the error box waits for a key, so another user's save goes through at once.
#include <signal.h>
#include <sys/wait.h>

#include "masters/inventory.h"
#include "masters_fixture.h"
#include "platform/recman/recman.h"

using namespace mt;

namespace {

// Another copy of the program saving an item of its own: 0 when its Insert
// went through within a few seconds.
int other_user_saves(const char* code) {
    pid_t child = fork();
    if (child == 0) {
        alarm(10);  // a lock held by the parent would keep it waiting
        Probe p("PRODUCT.MST");
        ProductRecord r = make_item(code, "FOOD");
        _exit(p.insert(&r, PR_FIXED_LEN) == 0 ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The step at the error box: no transaction open, another user saves.
void at_the_box(const char* message, const char* other_code) {
    headless_then([message, other_code] {
        EXPECT_TRUE(on_screen(message)) << headless_screen();
        EXPECT_FALSE(recman_in_transaction());
        EXPECT_EQ(other_user_saves(other_code), 0);
    });
    headless_keys({KEY_ENTER});
}

}  // namespace

// Both users append DUP1; the other saves first.
TEST(SaveBox, DuplicateOnAppendShowsItsBoxOutsideTheTransaction) {
    start();
    headless_keys({'A'});
    type_field("DUP1");  // not on file yet: the code passes its check
    headless_then([] {
        Probe p("PRODUCT.MST");
        ProductRecord r = make_item("DUP1", "FOOD");
        ASSERT_EQ(p.insert(&r, PR_FIXED_LEN), 0);
    });
    type_field("Duplicate one");
    headless_keys({KEY_F10});
    at_the_box("BTRIEVE error on status 5.", "OTHER1");
    headless_keys({KEY_ESC, 'E'});  // the typed record stays in edit; leave it
    inventory_master();
    EXPECT_EQ(headless_pending(), 0);

    Probe p("PRODUCT.MST");
    EXPECT_EQ(p.count(), 2);  // DUP1 of the other user and OTHER1
    EXPECT_EQ(Probe("STKCARD.MST").count(), 0);
}

// The add-new form the documents open: the item and its card in one
// transaction, which is over when the Insert's failure is shown.
TEST(SaveBox, DuplicateInTheAddNewFormShowsItsBoxOutsideTheTransaction) {
    start();
    put_group("FOOD", "Foodstuff");
    put_item(make_item("DUP2", "FOOD"), 0, false);
    std::memset(product_file.key_buf, 0, KEY_BUF_SIZE);
    std::strcpy(static_cast<char*>(product_file.key_buf), "PRODUCT.MST");
    ASSERT_EQ(db_call(B_OPEN, &product_file), 0);
    type_field("Second one");
    headless_keys({KEY_F10});
    at_the_box("BTRIEVE error on status 5.", "OTHER2");  // and the form is gone
    EXPECT_EQ(product_add_new("DUP2", 1, 1), 0);
    EXPECT_EQ(headless_pending(), 0);
    db_call(B_CLOSE, &product_file);

    Probe p("PRODUCT.MST");
    EXPECT_EQ(p.count(), 2);
    EXPECT_EQ(Probe("STKCARD.MST").count(), 0);
}
