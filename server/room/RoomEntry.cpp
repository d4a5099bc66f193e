// Rooms: create, join, entering the table with its snapshot, leaving and dissolving before the
// first hand, standing up after the match.

#include <algorithm>
#include <cstdio>

#include "server/room/GbkText.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"
#include "server/room/Texts.h"
#include "server/room/WireViews.h"

namespace server::room {

namespace wire = ::room::wire;

namespace {

std::string format(const char* fmt, int value) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

}  // namespace

void RoomService::sitFailed(Session& s, const std::string& utf8) {
    ROOM_INFO("conn %llu user %u: seat refused: %s", static_cast<unsigned long long>(s.conn), s.userId,
              utf8.c_str());
    wire::SitFailed f;
    setGbkField(f.text.data(), f.text.size(), utf8);
    sendRecord(s.conn, wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED, f);
    refuse(s);
}

// Links session and seat both ways. The seat must already be filled, since the optional is
// dereferenced here. atTable starts false on both sides and turns true only in onEnterTable(),
// once the client has its table.
void RoomService::bindSeat(Session& s, Room& room, game::Chair chair) {
    Seat& seat = *room.seats[chair];
    seat.conn = s.conn;
    seat.atTable = false;
    seat.user = s.user;
    seat.address = s.address;
    s.stage = Stage::Seated;
    s.roomNumber = room.number;
    s.chair = chair;
    s.atTable = false;
}

// Cuts the connection only: the seat keeps its user, so chairOf() still finds him. The seat is
// cleared before the session, because s.chair is needed to reach it. With the room already gone,
// only the session is reset.
void RoomService::unbindSeat(Session& s) {
    if (Room* room = roomOf(s)) {
        room->seats[s.chair]->conn = 0;
        room->seats[s.chair]->atTable = false;
    }
    s.stage = Stage::LoggedOn;
    s.roomNumber = 0;
    s.chair = game::kNoChair;
    s.atTable = false;
}

// Builds the room and its match, fresh or from saved progress, and files it under its number. The
// match may come back null, so callers test room.match before they use it. The reference stays
// good while rooms_ grows, as the map holds a pointer, and dies with eraseRoom() for that number.
Room& RoomService::openRoom(const store::RoomRecord& record, const wire::RoomRule& rule,
                            const game::MatchProgress* progress) {
    // A finished room may still be shown under a number the store has given out again.
    eraseRoom(record.number);
    auto room = std::make_unique<Room>();
    room->number = record.number;
    room->roomId = record.roomId;
    room->ownerId = record.ownerId;
    room->rule = rule;
    // Table numbers are told apart across the loop threads: thread t numbers t, t + threads...
    auto freeTable = std::find(tablesInUse_.begin(), tablesInUse_.end(), false);
    // With 4 threads, slot 2 on thread 1 gives table 2 * 4 + 1 = 9. When no slot is free, the
    // distance to end() is the index that push_back() creates below. The number is worked out
    // first because push_back() may invalidate the iterator.
    room->tableId = static_cast<std::uint16_t>((freeTable - tablesInUse_.begin()) * options_.threads +
                                               options_.thread);
    if (freeTable == tablesInUse_.end()) {
        tablesInUse_.push_back(true);
    } else {
        *freeTable = true;
    }
    room->deals = options_.deals();
    room->match = progress
                      ? game::MatchEngine::resume(matchRuleOf(rule), *room->deals, *options_.clock, *progress)
                      : game::MatchEngine::create(matchRuleOf(rule), *room->deals, *options_.clock);
    Room& ref = *room;
    rooms_[record.number] = std::move(room);
    return ref;
}

// Undoes what openRoom() and the seating set up. References to the room are dead afterwards; an
// unknown number does nothing.
void RoomService::eraseRoom(std::uint32_t number) {
    auto it = rooms_.find(number);
    if (it == rooms_.end()) return;
    Room& room = *it->second;
    for (const auto& seat : room.seats) {
        if (seat) dir_->unseat(seat->userId, number);
        if (!seat || seat->conn == 0) continue;
        // The session may be gone or have moved on, so only one still seated in this very room is
        // reset.
        if (Session* s = session(seat->conn); s && s->stage == Stage::Seated && s->roomNumber == number) {
            s->stage = Stage::LoggedOn;
            s->roomNumber = 0;
            s->chair = game::kNoChair;
            s->atTable = false;
        }
    }
    // Turns the table number back into its slot: with 4 threads, table 9 gives 9 / 4 = 2, and the
    // thread part falls away.
    const std::size_t table = room.tableId / static_cast<std::size_t>(options_.threads);
    if (table < tablesInUse_.size()) tablesInUse_[table] = false;
    bots_.forget(number);
    ROOM_DEBUG("room %u: forgotten", number);
    rooms_.erase(it);
}

// --- Rooms taken back after a restart ---

void RoomService::resume(const std::vector<store::ResumableRoom>& rooms) {
    for (const store::ResumableRoom& saved : rooms) resumeRoom(saved);
    reap();
}

// Rebuilds a room from its stored state, with conn 0 in every seat. The rule and the match are
// tested only after the record, rounds and seats are in place, because closing a refused room in
// the store needs the record and the rounds.
void RoomService::resumeRoom(const store::ResumableRoom& saved) {
    const wire::RoomRule rule = wireRuleOf(saved.room.rule);
    game::MatchProgress progress;
    progress.handsPlayed = saved.handsPlayed;
    progress.banker = static_cast<game::Chair>(saved.banker);
    progress.counters = saved.counters;
    Room& room = openRoom(saved.room, rule, &progress);
    if (saved.matchId != 0) {
        room.record = std::make_shared<MatchSlot>();
        room.record->matchId = saved.matchId;
    }
    room.roundsSaved = saved.roundsSaved;
    for (game::Chair c = 0; c < game::kChairs; ++c) {
        if (saved.seats[c] != 0) {
            room.seats[c] = Seat{saved.seats[c], saved.users[c], {}, 0, false};
            dir_->seat(saved.seats[c], room.number);
        }
    }
    if (wireRuleProblem(rule) || !room.match) {
        ROOM_WARN("room %u: cannot be taken back (rule or progress refused), closed", room.number);
        if (room.record) {
            // The totals of the stored hands stand as they are.
            store::MatchRecord m;
            m.handsPlayed = room.roundsSaved;
            for (int c = 0; c < game::kChairs; ++c) m.players[c].counters = saved.counters[c];
            m.endReason = "server restarted";
            store_.finishMatch(room.record, std::move(m));
        }
        // The refund depends on the stored rounds: with roundsSaved 0 it is true, from 1 on it is
        // false.
        store_.closeRoom(room.roomId, "server restarted", room.roundsSaved == 0);
        room.closed = true;
        toErase_.push_back(room.number);
        return;
    }
    // Nobody is back yet: every seated player's offline countdown starts now.
    for (game::Chair c = 0; c < game::kChairs; ++c) {
        if (room.seats[c]) room.match->setOnline(c, false);
    }
    // Drops the events raised so far: no seat has a connection yet, so there is nobody to tell.
    room.match->takeEvents();
    ROOM_INFO("room %u: taken back after a restart (%d hands played, %d rounds stored, table %u)",
              room.number, saved.handsPlayed, saved.roundsSaved, room.tableId);
}

// --- Create and join ---

void RoomService::onCreate(Session& s, const wire::CreateRoomRequest& req) {
    if (s.stage != Stage::LoggedOn) {
        strike(s, "create while not free");
        return;
    }
    if (auto problem = wireRuleProblem(req.rule)) {
        ROOM_INFO("user %u: room rule refused: %s", s.userId, problem->log.c_str());
        sitFailed(s, problem->player);
        return;
    }
    const wire::RoomRule rule = normalisedRule(req.rule);
    const int cost = roomCost(rule.handsPerMatch);
    // Set before the store is asked, so that a second create or join meanwhile fails the LoggedOn
    // test. The callback keeps the connection id and not the Session, which may be gone when the
    // answer comes.
    s.stage = Stage::Entering;
    const ConnId conn = s.conn;
    store_.createRoom(s.userId, options_.serverId, storeRuleOf(rule), cost,
                      [this, conn, rule, cost](CreateOutcome out) {
                          onCreated(conn, rule, cost, std::move(out));
                          reap();
                      });
}

// Handles the store's answer to onCreate(). The session may have gone, begun closing or changed
// stage during the wait, so all three are tested. A room made for an owner who no longer waits is
// closed with a refund; a failed creation leaves nothing to undo.
void RoomService::onCreated(ConnId conn, const wire::RoomRule& rule, int cost, CreateOutcome out) {
    Session* s = session(conn);
    const bool waiting = s && !s->closing && s->stage == Stage::Entering;
    if (out.result == store::StoreResult::Ok) {
        if (!waiting) {
            // The owner went away while the store worked: give the cards back.
            store_.closeRoom(out.room.roomId, "owner left before entering", true);
            return;
        }
        // The number comes with the store's answer, so the right thread is known only now. The
        // same answer is handled again over there, where this test passes and the room is opened.
        // s must not be used after the move.
        if (const int owner = threadOfRoom(out.room.number); owner != options_.thread) {
            // The room lives on the thread its number names: the owner goes there to open it.
            moveSession(*s, owner, [rule, cost, out](RoomService& there, ConnId c) {
                there.onCreated(c, rule, cost, out);
            });
            return;
        }
        Room& room = openRoom(out.room, rule);
        // No seat is filled yet, so eraseRoom() changes no session here; it gives back the table
        // slot that openRoom() took.
        if (!room.match) {
            store_.closeRoom(out.room.roomId, "rule refused by the match", true);
            eraseRoom(room.number);
            sitFailed(*s, text::kBadRule);
            return;
        }
        room.seats[0] = Seat{s->userId, s->user, s->address, 0, false};
        dir_->seat(s->userId, room.number);
        bindSeat(*s, room, 0);
        ROOM_INFO("room %u: created by user %u (%u hands, %d cards, table %u)", room.number, s->userId,
                  rule.handsPerMatch, cost, room.tableId);
        sendUserStatus(conn, s->userId, room.tableId, 0, user_status::kSit);
        return;
    }
    if (!waiting) return;
    s->stage = Stage::LoggedOn;
    switch (out.result) {
        case store::StoreResult::NotEnoughCards:
            sitFailed(*s, format(text::kNotEnoughCardsFmt, cost));
            return;
        case store::StoreResult::Conflict:
            // kRoomElsewhere needs a known room on another server. With no existing room given, or
            // one on this server, the text is kInOtherRoom.
            sitFailed(*s, out.existing && out.existing->serverId != options_.serverId ? text::kRoomElsewhere
                                                                                      : text::kInOtherRoom);
            return;
        case store::StoreResult::Error:
            sitFailed(*s, text::kStoreBusy);
            return;
        default:
            sitFailed(*s, text::kCreateFailed);
            return;
    }
}

void RoomService::onJoin(Session& s, const wire::JoinGameRequest& req) {
    if (s.stage != Stage::LoggedOn) {
        strike(s, "join while not free");
        return;
    }
    // Each thread's service looks only among its own rooms, so the session goes to the thread the
    // number names and the join starts over there. The session is looked up again in that service;
    // this s must not be touched after the move.
    if (const int owner = threadOfRoom(req.roomNumber); owner != options_.thread) {
        moveSession(s, owner, [req](RoomService& there, ConnId c) {
            if (Session* s = there.session(c)) there.onJoin(*s, req);
        });
        return;
    }
    Room* room = findRoom(req.roomNumber);
    // A closed room may still be held for players looking at its end, and counts as absent here.
    // The store is then asked mainly to choose the right refusal: its answer opens no room.
    if (room && !room->closed) {
        joinRoom(s, *room);
        return;
    }
    s.stage = Stage::Entering;
    const ConnId conn = s.conn;
    const std::uint32_t number = req.roomNumber;
    store_.findRoom(number, [this, conn, number](store::Result<store::RoomRecord> found) {
        // Session and room are both looked up again, since either may have changed during the
        // wait. A stored room of this server that is not open here ends as kRoomNotFound.
        Session* s = session(conn);
        if (!s || s->closing || s->stage != Stage::Entering) return;
        s->stage = Stage::LoggedOn;
        Room* room = findRoom(number);
        if (room && !room->closed) {
            joinRoom(*s, *room);
        } else if (found.isError()) {
            sitFailed(*s, text::kStoreBusy);
        } else if (found && found->serverId != options_.serverId) {
            sitFailed(*s, text::kRoomOnOtherServer);
        } else {
            sitFailed(*s, text::kRoomNotFound);
        }
        reap();
    });
}

void RoomService::joinRoom(Session& s, Room& room) {
    // A user who already holds a chair gets it back in any phase, even during a hand. Nothing is
    // written to the store, as he is a member already.
    if (auto mine = room.chairOf(s.userId)) {
        bindSeat(s, room, *mine);
        sendUserStatus(s.conn, s.userId, room.tableId, *mine, user_status::kSit);
        return;
    }
    const auto chair = room.freeChair();
    // New players are taken only while the match is Waiting, so a free chair alone is not enough
    // later on.
    if (!chair || room.match->phase() != game::MatchPhase::Waiting) {
        sitFailed(s, text::kRoomFull);
        return;
    }
    room.seats[*chair] = Seat{s.userId, s.user, s.address, 0, false};
    dir_->seat(s.userId, room.number);
    bindSeat(s, room, *chair);
    store_.addMember(room.roomId, s.userId, *chair);
    ROOM_INFO("room %u: user %u joins in chair %u", room.number, s.userId, *chair);
    sendUserStatus(s.conn, s.userId, room.tableId, *chair, user_status::kSit);
    toTable(room, wire::MDM_GR_USER, wire::SUB_GR_USER_COME,
            wire::encode(headOf(s.user, s.address, room.tableId, *chair, user_status::kSit)), s.conn);
}

// --- The table ---

void RoomService::onEnterTable(Session& s) {
    Room* room = roomOf(s);
    if (!room) {
        if (s.stage == Stage::LoggedOn) {
            // The room went away while the client built its table.
            sendSystem(s.conn, wire::SMT_CLOSE_ROOM | wire::SMT_INFO, text::kRoomClosed);
        } else {
            strike(s, "enter table without a seat");
        }
        return;
    }
    const game::Chair chair = s.chair;
    // Read before setOnline() changes it. A closed room brings nobody back online: its match is
    // over and is only shown.
    const bool returning = !room->closed && !room->match->online()[chair];
    room->seats[chair]->atTable = true;
    s.atTable = true;
    // Done before the snapshot, so that its offline record and the statusOf() below already show
    // him as present.
    if (returning) room->match->setOnline(chair, true);
    sendSnapshot(s, *room);
    if (returning) {
        ROOM_INFO("room %u: chair %u (user %u) back", room->number, chair, s.userId);
        for (const auto& seat : room->seats) {
            if (seat && seat->conn != 0 && seat->atTable && seat->conn != s.conn)
                sendUserStatus(seat->conn, s.userId, room->tableId, chair, room->statusOf(chair));
        }
    }
    deliver(*room, s.conn);
}

// Sends one client the whole table, in order: game status, the scene that belongs to that status,
// the other seats, the table, ready and offline records, then an open vote or the last hand's end.
// The play scene is made for s.chair, so it cannot be shared between players.
void RoomService::sendSnapshot(Session& s, Room& room) {
    const game::MatchEngine& match = *room.match;
    const int status = match.sceneStatus();
    const std::uint32_t base = room.rule.gangBase;
    wire::SceneConfig config;
    config.gameStatus = static_cast<std::uint8_t>(status);
    sendRecord(s.conn, wire::MDM_GF_FRAME, wire::SUB_GF_OPTION, config);
    if (status == wire::GAME_STATUS_PLAY) {
        sendRecord(s.conn, wire::MDM_GF_FRAME, wire::SUB_GF_SCENE,
                   playSceneRecord(match.playScene(s.chair), s.chair, base));
    } else if (status == wire::GAME_STATUS_END) {
        sendRecord(s.conn, wire::MDM_GF_FRAME, wire::SUB_GF_SCENE, endSceneRecord(match.endScene(), base));
    } else {
        wire::StatusFree free;
        free.baseValue = base;
        sendRecord(s.conn, wire::MDM_GF_FRAME, wire::SUB_GF_SCENE, free);
    }
    for (game::Chair c = 0; c < game::kChairs; ++c) {
        const auto& seat = room.seats[c];
        if (!seat || c == s.chair) continue;
        const std::uint8_t st = room.statusOf(c);
        sendRecord(s.conn, wire::MDM_GR_USER, wire::SUB_GR_USER_COME,
                   headOf(seat->user, seat->address, room.tableId, c, st));
        sendUserStatus(s.conn, seat->userId, room.tableId, c, st);
    }
    sendRecord(s.conn, wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO, tableInfo(room, match.roomRecord()));
    sendRecord(s.conn, wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY, readyRecord(match.ready()));
    sendRecord(s.conn, wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO, offlineRecord(match.online()));
    if (auto vote = match.vote()) {
        wire::DismissGameInfo info = dismissRecord(*vote);
        // Still to vote: open the screen with its buttons.
        if (vote->states[s.chair] == game::VoteState::Waiting) info.kind = wire::DISMISS_KIND_REQUEST;
        sendRecord(s.conn, wire::MDM_GF_GAME, wire::SUB_S_DISMISS_INFO, info);
    }
    // Between hands the client gets ready only from the round result, which only a hand end
    // opens: a player back before his ready gets the last hand's end again.
    if (match.phase() == game::MatchPhase::BetweenHands && !match.ready()[s.chair] && match.hand() &&
        match.hand()->result()) {
        sendRecord(s.conn, wire::MDM_GF_GAME, wire::SUB_S_GAME_END, gameEndRecord(*match.hand()->result()));
    }
}

// --- Leaving ---

void RoomService::onLeave(Session& s) {
    Room& room = *roomOf(s);
    // A first hand cut by a stop was stored with these four players: the seats are theirs now.
    if (room.closed || room.match->phase() != game::MatchPhase::Waiting || s.userId == room.ownerId ||
        room.record) {
        strike(s, "leave refused: only a guest leaves, before the first hand");
        return;
    }
    const game::Chair chair = s.chair;
    const std::uint32_t userId = s.userId;
    room.match->setReady(chair, false);
    room.seats[chair].reset();
    dir_->unseat(userId, room.number);
    store_.removeMember(room.roomId, userId);
    // The session is reset by hand, because unbindSeat() would reach into the seat, which is empty
    // by now. chair and userId were copied above since the log and the messages below still need
    // them.
    s.stage = Stage::LoggedOn;
    s.roomNumber = 0;
    s.chair = game::kNoChair;
    s.atTable = false;
    ROOM_INFO("room %u: user %u left chair %u", room.number, userId, chair);
    sendSystem(s.conn, wire::SMT_CLOSE_ROOM, text::kYouLeft);
    // The leaver's seat is already empty, so only those who stay get this. INVALID_CHAIR as table
    // and chair puts him nowhere.
    for (const auto& seat : room.seats) {
        if (seat && seat->conn != 0 && seat->atTable)
            sendUserStatus(seat->conn, userId, wire::INVALID_CHAIR, wire::INVALID_CHAIR, user_status::kFree);
    }
    deliver(room);
}

void RoomService::onDissolve(Session& s) {
    Room& room = *roomOf(s);
    if (room.closed || room.match->phase() != game::MatchPhase::Waiting || s.userId != room.ownerId) {
        strike(s, "dissolve refused: only the owner, before the first hand");
        return;
    }
    ROOM_INFO("room %u: dissolved by its owner", room.number);
    // A first hand cut by a stop was stored: its match ends with the room.
    if (room.record) finishMatchRecord(room, "dissolved by owner");
    closeForAll(room, wire::SMT_CLOSE_ROOM | wire::SMT_ALERT, text::kDissolvedByOwner, "dissolved by owner",
                true);
}

// Tells every connected player, at the table or not, then closes the room in the store. The Room
// stays alive, marked closed and queued in toErase_, because callers still hold references to it.
void RoomService::closeForAll(Room& room, std::uint16_t type, const char* utf8, const char* reason,
                              bool refund) {
    for (const auto& seat : room.seats) {
        if (seat && seat->conn != 0) sendSystem(seat->conn, type, utf8);
    }
    store_.closeRoom(room.roomId, reason, refund);
    room.closed = true;
    toErase_.push_back(room.number);
}

// Frees a seat only once the room is closed; before that it is a strike. A session whose room is
// already gone just gets its free status.
void RoomService::onStandUp(Session& s) {
    Room* room = roomOf(s);
    if (room && !room->closed) {
        strike(s, "stand up while the room is open");
        return;
    }
    if (room) {
        ROOM_DEBUG("room %u: user %u stands up after the match", room->number, s.userId);
        unbindSeat(s);
        // Tested after unbindSeat(), or his own connection would still count. The last one to
        // stand up queues the room for erasing.
        if (!room->anyConnection()) toErase_.push_back(room->number);
    }
    if (s.stage == Stage::LoggedOn)
        sendUserStatus(s.conn, s.userId, wire::INVALID_CHAIR, wire::INVALID_CHAIR, user_status::kFree);
}

}  // namespace server::room
