// The real program on the private PostgreSQL server: the sample company
// written into a schema of its own, and the inventory screen browsing it.
#include <libpq-fe.h>

#include "pane.h"

// Drives the program through a tmux pane as a user would, then asks the server itself through
// libpq. demoset first writes the sample company into a schema; vantor gets the same two
// environment variables, so it opens that data, and keys lead to the inventory screen and back
// out. Waits for expected text pace the keys, because tmux returns before the program has drawn.
// The schema is dropped last, after its rows are counted.
TEST(EndToEnd, InventoryScreenOnPostgreSQL) {
    // The process id keeps simultaneous runs apart, and the name needs no quoting in SQL.
    std::string schema = "e2e_" + std::to_string(getpid());
    std::string env = "VANTOR_DATABASE=" + shell_quote(VANTOR_PG_DSN) + " VANTOR_SCHEMA=" + schema;
    Pane pane;
    pane.type(env + " " + VANTOR_BIN_DIR + "/demoset >/dev/null 2>&1; echo DEMOSET_STATUS=$?");
    pane.key("Enter");
    // The echoed command line reads DEMOSET_STATUS=$?, so only the finished command's output can
    // match.
    ASSERT_TRUE(pane.wait_for("DEMOSET_STATUS=0", true, 60000)) << pane.screen();
    pane.type("clear; ls; " + env + " " + VANTOR_BIN_DIR + "/vantor; echo VANTOR_STATUS=$?");
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Release as of:")) << pane.screen();
    pane.key("Space");
    ASSERT_TRUE(pane.wait_for("Access to database information")) << pane.screen();
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Access to inventory file")) << pane.screen();
    pane.key("Enter");
    ASSERT_TRUE(pane.wait_for("Inventory Database File")) << pane.screen();
    ASSERT_TRUE(pane.wait_for("Item Code#: ARCH-BOX")) << pane.screen();
    EXPECT_NE(pane.screen().find("Description: Archive box, pack of 10"), std::string::npos)
        << pane.screen();
    pane.type("n");
    ASSERT_TRUE(pane.wait_for("Item Code#: BIN-BAGS")) << pane.screen();
    pane.type("b");
    ASSERT_TRUE(pane.wait_for("Item Code#: ARCH-BOX", false)) << pane.screen();
    pane.type("t");
    ASSERT_TRUE(pane.wait_for("Item Code#: ARCH-BOX")) << pane.screen();
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Access to inventory file")) << pane.screen();
    pane.key("Escape");
    ASSERT_TRUE(pane.wait_for("Do you really want to exit Vantor?")) << pane.screen();
    pane.type("x");
    ASSERT_TRUE(pane.wait_for("VANTOR_STATUS=0")) << pane.screen();
    // Nothing of the company landed in the directory: it is all on the server.
    EXPECT_EQ(pane.screen().find("PRODUCT.MST"), std::string::npos) << pane.screen();

    PGconn* c = PQconnectdb(VANTOR_PG_DSN);
    // DROP SCHEMA with CASCADE raises notices, which libpq would otherwise print to stderr.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, ("SELECT count(*) FROM " + schema + ".vantor_files").c_str());
    // EXPECT rather than ASSERT, so a failed query still reaches the DROP SCHEMA.
    EXPECT_EQ(PQresultStatus(r), PGRES_TUPLES_OK);
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
        EXPECT_EQ(std::string(PQgetvalue(r, 0, 0)), "16");
    }
    PQclear(r);
    PQclear(PQexec(c, ("DROP SCHEMA " + schema + " CASCADE").c_str()));
    PQfinish(c);
}
