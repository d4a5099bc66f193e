/*
 * Puts bots into the empty chairs of a waiting room and plays the chairs they hold, all on the
 * time the caller passes in. The per-room entry in rooms_ carries the start of the wait, the due
 * time of each chair and its policy from one call to the next, until forget() drops it. step()
 * looks for a chair with something to do, lets its think delay pass and makes a single move, so
 * the caller has to keep calling it.
 */
#include "server/room/BotSeats.h"

#include <cstdio>
#include <string_view>

#include "server/room/RoomLog.h"

namespace server::room {

bool isBotUser(std::uint32_t userId) {
    return userId >= kFirstBotUser;
}

// The id follows from room and chair alone, so the same seat gets the same record each time. With
// four chairs, chair 2 of room 123456 gets kFirstBotUser + 493826.
store::UserRecord botUser(std::uint32_t roomNumber, game::Chair chair) {
    store::UserRecord u;
    // Room numbers have six digits: four chairs each stay far below the top of the range.
    u.userId = kFirstBotUser + roomNumber * game::kChairs + chair;
    u.gameId = u.userId;
    char name[32];
    std::snprintf(name, sizeof name, "机器人%u", static_cast<unsigned>(chair) + 1);
    u.nickname = name;
    u.gender = chair % 2 == 0 ? 1 : 0;
    u.faceId = static_cast<std::uint16_t>(chair + 1);
    return u;
}

std::vector<game::Chair> BotSeats::fill(Room& room, game::Millis now) {
    std::vector<game::Chair> filled;
    if (!options_.enabled || room.closed || !room.match || room.match->phase() == game::MatchPhase::Playing ||
        room.match->phase() == game::MatchPhase::Ended) {
        return filled;
    }
    RoomBots& bots = rooms_[room.number];
    if (!room.freeChair()) {
        // A full room has no wait running, so a chair that becomes free later waits the whole
        // fillAfter again.
        bots.waitingSince.reset();
        return filled;
    }
    if (!bots.waitingSince) bots.waitingSince = now;
    // With the default of 3 seconds, a wait first noted at 10 s lets the chairs be filled by the
    // first call at 13 s or later.
    if (now - *bots.waitingSince < options_.fillAfter) return filled;
    for (game::Chair c = 0; c < game::kChairs; ++c) {
        if (room.seats[c]) continue;
        Seat seat;
        seat.user = botUser(room.number, c);
        seat.userId = seat.user.userId;
        seat.bot = true;
        room.seats[c] = std::move(seat);
        filled.push_back(c);
    }
    bots.waitingSince.reset();
    return filled;
}

bool BotSeats::drives(const Room& room, game::Chair chair) const {
    const auto& seat = room.seats[chair];
    return seat && (seat->bot || options_.playFor.count(seat->userId) != 0);
}

// Reads room.match without a test; step() has made sure that it is set. An unanswered vote counts
// before the phase is looked at, and move() decides in the same order, so change both together.
bool BotSeats::needsMove(const Room& room, game::Chair chair) const {
    const game::MatchEngine& match = *room.match;
    if (auto vote = match.vote(); vote && vote->states[chair] == game::VoteState::Waiting) return true;
    switch (match.phase()) {
        case game::MatchPhase::Waiting:
        case game::MatchPhase::BetweenHands:
            return !match.ready()[chair];
        case game::MatchPhase::Playing: {
            const game::PlayScene scene = match.playScene(chair);
            return scene.current == chair || scene.pendingMask != 0 || scene.gangCiTile != 0;
        }
        case game::MatchPhase::Ended:
            break;
    }
    return false;
}

game::BotPolicy& BotSeats::policyOf(const Room& room, RoomBots& bots, game::Chair chair) {
    auto& p = bots.policy[chair];
    // Made on first use and then kept, so the policy's state carries over from move to move. With
    // seed 1, the chairs of room 123456 get the seeds 1493827 to 1493830.
    if (!p) p.emplace(options_.seed * 1000003u + room.number * game::kChairs + chair);
    return *p;
}

void BotSeats::move(Room& room, RoomBots& bots, game::Chair chair) {
    game::MatchEngine& match = *room.match;
    if (auto vote = match.vote(); vote && vote->states[chair] == game::VoteState::Waiting) {
        // A person at a table of bots who wants to stop is let go.
        match.voteDissolve(chair, true);
        return;
    }
    if (match.phase() != game::MatchPhase::Playing) {
        match.setReady(chair, true);
        return;
    }
    const game::PlayScene scene = match.playScene(chair);
    const bool baoCi = match.hand() && match.hand()->baoCiPhase();
    game::BotPolicy& policy = policyOf(room, bots, chair);
    const bool ownTurn = scene.current == chair;
    const game::BotAction a = ownTurn ? policy.onTurn(scene, chair, baoCi) : policy.onClaim(scene, chair);
    game::Refusal r = a.play ? match.playTile(chair, a.tile) : match.operate(chair, a.code, a.tile, a.fromWin);
    if (game::accepted(r)) return;
    const std::string_view why = game::refusalText(r);
    ROOM_WARN("room %u: bot in chair %u refused (%s 0x%02x code 0x%x): %.*s", room.number, chair,
              a.play ? "play" : "operate", a.tile, a.code, static_cast<int>(why.size()), why.data());
    // Never leave the table stuck: pass the offer, or play any tile the match takes.
    if (!ownTurn) {
        match.operate(chair, game::op::kPass, scene.lastPlayTile, false);
        return;
    }
    for (game::Tile t : scene.hand) {
        if (game::accepted(match.playTile(chair, t))) return;
    }
}

bool BotSeats::step(Room& room, game::Millis now) {
    if (room.closed || !room.match) return false;
    RoomBots& bots = rooms_[room.number];
    for (game::Chair c = 0; c < game::kChairs; ++c) {
        if (!drives(room, c) || !needsMove(room, c)) {
            // Clearing the old due time gives the chair's next task a full think delay.
            bots.due[c].reset();
            continue;
        }
        // Set once per task, not on each call, or it would move away forever: a task seen at 5000
        // ms with 700 ms to think is due at 5700.
        if (!bots.due[c]) bots.due[c] = now + options_.think;
        if (now < *bots.due[c]) continue;
        bots.due[c].reset();
        move(room, bots, c);
        // The move may have changed the turn, the phase or a vote, so the remaining chairs are
        // judged afresh in the next call.
        return true;
    }
    return false;
}

}  // namespace server::room
