/*
 * Holds two maps keyed by user id, one for chairs and one for newest connections, and the logon
 * guard, all behind one mutex. Each call is atomic on its own, but a sequence of calls is not, so
 * answers may be outdated once returned. New entries overwrite old ones, while removals first
 * compare the room or connection, so late cleanup cannot undo a newer entry.
 */
#include "server/room/SharedDirectory.h"

namespace server::room {

void SharedDirectory::seat(std::uint32_t userId, std::uint32_t roomNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    seats_[userId] = roomNumber;
}

void SharedDirectory::unseat(std::uint32_t userId, std::uint32_t roomNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    // After seat(7, 100) and seat(7, 200), a late unseat(7, 100) leaves room 200 in place.
    if (auto it = seats_.find(userId); it != seats_.end() && it->second == roomNumber) seats_.erase(it);
}

std::optional<std::uint32_t> SharedDirectory::roomOf(std::uint32_t userId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = seats_.find(userId);
    if (it == seats_.end()) return std::nullopt;
    return it->second;
}

std::optional<SharedDirectory::Online> SharedDirectory::claim(std::uint32_t userId, int thread, ConnId conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto [it, fresh] = online_.try_emplace(userId, Online{thread, conn});
    if (fresh) return std::nullopt;
    // Copied before the overwrite, since the caller needs the old thread and connection to cut it.
    const Online before = it->second;
    it->second = Online{thread, conn};
    // A repeated claim by the same connection updates its thread but returns nothing, or the
    // caller would cut the connection just claimed.
    if (before.conn == conn) return std::nullopt;
    return before;
}

bool SharedDirectory::moved(std::uint32_t userId, ConnId conn, int thread) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = online_.find(userId);
    if (it == online_.end() || it->second.conn != conn) return false;
    it->second.thread = thread;
    return true;
}

void SharedDirectory::release(std::uint32_t userId, ConnId conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A replaced connection closes after the newer claim; without this comparison its release
    // would take the user offline.
    if (auto it = online_.find(userId); it != online_.end() && it->second.conn == conn) online_.erase(it);
}

std::size_t SharedDirectory::onlineCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return online_.size();
}

LogonGuard::Admission SharedDirectory::admit(std::uint32_t account, const std::string& address,
                                             game::Millis now) {
    std::lock_guard<std::mutex> lock(mutex_);
    return guard_.admit(account, address, now);
}

void SharedDirectory::failed(std::uint32_t account, const std::string& address, game::Millis now) {
    std::lock_guard<std::mutex> lock(mutex_);
    guard_.failed(account, address, now);
}

void SharedDirectory::succeeded(std::uint32_t account, const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    guard_.succeeded(account, address);
}

void SharedDirectory::abandoned(std::uint32_t account, const std::string& address) {
    std::lock_guard<std::mutex> lock(mutex_);
    guard_.abandoned(account, address);
}

void SharedDirectory::sweep(game::Millis now) {
    std::lock_guard<std::mutex> lock(mutex_);
    guard_.sweep(now);
}

}  // namespace server::room
