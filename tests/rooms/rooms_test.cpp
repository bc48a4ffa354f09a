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

// One run of the script as check() hands it to the tests. A status of -1 means that no pipe could
// be opened or that the shell did not exit normally, so it matches neither the 0 nor the 1 the
// tests expect.
struct Result {
    int status;
    std::string output;
};

Result check(const std::string& dir = "") {
    // popen in "r" mode reads standard output only, so 2>&1 brings the script's error text into
    // the same string. An empty dir passes no argument.
    std::string cmd =
        std::string(VANTOR_SOURCE_DIR) + "/scripts/check_includes.sh " + dir + " 2>&1";
    Result r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // A line longer than 4095 characters arrives in pieces, which the appending joins again.
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) r.output += buf;
    // pclose returns a wait status, not the exit code, so the code has to be extracted before it
    // is compared with 0 or 1.
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

void write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // script reads it.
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
    write(root / "documents/purchase.cpp", "#include \"documents/purchase_internal.h\"\n");
    write(root / "reports/forms.cpp",
          "#include \"documents/purchase.h\"\n#include \"documents/purchase_internal.h\"\n");
    write(root / "tools/vanaux/main.cpp", "#include \"app/app.h\"\n");  // a tool may
    write(root / "app/app.cpp", "#include \"tools/vanaux/copy.h\"\n");
    write(root / "records/layouts/item.h", "#include \"records/dbfile.h\"\n");
    write(root / "records/field.h", "#include \"records/layouts/item.h\"\n");
    // A subfolder may include from its parent, so only the internal header makes this line fail.
    write(root / "records/layouts/item.cpp", "#include \"records/field_internal.h\"\n");
    Result r = check(path);
    // The output is already in r, so the tree can go before the checks and none of them can leave
    // it behind.
    std::filesystem::remove_all(root);
    // Seven includes break a rule, yet the status is 1: it is no count.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.output.find("shell/menu.cpp:3: #include \"masters/group.h\"  (shell includes masters)"),
        std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find(
                  "stock/stock.h:1: #include \"reports/report_frame.h\"  (stock includes reports)"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("installer/install.cpp:1:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("dispatch.cpp"), std::string::npos) << r.output;
    // The colon matters: the report on shell/menu.cpp quotes this path too, but followed by a
    // quotation mark.
    EXPECT_EQ(r.output.find("masters/group.h:"), std::string::npos) << r.output;
    // An internal header is its folder's own, even for a room above it.
    EXPECT_NE(r.output.find("reports/forms.cpp:2: #include \"documents/purchase_internal.h\"  "
                            "(internal to documents/)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("reports/forms.cpp:1:"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("documents/purchase.cpp"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("records/layouts/item.cpp:1: #include \"records/field_internal.h\"  "
                            "(internal to records/)"),
              std::string::npos)
        << r.output;
    // The tools are the top floor; a subfolder is a room of its own, above its parent.
    EXPECT_NE(
        r.output.find("app/app.cpp:1: #include \"tools/vanaux/copy.h\"  (app includes tools)"),
        std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("tools/vanaux/main.cpp"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("records/field.h:1: #include \"records/layouts/item.h\"  "
                            "(records includes records/layouts)"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("records/layouts/item.h:"), std::string::npos) << r.output;
}
