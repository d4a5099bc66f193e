#pragma once
// The connection caps (in all and per peer address) of one listening port, shared by every loop
// that accepts on it, so that several loop threads together hold no more than one would.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace net::server {

class ConnectionQuota {
  public:
    enum class Verdict { Admitted, TooMany, TooManyFromAddress };
    // 0 for perAddress: no cap per address.
    ConnectionQuota(size_t maxConnections, size_t maxPerAddress)
        : max_(maxConnections), maxPerAddress_(maxPerAddress) {}

    // Counts the connection when it is admitted.
    Verdict admit(const std::string& host);
    void release(const std::string& host);
    size_t total() const;
    size_t maxConnections() const { return max_; }
    size_t fromAddress(const std::string& host) const;

  private:
    mutable std::mutex mutex_;
    size_t max_;
    size_t maxPerAddress_;
    size_t total_ = 0;
    std::unordered_map<std::string, size_t> perAddress_;
};

}  // namespace net::server
