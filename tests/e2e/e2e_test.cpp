// The real program in a real terminal: tmux at 80x25, keys sent as a person
// would type them, the pane read back.
#include "pane.h"

namespace {

// The About screen, then the menu after a key.
void reach_menu(Pane& pane) {
    pane.start_vantor();
    // A failed ASSERT returns from this helper only, which is why it must be void; the test that
    // called it still runs on.
    ASSERT_TRUE(pane.wait_for("Release as of: December 20, 2026")) << pane.screen();
    EXPECT_NE(pane.screen().find("Press any key to continue"), std::string::npos);
    EXPECT_NE(pane.screen().find("\u2588\u2588"), std::string::npos);  // the banner's blocks
    pane.key("Space");
    ASSERT_TRUE(pane.wait_for("Access to database information")) << pane.screen();
    // One capture serves both checks below, so they judge the same picture of the screen.
    std::string screen = pane.screen();
    EXPECT_NE(
        screen.find("\u2261    Database    Transaction    Process    Report    Setup    Quit"),
        std::string::npos)
        << screen;
    EXPECT_NE(screen.find("\u2591\u2591\u2591\u2591"), std::string::npos);  // the desktop
}

void expect_clean_exit(Pane& pane) {
    // The status text is awaited first; only then does the missing menu bar show that the program
    // has left the screen.
    ASSERT_TRUE(pane.wait_for("VANTOR_STATUS=0")) << pane.screen();
    EXPECT_EQ(pane.screen().find("Database    Transaction"), std::string::npos);
}

}  // namespace

TEST(EndToEnd, AboutScreenMenuAndExitToDos) {
    Pane pane;
    reach_menu(pane);
    pane.type("q");
    ASSERT_TRUE(pane.wait_for("Exit Vantor and return to DOS")) << pane.screen();
    EXPECT_NE(pane.screen().find("OS shell"), std::string::npos);
    pane.type("e");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.type("x");
    expect_clean_exit(pane);
}

TEST(EndToEnd, EscAsksAndOnlyExitEnds) {
    Pane pane;
    reach_menu(pane);
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Access to inventory file")) << pane.screen();
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.type("c");  // CONTINUE: back in the pull-down
    // With false, the wait is for the text to disappear. The checks after it would otherwise risk
    // reading a screen still showing the question.
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?", false)) << pane.screen();
    EXPECT_NE(pane.screen().find("Access to inventory file"), std::string::npos);
    EXPECT_NE(pane.screen().find("Group/Categories"), std::string::npos);
    // The second Escape must bring the question back, which shows that CONTINUE left the program
    // fully usable.
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.type("x");
    expect_clean_exit(pane);
}

TEST(EndToEnd, OsShellAndBack) {
    Pane pane;
    reach_menu(pane);
    pane.type("q");
    ASSERT_TRUE(pane.wait_for("Exit Vantor and return to DOS")) << pane.screen();
    pane.type("o");
    ASSERT_TRUE(pane.wait_for("Type EXIT to return to Vantor. . .")) << pane.screen();
    // The typed line shows $((6*7)) and only the shell's answer shows 42, so the wait below cannot
    // be met by the echo of the typing.
    pane.type("echo INSIDE-$((6*7))");
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("INSIDE-42")) << pane.screen();
    pane.type("exit");
    pane.key("Enter");
    // Leaving the shell must land in the Quit pull-down it was started from, with its entries
    // drawn again.
    ASSERT_TRUE(pane.wait_for("Operating system (DOS) shell")) << pane.screen();
    EXPECT_NE(pane.screen().find("Exit to DOS"), std::string::npos);
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    // Enter is pressed without moving first, so this also fixes EXIT as the button selected when
    // the question opens.
    pane.key("Enter");  // EXIT is the first button
    expect_clean_exit(pane);
}
