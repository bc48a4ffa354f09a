// The rooms of the program run one way: scripts/check_includes.sh passes on
// the tree, and names the line that breaks the order in a tree that does.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/fixture.h"

namespace {

struct Result {
    int status;
    std::string output;
};

Result check(const std::string& dir = "") {
    std::string cmd =
        std::string(VANTOR_SOURCE_DIR) + "/scripts/check_includes.sh " + dir + " 2>&1";
    Result r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

}  // namespace

TEST(Rooms, TheTreeIncludesOneWay) {
    Result r = check();
    EXPECT_EQ(r.status, 0) << r.output;
}

TEST(Rooms, AnIncludeFromARoomAboveFailsWithItsLine) {
    std::string path = make_temp_dir("rooms");
    std::filesystem::path root(path);
    write(root / "masters/group.h", "#pragma once\n#include \"records/dbfile.h\"\n");
    write(root / "records/dbfile.h", "#pragma once\n#include \"platform/recman/recman.h\"\n");
    write(root / "shell/menu.cpp",
          "// a toolkit file\n#include \"shell/menu.h\"\n#include \"masters/group.h\"\n");
    write(root / "stock/stock.h", "#include \"reports/report_frame.h\"\n");
    write(root / "installer/install.cpp", "#include \"shell/screen.h\"\n");
    write(root / "app/dispatch.cpp", "#include \"masters/group.h\"\n");  // the top may
    Result r = check(path);
    std::filesystem::remove_all(root);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.output.find("shell/menu.cpp:3: #include \"masters/group.h\"  (toolkit includes masters)"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(
                  "stock/stock.h:1: #include \"reports/report_frame.h\"  (stock includes reports)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("installer/install.cpp:1:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("dispatch.cpp"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("masters/group.h:"), std::string::npos) << r.output;
}
