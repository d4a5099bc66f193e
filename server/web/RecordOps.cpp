// Records: the match list, a match's rounds, a round's replay (by its numbers or by a playback
// code) and the playback code of a round. A player reads only matches he played in; a playback
// code opens one round to anybody signed in.

#include "server/web/Json.h"
#include "server/web/OperationHandlers.h"
#include "server/web/Params.h"
#include "server/web/Texts.h"

namespace server::web::ops {

namespace {

// The player's chair in the match, or -1.
int chairOf(const store::MatchRecord& m, std::uint32_t userId) {
    // User id 0 matches no chair, so a seat recorded with id 0 is not taken for a player.
    for (int c = 0; c < 4; ++c)
        if (userId != 0 && m.players[static_cast<size_t>(c)].userId == userId) return c;
    return -1;
}

// Slot k (1..4) of the record pages shows chair (own + k - 1) mod 4: the player himself first.
int chairInSlot(int ownChair, int slot) {
    // With own chair 2, slots 1 to 4 give chairs 2, 3, 0 and 1. The own chair must be 0 to 3: with
    // -1, slot 1 would give -1, which is no valid index.
    return (ownChair + slot - 1) % 4;
}

// Builds the numbered keys of the record pages, such as "UserID_3". Callers pass c_str() of the
// temporary straight into field(), where it lives until the whole statement ends.
std::string slotKey(const char* name, int slot) {
    return std::string(name) + "_" + std::to_string(slot);
}

bool readGameNumber(const std::string& text) {
    return params::token(text, 40, "-_");
}

// The match of a player's own records by its numbers; *failure is the answer when there is none.
bool ownMatch(CallContext& call, const char* method, const Params& p, const store::UserRecord& user,
              store::MatchRecord* match, int* chair, std::string* failure) {
    // Both numbers are checked before the store is asked, so a malformed request costs no lookup.
    // *match is filled only on success, while *chair may already hold -1 when the answer is a
    // failure.
    std::uint64_t room = 0;
    if (!readGameNumber(p.at("GameNum"))) {
        *failure = badParameter(method, "GameNum");
        return false;
    }
    if (!params::number(p.at("RoomNum"), 999999999, &room)) {
        *failure = badParameter(method, "RoomNum");
        return false;
    }
    auto m = call.store.findMatchByNumber(p.at("GameNum"));
    // A store error is answered apart from a missing match, because only the latter may be
    // reported as "no such match".
    if (m.isError()) {
        *failure = storeFailed(method, m.error());
        return false;
    }
    *chair = m ? chairOf(*m, user.userId) : -1;
    // An unknown game number, a room number that does not belong to it and a match the user did
    // not play in all get the same answer. The test of m comes first because the others read
    // through it. Callers may therefore use *chair as an index once this returns true.
    if (!m || m->roomNumber != room || *chair < 0) {
        *failure = refused(text::kNoSuchMatch);
        return false;
    }
    *match = std::move(*m);
    return true;
}

// Accepts 1 to 999. number() lets "0" through, so zero is refused separately; the upper bound
// makes the cast to int lossless.
bool readRoundNumber(const std::string& text, int* out) {
    std::uint64_t n = 0;
    if (!params::number(text, 999, &n) || n == 0) return false;
    *out = static_cast<int>(n);
    return true;
}

// Builds the answer for both ways of opening a replay. Unlike the record pages, the players stand
// in chair order 0 to 3 and are not rotated; isCurrent marks the seat to look from. With
// currentChair -1 no player is marked.
std::string replayAnswer(const store::MatchRecord& m, const store::RoundRecord& r, int currentChair) {
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "");
    j.beginObject("list");
    j.beginArray("userList");
    for (int c = 0; c < 4; ++c) {
        const auto& mp = m.players[static_cast<size_t>(c)];
        j.beginObject().field("UserID", mp.userId).field("UserName", mp.nickname);
        // Names and ids come from the match, the score from this round; both arrays are indexed by
        // the same chair.
        j.field("WinScore", r.players[static_cast<size_t>(c)].score).field("ChairID", c);
        j.field("isCurrent", c == currentChair ? 1 : 0).endObject();
    }
    j.endArray();
    // dataList is an array although it holds a single round: the game, room and round numbers, the
    // hands and moves as stored text, and the rule values of the match.
    j.beginArray("dataList");
    j.beginObject().field("GameNum", m.gameNumber).field("RoomNum", m.roomNumber).field("PlayNum", r.roundNo);
    j.field("HandCard", r.handText).field("OutCard", r.playRecord);
    j.field("ChiHu", static_cast<int>(m.rule.ciRule)).field("PlayType", static_cast<int>(m.rule.honourRule));
    j.field("GangDi", static_cast<int>(m.rule.gangBase)).field("CiDi", static_cast<int>(m.rule.ciBase));
    j.field("ZiMo", static_cast<int>(m.rule.zimoMult)).field("CiCard", static_cast<int>(r.ciTile));
    j.endObject();
    j.endArray();
    j.endObject().endObject();
    return j.text();
}

}  // namespace

std::string getRecordRoomGameList(CallContext& call, const Params& p) {
    static const char* kMethod = "GetRecordVRRoomGameList";
    store::UserRecord user;
    // signIn fills user only when it returns nothing, so every record operation leaves here on
    // failure, before user.userId is used for a lookup.
    if (auto failed = signIn(call, kMethod, p.at("UserID"), p.at("PWD"), &user)) return *failed;
    auto history = call.store.matchHistory(user.userId, call.settings.historyLimit);
    // Any result without a value counts as a store failure here; a player without matches gets an
    // empty list only if the store returns an empty history.
    if (!history) return storeFailed(kMethod, history.error());
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "");
    j.beginArray("list");
    for (const store::MatchRecord& m : *history) {
        const int own = chairOf(m, user.userId);
        // A match in which the user holds no chair is left out, since the slot calculation below
        // needs a valid own chair.
        if (own < 0) continue;
        j.beginObject().field("GameNum", m.gameNumber);
        for (int slot = 1; slot <= 4; ++slot) {
            // Each row is rotated around the player's chair in that match, so he is in slot 1
            // throughout, even if he sat elsewhere from one match to the next.
            const auto& mp = m.players[static_cast<size_t>(chairInSlot(own, slot))];
            j.field(slotKey("UserID", slot).c_str(), mp.userId);
            j.field(slotKey("UserName", slot).c_str(), mp.nickname);
            // The score shown for the whole match is the player's counter at index 1, not a sum
            // over its rounds.
            j.field(slotKey("UserScore", slot).c_str(), mp.counters[1]);
        }
        j.field("PlayCount", m.handsPlayed).field("RoomNum", m.roomNumber);
        j.field("Time1", dateText(m.startedAt)).field("Time2", timeText(m.startedAt)).endObject();
    }
    j.endArray().endObject();
    return j.text();
}

std::string getRecordRoomGameInfo(CallContext& call, const Params& p) {
    static const char* kMethod = "GetRecordVRRoomGameInfo";
    store::UserRecord user;
    if (auto failed = signIn(call, kMethod, p.at("UserID"), p.at("PWD"), &user)) return *failed;
    store::MatchRecord m;
    int own = -1;
    std::string failure;
    // After this, m is one of the user's own matches and own is 0 to 3, which the slot
    // calculations below rely on.
    if (!ownMatch(call, kMethod, p, user, &m, &own, &failure)) return failure;
    auto rounds = call.store.roundsOfMatch(m.matchId);
    if (!rounds) return storeFailed(kMethod, rounds.error());
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "");
    j.beginObject("list");
    j.beginArray("userList").beginObject();
    // The names are written once, in slot order. The rounds below use the same own chair and the
    // same slots, so UserID_2 here and UserScore_2 there belong to the same player; changing one
    // order without the other would mix up the scores.
    for (int slot = 1; slot <= 4; ++slot) {
        const auto& mp = m.players[static_cast<size_t>(chairInSlot(own, slot))];
        j.field(slotKey("UserID", slot).c_str(), mp.userId)
            .field(slotKey("UserName", slot).c_str(), mp.nickname);
    }
    j.endObject().endArray();
    j.beginArray("infoList");
    for (const store::RoundRecord& r : *rounds) {
        j.beginObject().field("PlayNum", r.roundNo);
        for (int slot = 1; slot <= 4; ++slot) {
            const auto& rp = r.players[static_cast<size_t>(chairInSlot(own, slot))];
            // A round cut short by a dissolve shows as such: no players, nothing to replay.
            j.field(slotKey("UserID", slot).c_str(), r.aborted ? 0u : rp.userId);
            j.field(slotKey("UserScore", slot).c_str(), r.aborted ? 0 : rp.score);
        }
        j.field("Time1", dateText(r.createdAt)).field("Time2", timeText(r.createdAt)).endObject();
    }
    j.endArray();
    j.endObject().endObject();
    return j.text();
}

std::string getRecordRoomOutDate(CallContext& call, const Params& p) {
    static const char* kMethod = "GetRecordVRRoomOutDate";
    store::UserRecord user;
    if (auto failed = signIn(call, kMethod, p.at("UserID"), p.at("PWD"), &user)) return *failed;
    int roundNo = 0;
    // The round number is read before the match is looked up, so a bad PlayNum is answered first,
    // even when the match numbers are wrong too.
    if (!readRoundNumber(p.at("PlayNum"), &roundNo)) return badParameter(kMethod, "PlayNum");
    store::MatchRecord m;
    int own = -1;
    std::string failure;
    if (!ownMatch(call, kMethod, p, user, &m, &own, &failure)) return failure;
    auto round = call.store.findRound(m.matchId, roundNo);
    // A result that was not found is also false in the next test, so it has to be answered first;
    // otherwise a wrong round number would be reported as a store failure.
    if (round.isNotFound()) return refused(text::kNoSuchRound);
    if (!round) return storeFailed(kMethod, round.error());
    return replayAnswer(m, *round, own);
}

// Follows the code to its shared round, then to the round, then to its match. ownMatch is left out
// on purpose of the code: the viewer need not have played. A link missing at any step is answered
// as an unknown code, a store error as a failure.
std::string getRecordRoomOutDateByShareCode(CallContext& call, const Params& p) {
    static const char* kMethod = "GetRecordVRRoomOutDateByShareCode";
    store::UserRecord user;
    if (auto failed = signIn(call, kMethod, p.at("UserID"), p.at("PWD"), &user)) return *failed;
    // Checked as digits and not as a number, so leading zeros are kept and the code is looked up
    // exactly as typed.
    if (!params::digits(p.at("ShareCode"), 12)) return badParameter(kMethod, "ShareCode");
    auto shared = call.store.sharedRound(p.at("ShareCode"));
    if (shared.isNotFound()) return refused(text::kNoSuchShareCode);
    if (!shared) return storeFailed(kMethod, shared.error());
    auto round = call.store.findRoundById(shared->roundId);
    if (!round)
        return round.isNotFound() ? refused(text::kNoSuchShareCode) : storeFailed(kMethod, round.error());
    auto m = call.store.findMatch(round->matchId);
    if (!m) return m.isNotFound() ? refused(text::kNoSuchShareCode) : storeFailed(kMethod, m.error());
    // Seen from the seat of whoever shared it (or the viewer's own, if he played).
    const int viewer = chairOf(*m, user.userId);
    return replayAnswer(*m, *round, viewer >= 0 ? viewer : chairOf(*m, shared->sharedBy));
}

std::string getRecordRoomOutDateShareInfo(CallContext& call, const Params& p) {
    static const char* kMethod = "GetRecordVRRoomOutDateShareInfo";
    store::UserRecord user;
    if (auto failed = signIn(call, kMethod, p.at("UserID"), p.at("PWD"), &user)) return *failed;
    int roundNo = 0;
    if (!readRoundNumber(p.at("PlayNum"), &roundNo)) return badParameter(kMethod, "PlayNum");
    store::MatchRecord m;
    int own = -1;
    std::string failure;
    if (!ownMatch(call, kMethod, p, user, &m, &own, &failure)) return failure;
    auto round = call.store.findRound(m.matchId, roundNo);
    if (round.isNotFound()) return refused(text::kNoSuchRound);
    if (!round) return storeFailed(kMethod, round.error());
    // Reached only for a round of the user's own match, so a player obtains codes only for rounds
    // of matches he took part in.
    auto code = call.store.shareCodeForRound(round->roundId, user.userId);
    if (!code) return storeFailed(kMethod, code.error());
    auto share = call.store.shareText(kKind, "replay");
    // A share text that is not set is no failure: the content then stays empty and is replaced by
    // the bare code below. Only a real store error ends the operation.
    if (!share && !share.isNotFound()) return storeFailed(kMethod, share.error());
    std::string content = share ? fillTemplate(share->detail, user.nickname, *code) : std::string();
    // Also covers a text that is set but empty, so the player still receives the code.
    if (content.empty()) content = *code;
    JsonWriter j;
    j.beginObject().field("Retcode", 1).field("Messagee", "").field("Content", content).endObject();
    return j.text();
}

}  // namespace server::web::ops
