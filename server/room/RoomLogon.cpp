// Logon: get-room, the authenticated logon and the user's own record.

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "room/wire/WireText.h"
#include "server/room/GbkText.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"
#include "server/room/Texts.h"

namespace server::room {

namespace wire = ::room::wire;

// Get-room comes before any authentication, so its answer says nothing about the user or the
// room asked for: it always names this server, and the store is not asked. Once the logon is
// checked, a user whose room lives on another server is sent there (placeUser).
void RoomService::onGetRoom(Session& s, const wire::GetRoomRequest& req) {
    if (req.userId == 0) {
        drop(s, "get-room without a user");
        return;
    }
    s.claimedUser = req.userId;
    s.askedRoom = req.roomId;
    s.cameByGetRoom = true;
    s.stage = Stage::RoomAsked;
    wire::RoomLogonSuccess ok;
    ok.serverId = options_.serverId;
    sendRecord(s.conn, wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS, ok);
    ROOM_DEBUG("conn %llu: room logon success, server %u", static_cast<unsigned long long>(s.conn),
               options_.serverId);
}

namespace {

std::string secondsText(const char* fmt, game::Millis wait) {
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wait).count();
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, static_cast<int>(std::max<std::int64_t>(seconds, 1)));
    return buf;
}

}  // namespace

void RoomService::onLogon(Session& s, const wire::LogonRequest& req) {
    if (req.userId == 0) {
        logonError(s, text::kBadCredentials);
        return;
    }
    if (s.stage == Stage::RoomAsked && req.userId != s.claimedUser) {
        ROOM_INFO("conn %llu: logon as user %u after get-room for user %u",
                  static_cast<unsigned long long>(s.conn), req.userId, s.claimedUser);
        logonError(s, text::kBadCredentials);
        return;
    }
    std::string secret = wire::readTextField(req.password.data(), req.password.size());
    if (secret.empty()) {
        logonError(s, text::kBadCredentials);
        return;
    }
    // Guesses wait before they reach the store: the account and the address each have a few
    // free failures, then a growing delay, and only a few checks under way at once.
    const LogonGuard::Admission admitted = dir_->admit(req.userId, s.host, options_.clock->now());
    if (admitted.verdict == LogonGuard::Verdict::Wait) {
        ROOM_INFO("conn %llu (%s): logon of user %u held back %lld ms after failed ones",
                  static_cast<unsigned long long>(s.conn), s.peer.c_str(), req.userId,
                  static_cast<long long>(admitted.wait.count()));
        logonError(s, secondsText(text::kTooManyFailuresFmt, admitted.wait).c_str());
        return;
    }
    if (admitted.verdict == LogonGuard::Verdict::Busy) {
        ROOM_INFO("conn %llu (%s): logon of user %u refused, too many checks under way",
                  static_cast<unsigned long long>(s.conn), s.peer.c_str(), req.userId);
        logonError(s, text::kStoreBusy);
        return;
    }
    s.claimedUser = req.userId;
    s.stage = Stage::Authenticating;
    const ConnId conn = s.conn;
    const std::uint32_t userId = req.userId;
    const std::string host = s.host;
    store_.authenticate(userId, std::move(secret),
                        [this, conn, userId, host](store::Result<store::UserRecord> r) {
                            if (r)
                                dir_->succeeded(userId, host);
                            else if (r.isError())
                                dir_->abandoned(userId, host);
                            else
                                dir_->failed(userId, host, options_.clock->now());
                            onAuthenticated(conn, userId, std::move(r));
                            reap();
                        });
}

void RoomService::onAuthenticated(ConnId conn, std::uint32_t userId,
                                  store::Result<store::UserRecord> result) {
    Session* s = session(conn);
    if (!s || s->closing || s->stage != Stage::Authenticating) return;
    if (!result) {
        const store::StoreResult why = result.status();
        const bool credentials =
            why == store::StoreResult::BadPassword || why == store::StoreResult::NotFound;
        if (credentials) {
            ROOM_INFO("conn %llu: logon of user %u refused: %s", static_cast<unsigned long long>(conn),
                      userId, store::toString(why));
        } else {
            ROOM_WARN("conn %llu: logon of user %u not checked, the store failed: %s",
                      static_cast<unsigned long long>(conn), userId, result.error().c_str());
        }
        logonError(*s, credentials                        ? text::kBadCredentials
                       : why == store::StoreResult::Error ? text::kStoreBusy
                                                          : text::kLogonFailed);
        return;
    }
    // A user with a chair is served by the loop thread that owns his room.
    if (options_.threads > 1) {
        if (auto number = dir_->roomOf(userId); number && threadOfRoom(*number) != options_.thread) {
            auto checked = std::make_shared<store::Result<store::UserRecord>>(std::move(result));
            moveSession(*s, threadOfRoom(*number), [userId, checked](RoomService& there, ConnId c) {
                there.onAuthenticated(c, userId, *checked);
            });
            return;
        }
    }
    store::UserRecord user = std::move(result).value();
    // The newest connection of a user wins; the older one is cut without marking him offline.
    if (auto it = users_.find(userId); it != users_.end() && it->second != conn) replaceConnection(it->second);
    if (auto before = dir_->claim(userId, options_.thread, conn); before && before->thread != options_.thread) {
        const ConnId old = before->conn;
        net_.runOn(before->thread, [old](RoomService& there) {
            there.replaceConnection(old);
            there.reap();
        });
    }
    users_[userId] = conn;
    s->userId = userId;
    s->user = std::move(user);
    s->stage = Stage::LoggedOn;
    ROOM_INFO("conn %llu (%s): user %u logged on", static_cast<unsigned long long>(conn), s->peer.c_str(),
              userId);

    game::Chair chair = game::kNoChair;
    if (Room* room = seatedRoomOf(userId, &chair)) {
        bindSeat(*s, *room, chair);
        sendRecord(conn, wire::MDM_GR_USER, wire::SUB_GR_USER_COME,
                   headOf(s->user, s->address, room->tableId, chair, room->ownStatusOf(chair)));
        return;
    }
    if (!s->cameByGetRoom) {
        welcome(*s);
        return;
    }
    placeUser(conn);
}

void RoomService::welcome(Session& s) {
    sendRecord(s.conn, wire::MDM_GR_USER, wire::SUB_GR_USER_COME,
               headOf(s.user, s.address, wire::INVALID_CHAIR, wire::INVALID_CHAIR, user_status::kFree));
}

// The client names the server of its room with get-room's answer and, given another server
// there, connects to it and logs on again; the same answer after the logon does the same.
void RoomService::placeUser(ConnId conn) {
    Session* s = session(conn);
    if (!s) return;
    s->stage = Stage::Entering;
    const std::uint32_t userId = s->userId;
    const std::uint32_t asked = s->askedRoom;
    // Only a logged-on user waits for these answers; a store that cannot say where his room is
    // gets him a try-again text, never a wrong server.
    auto waiting = [this, conn]() -> Session* {
        Session* s = session(conn);
        return s && !s->closing && s->stage == Stage::Entering ? s : nullptr;
    };
    auto sendTo = [this, conn](Session& s, std::uint16_t serverId) {
        ROOM_INFO("conn %llu user %u: his room is on server %u", static_cast<unsigned long long>(conn),
                  s.userId, serverId);
        wire::RoomLogonSuccess ok;
        ok.serverId = serverId;
        sendRecord(conn, wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS, ok);
        refuse(s);
    };
    auto settle = [this, waiting, sendTo](store::Result<store::RoomRecord> room) {
        Session* s = waiting();
        if (!s) return;
        if (room.isError()) {
            s->stage = Stage::LoggedOn;
            logonError(*s, text::kStoreBusy);
        } else if (room && room->serverId != options_.serverId) {
            sendTo(*s, room->serverId);
        } else {
            s->stage = Stage::LoggedOn;
            welcome(*s);
        }
    };
    store_.roomOfUser(userId, [this, waiting, settle, asked](store::Result<store::RoomRecord> own) {
        if (!waiting()) return;
        if (own || own.isError() || asked == 0 || findRoom(asked)) {
            settle(std::move(own));
        } else {
            store_.findRoom(asked, [this, settle](store::Result<store::RoomRecord> found) {
                settle(std::move(found));
                reap();
            });
        }
        reap();
    });
}

void RoomService::logonError(Session& s, const char* utf8) {
    wire::LogonError e;
    e.errorCode = 0;
    e.text = std::string(cutGbk(utf8ToGbk(utf8), wire::LogonError::kMaxText));
    sendRecord(s.conn, wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_ERROR, e);
    refuse(s);
}

wire::PrivateUserHead RoomService::headOf(const store::UserRecord& user,
                                          const std::array<std::uint8_t, 4>& address, std::uint16_t table,
                                          game::Chair chair, std::uint8_t status) const {
    wire::PrivateUserHead h;
    h.faceId = user.faceId;
    h.userId = user.userId;
    h.gameId = user.gameId;
    setGbkField(h.account.data(), h.account.size(), user.nickname);
    h.gender = user.gender;
    h.address = address;
    h.tableId = table;
    h.chairId = chair;
    h.userStatus = status;
    return h;
}

}  // namespace server::room
