// A child process runs transactions over two files and is killed with
// SIGKILL at random moments. After every kill both files pass recutil check,
// and the files hold exactly the transactions that committed: every one the
// child saw committed, and at most the one it was in the middle of.
//
// Transaction t: A gets record T<t> and its COUNT record set to t; B gets
// record T<t>, its COUNT set to t, and T<t-3> deleted.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <random>

#include "tests/recman/engines.h"

namespace {

const int PAYLOAD = 500;

std::string tag(int t) {
    char k[9];
    snprintf(k, sizeof k, "T%07d", t);
    return std::string(k, 8);
}

std::string record_of(int t) { return tag(t) + std::string(PAYLOAD + t % 7, char('a' + t % 26)); }

std::string count_record(int n) {
    char text[16];
    snprintf(text, sizeof text, "%d", n);
    return std::string("COUNT\0\0\0", 8) + std::string(text) + std::string(1, '\0');
}

int count_of(const std::string& rec) { return atoi(rec.c_str() + 8); }

// Runs a command; its exit status, and its output in *out.
int run(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[512];
    out->clear();
    while (fgets(buf, sizeof buf, p)) *out += buf;
    int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// On PostgreSQL the child's session is named, so that the parent can wait
// for the server to finish with it: a COMMIT sent just before the kill is
// still carried out after the client is gone.
std::string child_session;

bool session_gone(const std::string& dsn) {
    PGconn* c = PQconnectdb(dsn.c_str());
    std::string sql =
        "SELECT count(*) FROM pg_stat_activity WHERE application_name = '" + child_session + "'";
    PGresult* r = PQexec(c, sql.c_str());
    bool gone = PQresultStatus(r) == PGRES_TUPLES_OK && std::string(PQgetvalue(r, 0, 0)) == "0";
    PQclear(r);
    PQfinish(c);
    return gone;
}

[[noreturn]] void child(int fd) {
    if (!child_session.empty()) {
        std::string dsn =
            std::string(getenv("VANTOR_DATABASE")) + " application_name=" + child_session;
        setenv("VANTOR_DATABASE", dsn.c_str(), 1);
    }
    Handle a, b;
    if (a.open("A.DAT") || b.open("B.DAT")) _exit(10);
    if (a.get(B_GET_EQUAL, 0, std::string("COUNT\0\0\0", 8))) _exit(11);
    uint16_t len = 0;
    for (int t = count_of(a.data()) + 1;; t++) {
        if (recman_call(B_BEGIN_TRAN, a.pb, nullptr, &len, nullptr, 0)) _exit(12);
        if (a.write(B_INSERT, record_of(t))) _exit(13);
        if (a.get(B_GET_EQUAL, 0, std::string("COUNT\0\0\0", 8))) _exit(14);
        if (a.write(B_UPDATE, count_record(t))) _exit(15);
        if (b.write(B_INSERT, record_of(t))) _exit(16);
        if (b.get(B_GET_EQUAL, 0, std::string("COUNT\0\0\0", 8))) _exit(17);
        if (b.write(B_UPDATE, count_record(t))) _exit(18);
        if (t > 3 && (b.get(B_GET_EQUAL, 0, tag(t - 3)) || b.write(B_DELETE, ""))) _exit(19);
        if (recman_call(B_END_TRAN, a.pb, nullptr, &len, nullptr, 0)) _exit(20);
        if (write(fd, &t, sizeof t) != sizeof t) _exit(21);
    }
}

// The T records of a file, in key order, and its COUNT.
void read_file(const char* name, std::vector<std::string>* recs, int* count) {
    Handle h;
    ASSERT_EQ(h.open(name), 0) << name;
    ASSERT_EQ(h.get(B_GET_EQUAL, 0, std::string("COUNT\0\0\0", 8)), 0) << name;
    *count = count_of(h.data());
    recs->clear();
    int status = h.get(B_GET_GE, 0, "T");
    while (status == 0) {
        recs->push_back(h.data());
        status = h.get(B_GET_NEXT, 0);
    }
    ASSERT_EQ(status, BS_END_OF_FILE) << name;
    ASSERT_EQ(h.close(), 0);
}

}  // namespace

class Crash : public EngineTest {};

TEST_P(Crash, KilledTransactionsAreAllOrNothing) {
    enter_data_dir();
    if (on_pg()) child_session = "vantor_crash_" + std::to_string(getpid());
    Block blk = make_block(8, RF_VARIABLE, 1, {{1, 8, RK_MODIFIABLE}});
    for (const char* name : {"A.DAT", "B.DAT"}) {
        ASSERT_EQ(create_file(name, blk), 0);
        Handle h;
        ASSERT_EQ(h.open(name), 0);
        ASSERT_EQ(h.write(B_INSERT, count_record(0)), 0);
        ASSERT_EQ(h.close(), 0);
    }
    std::mt19937 rng(7);
    int committed = 0;
    for (int trial = 0; trial < 200; trial++) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            child(fds[1]);
        }
        close(fds[1]);
        // The kill falls after the child's first commit, however slow the
        // machine, and then somewhere in the transactions that follow.
        int t = 0;
        int last = committed;
        if (read(fds[0], &t, sizeof t) == sizeof t) last = t;
        usleep(rng() % 30000);
        kill(pid, SIGKILL);
        int st = 0;
        waitpid(pid, &st, 0);
        for (int waited = 0; on_pg() && !session_gone(dsn_) && waited < 10000; waited += 10)
            usleep(10000);
        ASSERT_TRUE(WIFSIGNALED(st)) << "child ended by itself, status " << WEXITSTATUS(st);
        while (read(fds[0], &t, sizeof t) == sizeof t) last = t;
        close(fds[0]);

        std::string out;
        for (const char* name : {"A.DAT", "B.DAT"})
            ASSERT_EQ(run(std::string(VANTOR_BIN_DIR) + "/recutil check " + name, &out), 0) << out;

        std::vector<std::string> a, b;
        int na = 0, nb = 0;
        read_file("A.DAT", &a, &na);
        read_file("B.DAT", &b, &nb);
        if (HasFatalFailure()) return;
        ASSERT_EQ(na, nb) << "the two files disagree";
        ASSERT_TRUE(na == last || na == last + 1) << "committed " << last << ", found " << na;
        ASSERT_EQ(int(a.size()), na);
        for (int i = 0; i < na; i++) ASSERT_EQ(a[i], record_of(i + 1));
        int first = na > 3 ? na - 2 : 1;
        ASSERT_EQ(int(b.size()), na - first + 1);
        for (int i = first; i <= na; i++) ASSERT_EQ(b[i - first], record_of(i));
        committed = na;
    }
    EXPECT_GE(committed, 200) << "every trial commits at least once";
    // One more transaction over both files, and a fresh start of the record
    // manager: the journals and super-journals of the commits that were cut
    // short are gone again.
    {
        Handle a, b;
        uint16_t len = 0;
        ASSERT_EQ(a.open("A.DAT"), 0);
        ASSERT_EQ(b.open("B.DAT"), 0);
        ASSERT_EQ(recman_call(B_BEGIN_TRAN, a.pb, nullptr, &len, nullptr, 0), 0);
        for (Handle* h : {&a, &b}) {
            ASSERT_EQ(h->get(B_GET_EQUAL, 0, std::string("COUNT\0\0\0", 8)), 0);
            ASSERT_EQ(h->write(B_UPDATE, count_record(committed) + "end"), 0);  // a real change
        }
        ASSERT_EQ(recman_call(B_END_TRAN, a.pb, nullptr, &len, nullptr, 0), 0);
        ASSERT_EQ(a.close(), 0);
        ASSERT_EQ(b.close(), 0);
        ASSERT_EQ(a.open("A.DAT"), 0);
        ASSERT_EQ(a.close(), 0);
    }
    std::string out;
    run("ls -a", &out);
    EXPECT_EQ(out.find("-mj"), std::string::npos) << out;
    EXPECT_EQ(out.find("-journal"), std::string::npos) << out;
}

ON_EVERY_ENGINE(Crash);
