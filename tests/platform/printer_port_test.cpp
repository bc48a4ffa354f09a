// The real printer port: destinations, statuses, RETRY, and the bytes.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/backend.h"
#include "platform/printer_port.h"

namespace {

constexpr int READY = 0x90;
constexpr int NOT_ATTACHED = 0x30;
constexpr int PAPER_OUT = 0x38;
constexpr int OFF_LINE = 0x18;

std::string temp_dir() {
    char dir[] = "/tmp/vantor-prn-XXXXXX";
    EXPECT_NE(mkdtemp(dir), nullptr);
    return dir;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void print(PrinterPort* p, const std::string& bytes) {
    for (unsigned char c : bytes) {
        ASSERT_EQ(p->status(), READY);
        ASSERT_EQ(p->write(c), READY);
    }
}

// Every byte value and an ESC/P sequence: nothing may be translated.
std::string all_bytes() {
    std::string s = "\x1b@\x1b" "E" "INVOICE\r\n\x0c";
    for (int b = 0; b < 256; ++b) s += static_cast<char>(b);
    return s;
}

TEST(PrinterPort, FileDestinationIsAppendedByteExact) {
    std::string dir = temp_dir();
    std::string path = dir + "/lpt1.out";
    { std::ofstream(path, std::ios::binary) << "OLD"; }
    setenv("VANTOR_PRINTER", path.c_str(), 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    print(p, all_bytes());
    printer_port_end_job();
    print(p, "second job");
    printer_port_end_job();
    EXPECT_EQ(read_file(path), "OLD" + all_bytes() + "second job");
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterPort, DefaultIsPrinterPrnInTheDataDirectory) {
    std::string dir = temp_dir();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    unsetenv("VANTOR_PRINTER");
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    print(p, "page 1\r\n");
    printer_port_end_job();
    EXPECT_EQ(read_file(dir + "/PRINTER.PRN"), "page 1\r\n");
}

TEST(PrinterPort, PipedCommandReceivesTheJob) {
    std::string dir = temp_dir();
    std::string path = dir + "/job.out";
    std::string dest = "|cat > '" + path + "'";
    setenv("VANTOR_PRINTER", dest.c_str(), 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    print(p, all_bytes());
    printer_port_end_job();  // the command gets its end of input and is waited for
    EXPECT_EQ(read_file(path), all_bytes());

    print(p, "next");  // each job a command of its own: cat > truncates
    printer_port_end_job();
    EXPECT_EQ(read_file(path), "next");
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterPort, UnopenableDestinationIsNotAttachedAndRetryOpensAgain) {
    std::string dir = temp_dir();
    std::string path = dir + "/later/lpt1.out";
    setenv("VANTOR_PRINTER", path.c_str(), 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    EXPECT_EQ(p->status(), NOT_ATTACHED);
    EXPECT_EQ(p->status(), NOT_ATTACHED) << "still not there on RETRY";
    EXPECT_EQ(p->write('x'), NOT_ATTACHED);
    ASSERT_EQ(mkdir((dir + "/later").c_str(), 0755), 0);
    EXPECT_EQ(p->status(), READY) << "RETRY opens the destination again";
    EXPECT_EQ(p->write('y'), READY);
    printer_port_end_job();
    EXPECT_EQ(read_file(path), "y");
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterPort, FullDiskIsPaperOut) {
    setenv("VANTOR_PRINTER", "/dev/full", 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    EXPECT_EQ(p->status(), READY);
    EXPECT_EQ(p->write('A'), PAPER_OUT);
    EXPECT_EQ(p->status(), PAPER_OUT) << "the error stays until it has been seen";
    EXPECT_EQ(p->write('B'), PAPER_OUT) << "nothing more goes out meanwhile";
    EXPECT_EQ(p->status(), READY) << "asked again: RETRY, opened anew";
    EXPECT_EQ(p->write('C'), PAPER_OUT);
    printer_port_end_job();
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterPort, CommandThatEndedIsOffLine) {
    setenv("VANTOR_PRINTER", "|exit 0", 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    ASSERT_EQ(p->status(), READY);
    // The pipe takes bytes until the command has gone; then the port is off line.
    int st = READY;
    for (int i = 0; i < 200000 && st == READY; ++i) {
        st = p->write('x');
        if (i % 1000 == 999) usleep(1000);
    }
    EXPECT_EQ(st, OFF_LINE);
    EXPECT_EQ(p->status(), OFF_LINE);
    EXPECT_EQ(p->status(), READY) << "RETRY starts the command again";
    printer_port_end_job();
    unsetenv("VANTOR_PRINTER");
}

}  // namespace
