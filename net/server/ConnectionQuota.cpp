/*
 * Counts open connections in all and per host under one mutex. Each admitted connection must be
 * matched by one release with the same host string.
 */
#include "net/server/ConnectionQuota.h"

namespace net::server {

ConnectionQuota::Verdict ConnectionQuota::admit(const std::string& host) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The total is tested first, so a full port answers TooMany even to a host at its own cap.
    if (total_ >= max_) return Verdict::TooMany;
    if (maxPerAddress_ > 0) {
        auto it = perAddress_.find(host);
        if (it != perAddress_.end() && it->second >= maxPerAddress_) return Verdict::TooManyFromAddress;
    }
    ++total_;
    ++perAddress_[host];
    return Verdict::Admitted;
}

void ConnectionQuota::release(const std::string& host) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (total_ > 0) --total_;
    // Dropping a host at zero keeps the map limited to hosts that hold connections.
    if (auto it = perAddress_.find(host); it != perAddress_.end() && --it->second == 0) perAddress_.erase(it);
}

size_t ConnectionQuota::total() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return total_;
}

size_t ConnectionQuota::fromAddress(const std::string& host) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = perAddress_.find(host);
    return it == perAddress_.end() ? 0 : it->second;
}

}  // namespace net::server
