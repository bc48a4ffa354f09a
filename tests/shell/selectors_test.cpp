// The menu driver with nested pull-downs and disabled choices, the command
// line and the popup list.
#include <string>
#include <vector>

#include "scenario.h"
#include "shell/keyboard.h"
#include "shell/menu.h"
#include "shell/screen.h"

namespace {

class Selectors : public ::testing::Test {
   protected:
    void SetUp() override {
        headless_start();
        screen_init();
        fill_rect(0, 0, 80, 1, 0x30);
        for (int y = 1; y < 24; ++y)
            for (int x = 0; x < 80; ++x) put_cell(x, y, 0x70, 0xB0);
        fill_rect(0, 24, 80, 1, 0x34);
    }
};

std::vector<std::string> ran;
int act_a() {
    ran.push_back("a");
    return 0;
}
int act_b() {
    ran.push_back("b");
    return 0;
}
int act_leave() {
    ran.push_back("leave");
    return 1;
}
int act_open() {
    ran.push_back("open");
    return 0;
}
int quit_no() {
    ran.push_back("quit?");
    return 0;
}

MenuItem inner_items[] = {
    {1, 5, "Inner one", 'O', 0, "First inner", act_a, nullptr},
    {1, 6, "Inner two", 'T', 6, "Second inner", act_leave, nullptr},
};
PullDown inner = {20, 4, 14, 4, 2, 1, inner_items};

MenuItem first_items[] = {
    {1, 2, "Alpha", 'A', 0, "Alpha item", act_a, nullptr},
    {0, 3, "Beta", 'B', 0, "Beta item", act_b, nullptr},  // disabled
    {1, 4, "Gamma", 'G', 0, "Gamma item", act_open, &inner},
    {1, 5, "Plain", 'P', 0, "No action", nullptr, nullptr},
};
PullDown first = {1, 1, 12, 6, 4, 0, first_items};

MenuBarEntry bar[] = {
    {1, 1, "First", 'F', "The first entry", &first},
    {0, 10, "Off", 'O', "A disabled entry", nullptr},
    {1, 16, "Last", 'L', "An entry without pull-down", nullptr},
};

}  // namespace

TEST_F(Selectors, MenuSkipsDisabledAndNests) {
    int state[4] = {0, 0, 0, 0};
    headless_keys({KEY_RIGHT});  // skips Off
    headless_then([&] {
        EXPECT_EQ(state[0], 2);
        EXPECT_EQ(headless_row(24, 0, 26), "An entry without pull-down");
        EXPECT_EQ(headless_attr(11, 0), 0x30);  // Off shows no hot letter
    });
    headless_keys({'o'});                            // a disabled entry's letter beeps
    headless_keys({KEY_RIGHT, KEY_DOWN, KEY_DOWN});  // wraps to First, opens, skips Beta
    headless_then([&] {
        EXPECT_EQ(state[0], 0);
        EXPECT_EQ(state[1], 2);
        EXPECT_EQ(headless_attr(3, 3), 0x30);  // Beta drawn without hot letter
        EXPECT_EQ(headless_attr(3, 2), 0x34);
    });
    headless_keys({'b', KEY_UP});  // disabled item's letter beeps; Up skips Beta too
    headless_then([&] { EXPECT_EQ(state[1], 0); });
    headless_keys({'g'});  // action, then the nested pull-down opens at its item
    headless_then([&] {
        EXPECT_EQ(state[2], 1);
        EXPECT_EQ(headless_row(6, 22, 9), "Inner two");
        EXPECT_EQ(headless_attr(28, 6), 0x04);
        EXPECT_EQ(headless_row(24, 0, 12), "Second inner");
    });
    headless_keys({KEY_LEFT});                    // ignored at level 2
    headless_keys({KEY_UP, KEY_ENTER, KEY_ESC});  // Inner one runs; Esc closes the inner one
    headless_then([&] {
        EXPECT_EQ(headless_row(24, 0, 10), "Gamma item");
        EXPECT_EQ(headless_char(20, 4), 0xB0);  // the inner pull-down is gone
    });
    headless_keys({KEY_ESC});         // at level 1 the quit callback says no
    headless_keys({KEY_ENTER, 't'});  // reopen the inner one and choose Inner two: leaves
    int bells = headless_bells();
    EXPECT_EQ(menu_run(bar, 3, state, quit_no), 't');
    EXPECT_EQ(headless_bells(), bells + 2);
    EXPECT_EQ(ran, (std::vector<std::string>{"open", "a", "quit?", "open", "leave"}));
    EXPECT_EQ(headless_char(1, 1), 0xB0);  // every pull-down closed
    EXPECT_EQ(headless_pending(), 0);
}

TEST_F(Selectors, MenuEndsOnItemWithoutActionAndOnEntryWithout) {
    int state[4] = {0, 3, 0, 0};
    first.current = 3;
    headless_keys({KEY_ENTER, KEY_ENTER});  // Plain has no action
    EXPECT_EQ(menu_run(bar, 3, state, quit_no), KEY_ENTER);
    headless_keys({'l'});  // an entry without pull-down ends the driver at once
    EXPECT_EQ(menu_run(bar, 3, state, quit_no), 'l');
    EXPECT_EQ(state[0], 2);
    headless_keys({KEY_ESC});  // no callback: Esc ends
    EXPECT_EQ(menu_run(bar, 3, state, nullptr), KEY_ESC);
    EXPECT_TRUE(ran.empty());
}

TEST_F(Selectors, CommandLine) {
    CommandEntry entries[] = {
        {2, 0, 1, "Add", "Aa", "Add a record"},
        {8, 0, 0, "Change", "Cc", "Change the record"},
        {16, 1, 1, "eXit", "Xx", "Leave this screen"},
    };
    int current = 2;
    headless_then([] {
        // The last entry is current as soon as the line is drawn.
        EXPECT_EQ(headless_row(5, 16, 4), "eXit");
        EXPECT_EQ(attr_row(5, 16, 4), "03040303");
        EXPECT_EQ(attr_row(5, 2, 3), "343030");
        EXPECT_EQ(attr_row(5, 8, 2), "3030");  // disabled: plain
        EXPECT_EQ(headless_row(24, 0, 46), "Leave this screen" + std::string(29, ' '));
    });
    headless_keys({KEY_RIGHT});  // wraps to Add
    headless_then([&] {
        EXPECT_EQ(current, 0);
        EXPECT_EQ(attr_row(5, 16, 4), "30343030");
        EXPECT_EQ(headless_row(24, 0, 12), "Add a record");
    });
    headless_keys({KEY_RIGHT});  // skips Change
    headless_then([&] { EXPECT_EQ(current, 2); });
    headless_keys({KEY_LEFT, KEY_LEFT});  // Left skips Change backwards
    headless_then([&] { EXPECT_EQ(current, 2); });
    headless_keys({KEY_HOME, KEY_ENTER});
    EXPECT_EQ(command_line(entries, &current, 3, 5), 0);

    int bells = headless_bells();
    headless_keys({'c', 'x'});  // a disabled entry's letter beeps; x returns at once
    EXPECT_EQ(command_line(entries, &current, 3, 5), 2);
    EXPECT_EQ(current, 2);
    EXPECT_EQ(headless_bells(), bells + 1);
    headless_keys({KEY_ESC});
    EXPECT_EQ(command_line(entries, &current, 3, 5), 27);

    current = 1;  // a disabled current entry moves forward
    headless_keys({KEY_ENTER});
    EXPECT_EQ(command_line(entries, &current, 3, 5), 2);
}

namespace {

int refuse_second(int index, int a, int b) {
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 9);
    return index != 1;
}

const char* const list_items[] = {"Code", "Name", "Off", "City"};
const uint8_t list_enabled[] = {1, 1, 0, 1};

}  // namespace

TEST_F(Selectors, PopupList) {
    PopupList list = {30, 5, 14, 6, list_items, list_enabled};
    int current = 1;
    auto before = snapshot();
    headless_then([] {
        EXPECT_EQ(headless_row(6, 31, 12), " Code       ");
        EXPECT_EQ(attr_row(6, 31, 1), "20");
        EXPECT_EQ(attr_row(7, 31, 12), attrs(0x0C, 12));   // the current line
        EXPECT_EQ(attr_row(11, 32, 14), attrs(0x07, 14));  // shadow
    });
    headless_keys({KEY_ESC});
    EXPECT_EQ(popup_list(&list, &current, nullptr, 0, 0), 27);
    EXPECT_EQ(current, 1);  // Esc leaves it
    EXPECT_EQ(snapshot(), before);

    headless_keys({KEY_DOWN});  // skips Off
    headless_then([] { EXPECT_EQ(attr_row(9, 31, 1), "0C"); });
    headless_keys({KEY_DOWN, KEY_UP});  // wraps to Code, and back to City
    headless_then([] { EXPECT_EQ(attr_row(9, 31, 1), "0C"); });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(popup_list(&list, &current, nullptr, 0, 0), 13);
    EXPECT_EQ(current, 3);

    current = 0;
    headless_keys({KEY_DOWN, KEY_ENTER});  // Name refused: the highlight moves on, past Off
    headless_then([] {
        EXPECT_EQ(attr_row(7, 31, 1), "20");
        EXPECT_EQ(attr_row(9, 31, 1), "0C");
    });
    headless_keys({KEY_ENTER});
    EXPECT_EQ(popup_list(&list, &current, refuse_second, 7, 9), 13);
    EXPECT_EQ(current, 3);

    // Scroll Lock: the arrows move the list, which keeps its new place.
    headless_keys(
        {KEY_F12, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_F12, KEY_PGUP, KEY_ENTER});
    EXPECT_EQ(popup_list(&list, &current, nullptr, 0, 0), 13);
    EXPECT_EQ(list.col, 31);
    EXPECT_EQ(list.row, 6);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(snapshot(), before);
}
