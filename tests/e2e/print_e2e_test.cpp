// Printing to a command from the real program in tmux: a failing command
// shows the "Printer Error" box with the job kept, a slow one is left to
// finish while the program goes on, its job in the spool until it exits.
#include <unistd.h>

#include <filesystem>

#include "pane.h"

namespace {

int spooled(const std::string& dir) {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
    return n;
}

// The sample company in the pane's directory, the program started with the
// printer given, the first item's stock ledger open and Alt-P pressed.
std::string print_ledger(Pane& pane, const std::string& printer) {
    std::string spool = pane.dir() + "/spool";
    std::filesystem::create_directory(spool);
    pane.type("'" VANTOR_BIN_DIR "/demoset' >/dev/null && TMPDIR=" + spool + " VANTOR_PRINTER=" +
              shell_quote(printer) + " '" VANTOR_BIN_DIR "/vantor'; echo VANTOR_STATUS=$?");
    pane.key("Enter");
    EXPECT_TRUE(pane.wait_for("Press any key to continue")) << pane.screen();
    pane.key("Space");
    EXPECT_TRUE(pane.wait_for("Access to database information")) << pane.screen();
    pane.key("Enter");  // the Database pull-down
    EXPECT_TRUE(pane.wait_for("Access to inventory file")) << pane.screen();
    pane.key("Enter");  // the inventory master, on its first item
    EXPECT_TRUE(pane.wait_for("Inventory Database File")) << pane.screen();
    pane.key("F5");
    EXPECT_TRUE(pane.wait_for("S T O C K   L E D G E R")) << pane.screen();
    pane.key("M-p");
    return spool;
}

}  // namespace

TEST(PrintEndToEnd, AFailingCommandShowsThePrinterErrorBoxAndKeepsTheJob) {
    Pane pane;
    std::string spool = print_ledger(pane, "|exit 3");
    ASSERT_TRUE(pane.wait_for("Printer is off line.")) << pane.screen();
    EXPECT_NE(pane.screen().find("RETRY"), std::string::npos);
    EXPECT_EQ(spooled(spool), 1);
    pane.type("r");  // the command fails again: asked again
    usleep(300000);
    ASSERT_TRUE(pane.wait_for("Printer is off line.")) << pane.screen();
    pane.type("a");
    ASSERT_TRUE(pane.wait_for("Printer is off line.", false)) << pane.screen();
    EXPECT_NE(pane.screen().find("S T O C K   L E D G E R"), std::string::npos) << pane.screen();
    EXPECT_EQ(spooled(spool), 0) << "ABORT dropped the job";
}

TEST(PrintEndToEnd, ASlowCommandFinishesOnItsOwnWhileTheProgramGoesOn) {
    Pane pane;
    std::string out = pane.dir() + "/printed";
    std::string spool = print_ledger(pane, "|sleep 6; cat > '" + out + "'");
    // The busy indicator while the program waits on the command, then the
    // window again, the command still running.
    ASSERT_TRUE(pane.wait_for("\u2580 \u2550\u2550\u2550")) << pane.screen();
    ASSERT_TRUE(pane.wait_for("\u2580 \u2550\u2550\u2550", false)) << pane.screen();
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_EQ(spooled(spool), 1) << "the job is safe in the spool";
    pane.key("Escape");  // the program answers keys meanwhile
    ASSERT_TRUE(pane.wait_for("S T O C K   L E D G E R", false)) << pane.screen();
    for (int i = 0; i < 200 && !(std::filesystem::exists(out) && spooled(spool) == 0); ++i)
        usleep(50000);
    EXPECT_GT(std::filesystem::file_size(out), 1000u);
    EXPECT_EQ(spooled(spool), 0);
    EXPECT_EQ(pane.screen().find("Printer Error"), std::string::npos);
}

// pdf:DIR from the real program: the ledger as a PDF named after the item,
// on the locale's paper, and the status line saying where it went.
TEST(PrintEndToEnd, APdfIsNamedAfterItsJobAndTheStatusLineSaysWhere) {
    Pane pane;
    std::string prints = pane.dir() + "/prints";
    print_ledger(pane, "pdf:" + prints);
    ASSERT_TRUE(pane.wait_for("Printed to ")) << pane.screen();
    std::string pdf;
    for (int i = 0; i < 100 && pdf.empty(); ++i) {
        if (std::filesystem::exists(prints))
            for (const auto& e : std::filesystem::directory_iterator(prints)) pdf = e.path();
        if (pdf.empty()) usleep(50000);
    }
    ASSERT_FALSE(pdf.empty());
    std::string name = pdf.substr(pdf.rfind('/') + 1);
    // Stock-ledger-ARCH-BOX-YYYYMMDD-HHMM.pdf
    EXPECT_EQ(name.rfind("Stock-ledger-ARCH-BOX-", 0), 0u) << name;
    EXPECT_EQ(name.size(), std::string("Stock-ledger-ARCH-BOX-20261221-1442.pdf").size()) << name;
    // The line shows the path's end where the whole does not fit.
    std::string shown = pdf.size() > 45 ? "..." + pdf.substr(pdf.size() - 42) : pdf;
    EXPECT_NE(pane.screen().find("Printed to " + shown), std::string::npos) << pane.screen();
    std::string info = output_of("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("Creator:         Vantor " VANTOR_VERSION), std::string::npos) << info;
    EXPECT_NE(info.find("Title:           Stock ledger ARCH-BOX "), std::string::npos) << info;
}
