/*
 * Answers the plaza's store calls from in-memory maps. Each call works out its result at once,
 * changing the maps if needed, and queues only the delivery; runPending then hands the results
 * over in call order. A result therefore reflects the maps as they were at the call, not at
 * delivery.
 */
#include "server/plaza/MemoryPlazaGateway.h"

#include "server/plaza/PlazaService.h"

namespace server::plaza {

using store::Result;
using store::StoreResult;
using store::UserRecord;

namespace {
bool settingOn(const std::map<std::string, std::string>& settings, const char* key, bool def) {
    auto it = settings.find(key);
    if (it == settings.end()) return def;
    // A stored value other than these two means off, even when the default is on; the default
    // counts only when the key is absent.
    return it->second == "1" || it->second == "true";
}
}  // namespace

size_t MemoryPlazaGateway::runPending() {
    size_t n = 0;
    while (!queue_.empty()) {
        // The answer is taken off the queue before it runs, because it may call the gateway again
        // and append more. The loop goes on until those have run too.
        auto fn = std::move(queue_.front());
        queue_.pop_front();
        fn();
        ++n;
    }
    return n;
}

void MemoryPlazaGateway::checkLoginSecret(std::uint32_t userId, std::string secret, UserDone done) {
    // Starts as the refusal, so an unknown user, a wrong secret and a secret without a user record
    // all give the same answer.
    Result<UserRecord> r = Result<UserRecord>::fail(StoreResult::BadPassword);
    if (failing) {
        r = Result<UserRecord>::error("store failing");
    } else if (auto s = secrets.find(userId);
               s != secrets.end() && s->second == secret && users.count(userId)) {
        r = users.at(userId);
    }
    later([done = std::move(done), r]() mutable { done(std::move(r)); });
}

void MemoryPlazaGateway::registerGuest(std::string account, std::string digest, UserRecord profile,
                                       UserDone done) {
    Result<UserRecord> r = Result<UserRecord>::fail(StoreResult::Conflict);
    if (failing) {
        r = Result<UserRecord>::error("store failing");
    } else if (!guests.count(account)) {
        profile.userId = nextUserId++;
        // Keeps the number within 100000..999999: user 5000001 gets 100000 + 500001 = 600001.
        profile.gameId = 100000 + profile.userId % 900000;
        users[profile.userId] = profile;
        guests[account] = Guest{profile.userId, digest};
        r = profile;
    }
    later([done = std::move(done), r]() mutable { done(std::move(r)); });
}

void MemoryPlazaGateway::guestLogon(std::string account, std::string digest, UserDone done) {
    Result<UserRecord> r = Result<UserRecord>::notFound();
    if (failing) {
        r = Result<UserRecord>::error("store failing");
    } else if (auto g = guests.find(account); g != guests.end()) {
        if (g->second.digest != digest)
            r = Result<UserRecord>::fail(StoreResult::BadPassword);
        else
            r = users.at(g->second.userId);
    }
    later([done = std::move(done), r]() mutable { done(std::move(r)); });
}

// The freshness argument is ignored here: all entries in servers are listed.
void MemoryPlazaGateway::listing(std::uint32_t userId, std::int64_t, PlazaSwitches defaults,
                                 std::function<void(store::Result<PlazaListing>)> done) {
    Result<PlazaListing> r = Result<PlazaListing>::error("store failing");
    if (!failing) {
        PlazaListing l;
        l.kinds = kinds;
        l.servers = servers;
        l.seated = seated.count(userId) != 0;
        l.switches.payInApp = settingOn(settings, kPaySetting, defaults.payInApp);
        l.switches.featureSwitch = settingOn(settings, kFeatureSetting, defaults.featureSwitch);
        l.switches.voiceChat = settingOn(settings, kVoiceSetting, defaults.voiceChat);
        r = std::move(l);
    }
    later([done = std::move(done), r]() mutable { done(std::move(r)); });
}

}  // namespace server::plaza
