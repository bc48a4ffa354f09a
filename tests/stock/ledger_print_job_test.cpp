// The stock ledger printed to a command (VANTOR_PRINTER='|...'): a command
// that fails shows the "Printer Error" box with the job kept for RETRY, and
// one that is slow is left to finish while the window goes on.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/keys.h"
#include "platform/printer_port.h"
#include "reports/stock_ledger.h"
#include "shell/printer.h"
#include "tests/stock/stock_fixture.h"

using namespace stock_test;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string run_command(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

int spooled_jobs() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator("spool")) n += e.is_regular_file();
    return n;
}

// An item with a card, the ledger's printer the real port as the program has
// it, its jobs spooled in ./spool.
void set_up(const char* printer) {
    set_up_stock_files();
    add_item("WIDGET", {});
    write_card("WIDGET", "5.00", {{"93/01/10", "000001", "10.00", SC_IN}});
    ASSERT_EQ(read_item("WIDGET"), 0);
    fill_rect(0, 0, 80, 25, 0x70);
    mkdir("spool", 0755);
    std::string spool = std::filesystem::current_path() / "spool";
    setenv("TMPDIR", spool.c_str(), 1);
    setenv("VANTOR_PRINTER", printer, 1);
    headless_use_real_printer();
    printer_port_hooks({busy_show, busy_hide, printer_job_retry, printer_job_delivered});
}

// The printout as a file destination gets it.
std::string printout() {
    setenv("VANTOR_PRINTER", "EXPECTED.PRN", 1);
    headless_keys({KEY_ALT_P, KEY_ESC});
    stock_ledger_screen();
    return read_file("EXPECTED.PRN");
}

bool error_box_up() {
    return headless_screen().find("Printer Error") != std::string::npos &&
           headless_screen().find("Printer is off line") != std::string::npos;
}

TEST(LedgerPrintJob, AFailingCommandShowsThePrinterErrorBoxWithTheJobKept) {
    set_up("|exit 3");
    std::string window;
    headless_keys({KEY_ALT_P});
    headless_then([] {
        EXPECT_TRUE(error_box_up()) << headless_screen();
        EXPECT_EQ(spooled_jobs(), 1) << "the job is kept";
    });
    headless_keys({'R'});  // RETRY: the command fails again
    headless_then([] {
        EXPECT_TRUE(error_box_up());
        EXPECT_EQ(spooled_jobs(), 1);
    });
    headless_keys({'A'});  // ABORT drops it; the window is back as it was
    headless_then([&window] {
        EXPECT_FALSE(error_box_up());
        EXPECT_EQ(spooled_jobs(), 0);
        window = headless_screen();
    });
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_NE(window.find("S T O C K   L E D G E R"), std::string::npos) << window;
    close_stock_files();
    unsetenv("VANTOR_PRINTER");
}

TEST(LedgerPrintJob, RetryPrintsTheKeptJobWhole) {
    set_up("|if [ -e FLAG ]; then cat > OUT; else touch FLAG; exit 1; fi");
    headless_keys({KEY_ALT_P});
    headless_then([] { EXPECT_TRUE(error_box_up()) << headless_screen(); });
    headless_keys({'R'});
    headless_then([] {
        EXPECT_FALSE(error_box_up());
        EXPECT_EQ(spooled_jobs(), 0);
    });
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    std::string printed = read_file("OUT");
    EXPECT_EQ(printed, printout());
    EXPECT_NE(printed.find("S T O C K   L E D G E R"), std::string::npos);
    close_stock_files();
    unsetenv("VANTOR_PRINTER");
}

TEST(LedgerPrintJob, ASlowCommandIsLeftToFinishWhileTheWindowGoesOn) {
    set_up("|sleep 1; cat > OUT");
    printer_port_wait_limit(200);
    headless_keys({KEY_ALT_P});
    headless_then([] {
        EXPECT_FALSE(error_box_up());
        EXPECT_EQ(access("OUT", F_OK), -1) << "still printing";
        EXPECT_EQ(spooled_jobs(), 1) << "its job safe in the spool";
        usleep(1500000);  // the user reads the window while the command ends
    });
    headless_then([] {
        EXPECT_EQ(spooled_jobs(), 0);
        EXPECT_NE(read_file("OUT").find("S T O C K   L E D G E R"), std::string::npos);
    });
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    printer_port_wait_limit(0);
    close_stock_files();
    unsetenv("VANTOR_PRINTER");
}

// The ledger printed as a PDF (VANTOR_PRINTER=pdf:DIR): the file is named
// after the job, and the status line says where it went.
TEST(LedgerPrintJob, APdfIsNamedAfterTheItemAndTheStatusLineSaysWhere) {
    set_up("pdf:prints");
    setenv("VANTOR_PAPER", "a4", 1);
    std::string status_line;
    headless_keys({KEY_ALT_P});
    headless_then([&status_line] { status_line = headless_row(24, 0, 56); });
    headless_keys({KEY_ALT_P});  // a second printout of the same minute gets a name of its own
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    const char* name = "Stock-ledger-WIDGET-20261220-1030";  // the headless clock
    std::string first = std::string("prints/") + name + ".pdf";
    ASSERT_TRUE(std::filesystem::exists(first)) << run_command("ls prints");
    EXPECT_TRUE(std::filesystem::exists(std::string("prints/") + name + "-2.pdf"));
    // The whole path, the data directory's included, or as much of its end as fits.
    std::string where = std::filesystem::current_path() / first;
    if (where.size() > 45) where = "..." + where.substr(where.size() - 42);
    EXPECT_EQ(status_line, "Printed to " + where);
    std::string info = run_command("pdfinfo " + first);
    EXPECT_NE(info.find("Stock ledger WIDGET 20261220-1030"), std::string::npos) << info;
    EXPECT_NE(info.find("Vantor " VANTOR_VERSION), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
    EXPECT_NE(run_command("pdftotext " + first + " -").find("S T O C K"), std::string::npos);
    close_stock_files();
    unsetenv("VANTOR_PRINTER");
    unsetenv("VANTOR_PAPER");
}

// With no monospaced font the PDF is not made: the "Printer Error" box says
// why, the job is kept, and RETRY prints it once a font is there.
TEST(LedgerPrintJob, WithoutAMonospacedFontThePrinterErrorBoxKeepsTheJob) {
    set_up("pdf:prints");
    std::string fonts = std::filesystem::current_path() / "fonts";
    std::filesystem::create_directory(fonts);
    std::filesystem::create_symlink("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                    fonts + "/DejaVuSans.ttf");
    std::ofstream(fonts + "/fonts.conf")
        << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << fonts << "</dir><cachedir>" << fonts
        << "/cache</cachedir></fontconfig>\n";
    setenv("FONTCONFIG_FILE", (fonts + "/fonts.conf").c_str(), 1);
    headless_keys({KEY_ALT_P});
    headless_then([] {
        EXPECT_TRUE(error_box_up()) << headless_screen();
        EXPECT_NE(headless_screen().find(
                      "Printer is off line: no monospaced font installed (fonts-dejavu-core)."),
                  std::string::npos)
            << headless_screen();
        EXPECT_EQ(spooled_jobs(), 1) << "the job is kept";
        EXPECT_FALSE(std::filesystem::exists("prints") && !std::filesystem::is_empty("prints"));
        unsetenv("FONTCONFIG_FILE");  // the system's fonts again
    });
    headless_keys({'R'});
    headless_then([] {
        EXPECT_FALSE(error_box_up()) << headless_screen();
        EXPECT_EQ(spooled_jobs(), 0);
        EXPECT_TRUE(std::filesystem::exists("prints/Stock-ledger-WIDGET-20261220-1030.pdf"));
    });
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    close_stock_files();
    unsetenv("VANTOR_PRINTER");
}

}  // namespace

// A PDF that cannot be written to a long path: the box says what the system
// said of it, the end of the path with it, on a line of its own; RETRY once
// the way is clear prints the kept job.
TEST(LedgerPrintJob, APdfThatCannotBeWrittenSaysWhyInThePrinterErrorBox) {
    set_up("pdf:prints");
    std::string dir = std::filesystem::current_path() /
                      "a-directory-with-a-rather-long-name-for-the-printouts-of-the-stock-ledger";
    std::filesystem::create_directory(dir);
    std::ofstream(dir + "/BLOCK") << "a file where the printouts' directory should be";
    setenv("VANTOR_PRINTER", ("pdf:" + dir + "/BLOCK/prints").c_str(), 1);
    headless_keys({KEY_ALT_P});
    headless_then([] {
        EXPECT_TRUE(error_box_up()) << headless_screen();
        EXPECT_NE(headless_row(11).find("Printer is off line:"), std::string::npos)
            << headless_screen();
        EXPECT_NE(headless_row(12).find("/BLOCK/prints: Not a directory."), std::string::npos)
            << headless_screen();
        EXPECT_EQ(spooled_jobs(), 1) << "the job is kept";
    });
    headless_then([&dir] { std::filesystem::remove(dir + "/BLOCK"); });
    headless_keys({'R'});
    headless_then([] { EXPECT_FALSE(error_box_up()) << headless_screen(); });
    headless_keys({KEY_ESC});
    stock_ledger_screen();
    EXPECT_EQ(headless_pending(), 0);
    EXPECT_TRUE(
        std::filesystem::exists(dir + "/BLOCK/prints/Stock-ledger-WIDGET-20261220-1030.pdf"));
    close_stock_files();
    unsetenv("VANTOR_PRINTER");
}
