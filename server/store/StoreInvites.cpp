// Invitations: who invited whom, the rewards they earned and their claims. Every reward is a
// row of its own, unique per invitation and kind, so a reward is earned once and claimed once
// however often and however concurrently the players look.

#include <sqlite3.h>

#include <cstdio>

#include "server/store/Store.h"
#include "server/store/StoreSql.h"

namespace store {

namespace {

// Reward kinds (the row's `kind`).
constexpr const char* kBind = "bind";                         // invitee, for binding
// These strings are stored in the rows and are part of what makes a reward unique. Changing one
// would let rewards already earned be earned a second time under the new name.
constexpr const char* kFirstToInvitee = "first:invitee";      // invitee, his first full match
constexpr const char* kFirstToInviter = "first:inviter";      // inviter, for the same
// The n here is rules.regularMatches.
constexpr const char* kRegularToInviter = "regular:inviter";  // inviter, the invitee's n-th

struct Invitee {
    std::uint32_t userId = 0;
    std::int64_t boundAt = 0;
    std::string nickname;
    int fullMatches = 0;  // matches with every hand played, since the binding
};

// Full matches a player has played since `since`.
constexpr const char* kFullMatchesSince =
    "(SELECT COUNT(*) FROM match_players p JOIN matches m ON m.match_id = p.match_id WHERE p.user_id = %s "
    "AND "
    "m.end_reason = ? AND COALESCE(m.ended_at, 0) >= %s)";

// Fills the subquery with SQL expressions, not values: a column of the outer query, a literal or a
// "?". The subquery holds one "?" of its own, for the end reason, placed after the user and before
// the time; callers must bind in that order. The text has to fit buf, as snprintf cuts off what
// doesn't.
std::string fullMatchesSince(const char* user, const char* since) {
    char buf[320];
    std::snprintf(buf, sizeof buf, kFullMatchesSince, user, since);
    return buf;
}

// Lists invitees in the order they were bound, with invitee_id breaking ties. That order must stay
// stable, because creditInviteRewards uses the position in the list to decide who counts towards
// maxRewarded.
Result<std::vector<Invitee>> inviteesOf(Db* db, std::uint32_t inviterId) {
    const std::string text =
        "SELECT i.invitee_id, i.bound_at, u.nickname, " + fullMatchesSince("i.invitee_id", "i.bound_at") +
        " FROM invitations i JOIN users u ON u.user_id = i.invitee_id WHERE i.inviter_id = ? "
        "ORDER BY i.bound_at, i.invitee_id";
    Statement s(db, text.c_str());
    // The end reason is bound first because its "?" sits in the select list, ahead of the one in
    // the WHERE clause.
    s.bind(1, std::string(kAllHandsPlayed)).bind(2, inviterId);
    std::vector<Invitee> out;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW)
        out.push_back(
            {static_cast<std::uint32_t>(s.i64(0)), s.i64(1), s.text(2), static_cast<int>(s.i64(3))});
    if (rc != SQLITE_DONE) return sql::failure<std::vector<Invitee>>(s, rc);
    return out;
}

// The user's own invitation: his inviter (0 for none) and when he was bound.
struct Binding {
    std::uint32_t inviterId = 0;
    std::int64_t boundAt = 0;
    int fullMatches = 0;
};

// A user nobody invited is a normal case: the result succeeds with a default Binding, so callers
// test inviterId against 0 instead of looking for notFound.
Result<Binding> bindingOf(Db* db, std::uint32_t inviteeId) {
    const std::string text = "SELECT i.inviter_id, i.bound_at, " +
                             fullMatchesSince("i.invitee_id", "i.bound_at") +
                             " FROM invitations i WHERE i.invitee_id = ?";
    Statement s(db, text.c_str());
    s.bind(1, std::string(kAllHandsPlayed)).bind(2, inviteeId);
    const int rc = s.step();
    if (rc == SQLITE_DONE) return Binding{};
    if (rc != SQLITE_ROW) return sql::failure<Binding>(s, rc);
    return Binding{static_cast<std::uint32_t>(s.i64(0)), s.i64(1), static_cast<int>(s.i64(2))};
}

// Records a reward as waiting, with claimed_at left unset. If the row exists already, nothing
// changes, so a later change of the rules doesn't alter the cards of a reward earned before.
Status earn(Db* db, std::uint32_t userId, std::uint32_t inviteeId, const char* kind, int cards,
            std::int64_t at) {
    // A reward switched off by the rules leaves no row, so it can still be earned if the rules
    // later give it a positive amount.
    if (cards <= 0) return okStatus();
    Statement s(db,
                "INSERT INTO invite_rewards (user_id, invitee_id, kind, cards, earned_at) VALUES "
                "(?,?,?,?,?) ON CONFLICT DO NOTHING");
    s.bind(1, userId).bind(2, inviteeId).bind(3, std::string(kind)).bind(4, cards).bind(5, at);
    return sql::run(s);
}

// Adds up either the claimed or the waiting cards. COALESCE turns the NULL that SUM gives over no
// rows into 0, and an aggregate query yields a row even then, so a missing row is an error.
Result<int> sumRewards(Db* db, std::uint32_t userId, bool claimed) {
    Statement s(db, claimed ? "SELECT COALESCE(SUM(cards), 0) FROM invite_rewards WHERE user_id = ? AND "
                              "claimed_at IS NOT NULL"
                            : "SELECT COALESCE(SUM(cards), 0) FROM invite_rewards WHERE user_id = ? AND "
                              "claimed_at IS NULL");
    s.bind(1, userId);
    const int rc = s.step();
    if (rc != SQLITE_ROW) return sql::failure<int>(s, rc);
    return static_cast<int>(s.i64(0));
}

}  // namespace

// Works out from the match counts which rewards are due and inserts those not there yet. It can
// run any number of times, since earn ignores existing rows. It opens no transaction itself;
// inviteProgress and claimInviteRewards call it inside theirs.
Status Store::creditInviteRewards(std::uint32_t userId, const InviteRules& rules) {
    const std::int64_t t = now();
    auto own = bindingOf(db_, userId);
    if (!own) return Status::failed(own);
    if (own->inviterId != 0 && own->fullMatches >= 1) {
        // The invitee's own reward carries his id as both user and invitee; the inviter's rows
        // below carry the inviter as user and the friend as invitee.
        if (Status st = earn(db_, userId, userId, kFirstToInvitee, rules.firstMatchToInvitee, t); !st)
            return st;
    }
    auto invitees = inviteesOf(db_, userId);
    if (!invitees) return Status::failed(invitees);
    int rank = 0;
    for (const Invitee& i : *invitees) {
        // Invitees take up a rank whether or not they have played. With maxRewarded 2, the third
        // one bound earns the inviter nothing even if the first two never play.
        if (++rank > rules.maxRewarded) break;
        if (i.fullMatches >= 1) {
            if (Status st = earn(db_, userId, i.userId, kFirstToInviter, rules.firstMatchToInviter, t); !st)
                return st;
        }
        if (rules.regularMatches > 0 && i.fullMatches >= rules.regularMatches) {
            if (Status st = earn(db_, userId, i.userId, kRegularToInviter, rules.regularToInviter, t); !st)
                return st;
        }
    }
    return okStatus();
}

// Looking at the progress also writes: due rewards are credited first, so that the sums below
// include them. One transaction covers both, and it must be committed for the new rows to stay.
Result<InviteProgress> Store::inviteProgress(std::uint32_t userId, const InviteRules& rules) {
    using R = Result<InviteProgress>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    auto user = findUser(userId);
    if (!user) return R::failed(user);
    if (Status st = creditInviteRewards(userId, rules); !st) return R::failed(st);
    InviteProgress p;
    p.userId = userId;
    p.registeredAt = user->createdAt;
    auto own = bindingOf(db_, userId);
    if (!own) return R::failed(own);
    p.inviterId = own->inviterId;
    // The last second of the window still counts: with a window of 3600, a user registered exactly
    // 3600 seconds ago can bind. bindInviter refuses only beyond that, so the two agree.
    p.canBind = own->inviterId == 0 && now() - user->createdAt <= rules.bindWindowSeconds;
    {
        // Counts full matches over the user's whole time, unlike the counts in Binding and
        // Invitee, which start at the binding. Unfinished matches pass the time test here, since 0
        // >= 0, and are kept out by the end reason.
        const std::string text = "SELECT " + fullMatchesSince("?", "0");
        Statement played(db_, text.c_str());
        played.bind(1, userId).bind(2, std::string(kAllHandsPlayed));
        const int rc = played.step();
        if (rc != SQLITE_ROW) return sql::failure<InviteProgress>(played, rc);
        p.played = played.i64(0) > 0;
    }
    auto invitees = inviteesOf(db_, userId);
    if (!invitees) return R::failed(invitees);
    // Lists all invitees, including those ranked beyond maxRewarded.
    for (const Invitee& i : *invitees)
        p.friends.push_back({i.userId, i.nickname, i.boundAt, i.fullMatches >= 1});
    auto received = sumRewards(db_, userId, true);
    if (!received) return R::failed(received);
    auto waiting = sumRewards(db_, userId, false);
    if (!waiting) return R::failed(waiting);
    p.cardsReceived = *received;
    p.cardsWaiting = *waiting;
    if (Status st = tx.commit(); !st) return R::failed(st);
    return p;
}

// Returns the cards given at once, 0 when the rules have no bonus. The checks and the writes share
// one transaction, so the binding, the bonus row and the card change are committed together.
Result<int> Store::bindInviter(std::uint32_t inviteeId, std::uint32_t inviterId, const InviteRules& rules) {
    using R = Result<int>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    auto invitee = findUser(inviteeId);
    if (!invitee) return R::failed(invitee);
    if (inviteeId == inviterId) return R::fail(StoreResult::Refused, "one's own invitation code");
    auto inviter = findUser(inviterId);
    if (!inviter) return R::failed(inviter);
    auto own = bindingOf(db_, inviteeId);
    if (!own) return R::failed(own);
    if (own->inviterId != 0) return R::fail(StoreResult::Conflict, "an inviter is bound already");
    // Stops two players from inviting each other: if 7 already has 9 as inviter, 9 can't enter the
    // code of 7.
    auto theirs = bindingOf(db_, inviterId);
    if (!theirs) return R::failed(theirs);
    if (theirs->inviterId == inviteeId)
        return R::fail(StoreResult::Refused, "the inviter is one's own invitee");
    const std::int64_t t = now();
    if (t - invitee->createdAt > rules.bindWindowSeconds)
        return R::fail(StoreResult::Refused, "too late to bind an inviter");
    Statement ins(db_, "INSERT INTO invitations (invitee_id, inviter_id, bound_at) VALUES (?,?,?)");
    ins.bind(1, inviteeId).bind(2, inviterId).bind(3, t);
    if (Status st = sql::run(ins, StoreResult::Conflict); !st) return R::failed(st);
    int given = 0;
    if (rules.bindBonus > 0) {
        // The bonus row is inserted with claimed_at already set, because the cards are paid right
        // below. Left unset, it would count as waiting and claimInviteRewards would pay it again.
        Statement bonus(
            db_,
            "INSERT INTO invite_rewards (user_id, invitee_id, kind, cards, earned_at, claimed_at) VALUES "
            "(?,?,?,?,?,?)");
        bonus.bind(1, inviteeId).bind(2, inviteeId).bind(3, std::string(kBind)).bind(4, rules.bindBonus);
        bonus.bind(5, t).bind(6, t);
        if (Status st = sql::run(bonus, StoreResult::Conflict); !st) return R::failed(st);
        auto after = changeCards(inviteeId, rules.bindBonus, "invite", "bind " + std::to_string(inviterId));
        if (!after) return R::failed(after);
        given = rules.bindBonus;
    }
    if (Status st = tx.commit(); !st) return R::failed(st);
    return given;
}

// Credits what is due, then pays out all waiting rewards in one sum and returns it. The sum, the
// marking and the card change must stay in one transaction, so that the cards paid match the rows
// marked.
Result<int> Store::claimInviteRewards(std::uint32_t userId, const InviteRules& rules) {
    using R = Result<int>;
    sql::Transaction tx(db_);
    if (!tx.begun()) return R::failed(tx.begun());
    auto user = findUser(userId);
    if (!user) return R::failed(user);
    if (Status st = creditInviteRewards(userId, rules); !st) return R::failed(st);
    auto waiting = sumRewards(db_, userId, false);
    if (!waiting) return waiting;
    // Leaving without a commit loses nothing: earn inserts only positive amounts, so a sum of 0
    // means no reward was credited just now.
    if (*waiting <= 0) return R::fail(StoreResult::Refused, "no reward waiting");
    Statement claim(db_, "UPDATE invite_rewards SET claimed_at = ? WHERE user_id = ? AND claimed_at IS NULL");
    claim.bind(1, now()).bind(2, userId);
    if (Status st = sql::run(claim); !st) return R::failed(st);
    auto after = changeCards(userId, *waiting, "invite", "claim");
    if (!after) return R::failed(after);
    if (Status st = tx.commit(); !st) return R::failed(st);
    return *waiting;
}

}  // namespace store
