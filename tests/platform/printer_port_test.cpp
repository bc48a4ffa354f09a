// The real printer port: destinations, statuses, RETRY, the bytes, and the
// spool of jobs handed whole to a command.
#include "platform/printer_port.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless.h"
#include "tests/support/fixture.h"

namespace {

constexpr int READY = 0x90;
constexpr int NOT_ATTACHED = 0x30;
constexpr int PAPER_OUT = 0x38;
constexpr int OFF_LINE = 0x18;

std::string temp_dir() { return make_temp_dir("prn"); }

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
    std::string s =
        "\x1b@\x1b"
        "E"
        "INVOICE\r\n\x0c";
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
    // The job is written in blocks: the disk is found full when the first
    // block goes out, and the byte that found the buffer full is refused.
    int refused_at = -1;
    for (int i = 0; i < 1 << 20 && refused_at < 0; ++i) {
        ASSERT_EQ(p->status(), READY);
        if (p->write('A') != READY) refused_at = i;
    }
    ASSERT_GT(refused_at, 0);
    EXPECT_EQ(p->status(), PAPER_OUT) << "the error stays until it has been seen";
    EXPECT_EQ(p->write('B'), PAPER_OUT) << "nothing more goes out meanwhile";
    EXPECT_EQ(p->status(), PAPER_OUT) << "asked again: RETRY, opened anew, still full";
    EXPECT_EQ(p->status(), PAPER_OUT);
    printer_port_end_job();
    unsetenv("VANTOR_PRINTER");
}

// ---- Jobs handed whole to a command ---------------------------------------------

// The spool's hooks as the program binds them, counted; the answers to the
// "Printer Error" box are scripted, and each question looks at the spool.
struct JobHooks {
    int shows = 0, hides = 0;
    std::vector<int> asked;          // statuses
    std::vector<std::string> spool;  // the spooled job at each question
    std::vector<bool> answers;       // true RETRY, false ABORT; ABORT once they run out
} hooks;

std::string spool_dir;

std::vector<std::string> spool_files() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(spool_dir)) names.push_back(e.path());
    return names;
}

void bind_hooks() {
    hooks = JobHooks{};
    printer_port_hooks({[] { ++hooks.shows; }, [] { ++hooks.hides; },
                        [](int status, const char*) {
                            hooks.asked.push_back(status);
                            std::vector<std::string> files = spool_files();
                            hooks.spool.push_back(files.size() == 1 ? read_file(files[0]) : "");
                            bool retry = hooks.asked.size() <= hooks.answers.size() &&
                                         hooks.answers[hooks.asked.size() - 1];
                            return retry;
                        },
                        nullptr});
}

// A data directory for the command's output and a spool directory of its own.
std::string job_dirs() {
    headless_start();  // the busy indicator is presented on a screen
    std::string dir = temp_dir();
    spool_dir = dir + "/spool";
    mkdir(spool_dir.c_str(), 0755);
    setenv("TMPDIR", spool_dir.c_str(), 1);
    EXPECT_EQ(chdir(dir.c_str()), 0);
    bind_hooks();
    return dir;
}

std::string long_job() { return all_bytes() + all_bytes() + "\x0c"; }

TEST(PrinterPort, ACommandThatFailsKeepsTheJobUntilAbort) {
    const struct {
        const char* what;
        const char* dest;
    } failures[] = {
        {"exit status", "|cat > OUT; exit 3"},
        {"not found", "|/nonexistent/cmd"},
        {"took only part of the job", "|head -c 100 > OUT"},
        {"killed by a signal", "|cat > OUT; kill -9 $$"},
        {"never read its input", "|exit 0"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        job_dirs();
        hooks.answers = {true};  // RETRY once, then ABORT
        setenv("VANTOR_PRINTER", f.dest, 1);
        PrinterPort* p = real_printer_port();
        printer_port_end_job();
        print(p, long_job());
        printer_port_end_job();
        EXPECT_EQ(hooks.asked, (std::vector<int>{OFF_LINE, OFF_LINE})) << "RETRY ran it again";
        EXPECT_EQ(hooks.spool, (std::vector<std::string>{long_job(), long_job()}))
            << "the job waits whole in the spool while the box asks";
        EXPECT_TRUE(spool_files().empty()) << "ABORT drops it";
        EXPECT_EQ(hooks.shows, 2);
        EXPECT_EQ(hooks.hides, 2);
        EXPECT_FALSE(printer_port_poll());
    }
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterPort, RetryHandsTheSameJobToTheCommandAgain) {
    job_dirs();
    hooks.answers = {true};
    // Fails the first time (the printer was off), takes the job the second.
    setenv("VANTOR_PRINTER", "|if [ -e FLAG ]; then cat > OUT; else touch FLAG; exit 1; fi", 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    print(p, long_job());
    printer_port_end_job();
    EXPECT_EQ(hooks.asked.size(), 1u);
    EXPECT_EQ(read_file("OUT"), long_job());
    EXPECT_TRUE(spool_files().empty());

    print(p, "next job");  // and the next job goes straight through
    printer_port_end_job();
    EXPECT_EQ(hooks.asked.size(), 1u);
    EXPECT_EQ(read_file("OUT"), "next job");
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterPort, AnEmptyJobIsNotHandedOver) {
    job_dirs();
    setenv("VANTOR_PRINTER", "|cat >> OUT", 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    ASSERT_EQ(p->status(), READY);  // asked, then nothing printed
    printer_port_end_job();
    EXPECT_EQ(access("OUT", F_OK), -1);
    EXPECT_TRUE(spool_files().empty());
    EXPECT_TRUE(hooks.asked.empty());
    unsetenv("VANTOR_PRINTER");
}

// Slow commands: the end of the job waits a little under the busy indicator,
// then leaves the command to finish on its own while the program goes on.
TEST(PrinterPort, ASlowCommandFinishesOnItsOwnWithItsJobSafe) {
    job_dirs();
    printer_port_wait_limit(200);
    setenv("VANTOR_PRINTER", "|sleep 1; cat > OUT", 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    print(p, long_job());
    printer_port_end_job();
    EXPECT_EQ(hooks.shows, 1);
    EXPECT_EQ(hooks.hides, 1);
    EXPECT_EQ(access("OUT", F_OK), -1) << "not waited for to the end";
    ASSERT_EQ(spool_files().size(), 1u) << "the job is safe in the spool";
    EXPECT_TRUE(printer_port_poll()) << "still printing";
    for (int i = 0; i < 200 && printer_port_poll(); ++i) usleep(50000);
    EXPECT_FALSE(printer_port_poll());
    EXPECT_EQ(read_file("OUT"), long_job());
    EXPECT_TRUE(spool_files().empty());
    EXPECT_TRUE(hooks.asked.empty());

    // One that fails later asks then, and ABORT drops its job.
    setenv("VANTOR_PRINTER", "|sleep 1; exit 3", 1);
    print(p, "late failure");
    printer_port_end_job();
    EXPECT_TRUE(hooks.asked.empty());
    for (int i = 0; i < 200 && printer_port_poll(); ++i) usleep(50000);
    EXPECT_EQ(hooks.asked, std::vector<int>{OFF_LINE});
    EXPECT_EQ(hooks.spool, std::vector<std::string>{"late failure"});
    EXPECT_TRUE(spool_files().empty());
    printer_port_wait_limit(0);
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterPort, AJobStillPrintingOutlivesTheProgram) {
    std::string dir = job_dirs();
    setenv("VANTOR_PRINTER", "|sleep 1; cat > OUT", 1);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {  // the program: prints, and ends before its command does
        printer_port_wait_limit(100);
        PrinterPort* p = real_printer_port();
        printer_port_end_job();
        for (unsigned char c : long_job()) p->write(c);
        printer_port_end_job();
        _exit(access("OUT", F_OK) == 0 ? 1 : 0);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "it left before the command ended";
    for (int i = 0; i < 200 && !(read_file("OUT") == long_job() && spool_files().empty()); ++i)
        usleep(50000);
    EXPECT_EQ(read_file("OUT"), long_job());
    EXPECT_TRUE(spool_files().empty()) << "the command's process removed the spool file";
    unsetenv("VANTOR_PRINTER");
}

}  // namespace

TEST(PrinterPort, APdfDestinationTakesEachJobAsAFile) {
    std::string dir = job_dirs();
    std::string dest = "pdf:" + dir + "/prints";
    setenv("VANTOR_PRINTER", dest.c_str(), 1);
    PrinterPort* p = real_printer_port();
    printer_port_end_job();
    print(p, "\x1bPFirst job\n\x0c");
    printer_port_end_job();
    print(p, "Second job\n\x0c");
    printer_port_end_job();
    std::vector<std::string> pdfs;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/prints"))
        pdfs.push_back(e.path());
    ASSERT_EQ(pdfs.size(), 2u);
    for (const std::string& f : pdfs) EXPECT_EQ(read_file(f).substr(0, 5), "%PDF-");
    EXPECT_TRUE(spool_files().empty()) << "a delivered job leaves the spool";
    EXPECT_TRUE(hooks.asked.empty());

    // A directory that cannot be made: the box, the job kept, ABORT drops it.
    setenv("VANTOR_PRINTER", "pdf:/proc/none", 1);
    hooks.answers = {true};
    print(p, "Third job\n\x0c");
    printer_port_end_job();
    EXPECT_EQ(hooks.asked, (std::vector<int>{OFF_LINE, OFF_LINE}));
    EXPECT_TRUE(spool_files().empty());
    unsetenv("VANTOR_PRINTER");
}
