// The distribution folder is self-contained: its programs stripped, and the
// Debian runtime packages they need written into REQUIRES.TXT and into the
// manual's installation section.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string DIST = VANTOR_BIN_DIR "/dist";

std::string output_of(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The packages of the "apt-get install ..." command in a text (continued
// over lines with backslashes).
std::set<std::string> install_line(const std::string& text) {
    std::set<std::string> packages;
    size_t at = text.find("apt-get install ");
    if (at == std::string::npos) return packages;
    std::string command;
    for (at += 16;;) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end == std::string::npos ? end : end - at);
        bool goes_on = !line.empty() && line.back() == '\\';
        command += " " + (goes_on ? line.substr(0, line.size() - 1) : line);
        if (!goes_on || end == std::string::npos) break;
        at = end + 1;
    }
    std::istringstream words(command);
    std::string w;
    while (words >> w) packages.insert(w);
    return packages;
}

const char* const PROGRAMS[] = {"VANMAIN.EXE", "VANTOR.EXE",  "BTRIEVE.EXE",
                                "VANAUX.COM",  "DEMOSET.COM", "installer"};

TEST(Dist, TheProgramsAreStripped) {
    for (const char* name : PROGRAMS) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(DIST + "/" + name));
        std::string sections = output_of("readelf -S '" + DIST + "/" + name + "'");
        EXPECT_NE(sections.find(".text"), std::string::npos);
        EXPECT_EQ(sections.find(".symtab"), std::string::npos);
        EXPECT_EQ(sections.find(".debug_info"), std::string::npos);
    }
}

TEST(Dist, RequiresTxtAndTheManualNameTheRuntimePackages) {
    std::string requires_txt = read_file(DIST + "/REQUIRES.TXT");
    std::set<std::string> packages = install_line(requires_txt);
    for (const char* p : {"libc6", "libsqlite3-0", "libcairo2", "libfontconfig1", "libpq5",
                          "libncursesw6", "libcsv3", "fonts-dejavu-core"})
        EXPECT_EQ(packages.count(p), 1u) << p << " in\n" << requires_txt;
    for (const std::string& p : packages) {
        EXPECT_EQ(p.find("-dev"), std::string::npos) << p;
        EXPECT_EQ(output_of("dpkg-query -W -f='${Status}' '" + p + "'"), "install ok installed")
            << p;
    }
    // Every library the loader finds for every program is in the table, with
    // the package that holds it.
    for (const char* name : PROGRAMS) {
        std::istringstream ldd(output_of("ldd '" + DIST + "/" + name + "'"));
        std::string line;
        while (std::getline(ldd, line)) {
            std::istringstream w(line);
            std::string lib, arrow;
            w >> lib >> arrow;
            if (arrow != "=>") continue;
            EXPECT_NE(requires_txt.find(" " + lib), std::string::npos) << name << ": " << lib;
        }
    }
    // The manual in the folder carries the same command in its installation section.
    std::string manual = read_file(DIST + "/VANTOR.DOC");
    EXPECT_EQ(manual.find("@REQUIRED_PACKAGES@"), std::string::npos);
    size_t install = manual.find("2. INSTALLING VANTOR"), next = manual.find("3. STARTING");
    size_t at = manual.find("apt-get install ", install);
    EXPECT_LT(at, next);
    EXPECT_EQ(install_line(manual.substr(at)), packages);
}

}  // namespace

namespace {

// The installed manual tells several users how to share a company: one
// machine, one data directory; several machines, a PostgreSQL server, never
// SQLite files on a network share.
TEST(Dist, TheManualHasASectionOnSeveralUsers) {
    std::string manual = read_file(DIST + "/VANTOR.DOC");
    EXPECT_NE(manual.find("  13. Several users\n"), std::string::npos);  // in the contents
    size_t at = manual.find("\n13. SEVERAL USERS\n"), end = manual.find("\n14. ", at);
    ASSERT_NE(at, std::string::npos);
    std::string section = manual.substr(at, end - at);
    for (const char* s : {"same data", "network", "not safe to write from several machines",
                          "PostgreSQL", "export VANTOR_DATABASE=", "export VANTOR_SCHEMA=",
                          "~/.pgpass", "VANAUX.COM copy --to", "CREATE SCHEMA"})
        EXPECT_NE(section.find(s), std::string::npos) << s << " in" << section;
}

}  // namespace
