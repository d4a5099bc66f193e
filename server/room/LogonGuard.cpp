/*
 * Decides whether a logon attempt may be checked now, from failures and running checks counted per
 * account and per address. admit() takes a checking slot in both tables, and each admitted attempt
 * must end in exactly one of failed(), succeeded() or abandoned(), which give the slots back
 * through settle().
 */
#include "server/room/LogonGuard.h"

#include <algorithm>
#include <vector>

namespace server::room {

game::Millis LogonGuard::waitOf(const Count& c, int free, game::Millis now) const {
    if (c.failures < free) return game::Millis(0);
    // The wait doubles with every failure over the free ones.
    game::Millis wait = limits_.firstWait;
    // With the defaults, the 5th failure of an account costs 1 s, the 6th 2 s, the 7th 4 s, and
    // from the 14th on the cap of 5 minutes holds. Stopping at maxWait also keeps the doubling
    // from overflowing.
    for (int i = free; i < c.failures && wait < limits_.maxWait; ++i) wait *= 2;
    wait = std::min(wait, limits_.maxWait);
    const game::Millis until = c.last + wait;
    return until > now ? until - now : game::Millis(0);
}

LogonGuard::Admission LogonGuard::admit(std::uint32_t account, const std::string& address, game::Millis now) {
    auto a = accounts_.find(account);
    auto h = addresses_.find(address);
    // Quiet long enough: its failures are forgotten.
    if (a != accounts_.end() && now - a->second.last >= limits_.forgetAfter) a->second.failures = 0;
    if (h != addresses_.end() && now - h->second.last >= limits_.forgetAfter) h->second.failures = 0;
    game::Millis wait(0);
    if (a != accounts_.end()) wait = std::max(wait, waitOf(a->second, limits_.freePerAccount, now));
    if (h != addresses_.end()) wait = std::max(wait, waitOf(h->second, limits_.freePerAddress, now));
    // The stricter of the two waits counts. A refused attempt returns before any count or time is
    // changed, so trying too early does not lengthen the wait.
    if (wait > game::Millis(0)) return {Verdict::Wait, wait};
    if ((a != accounts_.end() && a->second.checking >= limits_.checkingPerAccount) ||
        (h != addresses_.end() && h->second.checking >= limits_.checkingPerAddress))
        return {Verdict::Busy, game::Millis(0)};
    if (accounts_.size() >= limits_.maxEntries) trim(accounts_, now);
    if (addresses_.size() >= limits_.maxEntries) trim(addresses_, now);
    // Looked up anew, because trim() may have erased the entries that a and h point to.
    Count& ca = accounts_[account];
    ++ca.checking;
    ca.last = std::max(ca.last, now);
    Count& ch = addresses_[address];
    ++ch.checking;
    ch.last = std::max(ch.last, now);
    return {};
}

template <typename Map, typename Key>
void LogonGuard::settle(Map& map, const Key& key, bool failure, game::Millis now) {
    // The entry may be gone, since trim() can drop it while the check is running.
    auto it = map.find(key);
    if (it == map.end()) return;
    Count& c = it->second;
    if (c.checking > 0) --c.checking;
    if (failure) {
        ++c.failures;
        c.last = now;
    }
    // An entry with no failures and no running check says nothing, so it is dropped at once and
    // successful logons leave no trace.
    if (c.failures == 0 && c.checking == 0) map.erase(it);
}

void LogonGuard::failed(std::uint32_t account, const std::string& address, game::Millis now) {
    settle(accounts_, account, true, now);
    settle(addresses_, address, true, now);
}

void LogonGuard::succeeded(std::uint32_t account, const std::string& address) {
    if (auto a = accounts_.find(account); a != accounts_.end()) {
        a->second.failures = 0;
        settle(accounts_, account, false, game::Millis(0));
    }
    // The address only gets its slot back; its failures stay, so one right logon does not wipe out
    // those made on other accounts.
    settle(addresses_, address, false, game::Millis(0));
}

void LogonGuard::abandoned(std::uint32_t account, const std::string& address) {
    settle(accounts_, account, false, game::Millis(0));
    settle(addresses_, address, false, game::Millis(0));
}

template <typename Map>
void LogonGuard::trim(Map& map, game::Millis now) {
    auto quiet = [&](const Count& c) { return c.checking == 0 && now - c.last >= limits_.forgetAfter; };
    for (auto it = map.begin(); it != map.end();) it = quiet(it->second) ? map.erase(it) : std::next(it);
    if (map.size() < limits_.maxEntries) return;
    // Still full: the half that has been quiet longest goes.
    std::vector<game::Millis> times;
    times.reserve(map.size());
    for (const auto& [key, c] : map) times.push_back(c.last);
    auto mid = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
    std::nth_element(times.begin(), mid, times.end());
    // Entries at the cut go too: last times 1, 2, 3 and 4 give a cut of 3 and leave only the 4.
    const game::Millis cut = *mid;
    for (auto it = map.begin(); it != map.end();) it = it->second.last <= cut ? map.erase(it) : std::next(it);
}

// An entry with a check under way stays however old it is, as settle() still has to lower its
// count.
void LogonGuard::sweep(game::Millis now) {
    auto quiet = [&](const Count& c) { return c.checking == 0 && now - c.last >= limits_.forgetAfter; };
    for (auto it = accounts_.begin(); it != accounts_.end();) it = quiet(it->second) ? accounts_.erase(it) : std::next(it);
    for (auto it = addresses_.begin(); it != addresses_.end();)
        it = quiet(it->second) ? addresses_.erase(it) : std::next(it);
}

// The last colon splits off the port, because an unbracketed IPv6 address has colons of its own. A
// text without a colon, or with an opening bracket that is never closed, comes back whole.
std::string hostOfPeer(const std::string& peer) {
    if (!peer.empty() && peer.front() == '[') {
        const auto close = peer.find(']');
        return close == std::string::npos ? peer : peer.substr(1, close - 1);
    }
    const auto colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

}  // namespace server::room
