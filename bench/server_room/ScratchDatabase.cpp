/*
 * Creates a database on construction and drops it on destruction, sending each statement over its
 * own short-lived libpq connection to the server's address, with a non-empty address_ as the
 * record that creation succeeded.
 */
#include "bench/server_room/ScratchDatabase.h"

#include <libpq-fe.h>

#include "server/store/Db.h"

namespace bench_room {

namespace {

std::string withDatabase(const std::string& address, const std::string& name) {
    // libpq takes the query's dbname over the path's.
    return address + (address.find('?') == std::string::npos ? "?" : "&") + "dbname=" + name;
}

}  // namespace

ScratchDatabase::ScratchDatabase(const std::string& address, const std::string& name)
    : server_(address), name_(name) {
    if (run("CREATE DATABASE " + name_)) address_ = withDatabase(server_, name_);
}

ScratchDatabase::~ScratchDatabase() {
    // An empty address_ means CREATE DATABASE failed, so a database that already had this name is
    // left alone.
    if (!address_.empty()) run("DROP DATABASE IF EXISTS " + name_);
}

bool ScratchDatabase::run(const std::string& sql) {
    PGconn* c = PQconnectdb(server_.c_str());
    bool ok = false;
    if (PQstatus(c) == CONNECTION_OK) {
        PGresult* r = PQexec(c, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        if (!ok) error_ = PQresultErrorMessage(r);
        PQclear(r);
    } else {
        error_ = "cannot connect to " + store::redactedAddress(server_);
    }
    PQfinish(c);
    return ok;
}

}  // namespace bench_room
