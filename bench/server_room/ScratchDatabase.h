#pragma once
// A database of its own on a PostgreSQL server for one bench run: created under a new name on
// the server the address names, dropped again at the end (the named database is not touched).

#include <string>

namespace bench_room {

class ScratchDatabase {
  public:
    // `address`: a PostgreSQL store address; `name`: letters, digits and '_' only.
    ScratchDatabase(const std::string& address, const std::string& name);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    bool ok() const { return !address_.empty(); }
    // The store address of the new database; empty when it could not be made (see error()).
    const std::string& address() const { return address_; }
    const std::string& error() const { return error_; }

  private:
    bool run(const std::string& sql);

    std::string server_, name_, address_, error_;
};

}  // namespace bench_room
