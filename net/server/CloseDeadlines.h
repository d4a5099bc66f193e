#pragma once
// The flush limits of closing connections in due order, so that a loop turn looks only at the
// deadlines that fell due, not at every connection. An entry whose connection went away first
// stays until it falls due and is then handed out like any other: ids are never reused, so the
// caller simply finds no such connection.

#include <cstdint>
#include <queue>
#include <vector>

#include "net/server/ServerTypes.h"

namespace net::server {

class CloseDeadlines {
  public:
    void add(ConnId id, uint64_t dueMs) { heap_.push(Entry{dueMs, id}); }
    // Removes and returns the ids due at nowMs, earliest first.
    std::vector<ConnId> takeDue(uint64_t nowMs);
    // Milliseconds until the next deadline (0 if one is due), or -1 with none.
    int64_t msUntilNext(uint64_t nowMs) const;
    size_t size() const { return heap_.size(); }

  private:
    struct Entry {
        uint64_t due;
        ConnId id;
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : id > o.id; }
    };
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> heap_;
};

}  // namespace net::server
