// Invitations: whether the mode is on, a player's progress, binding an inviter, claiming the
// rewards and the invitation's share texts. The client names the player by his id alone (these
// operations carry no password), so nothing here moves cards to anybody but the player named,
// and binding is open only to a new player without an inviter (see the store's rules).

#include <string>

#include "server/web/Crypto.h"
#include "server/web/Json.h"
#include "server/web/OperationHandlers.h"
#include "server/web/Params.h"
#include "server/web/Texts.h"

namespace server::web::ops {

namespace {

// The amounts and limits, from the store's settings ("invite.*"), defaults where unset.
store::Result<store::InviteRules> inviteRules(store::Store& s) {
    store::InviteRules r;
    const struct {
        const char* key;
        std::int64_t* to64;
        int* to;
        std::int64_t scale;
    } fields[] = {
        {"invite.bind_bonus", nullptr, &r.bindBonus, 1},
        {"invite.first_to_inviter", nullptr, &r.firstMatchToInviter, 1},
        {"invite.first_to_invitee", nullptr, &r.firstMatchToInvitee, 1},
        {"invite.regular_to_inviter", nullptr, &r.regularToInviter, 1},
        {"invite.regular_matches", nullptr, &r.regularMatches, 1},
        {"invite.max_rewarded", nullptr, &r.maxRewarded, 1},
        {"invite.bind_window_days", &r.bindWindowSeconds, nullptr, 24 * 3600},
    };
    for (const auto& f : fields) {
        auto v = s.setting(f.key);
        if (v.isNotFound()) continue;
        if (!v) return store::Result<store::InviteRules>::failed(v);
        std::uint64_t n = 0;
        if (!params::number(*v, 100000, &n)) continue;  // an unreadable setting keeps its default
        if (f.to64)
            *f.to64 = static_cast<std::int64_t>(n) * f.scale;
        else
            *f.to = static_cast<int>(n);
    }
    return r;
}

}  // namespace

std::string getBindMode(CallContext& call, const Params&) {
    auto mode = call.store.setting("bind.mode");
    if (!mode && !mode.isNotFound()) return storeFailed("GetBindMode", mode.error());
    JsonWriter j;
    j.beginObject()
        .field("Retcode", 1)
        .field("Messagee", "")
        .flag("Content", mode && *mode == "1")
        .endObject();
    return j.text();
}

std::string getBindProgress(CallContext& call, const Params& p) {
    static const char* kMethod = "GetBindProgress";
    std::uint32_t id = 0;
    if (!params::userId(p.at("userid"), &id)) return badParameter(kMethod, "userid");
    auto rules = inviteRules(call.store);
    if (!rules) return storeFailed(kMethod, rules.error());
    auto progress = call.store.inviteProgress(id, *rules);
    if (progress.isNotFound()) return refused(text::kNoSuchUser);
    if (!progress) return storeFailed(kMethod, progress.error());
    const store::InviteProgress& g = *progress;
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "");
    j.beginObject("userinfo");
    j.field("userid", g.userId).flag("played", g.played).flag("showbind", g.canBind);
    j.field("codeid", g.inviterId).field("cardnum", g.cardsReceived).field("overnum", g.cardsWaiting);
    j.field("regdateStr", dateText(g.registeredAt)).field("useridx16", invitationCode(g.userId));
    j.beginArray("friList");
    for (const store::InvitedFriend& f : g.friends) {
        j.beginObject().flag("played", f.played);
        j.field("addtimeStr", dateText(f.boundAt) + " " + timeText(f.boundAt));
        j.field("name", base64(f.nickname)).endObject();
    }
    j.endArray();
    // The pages show reward 2 and 1 (what a friend's first match earns the inviter, what the
    // friend gets for binding), reward 4 and 3 (a regular friend, the friend's first match),
    // and the most friends that count.
    j.beginObject("config");
    j.field("reward1", rules->bindBonus).field("reward2", rules->firstMatchToInviter);
    j.field("reward3", rules->firstMatchToInvitee).field("reward4", rules->regularToInviter);
    j.field("max", rules->maxRewarded);
    j.endObject();
    j.endObject().endObject();
    return j.text();
}

std::string getBindReward1(CallContext& call, const Params& p) {
    static const char* kMethod = "GetBindReward1";
    std::uint32_t id = 0, inviter = 0;
    if (!params::userId(p.at("userid"), &id)) return badParameter(kMethod, "userid");
    if (!readInvitationCode(p.at("codeid"), &inviter)) return refused(text::kNoSuchInviter);
    auto rules = inviteRules(call.store);
    if (!rules) return storeFailed(kMethod, rules.error());
    auto given = call.store.bindInviter(id, inviter, *rules);
    switch (given.status()) {
        case store::StoreResult::Ok:
            break;
        case store::StoreResult::NotFound:
            // Either the code or the player; the player sees the code refused.
            return refused(text::kNoSuchInviter);
        case store::StoreResult::Conflict:
            return refused(text::kAlreadyBound);
        case store::StoreResult::Refused:
            if (given.error().find("own invitation") != std::string::npos) return refused(text::kOwnCode);
            if (given.error().find("own invitee") != std::string::npos) return refused(text::kOwnInvitee);
            return refused(text::kTooLateToBind);
        default:
            return storeFailed(kMethod, given.error());
    }
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", text::kBound).field("cardnum", *given).endObject();
    return j.text();
}

std::string getBindReward2(CallContext& call, const Params& p) {
    static const char* kMethod = "GetBindReward2";
    std::uint32_t id = 0;
    if (!params::userId(p.at("userid"), &id)) return badParameter(kMethod, "userid");
    auto rules = inviteRules(call.store);
    if (!rules) return storeFailed(kMethod, rules.error());
    auto given = call.store.claimInviteRewards(id, *rules);
    if (given.isNotFound()) return refused(text::kNoSuchUser);
    if (given.status() == store::StoreResult::Refused) return refused(text::kNothingToClaim);
    if (!given) return storeFailed(kMethod, given.error());
    JsonWriter j;
    j.beginObject()
        .field("Retcode", 1)
        .field("Messagee", text::kClaimed)
        .field("cardnum", *given)
        .endObject();
    return j.text();
}

std::string getBindShare(CallContext& call, const Params& p) {
    static const char* kMethod = "GetBindShare";
    std::uint32_t id = 0;
    if (!params::userId(p.at("userid"), &id)) return badParameter(kMethod, "userid");
    // The name the client sends is checked but not used: the text carries the stored one.
    if (!params::plainText(p.at("userName"), 128)) return badParameter(kMethod, "userName");
    auto user = call.store.findUser(id);
    if (user.isNotFound()) return refused(text::kNoSuchUser);
    if (!user) return storeFailed(kMethod, user.error());
    auto share = call.store.shareText(kKind, "bind");
    if (share.isNotFound()) return refused(text::kBadParameter);
    if (!share) return storeFailed(kMethod, share.error());
    const std::string code = invitationCode(id);
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "");
    j.field("title", fillTemplate(share->title, user->nickname, code));
    j.field("detail", fillTemplate(share->detail, user->nickname, code));
    j.field("img", share->img).field("url", fillTemplate(share->url, user->nickname, code)).endObject();
    return j.text();
}

}  // namespace server::web::ops
