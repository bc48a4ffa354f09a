// What only the PostgreSQL engine has: a connection that can be lost, rights
// given by the server, and data files found by recutil in a schema.
#include <sys/wait.h>

#include <cstdio>

#include "tests/recman/engines.h"

namespace {

// Drives the record manager against a live PostgreSQL server and changes the server's side through
// separate SQL sessions: one test kills the manager's session, one gives a child process a
// read-only role, one runs recutil on the stored file. Record calls go through a Handle, while
// sql() uses its own connection and so stays outside the manager's transactions. Each test creates
// its file before anything looks for it, and closes its handle before recutil runs.
uint16_t no_len = 0;
int tran(int op) { return recman_call(op, nullptr, nullptr, &no_len, nullptr, 0); }

Block block10() { return make_block(10, 0, 1, {{1, 4, RK_MODIFIABLE}}); }

// Pads with dots, then cuts to ten bytes: "ONE" becomes "ONE.......", so its four-byte key is
// "ONE.".
std::string rec10(const std::string& key) { return (key + std::string(10, '.')).substr(0, 10); }

// Runs SQL on a connection of its own; the first value of the result.
std::string sql(const std::string& dsn, const std::string& text) {
    PGconn* c = PQconnectdb(dsn.c_str());
    // By default libpq prints server notices to stderr; the empty handler keeps them out of the
    // test output.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, text.c_str());
    // The value is copied into v here because PQgetvalue points into the result, which PQclear
    // frees.
    std::string v =
        PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0) : "";
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK)
        ADD_FAILURE() << text << ": " << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    return v;
}

// Folds stderr into out, so error messages can be compared too; returns the exit code, or -1 if
// the command did not start or was ended by a signal.
int run(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    out->clear();
    while (fgets(buf, sizeof buf, p)) *out += buf;
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

class OnPostgreSQL : public EngineTest {};

TEST_P(OnPostgreSQL, ALostConnectionIsStatus2AndLeavesNothingHalfWritten) {
    // A name for this test's session, so that only it is cut off.
    std::string app = "vantor_lost_" + std::to_string(getpid());
    // Set before the first record manager call of this test, since a session takes its
    // application_name when it connects.
    setenv("VANTOR_DATABASE", (dsn_ + " application_name=" + app).c_str(), 1);
    ASSERT_EQ(create_file("LOST.DAT", block10()), 0);
    Handle h;
    ASSERT_EQ(h.open("LOST.DAT"), 0);
    ASSERT_EQ(h.write(B_INSERT, rec10("KEEP")), 0);
    ASSERT_EQ(tran(B_BEGIN_TRAN), 0);
    ASSERT_EQ(h.write(B_INSERT, rec10("HALF")), 0);
    // "1" proves that exactly one session bore the name; sql() connects with the plain dsn_, so it
    // does not count or end itself.
    EXPECT_EQ(sql(dsn_,
                  "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE "
                  "application_name = '" +
                      app + "'"),
              "1");
    // The first call after the cut reports the lost connection; later writes get the transaction
    // error until the abort below clears the state.
    EXPECT_EQ(h.write(B_INSERT, rec10("MORE")), BS_IO_ERROR);
    EXPECT_EQ(h.write(B_INSERT, rec10("LATER")), BS_TRANSACTION_ERROR) << "the transaction is gone";
    EXPECT_EQ(recman_in_transaction(), 1);
    EXPECT_EQ(tran(B_ABORT_TRAN), 0);
    // The next call connects again; the position block still works.
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "KEEP"), 0);
    // This insert had returned 0, but the server rolled it back when its session ended.
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "HALF"), BS_KEY_NOT_FOUND);
    EXPECT_EQ(h.get(B_GET_EQUAL, 0, "MORE"), BS_KEY_NOT_FOUND);
    EXPECT_EQ(h.write(B_INSERT, rec10("AFTR")), 0);
    EXPECT_EQ(h.write(B_UPDATE, rec10("AFTR") + "x"), 0);
    ASSERT_EQ(h.close(), 0);
    std::string out;
    EXPECT_EQ(run(std::string(VANTOR_BIN_DIR) + "/recutil check LOST.DAT", &out), 0) << out;
    // The two are KEEP, committed before the transaction, and AFTR, written after the reconnect.
    EXPECT_EQ(out, "ok: 2 records\n");
}

TEST_P(OnPostgreSQL, ARoleThatMayOnlyReadGets46ForEveryWrite) {
    ASSERT_EQ(create_file("READ.DAT", block10()), 0);
    {
        Handle h;
        ASSERT_EQ(h.open("READ.DAT"), 0);
        ASSERT_EQ(h.write(B_INSERT, rec10("ONE")), 0);
        ASSERT_EQ(h.close(), 0);
    }
    // Roles belong to the whole server, not to a schema, so the process id keeps parallel runs
    // apart.
    std::string role = "reader_" + std::to_string(getpid());
    std::string s = "\"" + schema_ + "\"";
    // Must follow create_file: ON ALL TABLES covers only tables that exist when the grant runs.
    sql(dsn_, "CREATE ROLE " + role + " LOGIN; GRANT USAGE ON SCHEMA " + s + " TO " + role +
                  "; GRANT SELECT ON ALL TABLES IN SCHEMA " + s + " TO " + role);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child reports by exit code, each failed step having its own number, and _exit keeps it
    // from running the parent's test teardown.
    if (pid == 0) {
        // A process of its own, connected as the reader.
        setenv("VANTOR_DATABASE", (dsn_ + " user=" + role).c_str(), 1);
        Handle h;
        if (h.open("READ.DAT")) _exit(1);
        if (h.get(B_GET_EQUAL, 0, "ONE.")) _exit(2);
        if (h.write(B_UPDATE, rec10("ONE") + "x") != BS_ACCESS_DENIED) _exit(3);
        if (h.write(B_INSERT, rec10("TWO")) != BS_ACCESS_DENIED) _exit(4);
        if (recman_call(B_DELETE, h.pb, h.rec.data(), &h.len, h.key, 0) != BS_ACCESS_DENIED)
            _exit(5);
        if (create_file("NEW.DAT", block10()) != BS_ACCESS_DENIED) _exit(6);
        // Reading must still work after the four refusals.
        if (h.get(B_GET_FIRST, 0)) _exit(7);
        _exit(h.close());
    }
    int st = 0;
    waitpid(pid, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << "step " << WEXITSTATUS(st);
    // DROP OWNED comes first because PostgreSQL will not drop a role that still holds privileges.
    sql(dsn_, "DROP OWNED BY " + role + "; DROP ROLE " + role);
}

TEST_P(OnPostgreSQL, RecutilFindsAFileByItsNameOrItsTable) {
    Block b = block10();
    ASSERT_EQ(create_file("PRODUCT.MST", b), 0);
    Handle h;
    ASSERT_EQ(h.open("PRODUCT.MST"), 0);
    uint8_t block[64] = {};
    // Passed in as the buffer's size and read afterwards as the length of the block returned.
    uint16_t len = sizeof block;
    ASSERT_EQ(recman_call(B_STAT, h.pb, block, &len, h.key, 0), 0) << "the creation block back";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), len),
              std::string(reinterpret_cast<char*>(b.bytes), b.len));
    // A backslash and a control byte, to show how dump escapes them: \x5C and \x01, then six dots
    // of padding.
    ASSERT_EQ(h.write(B_INSERT, rec10("AB\\\x01")), 0);
    ASSERT_EQ(h.close(), 0);
    std::string table =
        sql(dsn_, "SELECT tbl FROM \"" + schema_ + "\".vantor_files WHERE name = 'PRODUCT.MST'");
    EXPECT_EQ(table.rfind("f", 0), 0u) << table;
    std::string bin = std::string(VANTOR_BIN_DIR) + "/recutil ";
    std::string out;
    for (const std::string& name : {std::string("PRODUCT.MST"), table}) {
        EXPECT_EQ(run(bin + "check " + name, &out), 0) << out;
        EXPECT_EQ(out, "ok: 1 records\n");
        EXPECT_EQ(run(bin + "dump " + name, &out), 0) << out;
        // Compares from the first space on, leaving whatever dump prints before it unchecked.
        EXPECT_EQ(out.substr(out.find(' ')), " 10 AB\\x5C\\x01......\n");
        EXPECT_EQ(run(bin + "stat " + name, &out), 0) << out;
        EXPECT_NE(out.find("record length: 10\n"), std::string::npos) << out;
        EXPECT_NE(out.find("records: 1\n"), std::string::npos) << out;
    }
    EXPECT_EQ(run(bin + "check NOSUCH.DAT", &out), 1);
    EXPECT_EQ(out, "recutil: NOSUCH.DAT: no such file\n");
}

INSTANTIATE_TEST_SUITE_P(Engine, OnPostgreSQL, testing::Values(ENGINE_POSTGRESQL), engine_label);
