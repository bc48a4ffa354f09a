// The programs answer --help and --version without a terminal, and refuse
// any other argument with one line and status 2.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"

namespace {

struct Outcome {
    std::string out;  // stdout and stderr together
    int status;
};

// Runs the program with stdin, stdout and stderr away from any terminal.
Outcome run(const std::string& args) {
    // The shell gets stdin from /dev/null and stderr joined to the pipe, so none of the program's
    // three streams is a terminal.
    std::string command = args + " </dev/null 2>&1";
    // A status of -1 stands for "did not run" or "did not exit normally". No test expects it, so
    // either case fails the status check instead of passing unnoticed.
    Outcome r{"", -1};
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // Closed only after the read loop has met end of file. Closing earlier could end a program
    // still writing with SIGPIPE and spoil its status.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Counts newline characters, not pieces of text: "a\n" and "a\nb" both give 1, and a message
// without its final newline gives 0.
int lines(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

const std::string BIN = VANTOR_BIN_DIR;

TEST(CommandLine, HelpAndVersionAnswerWithoutATerminal) {
    // The file in the build directory and the name a program prints can differ: vantor_launcher
    // must call itself VANTOR.EXE. The first field builds the command, the second the expected
    // version line.
    const struct {
        std::string program;
        std::string name;  // as it names itself: its name in the distribution
        std::vector<std::string> help_mentions;
    } programs[] = {
        {"vantor",
         "vantor",
         {"Usage: vantor", "VANTOR_PRINTER", "|command", "data directory", "F12", "Shift+arrow",
          "Scroll Lock", "VANTOR_DATABASE", "VANTOR_SCHEMA", "VANTOR_PAPER", "VANTOR_JOB_TITLE",
          "ESCDELAY", "NO_COLOR", "TMPDIR", "COMSPEC", "network share", "VANTOR.DOC"}},
        {"recutil",
         "recutil",
         {"Usage: recutil", "stat FILE", "dump FILE [--key N]", "check FILE", "Exit status"}},
        {"vanaux", "vanaux", {"Usage: vanaux", "pdf", "export", "import"}},
        {"vantor_launcher", "VANTOR.EXE", {"Usage: VANTOR.EXE", "VANMAIN.EXE"}},
        {"demoset", "DEMOSET.COM", {"Usage: DEMOSET.COM"}},
        {"installer", "installer", {"Usage: installer", "F10"}},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.program);
        Outcome help = run(BIN + "/" + p.program + " --help");
        EXPECT_EQ(help.status, 0) << help.out;
        // Each entry only has to occur somewhere in the help, so text may be reordered or added
        // freely, but rewording a listed phrase means changing it here too.
        for (const std::string& m : p.help_mentions)
            EXPECT_NE(help.out.find(m), std::string::npos) << m << " in\n" << help.out;
        // Shows that --help is answered before the program looks for a terminal, which it does not
        // have here.
        EXPECT_EQ(help.out.find("must be a terminal"), std::string::npos);

        Outcome version = run(BIN + "/" + p.program + " --version");
        EXPECT_EQ(version.status, 0);
        // One form for every program.
        EXPECT_EQ(version.out, p.name + " " VANTOR_VERSION " (release as of December 20, 2026)\n");
    }
    // The date is the one the About screen shows.
    bool on_about = false;
    // The phrase has to stand whole within one element of about_text; split over two elements it
    // would not be found.
    for (const char* line : about_text)
        on_about = on_about || std::string(line).find("Release as of: " VANTOR_RELEASE_DATE) !=
                                   std::string::npos;
    EXPECT_TRUE(on_about);
}

// The installer ends with status 0 in every case: a wrong argument gets the
// usage, no terminal the reason.
TEST(CommandLine, TheInstallerEndsWithStatusZeroAndTheUsage) {
    // The arguments reach the shell unquoted. The last entry therefore arrives as two words, and
    // the shell takes the backslash away: "A:" and "C:VANTOR".
    for (const char* args : {"--bogus", "-h", "A: C:\\VANTOR"}) {
        SCOPED_TRACE(args);
        Outcome r = run(BIN + "/installer " + args);
        EXPECT_EQ(r.status, 0) << r.out;
        // rfind with position 0 can match only at the start, so this is a prefix test: the
        // complaint must come before the usage text.
        EXPECT_EQ(r.out.rfind("installer: unknown argument '", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("Usage: installer"), std::string::npos) << r.out;
    }
    // With no argument there is nothing to refuse, so the run gets as far as needing a terminal
    // and must say so, still with status 0.
    Outcome r = run(BIN + "/installer");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("terminal"), std::string::npos) << r.out;
}

TEST(CommandLine, AnyOtherArgumentIsOneLineAndStatusTwo) {
    // Besides unknown words, the list holds good options with something after them ("--help
    // extra") and commands lacking what they need ("recutil stat", bare "vanaux"). --help and
    // --version thus count only when they stand alone.
    const char* wrong[] = {"vantor -h",
                           "vantor --helpme",
                           "vantor data",
                           "vantor --help extra",
                           "vantor --version --help",
                           "recutil --bogus",
                           "recutil -v",
                           "recutil --help stat",
                           "recutil stat",
                           "vanaux --bogus",
                           "vanaux",
                           "vantor_launcher --bogus",
                           "demoset --bogus"};
    for (const char* w : wrong) {
        SCOPED_TRACE(w);
        Outcome r = run(BIN + "/" + w);
        EXPECT_EQ(r.status, 2) << r.out;
        // Exactly one newline: a usage text printed after the complaint would fail here, unlike
        // with the installer.
        EXPECT_EQ(lines(r.out), 1) << r.out;
        EXPECT_EQ(r.out.find("must be a terminal"), std::string::npos) << r.out;
    }
}

}  // namespace
