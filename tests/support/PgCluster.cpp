// Starting, using and removing the test binary's PostgreSQL cluster.

#include "tests/support/PgCluster.h"

#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

namespace mjtest {

namespace {

// The newest installed PostgreSQL's programs; MJ_PG_BIN names another folder.
std::string binDir() {
    // A set but empty MJ_PG_BIN counts as unset. The folder is returned unchecked; start() tests
    // it for an executable initdb.
    if (const char* env = std::getenv("MJ_PG_BIN"); env && *env) return env;
    glob_t g{};
    std::string best;
    if (glob("/usr/lib/postgresql/*/bin/initdb", 0, nullptr, &g) == 0) {
        int bestVersion = -1;
        for (size_t i = 0; i < g.gl_pathc; ++i) {
            const std::string path = g.gl_pathv[i];
            // Versions are compared as numbers: atoi reads 16 from "16/bin/initdb" and 9 from
            // "9.6/bin/initdb", where comparing text would put 9.6 above 16.
            const int version = std::atoi(path.c_str() + std::strlen("/usr/lib/postgresql/"));
            if (version > bestVersion) {
                bestVersion = version;
                best = path.substr(0, path.size() - std::strlen("/initdb"));
            }
        }
    }
    globfree(&g);
    return best;
}

// A file that cannot be opened gives an empty string, so an error text built from a log is then
// just shorter.
std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Account {
    bool drop = false;  // we are root: run PostgreSQL as this account
    uid_t uid = 0;
    gid_t gid = 0;
};

// `drop` stays false when the process is not root, and also when there is no "nobody" entry;
// launch() then keeps the current user.
Account account() {
    Account a;
    if (geteuid() != 0) return a;
    const passwd* pw = getpwnam("nobody");
    if (!pw) return a;
    a.drop = true;
    a.uid = pw->pw_uid;
    a.gid = pw->pw_gid;
    return a;
}

// Forks and runs a program with its output in `log`, as `who`; the child's pid, or -1. With
// `dieWithParent` the program gets SIGQUIT (PostgreSQL's immediate stop) when this thread ends.
pid_t launch(const std::vector<std::string>& argv, const std::string& log, const Account& who, bool dieWithParent) {
    // The argument array is built before the fork, so the child has no memory to allocate between
    // fork and exec. execv needs the closing null.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Opened before the change of user, so the log is created with the caller's rights. O_CLOEXEC
    // closes this descriptor at exec, while the copies made by dup2 stay open as the program's
    // output.
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
    }
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (who.drop) {
        // The order matters: once setuid has given up root, the process may no longer change its
        // groups.
        if (setgroups(0, nullptr) != 0 || setgid(who.gid) != 0 || setuid(who.uid) != 0) _exit(126);
    }
    if (dieWithParent) {
        // Set after the change of user, which clears it.
        prctl(PR_SET_PDEATHSIG, SIGQUIT);
        // The parent may have died between fork and prctl, in which case no signal would ever
        // come. A changed parent pid shows that, and the child leaves.
        if (getppid() != parent) _exit(125);
    }
    execv(args[0], args.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, which must not run twice.
    _exit(127);
}

}  // namespace

// The first call does the work under the lock and later calls share its outcome. A failure is
// remembered as well: it is not tried again, and each later caller gets the same text. The static
// pointer destroys the cluster at normal exit.
PgCluster* PgCluster::shared(std::string* error) {
    static std::mutex mutex;
    static std::unique_ptr<PgCluster> cluster;
    static std::string failure;
    std::lock_guard<std::mutex> lock(mutex);
    if (!cluster && failure.empty()) {
        std::unique_ptr<PgCluster> c(new PgCluster);
        if (c->start(&failure))
            cluster = std::move(c);
        else if (failure.empty())
            failure = "the PostgreSQL cluster did not start";
    }
    if (!cluster && error) *error = failure;
    return cluster.get();
}

// `error` must not be null. A failed start leaves dir_ and serverPid_ as far as it got, and the
// destructor cleans up from there.
bool PgCluster::start(std::string* error) {
    const std::string bin = binDir();
    if (bin.empty() || access((bin + "/initdb").c_str(), X_OK) != 0) {
        *error =
            "PostgreSQL's initdb was not found under /usr/lib/postgresql/*/bin: install the postgresql package "
            "(scripts/bootstrap does), or name its folder in MJ_PG_BIN";
        return false;
    }
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/mj-pg-XXXXXX";
    if (!mkdtemp(tmpl)) {
        *error = std::string("cannot make a temporary folder: ") + std::strerror(errno);
        return false;
    }
    dir_ = tmpl;
    const Account who = account();
    // mkdtemp makes the folder for its owner alone, so without the chown the server's account
    // could not enter it.
    if (who.drop && chown(dir_.c_str(), who.uid, who.gid) != 0) {
        *error = "cannot give " + dir_ + " to nobody: " + std::strerror(errno);
        return false;
    }
    const std::string data = dir_ + "/data", log = dir_ + "/server.log";
    const pid_t init = launch({bin + "/initdb", "-D", data, "-U", "mj", "-A", "trust", "-E", "UTF8", "--no-locale",
                               "--no-sync"},
                              dir_ + "/initdb.log", who, false);
    int status = 0;
    // A program that could not be run also ends up here, since launch()'s child then exits with
    // 125, 126 or 127.
    if (init < 0 || waitpid(init, &status, 0) != init || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "initdb failed: " + readFile(dir_ + "/initdb.log");
        return false;
    }
    // An empty listen_addresses turns TCP off, so the port only names the socket file in dir_ and
    // cannot clash with another server's. Durability is switched off because the data is deleted
    // with the cluster.
    serverPid_ = launch({bin + "/postgres", "-D", data, "-k", dir_, "-p", "5432", "-c", "listen_addresses=", "-c",
                         "fsync=off", "-c", "synchronous_commit=off", "-c", "full_page_writes=off", "-c",
                         "max_connections=200"},
                        log, who, true);
    if (serverPid_ < 0) {
        *error = "cannot start postgres";
        return false;
    }
    // Ready when it answers; bounded: about 30 s.
    const std::string admin = address("postgres");
    for (int attempt = 0; attempt < 1500; ++attempt) {
        if (PQping(admin.c_str()) == PQPING_OK) return true;
        if (waitpid(serverPid_, &status, WNOHANG) == serverPid_) {
            // The process has been reaped, and its pid may be reused: the destructor must not
            // signal it.
            serverPid_ = -1;
            *error = "postgres stopped: " + readFile(log);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "postgres did not answer: " + readFile(log);
    return false;
}

PgCluster::~PgCluster() {
    if (serverPid_ > 0) {
        kill(serverPid_, SIGINT);  // fast stop: clients are cut off
        int status = 0;
        bool gone = false;
        // Waits up to 500 times 20 ms, about 10 s, before SIGKILL. The folder is removed only
        // after the server has been waited for.
        for (int attempt = 0; attempt < 500 && !gone; ++attempt) {
            if (waitpid(serverPid_, &status, WNOHANG) == serverPid_)
                gone = true;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!gone) {
            kill(serverPid_, SIGKILL);
            waitpid(serverPid_, &status, 0);
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        // The error_code form reports failure without throwing, which a destructor must not do.
        std::filesystem::remove_all(dir_, ec);
    }
}

std::string PgCluster::address(const std::string& database) const {
    return "postgresql://mj@/" + database + "?host=" + dir_ + "&port=5432";
}

std::string PgCluster::createDatabase(std::string* error) {
    // Names run t1, t2 and so on. The number is used up even when creation fails, so no name is
    // tried twice.
    const std::string name = "t" + std::to_string(++databases_);
    PGconn* c = PQconnectdb(address("postgres").c_str());
    std::string out;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(r) == PGRES_COMMAND_OK)
            out = address(name);
        else if (error)
            *error = PQresultErrorMessage(r);
        // The error text belongs to the result, so it is copied before this. PQfinish below is
        // needed after a failed connection too.
        PQclear(r);
    } else if (error) {
        *error = PQerrorMessage(c);
    }
    PQfinish(c);
    return out;
}

}  // namespace mjtest
