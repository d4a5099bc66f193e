/*
 * Keeps the sessions and rooms of one loop thread. onPacket() filters floods and malformed
 * requests, dispatch() picks a handler by the session's stage, and tick() applies the time limits
 * and drives the matches. Sessions can move to another thread's service, while the directory may
 * be shared between services and records where a user is. Removal is deferred: drop() only marks a
 * session and asks for the close, leaving the entry to onClose(), and finished rooms wait in
 * toErase_ until reap(), so references held further up the call stay valid.
 */
#include "server/room/RoomService.h"

#include <algorithm>

#include "server/room/GbkText.h"
#include "server/room/RequestRules.h"
#include "server/room/RoomLog.h"
#include "server/room/Texts.h"

namespace server::room {

namespace wire = ::room::wire;

// The initialisers read options_ because the parameter has been moved from. dir_ takes its pointer
// from ownDirectory_ when no shared directory is given, so options_, ownDirectory_ and dir_ must
// be declared in that order.
RoomService::RoomService(ServiceOptions options, Transport& transport, StoreGateway& store)
    : options_(std::move(options)),
      net_(transport),
      store_(store),
      chat_(options_.limits.chatRate, options_.limits.chatBurst),
      ownDirectory_(options_.directory ? nullptr : std::make_unique<SharedDirectory>(options_.limits.logon)),
      dir_(options_.directory ? options_.directory : ownDirectory_.get()),
      bots_(options_.bots) {
    if (options_.threads < 1) options_.threads = 1;
    if (!options_.deals) options_.deals = systemDeals();
    // Without a flood clock the game clock serves for both, so options_.clock has to be set.
    if (!options_.floodClock) options_.floodClock = options_.clock;
}

// --- Sessions ---

Session* RoomService::session(ConnId conn) {
    auto it = sessions_.find(conn);
    return it == sessions_.end() ? nullptr : &it->second;
}

Room* RoomService::findRoom(std::uint32_t number) {
    auto it = rooms_.find(number);
    return it == rooms_.end() ? nullptr : it->second.get();
}

// Both sides must agree: the session names the room and chair, and the seat must name this
// connection. A session whose seat has passed to another connection gets null. Closed rooms are
// returned too, so callers check that themselves.
Room* RoomService::roomOf(const Session& s) {
    if (s.stage != Stage::Seated) return nullptr;
    Room* room = findRoom(s.roomNumber);
    if (!room || !game::isChair(s.chair) || !room->seats[s.chair] || room->seats[s.chair]->conn != s.conn)
        return nullptr;
    return room;
}

// Searches this thread's rooms only, and unlike seatedRoomOf() includes closed ones.
const Room* RoomService::roomOfUser(std::uint32_t userId) const {
    for (const auto& [number, room] : rooms_) {
        if (room->chairOf(userId)) return room.get();
    }
    return nullptr;
}

// chair may be null and is written only when a room is found.
Room* RoomService::seatedRoomOf(std::uint32_t userId, game::Chair* chair) {
    for (auto& [number, room] : rooms_) {
        if (room->closed) continue;
        if (auto c = room->chairOf(userId)) {
            if (chair) *chair = *c;
            return room.get();
        }
    }
    return nullptr;
}

// s lives in sessions_, so the reference is dead after the erase and the caller must not use it
// once this returns. The session travels in a shared_ptr because std::function needs a copyable
// closure. Until it arrives, neither service lists it.
void RoomService::moveSession(Session& s, int thread, std::function<void(RoomService&, ConnId)> then) {
    auto moving = std::make_shared<Session>(std::move(s));
    const ConnId conn = moving->conn;
    sessions_.erase(conn);
    if (moving->userId != 0) {
        // The user entry may already point to a newer connection; only one that still names this
        // connection is removed.
        if (auto u = users_.find(moving->userId); u != users_.end() && u->second == conn) users_.erase(u);
    }
    ROOM_DEBUG("conn %llu user %u: to loop thread %d", static_cast<unsigned long long>(conn), moving->userId,
               thread);
    // Runs on the target thread. If the connection closed on the way, onClose() no longer found a
    // session and could not release the user in the directory, so that happens here. then is
    // called in both cases and must cope with a session that is not there.
    net_.handOver(conn, thread, [moving, then = std::move(then), conn](RoomService& there, bool arrived) {
        if (arrived) {
            there.adoptSession(std::move(*moving));
        } else if (moving->userId != 0) {
            there.dir_->release(moving->userId, conn);
        }
        then(there, conn);
        there.reap();
    });
}

void RoomService::adoptSession(Session s) {
    const ConnId conn = s.conn;
    const std::uint32_t userId = s.userId;
    // moved() also tells the directory the new thread. When it returns false, the user has another
    // connection by now and this one must go.
    const bool replaced = userId != 0 && !dir_->moved(userId, conn, options_.thread);
    // Entered even when it is about to be dropped: onClose() has to find the session to finish it.
    Session& here = sessions_[conn] = std::move(s);
    if (replaced) {
        // A newer connection of his logged on while this one moved.
        drop(here, "the user logged on again");
    } else if (userId != 0) {
        users_[userId] = conn;
    }
}

// Clears the seat and resets the stage before dropping. onClose() then takes its early return for
// unseated sessions, and the chair is not reported offline on behalf of the old connection.
void RoomService::replaceConnection(ConnId old) {
    Session* s = session(old);
    if (!s) return;
    if (Room* room = roomOf(*s)) {
        room->seats[s->chair]->conn = 0;
        room->seats[s->chair]->atTable = false;
    }
    s->stage = Stage::LoggedOn;
    drop(*s, "the user logged on again");
}

void RoomService::onOpen(ConnId conn, const std::string& peer) {
    const game::Millis now = options_.clock->now();
    Session s;
    s.conn = conn;
    s.peer = peer;
    s.address = ipv4Of(peer);
    s.host = hostOfPeer(peer);
    s.openedAt = now;
    s.lastReceive = now;
    // Spread the probes over the interval: connections opened together must not all be probed
    // in the same tick.
    const auto interval = options_.limits.probeInterval.count();
    // With an interval of 8000 ms, connection 8020 starts 20 ms into its interval and is due 7980
    // ms from now. An interval of 0 would divide by zero, hence the test.
    s.lastProbe =
        now -
        game::Millis(interval > 0 ? static_cast<game::Millis::rep>(conn % static_cast<ConnId>(interval)) : 0);
    s.flood = FloodGuard(options_.limits.floodRate, options_.limits.floodBurst, options_.floodClock->now());
    sessions_[conn] = std::move(s);
}

void RoomService::onPacket(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
                           std::uint16_t length) {
    Session* s = session(conn);
    // Packets can still arrive between drop() and onClose(); they are ignored.
    if (!s || s->closing) return;
    s->lastReceive = options_.clock->now();
    // tick() sends probes only to connections that have sent something.
    s->gotPacket = true;
    // Comes before the request check, so unknown requests and keep-alives use up the allowance as
    // well.
    if (!s->flood.take(options_.floodClock->now())) {
        drop(*s, "flooding");
        reap();
        return;
    }
    const RequestCheck check = checkRequest(mainCmd, subCmd, length);
    if (check.kind == RequestKind::Unknown) {
        ROOM_INFO("conn %llu: unknown request %u/%u (%u bytes)", static_cast<unsigned long long>(conn),
                  mainCmd, subCmd, length);
        strike(*s, "unknown request");
    } else if (!check.lengthOk) {
        ROOM_INFO("conn %llu: %s with %u bytes", static_cast<unsigned long long>(conn),
                  requestName(check.kind), length);
        // An unknown request costs a strike, but a known one of the wrong length ends the
        // connection at once.
        drop(*s, "body breaks its length rule");
    } else if (check.kind != RequestKind::KeepAlive && s->stage != Stage::Refused) {
        // A keep-alive has done its work by refreshing lastReceive. Requests of a refused session
        // are ignored until tick() drops it.
        dispatch(*s, check.kind, body, length);
    }
    // Handlers only queue rooms for erasure; they are erased here, when no handler holds a room
    // any more.
    reap();
}

// Lets requests through in three steps: before logon only GetRoom and Logon, then requests that
// need no table, then those of a player at his table. A body that does not decode is ignored
// without a strike.
void RoomService::dispatch(Session& s, RequestKind kind, const std::uint8_t* body, std::uint16_t length) {
    const bool beforeLogon = s.stage == Stage::Fresh || s.stage == Stage::RoomAsked;
    if (beforeLogon) {
        // Accepted only in the Fresh stage: a GetRoom in RoomAsked falls through to the last
        // branch and ends the connection.
        if (kind == RequestKind::GetRoom && s.stage == Stage::Fresh) {
            wire::GetRoomRequest req;
            if (wire::decode(body, length, req)) onGetRoom(s, req);
        } else if (kind == RequestKind::Logon) {
            wire::LogonRequest req;
            if (wire::decode(body, length, req)) onLogon(s, req);
        } else {
            drop(s, "request out of place before logon");
        }
        return;
    }
    // Also reached while the stage is Authenticating, so a second Logon during the check of the
    // first ends the connection.
    if (kind == RequestKind::GetRoom || kind == RequestKind::Logon) {
        drop(s, "a second logon on one connection");
        return;
    }
    switch (kind) {
        case RequestKind::CreateRoom: {
            wire::CreateRoomRequest req;
            if (wire::decode(body, length, req)) onCreate(s, req);
            return;
        }
        case RequestKind::JoinRoom: {
            wire::JoinGameRequest req;
            if (wire::decode(body, length, req)) onJoin(s, req);
            return;
        }
        case RequestKind::EnterTableOk:
            onEnterTable(s);
            return;
        case RequestKind::StandUp:
            onStandUp(s);
            return;
        case RequestKind::SitDown:
            strike(s, "sit-down requests are not used in private rooms");
            return;
        default:
            break;
    }
    // Everything else belongs to a player at his table.
    if (!roomOf(s) || !s.atTable) {
        // A late request for a room that has just gone lands here too; it costs a strike, not the
        // connection.
        strike(s, "table request without a table");
        return;
    }
    switch (kind) {
        case RequestKind::UserReady:
        case RequestKind::ReadyNext:
            onReady(s);
            return;
        case RequestKind::OutCard: {
            wire::OutCardRequest req;
            if (wire::decode(body, length, req)) onOutCard(s, req);
            return;
        }
        case RequestKind::Operate: {
            wire::OperateCardRequest req;
            if (wire::decode(body, length, req)) onOperate(s, req);
            return;
        }
        case RequestKind::VoiceChat: {
            wire::VoiceChatRequest req;
            if (wire::decode(body, length, req)) onVoice(s, req);
            return;
        }
        case RequestKind::Chat: {
            wire::ChatRequest req;
            if (wire::decode(body, length, req)) onChat(s, req);
            return;
        }
        case RequestKind::DissolveTable:
            onDissolve(s);
            return;
        case RequestKind::LeaveGame:
            onLeave(s);
            return;
        case RequestKind::AskDismiss:
            onAskDismiss(s);
            return;
        case RequestKind::DismissVote: {
            wire::DismissConfirmRequest req;
            if (wire::decode(body, length, req)) onDismissVote(s, req);
            return;
        }
        default:
            strike(s, "request out of place");
            return;
    }
}

void RoomService::strike(Session& s, const char* why) {
    ++s.strikes;
    ROOM_INFO("conn %llu user %u: refused (%s), strike %d", static_cast<unsigned long long>(s.conn), s.userId,
              why, s.strikes);
    // maxStrikes is the number tolerated: with a limit of 3, the fourth strike drops the
    // connection.
    if (s.strikes > options_.limits.maxStrikes) drop(s, "too many refused requests");
}

// Safe to repeat: the first reason is the one logged. The session stays in sessions_, so s remains
// usable after the call. Loops over sessions_ call this, so the transport's close() must not call
// onClose() before it returns.
void RoomService::drop(Session& s, const char* why) {
    if (s.closing) return;
    ROOM_INFO("conn %llu user %u (%s): dropped: %s", static_cast<unsigned long long>(s.conn), s.userId,
              s.peer.c_str(), why);
    s.closing = true;
    net_.close(s.conn);
}

std::size_t RoomService::dropUser(std::uint32_t userId) {
    std::size_t n = 0;
    for (auto& [conn, s] : sessions_) {
        // Sessions already closing are skipped, so the result counts only connections cut by this
        // call.
        if (s.userId != userId || s.closing) continue;
        drop(s, "dropped by the server");
        ++n;
    }
    return n;
}

// Keeps the connection open for refusedGrace, so the client has time to read what it was sent;
// tick() drops it after closeAt.
void RoomService::refuse(Session& s) {
    s.stage = Stage::Refused;
    s.closeAt = options_.clock->now() + options_.limits.refusedGrace;
}

void RoomService::onClose(ConnId conn) {
    auto it = sessions_.find(conn);
    if (it == sessions_.end()) return;
    // Moved out before the erase because the fields are still needed below.
    const Session s = std::move(it->second);
    sessions_.erase(it);
    if (s.userId != 0) {
        auto u = users_.find(s.userId);
        if (u != users_.end() && u->second == conn) users_.erase(u);
        dir_->release(s.userId, conn);
    }
    ROOM_DEBUG("conn %llu user %u closed", static_cast<unsigned long long>(conn), s.userId);
    if (s.stage != Stage::Seated) {
        reap();
        return;
    }
    Room* room = findRoom(s.roomNumber);
    // The seat may have passed to another connection by now; then this close says nothing about
    // the chair.
    if (!room || !game::isChair(s.chair) || !room->seats[s.chair] || room->seats[s.chair]->conn != conn) {
        reap();
        return;
    }
    Seat& seat = *room->seats[s.chair];
    seat.conn = 0;
    seat.atTable = false;
    if (room->closed) {
        // A closed room is kept while a connection is still attached to it; the last one to go
        // queues it for reap().
        if (!room->anyConnection()) toErase_.push_back(room->number);
        reap();
        return;
    }
    ROOM_INFO("room %u: chair %u (user %u) offline", room->number, s.chair, s.userId);
    // The seat keeps its user and only loses its connection, so the player can be found by
    // chairOf() when he returns. The match learns that the chair is offline, and deliver() below
    // passes on what came of it.
    room->match->setOnline(s.chair, false);
    for (game::Chair c = 0; c < game::kChairs; ++c) {
        const auto& other = room->seats[c];
        if (other && other->conn != 0 && other->atTable)
            sendUserStatus(other->conn, s.userId, room->tableId, s.chair, user_status::kOffline);
    }
    deliver(*room);
    reap();
}

void RoomService::reap() {
    while (!toErase_.empty()) {
        const std::uint32_t number = toErase_.back();
        // Popped before the erase, so the list may grow again while a room is being erased.
        toErase_.pop_back();
        eraseRoom(number);
    }
}

// --- Sending ---

bool RoomService::sendBody(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd,
                           const std::vector<std::uint8_t>& body) {
    if (net_.send(conn, mainCmd, subCmd, body.data(), body.size())) return true;
    // A session that missed a message is not kept. It may already be gone or closing, and drop()
    // does nothing for one that is closing.
    if (Session* s = session(conn)) drop(*s, "output cannot be queued");
    return false;
}

void RoomService::sendSystem(ConnId conn, std::uint16_t type, const std::string& utf8) {
    wire::SystemMessage m;
    m.type = type;
    // Callers pass UTF-8; the text goes out in GBK.
    m.text = utf8ToGbk(utf8);
    sendRecord(conn, wire::MDM_GF_FRAME, wire::SUB_GF_MESSAGE, m);
}

void RoomService::sendUserStatus(ConnId conn, std::uint32_t userId, std::uint16_t table, game::Chair chair,
                                 std::uint8_t status) {
    wire::UserStatus st;
    st.userId = userId;
    st.tableId = table;
    st.chairId = chair;
    st.userStatus = status;
    sendRecord(conn, wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS, st);
}

void RoomService::toTable(Room& room, std::uint16_t mainCmd, std::uint16_t subCmd,
                          const std::vector<std::uint8_t>& body, ConnId skip) {
    for (const auto& seat : room.seats) {
        // Offline seats have conn 0 and are left out anyway, so a skip of 0 leaves out nobody
        // else.
        if (seat && seat->conn != 0 && seat->atTable && seat->conn != skip)
            sendBody(seat->conn, mainCmd, subCmd, body);
    }
}

// --- Time ---

void RoomService::tick() {
    const game::Millis now = options_.clock->now();
    const ServiceLimits& lim = options_.limits;
    // The ids are copied and each session is looked up again, so a change to sessions_ during the
    // walk cannot break the iteration.
    std::vector<ConnId> ids;
    ids.reserve(sessions_.size());
    for (const auto& [conn, s] : sessions_) ids.push_back(conn);
    for (ConnId conn : ids) {
        Session* s = session(conn);
        if (!s || s->closing) continue;
        if (s->stage == Stage::Refused) {
            if (now >= s->closeAt) drop(*s, "refused");
            continue;
        }
        const bool loggedOn =
            s->stage != Stage::Fresh && s->stage != Stage::RoomAsked && s->stage != Stage::Authenticating;
        // Counted from the opening, so sending packets does not extend the time allowed for
        // logging on.
        if (!loggedOn && now - s->openedAt >= lim.logonLimit) {
            drop(*s, "not logged on in time");
        } else if (now - s->lastReceive >= lim.silenceLimit) {
            drop(*s, "silent too long");
        } else if (s->gotPacket && now - s->lastProbe >= lim.probeInterval) {
            s->lastProbe = now;
            if (!net_.send(conn, wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, nullptr, 0))
                drop(*s, "keep-alive cannot be queued");
        }
    }
    // Sweeps at most about once a minute, however often tick() runs.
    if (now - lastSweep_ >= std::chrono::minutes(1)) {
        dir_->sweep(now);
        lastSweep_ = now;
    }
    // Copied for the same reason as the session ids: handling one room may change rooms_.
    std::vector<std::uint32_t> numbers;
    for (const auto& [number, room] : rooms_) numbers.push_back(number);
    for (std::uint32_t number : numbers) {
        Room* room = findRoom(number);
        if (!room || room->closed) continue;
        room->match->tick();
        deliver(*room);
        // deliver() may have closed the room, so the flag is read again before bots act.
        if (bots_.enabled() && !room->closed) driveBots(*room);
    }
    reap();
}

std::size_t RoomService::shutdown() {
    std::size_t told = 0;
    for (auto& [number, room] : rooms_) {
        if (room->closed) continue;
        // Read before suspend(), which cuts the hand short and so changes the phase.
        const bool inHand = room->match->phase() == game::MatchPhase::Playing;
        room->match->suspend();
        deliver(*room);
        ROOM_INFO("room %u: kept for the restart%s", number, inHand ? ", its running hand cut short" : "");
        for (const auto& seat : room->seats) {
            if (seat && seat->conn != 0 && seat->atTable) {
                sendSystem(seat->conn, wire::SMT_ALERT, text::kServerMaintenance);
                ++told;
            }
        }
    }
    for (auto& [number, room] : rooms_) {
        // Closed rooms are included here, although they were skipped above: the directory must not
        // keep anyone seated in a room that is about to go.
        for (const auto& seat : room->seats)
            if (seat) dir_->unseat(seat->userId, number);
    }
    rooms_.clear();
    for (auto& [conn, s] : sessions_) {
        // The rooms are gone, so no session may stay Seated; onClose() then takes its short path
        // for each. The sessions themselves stay until dropAll(), which lets the maintenance text
        // be read first.
        if (s.stage == Stage::Seated) s.stage = Stage::LoggedOn;
    }
    return told;
}

void RoomService::dropAll(const char* why) {
    // Only marks and closes; the entries leave sessions_ as each onClose() arrives.
    for (auto& [conn, s] : sessions_) drop(s, why);
}

}  // namespace server::room
