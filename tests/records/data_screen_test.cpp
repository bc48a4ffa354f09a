// The data-screen runner hands each screen's own working state to every
// callback of that screen, its save step and its grid's row check; a screen
// a hotkey runs over another gets its own, and the outer one gets its own
// back.
#include "records/data_screen.h"

#include <utility>

#include "record_screen_fixture.h"

using namespace rs_test;

namespace {

// SIDE.DAT shown by a second screen, run with F3 over the first.
FieldDesc s_text{FT_TEXT, 1, 20, 12, 10, 10, nullptr, side_rec};
FieldDesc* s_fields[] = {&s_text, nullptr};
FieldDesc* s_key0[] = {&s_text, nullptr};
FieldDesc** s_key_fields[] = {s_key0};
const char* const s_key_items[] = {"Text", nullptr};
PopupList s_key_names = {52, 2, 14, 3, s_key_items, all_on};
KeyChoice s_keys = {&s_key_names, s_key_fields};
ViewFile s_view_file = {"SIDE.DAT", 10, &side_file, &s_keys, nullptr};

// Which context each callback got, in order, by name.
std::vector<std::pair<std::string, void*>> seen;

void saw(const char* what, void* context) { seen.emplace_back(what, context); }

ViewDesc recording_view(FieldDesc** list) {
    ViewDesc v{};
    v.draw_screen = [](void* c) { saw("draw", c); };
    v.before_command = [](void* c, int) {
        saw("before", c);
        return true;
    };
    v.after_command = [](void* c, int) { saw("after", c); };
    v.field_check = [](void* c, int*, void*, int*) {
        saw("check", c);
        return true;
    };
    v.fields = list;
    return v;
}

ViewDesc outer_view = recording_view(fields);
ViewDesc inner_view = recording_view(s_fields);
int outer_state, inner_state;

const DataScreen inner_screen = {
    .window = {10, 10, 40, 5},
    .file = &s_view_file,
    .view = &inner_view,
    .legend = nullptr,
};

void run_inner() {
    seen.emplace_back("inner run", nullptr);
    data_screen_run(inner_screen, &inner_state);
    seen.emplace_back("inner over", nullptr);
}

const ScreenHotkey outer_keys[] = {{KEY_F3, run_inner}, {0, nullptr}};

const DataScreen outer_screen = {
    .window = {10, 3, 50, 8},
    .file = &view_file,
    .view = &outer_view,
    .save =
        [](void* c, int) {
            saw("save", c);
            return true;
        },
    .legend = nullptr,
    .hotkeys = outer_keys,
};

}  // namespace

TEST(DataScreen, EachScreenGetsItsOwnContextBack) {
    start();
    headless_keys({'A'});
    headless_type("A001");
    headless_keys({KEY_ENTER, KEY_F10});
    headless_keys({KEY_F3, 'E'});  // the second screen over the first, and out of it
    headless_keys({'U', KEY_ENTER});
    headless_type("Alpha");
    headless_keys({KEY_F10, 'E'});
    data_screen_run(outer_screen, &outer_state);

    void* expected = &outer_state;
    bool saves = false, inner_calls = false;
    for (const auto& [what, context] : seen) {
        if (what == "inner run") {
            expected = &inner_state;
            continue;
        }
        if (what == "inner over") {
            expected = &outer_state;
            continue;
        }
        EXPECT_EQ(context, expected) << what;
        if (what == "save") saves = true;
        if (expected == &inner_state) inner_calls = true;
    }
    EXPECT_TRUE(saves);
    EXPECT_TRUE(inner_calls);
    EXPECT_EQ(codes(), std::vector<std::string>({"A001"}));
}

// A view run without a context of its own: its callbacks get the view's.
TEST(DataScreen, WithoutAContextTheViewsOwnIsHanded) {
    start();
    static int own;
    outer_view.context = &own;
    headless_keys({'E'});
    data_screen_run(outer_screen);
    ASSERT_FALSE(seen.empty());
    for (const auto& [what, context] : seen) EXPECT_EQ(context, &own) << what;
}
