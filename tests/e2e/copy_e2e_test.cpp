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
const char* FILES[] = {"COMPANY.DAT", "CUSTOMER.MST", "GROUP.MST",   "INVOICE.TRN",
                       "MEMO.DAT",    "ORDER.TRN",    "PRODUCT.MST", "PURCHASE.TRN",
                       "RECEIVE.TRN", "STKCARD.MST",  "SUMMARY.DAT", "VENDOR.MST"};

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
    EXPECT_EQ(out, "16 data files copied into schema " + schema + ".\n");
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
    EXPECT_EQ(out, "16 data files copied from schema " + schema + ".\n");
    for (const char* f : FILES) {
        SCOPED_TRACE(f);
        std::string a, b;
        ASSERT_EQ(run(BIN + "/recutil check " + back + "/" + f, &out), 0) << out;
        ASSERT_EQ(run(BIN + "/recutil stat " + here + "/" + f, &a), 0) << a;
        ASSERT_EQ(run(BIN + "/recutil stat " + back + "/" + f, &b), 0) << b;
        EXPECT_EQ(a.substr(a.find('\n')), b.substr(b.find('\n')));
        int keys = atoi(a.c_str() + a.find("keys: ") + 6);
        for (int k = -1; k < keys; k++) {
            std::string order = k < 0 ? "" : " --key " + std::to_string(k);
            ASSERT_EQ(run(BIN + "/recutil dump " + here + "/" + f + order, &a), 0) << a;
            ASSERT_EQ(run(BIN + "/recutil dump " + back + "/" + f + order, &b), 0) << b;
            EXPECT_EQ(a, b) << "key " << k;
            EXPECT_FALSE(a.empty() && k < 0 && std::string(f) == "PRODUCT.MST");
        }
    }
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
