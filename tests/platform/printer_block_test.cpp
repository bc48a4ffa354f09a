// The printer port writes a job in blocks: a destination that stops taking
// them in mid-job brings the "Printer Error" box, and RETRY goes on exactly
// where it stopped, so the destination gets every byte of the job once.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/escp.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/printer_port.h"
#include "shell/keyboard.h"
#include "shell/printer.h"
#include "shell/screen.h"
#include "tests/support/fixture.h"

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A destination that takes at most `slice` bytes a call, is interrupted now
// and then, and fails once when it has taken each of the given totals.
struct Faults {
    size_t slice = 1000;
    std::vector<std::pair<long, int>> fail_at;  // bytes taken, errno
    long taken = 0;
    int calls = 0;
} faults;

ssize_t faulty_write(int fd, const void* buf, size_t n) {
    if (++faults.calls % 7 == 0) {
        errno = EINTR;
        return -1;
    }
    for (auto& f : faults.fail_at)
        if (f.second && faults.taken >= f.first) {
            errno = f.second;
            f.second = 0;
            return -1;
        }
    size_t len = n < faults.slice ? n : faults.slice;
    for (auto& f : faults.fail_at)
        if (f.second && faults.taken < f.first && faults.taken + long(len) > f.first)
            len = size_t(f.first - faults.taken);  // a short write up to the fault
    ssize_t w = ::write(fd, buf, len);
    if (w > 0) faults.taken += w;
    return w;
}

// A report of numbered lines, each byte value among them.
std::string line(int i) {
    char text[80];
    snprintf(text, sizeof text, "%06d %c%c item line\r\n", i, char(i % 256), char(255 - i % 256));
    return text;
}

int box_count = 0;
std::vector<std::string> box_texts;

void expect_box(const char* text) {
    headless_then([text] {
        std::string screen = headless_screen();
        EXPECT_NE(screen.find("Printer Error"), std::string::npos) << screen;
        box_texts.push_back(screen.find(text) != std::string::npos ? text : screen);
        ++box_count;
    });
}

TEST(PrinterBlocks, FaultsInMidJobAndAtItsEndLoseOrDoubleNoByte) {
    std::string dir = make_temp_dir("prnblk");
    std::string path = dir + "/job.prn";
    setenv("TMPDIR", dir.c_str(), 1);  // the spool of the command's jobs
    headless_start();
    screen_init();
    headless_use_real_printer();
    printer_port_hooks({nullptr, nullptr, printer_job_retry, nullptr});
    const int LINES = 12000;  // some 280 KB: several blocks
    std::string expected;
    for (int i = 0; i < LINES; ++i) expected += line(i);
    // A file written as the job goes, and a job spooled for a command.
    const std::string destinations[] = {path, "|cat > '" + path + "'"};
    for (const std::string& dest : destinations) {
        SCOPED_TRACE(dest);
        unlink(path.c_str());
        setenv("VANTOR_PRINTER", dest.c_str(), 1);
        printer_port_write_call = faulty_write;
        faults = Faults{};
        box_count = 0;
        box_texts.clear();
        // Disk full early, an I/O error later, one more just before the end.
        faults.fail_at = {{70001, ENOSPC}, {150000, EIO}, {long(expected.size()) - 5, EIO}};
        expect_box("Printer is paper out.");
        headless_keys({'R'});
        expect_box("Printer is off line.");
        headless_keys({'R'});
        expect_box("Printer is off line.");  // the last block, when the job ends
        headless_keys({'R'});
        headless_keys({KEY_ESC});

        ASSERT_EQ(printer_ready(), 1);
        for (int i = 0; i < LINES; ++i) ASSERT_EQ(printer_printf("%s", line(i).c_str()), 1) << i;
        get_key();  // the program waits for a key: the job ends
        EXPECT_EQ(box_count, 3);
        EXPECT_EQ(box_texts,
                  (std::vector<std::string>{"Printer is paper out.", "Printer is off line.",
                                            "Printer is off line."}));
        std::string got = read_file(path);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected) << "the bytes differ";
    }
    printer_port_write_call = ::write;
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterBlocks, AbortInMidJobSendsNothingMoreOfTheReport) {
    std::string dir = make_temp_dir("prnblk");
    std::string path = dir + "/job.prn";
    setenv("VANTOR_PRINTER", path.c_str(), 1);
    headless_start();
    screen_init();
    headless_use_real_printer();
    printer_port_hooks({nullptr, nullptr, printer_job_retry, nullptr});
    printer_port_write_call = faulty_write;
    faults = Faults{};
    box_count = 0;
    box_texts.clear();
    faults.fail_at = {{100000, ENOSPC}};
    expect_box("Printer is paper out.");
    headless_keys({'A'});
    headless_keys({KEY_ESC});

    ASSERT_EQ(printer_ready(), 1);
    int i = 0;
    while (printer_printf("%s", line(i).c_str())) ++i;
    EXPECT_EQ(printer_aborted, 1);
    EXPECT_EQ(printer_printf("after the abort\r\n"), 0);
    get_key();
    std::string got = read_file(path);
    EXPECT_EQ(got.size(), 100000u) << "what the destination took, nothing after the abort";
    std::string expected;
    for (int k = 0; k < i; ++k) expected += line(k);
    EXPECT_TRUE(got == expected.substr(0, got.size()));

    // The next report starts clean.
    faults.fail_at.clear();
    headless_keys({KEY_ESC});
    ASSERT_EQ(printer_ready(), 1);
    ASSERT_EQ(printer_printf("next report\r\n"), 1);
    get_key();
    EXPECT_EQ(read_file(path), got + "next report\r\n");
    printer_port_write_call = ::write;
    unsetenv("VANTOR_PRINTER");
}

TEST(PrinterBlocks, ADestinationGoneAtTheEndOfTheJobAsksAndAbortDropsTheRest) {
    std::string dir = make_temp_dir("prnblk");
    std::string path = dir + "/job.prn";
    setenv("VANTOR_PRINTER", path.c_str(), 1);
    headless_start();
    screen_init();
    headless_use_real_printer();
    printer_port_hooks({nullptr, nullptr, printer_job_retry, nullptr});
    printer_port_write_call = faulty_write;
    faults = Faults{};
    box_count = 0;
    box_texts.clear();
    faults.fail_at = {{0, ENOSPC}};  // the first (and only) block fails
    expect_box("Printer is paper out.");
    headless_keys({'A'});
    headless_keys({KEY_ESC});
    ASSERT_EQ(printer_ready(), 1);
    ASSERT_EQ(printer_printf("short job\r\n"), 1) << "held in the buffer: nothing known yet";
    get_key();
    EXPECT_EQ(box_count, 1);
    EXPECT_EQ(read_file(path), "");
    printer_port_write_call = ::write;
    unsetenv("VANTOR_PRINTER");
}

std::string delivered_path;

// A PDF made while its job prints has every line of the job in its place
// even when the spool stops taking blocks in mid-job: it is the file the
// finished job makes, byte for byte but for its date.
TEST(PrinterBlocks, APdfMadeWhileTheJobPrintsIsTheFileOfTheWholeJobAfterRetries) {
    std::string dir = make_temp_dir("prnblk");
    setenv("TMPDIR", dir.c_str(), 1);  // the spool
    setenv("VANTOR_PRINTER", ("pdf:" + dir + "/prints").c_str(), 1);
    setenv("VANTOR_PAPER", "a4", 1);
    headless_start();
    screen_init();
    headless_use_real_printer();
    printer_port_hooks(
        {nullptr, nullptr, printer_job_retry, [](const char* path) { delivered_path = path; }});
    printer_port_write_call = faulty_write;
    faults = Faults{};
    box_count = 0;
    box_texts.clear();
    const int LINES = 6000;  // some 150 KB: several blocks
    std::string expected;
    char text[80];
    for (int i = 0; i < LINES; ++i) {
        snprintf(text, sizeof text, "%06d item line \xB3 %c\r\n", i, char(0x80 + i % 128));
        expected += text;
    }
    faults.fail_at = {{70001, ENOSPC}, {long(expected.size()) - 5, EIO}};
    expect_box("Printer is paper out.");
    headless_keys({'R'});
    expect_box("Printer is off line.");
    headless_keys({'R'});
    headless_keys({KEY_ESC});
    ASSERT_EQ(printer_ready(), 1);
    for (size_t at = 0; at < expected.size(); at += 25)
        ASSERT_EQ(printer_printf("%s", expected.substr(at, 25).c_str()), 1) << at;
    get_key();  // the job ends: the PDF is written
    EXPECT_EQ(box_count, 2);
    printer_port_write_call = ::write;
    ASSERT_FALSE(delivered_path.empty());

    std::string whole = dir + "/whole.pdf", error;
    ASSERT_EQ(escp_write_pdf(reinterpret_cast<const uint8_t*>(expected.data()), expected.size(),
                             whole.c_str(),
                             {{"a4", 595.2756, 841.8898}, "", "Vantor " VANTOR_VERSION}, &error),
              1)
        << error;
    auto undated = [](const std::string& pdf) {
        return std::regex_replace(pdf, std::regex("/CreationDate \\(D:[^)]*\\)"), "");
    };
    EXPECT_TRUE(undated(read_file(delivered_path)) == undated(read_file(whole)));
    unsetenv("VANTOR_PRINTER");
    unsetenv("VANTOR_PAPER");
    unsetenv("TMPDIR");
}

}  // namespace
