#pragma once
// A PostgreSQL cluster of the test binary's own: initdb in a temporary folder, the server
// listening only on a unix socket in that folder, started on first use and stopped and removed
// when the binary exits (the server also goes when the test process dies). Run as root, the
// cluster belongs to "nobody" (PostgreSQL refuses to run as root).

#include <memory>
#include <string>

namespace mjtest {

class PgCluster {
  public:
    // The binary's cluster, started the first time; null with *error when it cannot start (no
    // PostgreSQL installed, initdb or the server failed: the text says which and why).
    static PgCluster* shared(std::string* error);
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // The store address of a database of the cluster.
    std::string address(const std::string& database) const;
    // A new empty database; its address, or empty with *error set.
    std::string createDatabase(std::string* error);

  private:
    PgCluster() = default;
    bool start(std::string* error);

    std::string dir_;
    int serverPid_ = -1;
    int databases_ = 0;
};

}  // namespace mjtest
