// The record manager tests that run on every engine: SQLite in a fresh
// directory as one company database and as a database file a data file, and
// a fresh schema on the private PostgreSQL server that the test run starts
// (ctest's pg_server_start; VANTOR_TEST_DATABASE names another).
#pragma once

#include <libpq-fe.h>

#include "tests/recman/helpers.h"

enum Engine { ENGINE_SQLITE, ENGINE_COMPANY, ENGINE_POSTGRESQL };

inline std::string engine_label(const testing::TestParamInfo<Engine>& info) {
    return info.param == ENGINE_SQLITE    ? "SQLite"
           : info.param == ENGINE_COMPANY ? "CompanyDatabase"
                                          : "PostgreSQL";
}

// Each TEST runs in a process of its own: the engine is chosen by the
// environment before the first call, and children inherit it.
class EngineTest : public testing::TestWithParam<Engine> {
   protected:
    bool on_pg() const { return GetParam() == ENGINE_POSTGRESQL; }
    bool on_company() const { return GetParam() == ENGINE_COMPANY; }

    // A fresh data directory, made the current one, laid out for the engine.
    std::string enter_data_dir() {
        std::string dir = enter_temp_dir();
        if (GetParam() == ENGINE_SQLITE) use_file_per_data_file_layout();
        return dir;
    }

    void SetUp() override {
        if (!on_pg()) return;
        const char* dsn = getenv("VANTOR_TEST_DATABASE");
        if (!dsn || !*dsn) dsn = VANTOR_PG_DSN;
        dsn_ = dsn;
        PGconn* c = PQconnectdb(dsn);
        bool up = PQstatus(c) == CONNECTION_OK;
        PQfinish(c);
        ASSERT_TRUE(up) << "no PostgreSQL server at " << dsn << ": run the tests through ctest, "
                        << "which starts the private server (scripts/pg_test_server.sh)";
        schema_ = "test_" + std::to_string(getpid());
        setenv("VANTOR_DATABASE", dsn, 1);
        setenv("VANTOR_SCHEMA", schema_.c_str(), 1);
    }

    void TearDown() override {
        if (schema_.empty()) return;
        // A test that failed half-way may leave its transaction or its snapshot open.
        uint16_t len = 0;
        if (recman_in_transaction()) recman_call(B_ABORT_TRAN, nullptr, nullptr, &len, nullptr, 0);
        recman_idle();
        PGconn* c = PQconnectdb(dsn_.c_str());
        PQsetNoticeProcessor(
            c, [](void*, const char*) {}, nullptr);
        std::string sql =
            "SET lock_timeout = '20s'; DROP SCHEMA IF EXISTS \"" + schema_ + "\" CASCADE";
        if (PQstatus(c) == CONNECTION_OK) PQclear(PQexec(c, sql.c_str()));
        PQfinish(c);
    }

    std::string dsn_, schema_;
};

#define ON_EVERY_ENGINE(Suite)                                                                  \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                    \
                             testing::Values(ENGINE_SQLITE, ENGINE_COMPANY, ENGINE_POSTGRESQL), \
                             engine_label)
