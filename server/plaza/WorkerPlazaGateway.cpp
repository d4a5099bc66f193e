/*
 * Carries the service's store calls to the store worker and the results back. Each request packs
 * its arguments and callback into a job; the job works on the worker's Store and hands the
 * callback with its result to post_, so the service's code does not run inside the job. Jobs hold
 * a pointer to this gateway, which must outlive them.
 */
#include "server/plaza/WorkerPlazaGateway.h"

#include "server/plaza/PlazaLog.h"
#include "server/plaza/PlazaService.h"

namespace server::plaza {

using store::Store;

namespace {

// A switch setting: "1" or "true" is on, anything else off; a missing one keeps the default.
store::Result<bool> switchOf(Store& s, const char* key, bool def) {
    // Three outcomes are kept apart: a stored value decides, a missing one gives the default, and
    // a failed read is passed on as a failure instead of passing for "off".
    auto v = s.setting(key);
    if (v) return *v == "1" || *v == "true";
    if (v.isNotFound()) return def;
    return store::Result<bool>::failed(v);
}

// Overwrites a credential before its memory is given back.
void wipe(std::string& s) {
    // The new content has the same length, so it fits the buffer the string already has and
    // replaces the old characters there.
    s.assign(s.size(), '\0');
}

}  // namespace

WorkerPlazaGateway::WorkerPlazaGateway(store::StoreWorker& worker, Post post)
    : worker_(worker), post_(std::move(post)) {}

void WorkerPlazaGateway::run(store::StoreWorker::Job job) {
    // Counted before the worker gets the job, so jobs it refuses are included.
    ++posted_;
    if (!worker_.post(std::move(job))) PLAZA_WARN("store: worker stopped, a store job was dropped");
}

void WorkerPlazaGateway::answer(UserDone done, store::Result<store::UserRecord> r) {
    // The lambda is mutable so that it can move the callback and the result out when it runs; it
    // is therefore good for one call.
    post_([done = std::move(done), r = std::move(r)]() mutable { done(std::move(r)); });
}

void WorkerPlazaGateway::checkLoginSecret(std::uint32_t userId, std::string secret, UserDone done) {
    run([this, userId, secret = std::move(secret), done = std::move(done)](Store& s) mutable {
        auto r = s.checkLoginSecret(userId, secret);
        // Done as soon as the store call returns, since the job object may live on after that. The
        // log line below names the user but not the secret.
        wipe(secret);
        // The error text is logged here because loggedOn() logs only the status.
        if (r.isError())
            PLAZA_WARN("store: login secret of user %u not checked: %s", userId, r.error().c_str());
        answer(std::move(done), std::move(r));
    });
}

void WorkerPlazaGateway::registerGuest(std::string account, std::string digest, store::UserRecord profile,
                                       UserDone done) {
    run([this, account = std::move(account), digest = std::move(digest), profile = std::move(profile),
         done = std::move(done)](Store& s) mutable {
        auto r = s.registerGuest(account, digest, profile);
        wipe(digest);
        if (r.isError()) PLAZA_WARN("store: guest not registered: %s", r.error().c_str());
        answer(std::move(done), std::move(r));
    });
}

void WorkerPlazaGateway::guestLogon(std::string account, std::string digest, UserDone done) {
    run([this, account = std::move(account), digest = std::move(digest),
         done = std::move(done)](Store& s) mutable {
        auto r = s.guestLogon(account, digest);
        wipe(digest);
        if (r.isError()) PLAZA_WARN("store: guest logon not checked: %s", r.error().c_str());
        answer(std::move(done), std::move(r));
    });
}

void WorkerPlazaGateway::listing(std::uint32_t userId, std::int64_t freshSeconds, PlazaSwitches defaults,
                                 std::function<void(store::Result<PlazaListing>)> done) {
    run([this, userId, freshSeconds, defaults, done = std::move(done)](Store& s) mutable {
        // The lambda is called on the spot. Its early returns leave only the reading, so every
        // outcome still reaches the log line and the post below.
        store::Result<PlazaListing> out = [&]() -> store::Result<PlazaListing> {
            PlazaListing l;
            auto kinds = s.kinds();
            if (!kinds) return store::Result<PlazaListing>::failed(kinds);
            auto servers = s.servers(0, freshSeconds);
            if (!servers) return store::Result<PlazaListing>::failed(servers);
            l.kinds = std::move(*kinds);
            l.servers = std::move(*servers);
            auto room = s.openRoomOfUser(userId);
            if (room.isError())  // the lobby still works: he can go back to his room from there
                PLAZA_WARN("store: room of user %u not read: %s", userId, room.error().c_str());
            // Both "no open room" and a failed read leave this false, so a failed read costs the
            // player only the return notice and not the logon.
            l.seated = room.ok();
            auto pay = switchOf(s, kPaySetting, defaults.payInApp);
            auto feature = switchOf(s, kFeatureSetting, defaults.featureSwitch);
            auto voice = switchOf(s, kVoiceSetting, defaults.voiceChat);
            // Checked together before the values are taken out below; one unread setting fails the
            // whole listing.
            if (!pay || !feature || !voice) return store::Result<PlazaListing>::error("settings not read");
            // Filled by position, so the order must stay that of the fields in PlazaSwitches.
            l.switches = PlazaSwitches{*pay, *feature, *voice};
            return l;
        }();
        if (out.isError()) PLAZA_WARN("store: list for user %u not read: %s", userId, out.error().c_str());
        // answer() takes only user records, so the listing is posted here in the same way.
        post_([done = std::move(done), out = std::move(out)]() mutable { done(std::move(out)); });
    });
}

}  // namespace server::plaza
