#include "server/room/ChatLimiter.h"

namespace server::room {

ChatLimiter::Verdict ChatLimiter::take(std::uint32_t userId, game::Millis now) {
    if (users_.size() >= sweepAt_) forgetIdle(now);
    auto [it, fresh] = users_.try_emplace(userId);
    Entry& e = it->second;
    if (fresh) e.bucket = FloodGuard(rate_, burst_, now);
    e.last = now;
    if (e.bucket.take(now)) {
        e.told = false;
        return Verdict::Relay;
    }
    if (e.told) return Verdict::Refuse;
    e.told = true;
    return Verdict::RefuseTell;
}

void ChatLimiter::forgetIdle(game::Millis now) {
    // A bucket refills completely in burst / rate seconds.
    const auto refill = game::Millis(static_cast<long long>(burst_ / rate_ * 1000.0) + 1);
    for (auto it = users_.begin(); it != users_.end();) {
        if (now - it->second.last >= refill)
            it = users_.erase(it);
        else
            ++it;
    }
    // Sweep again once the map has doubled from what stayed, so the cost per message stays small.
    sweepAt_ = users_.size() * 2 > 256 ? users_.size() * 2 : 256;
}

}  // namespace server::room
