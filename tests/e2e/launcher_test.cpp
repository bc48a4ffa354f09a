// VANTOR.EXE, the launcher: names in one line the libraries VANMAIN.EXE
// lacks (and their packages, from REQUIRES.TXT), reads the terminal's
// description itself, and needs nothing but the C library.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fixture.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    std::string out;  // stdout and stderr together
    int status;
};

Outcome run(const std::string& command) {
    Outcome r{"", -1};
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// A distribution folder whose VANMAIN.EXE needs libvantor_gone.so beside it.
struct Folder {
    std::string dir = make_temp_dir("launcher");
    Folder() {
        fs::copy_file(VANTOR_BIN_DIR "/vantor_launcher", dir + "/VANTOR.EXE");
        fs::copy_file(VANTOR_BIN_DIR "/tests/gone/needs_gone", dir + "/VANMAIN.EXE");
    }
    void library(bool there) {
        std::string lib = dir + "/libvantor_gone.so";
        if (there)
            fs::copy_file(VANTOR_BIN_DIR "/tests/gone/libvantor_gone.so", lib,
                          fs::copy_options::overwrite_existing);
        else
            fs::remove(lib);
    }
    // VANTOR.EXE in a terminal (a pty) of the given type.
    Outcome in_terminal(const std::string& env) {
        return run("cd '" + dir + "' && " + env + " script -qec ./VANTOR.EXE /dev/null </dev/null");
    }
};

TEST(Launcher, MissingLibrariesAreOneLineWithTheirPackages) {
    Folder f;
    f.library(false);
    Outcome r = run("'" + f.dir + "/VANTOR.EXE' </dev/null");
    EXPECT_EQ(r.status, 2);
    // Installed, without REQUIRES.TXT: the manual has the list.
    EXPECT_EQ(r.out,
              "VANTOR.EXE: VANMAIN.EXE cannot start: libvantor_gone.so is missing (VANTOR.DOC, "
              "section 2, names the packages Vantor needs)\n");
    std::ofstream(f.dir + "/REQUIRES.TXT") << "Package            Libraries\n";
    r = run("'" + f.dir + "/VANTOR.EXE' </dev/null");
    EXPECT_EQ(r.out,
              "VANTOR.EXE: VANMAIN.EXE cannot start: libvantor_gone.so is missing (REQUIRES.TXT "
              "lists the packages Vantor needs)\n");
    std::ofstream(f.dir + "/REQUIRES.TXT") << "Package            Libraries\n"
                                           << "libc6              libc.so.6 libm.so.6\n"
                                           << "libvantor-gone1    libvantor_gone.so\n";
    r = run("'" + f.dir + "/VANTOR.EXE' </dev/null");
    EXPECT_EQ(r.out,
              "VANTOR.EXE: VANMAIN.EXE cannot start: libvantor_gone.so is missing (apt-get install "
              "libvantor-gone1; REQUIRES.TXT lists all Vantor needs)\n");
    // With the library there, the launcher goes on to the terminal.
    f.library(true);
    r = run("'" + f.dir + "/VANTOR.EXE' </dev/null");
    EXPECT_EQ(r.out, "VANTOR.EXE: standard input and output must be a terminal\n");
}

TEST(Launcher, TheTerminalDescriptionIsReadWithoutCurses) {
    Folder f;
    f.library(true);
    // A known type that places the cursor: VANMAIN.EXE runs.
    Outcome r = f.in_terminal("TERM=linux");
    EXPECT_NE(r.out.find("answer 42"), std::string::npos) << r.out;
    r = f.in_terminal("TERM=no-such-terminal");
    EXPECT_NE(r.out.find("the terminal type 'no-such-terminal' is not known here"),
              std::string::npos)
        << r.out;
    // A description without cursor addressing, found through TERMINFO.
    std::string terminfo = f.dir + "/terminfo";
    fs::create_directories(terminfo + "/n");
    for (const char* dumb : {"/lib/terminfo/d/dumb", "/usr/share/terminfo/d/dumb"})
        if (fs::exists(dumb)) fs::copy_file(dumb, terminfo + "/n/nocup");
    ASSERT_TRUE(fs::exists(terminfo + "/n/nocup"));
    r = f.in_terminal("TERMINFO='" + terminfo + "' TERM=nocup");
    EXPECT_NE(r.out.find("the terminal type 'nocup' cannot place the cursor"), std::string::npos)
        << r.out;
}

// What the launcher's file names as needed: the C library's (and, in the
// test build, the sanitizers' runtime), no curses, no C++ library.
TEST(Launcher, NeedsOnlyTheCLibrary) {
    Outcome r = run("readelf -d '" VANTOR_BIN_DIR "/vantor_launcher'");
    int needed = 0;
    for (size_t at = 0; (at = r.out.find("Shared library: [", at)) != std::string::npos; ++at) {
        std::string lib = r.out.substr(at + 17, r.out.find(']', at) - at - 17);
        ++needed;
        bool c_library = lib == "libc.so.6" || lib == "libm.so.6";
        bool sanitizer = lib.rfind("libasan.so", 0) == 0 || lib.rfind("libubsan.so", 0) == 0;
        EXPECT_TRUE(c_library || sanitizer) << lib;
    }
    EXPECT_GT(needed, 0) << r.out;
}

}  // namespace
