#include "server/room/LogonGuard.h"

#include <algorithm>
#include <vector>

namespace server::room {

game::Millis LogonGuard::waitOf(const Count& c, int free, game::Millis now) const {
    if (c.charged < free) return game::Millis(0);
    // The wait doubles with every charge over the free ones.
    game::Millis wait = limits_.firstWait;
    for (int i = free; i < c.charged && wait < limits_.maxWait; ++i) wait *= 2;
    wait = std::min(wait, limits_.maxWait);
    const game::Millis until = c.last + wait;
    return until > now ? until - now : game::Millis(0);
}

game::Millis LogonGuard::admit(std::uint32_t account, const std::string& address, game::Millis now) {
    auto a = accounts_.find(account);
    auto h = addresses_.find(address);
    // Quiet long enough: start afresh.
    if (a != accounts_.end() && now - a->second.last >= limits_.forgetAfter) a->second = Count{};
    if (h != addresses_.end() && now - h->second.last >= limits_.forgetAfter) h->second = Count{};
    game::Millis wait(0);
    if (a != accounts_.end()) wait = std::max(wait, waitOf(a->second, limits_.freePerAccount, now));
    if (h != addresses_.end()) wait = std::max(wait, waitOf(h->second, limits_.freePerAddress, now));
    if (wait > game::Millis(0)) return wait;
    if (accounts_.size() >= limits_.maxEntries) trim(accounts_, now);
    if (addresses_.size() >= limits_.maxEntries) trim(addresses_, now);
    Count& ca = accounts_[account];
    ++ca.charged;
    ca.last = now;
    Count& ch = addresses_[address];
    ++ch.charged;
    ch.last = now;
    return game::Millis(0);
}

void LogonGuard::succeeded(std::uint32_t account, const std::string& address) {
    accounts_.erase(account);
    if (auto h = addresses_.find(address); h != addresses_.end()) {
        if (--h->second.charged <= 0) addresses_.erase(h);
    }
}

void LogonGuard::refund(std::uint32_t account, const std::string& address) {
    if (auto a = accounts_.find(account); a != accounts_.end()) {
        if (--a->second.charged <= 0) accounts_.erase(a);
    }
    if (auto h = addresses_.find(address); h != addresses_.end()) {
        if (--h->second.charged <= 0) addresses_.erase(h);
    }
}

template <typename Map>
void LogonGuard::trim(Map& map, game::Millis now) {
    for (auto it = map.begin(); it != map.end();)
        it = now - it->second.last >= limits_.forgetAfter ? map.erase(it) : std::next(it);
    if (map.size() < limits_.maxEntries) return;
    // Still full: the half that has been quiet longest goes.
    std::vector<game::Millis> times;
    times.reserve(map.size());
    for (const auto& [key, c] : map) times.push_back(c.last);
    auto mid = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), mid, times.end());
    const game::Millis cut = *mid;
    for (auto it = map.begin(); it != map.end();) it = it->second.last <= cut ? map.erase(it) : std::next(it);
}

void LogonGuard::sweep(game::Millis now) {
    for (auto it = accounts_.begin(); it != accounts_.end();)
        it = now - it->second.last >= limits_.forgetAfter ? accounts_.erase(it) : std::next(it);
    for (auto it = addresses_.begin(); it != addresses_.end();)
        it = now - it->second.last >= limits_.forgetAfter ? addresses_.erase(it) : std::next(it);
}

std::string hostOfPeer(const std::string& peer) {
    if (!peer.empty() && peer.front() == '[') {
        const auto close = peer.find(']');
        return close == std::string::npos ? peer : peer.substr(1, close - 1);
    }
    const auto colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

}  // namespace server::room
