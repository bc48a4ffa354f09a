// vanaux copy: the sample company into a schema of the private PostgreSQL
// server and back into a fresh directory, every file the same record for
// record, position for position, in every key's order.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const char* FILES[] = {"COMPANY.DAT", "CUSTOMER.MST", "GROUP.MST",   "INVOICE.TRN",
                       "MEMO.DAT",    "ORDER.TRN",    "PRODUCT.MST", "PURCHASE.TRN",
                       "RECEIVE.TRN", "STKCARD.MST",  "SUMMARY.DAT", "VENDOR.MST"};

int run(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    out->clear();
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

std::string sq(const std::string& s) { return "'" + s + "'"; }

const std::string BIN = VANTOR_BIN_DIR;

// Every data file of directories a and b the same: layout, count, counters
// (check), and records in position order and in every key's order.
void expect_same_company(const std::string& a_dir, const std::string& b_dir) {
    std::string out;
    for (const char* f : FILES) {
        SCOPED_TRACE(f);
        std::string a, b;
        ASSERT_EQ(run("cd " + b_dir + " && " + BIN + "/recutil check " + f, &out), 0) << out;
        ASSERT_EQ(run("cd " + a_dir + " && " + BIN + "/recutil stat " + f, &a), 0) << a;
        ASSERT_EQ(run("cd " + b_dir + " && " + BIN + "/recutil stat " + f, &b), 0) << b;
        EXPECT_EQ(a, b);
        int keys = atoi(a.c_str() + a.find("keys: ") + 6);
        for (int k = -1; k < keys; k++) {
            std::string order = k < 0 ? "" : " --key " + std::to_string(k);
            ASSERT_EQ(run("cd " + a_dir + " && " + BIN + "/recutil dump " + f + order, &a), 0);
            ASSERT_EQ(run("cd " + b_dir + " && " + BIN + "/recutil dump " + f + order, &b), 0);
            EXPECT_EQ(a, b) << "key " << k;
        }
    }
}

}  // namespace

TEST(Copy, TheSampleCompanyRoundTripsThroughPostgreSQL) {
    char tmpl[] = "/tmp/vantor-copy-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl, here = root + "/here", back = root + "/back";
    std::filesystem::create_directories(here);
    std::filesystem::create_directories(back);
    std::string schema = "copy_" + std::to_string(getpid());
    std::string dsn = VANTOR_PG_DSN;
    std::string out;
    ASSERT_EQ(run("cd " + here + " && " + BIN + "/demoset", &out), 0) << out;
    ASSERT_EQ(
        run("cd " + here + " && " + BIN + "/vanaux copy --to " + sq(dsn) + " --schema " + schema,
            &out),
        0)
        << out;
    // Every file of the catalogue: as many as recutil check finds in the company database.
    int copied = atoi(out.c_str());
    std::string checked;
    ASSERT_EQ(run("cd " + here + " && " + BIN + "/recutil check", &checked), 0) << checked;
    EXPECT_NE(checked.find("ok: " + std::to_string(copied) + " files"), std::string::npos)
        << checked;
    EXPECT_EQ(out, std::to_string(copied) + " data files copied into schema " + schema + ".\n");
    std::string on_server = "VANTOR_DATABASE=" + sq(dsn) + " VANTOR_SCHEMA=" + schema + " ";
    for (const char* f : FILES) {
        EXPECT_EQ(run("cd " + back + " && " + on_server + BIN + "/recutil check " + f, &out), 0)
            << f << out;
    }
    // Copied again, the schema's files are replaced, not doubled.
    ASSERT_EQ(
        run("cd " + here + " && " + BIN + "/vanaux copy --to " + sq(dsn) + " --schema " + schema,
            &out),
        0)
        << out;
    ASSERT_EQ(
        run("cd " + back + " && " + BIN + "/vanaux copy --from " + sq(dsn) + " --schema " + schema,
            &out),
        0)
        << out;
    EXPECT_EQ(out, std::to_string(copied) + " data files copied from schema " + schema + ".\n");
    expect_same_company(here, back);
    // A directory that holds the files already is left alone.
    EXPECT_EQ(
        run("cd " + back + " && " + BIN + "/vanaux copy --from " + sq(dsn) + " --schema " + schema,
            &out),
        1);
    EXPECT_NE(out.find("is here already; nothing was copied"), std::string::npos) << out;

    PGconn* c = PQconnectdb(dsn.c_str());
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    // The README names PRODUCT.MST's table as vanaux copy makes it.
    PGresult* r = PQexec(
        c, ("SELECT tbl FROM " + schema + ".vantor_files WHERE name = 'PRODUCT.MST'").c_str());
    ASSERT_EQ(PQntuples(r), 1);
    std::string table = PQgetvalue(r, 0, 0);
    PQclear(r);
    std::ifstream readme(VANTOR_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << readme.rdbuf();
    EXPECT_NE(text.str().find("(`" + table + "` for PRODUCT.MST after `vanaux copy`"),
              std::string::npos)
        << table;
    PQclear(PQexec(c, ("DROP SCHEMA " + schema + " CASCADE").c_str()));
    PQfinish(c);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

// The sample company (one company database) into a directory of a file a data
// file, and from there into a company database again: every file the same at
// each step; a target that holds data is refused and left as it was; the
// directory of separate files opens as it is.
TEST(Copy, ConvertsBetweenTheTwoLayoutsBothWays) {
    char tmpl[] = "/tmp/vantor-convert-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string root = tmpl, one = root + "/one", files = root + "/files", again = root + "/again";
    for (const std::string& d : {one, files, again}) std::filesystem::create_directories(d);
    std::string out;
    ASSERT_EQ(run("cd " + one + " && " + BIN + "/demoset", &out), 0) << out;
    EXPECT_TRUE(std::filesystem::exists(one + "/VANTOR.DB"));
    EXPECT_FALSE(std::filesystem::exists(one + "/PRODUCT.MST"));
    ASSERT_EQ(run("cd " + one + " && " + BIN + "/vanaux copy --into " + files + " --separate-files",
                  &out),
              0)
        << out;
    int copied = atoi(out.c_str());
    EXPECT_GE(copied, 12);
    EXPECT_EQ(out, std::to_string(copied) + " data files copied into " + files +
                       ", a file a data file.\n");
    for (const char* f : FILES) EXPECT_TRUE(std::filesystem::exists(files + "/" + f)) << f;
    EXPECT_FALSE(std::filesystem::exists(files + "/VANTOR.DB"));
    expect_same_company(one, files);
    ASSERT_EQ(run("cd " + files + " && " + BIN + "/vanaux copy --into " + again, &out), 0) << out;
    EXPECT_EQ(out, std::to_string(copied) + " data files copied into " + again +
                       ", one company database (VANTOR.DB).\n");
    expect_same_company(files, again);
    ASSERT_EQ(run("cd " + again + " && " + BIN + "/recutil check", &out), 0) << out;
    EXPECT_NE(out.find("ok: " + std::to_string(copied) + " files"), std::string::npos) << out;

    // Targets that hold data: either layout, nothing changes there.
    std::string before;
    ASSERT_EQ(run("cd " + files + " && " + BIN + "/recutil dump PRODUCT.MST", &before), 0);
    EXPECT_EQ(run("cd " + one + " && " + BIN + "/vanaux copy --into " + files, &out), 1);
    EXPECT_NE(out.find("is here already; nothing was copied"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(files + "/VANTOR.DB"));
    EXPECT_EQ(run("cd " + files + " && " + BIN + "/vanaux copy --into " + again, &out), 1);
    EXPECT_NE(out.find("VANTOR.DB is here already"), std::string::npos) << out;
    std::string after;
    ASSERT_EQ(run("cd " + files + " && " + BIN + "/recutil dump PRODUCT.MST", &after), 0);
    EXPECT_EQ(before, after);
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}
