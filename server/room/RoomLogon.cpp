// Logon: get-room, the authenticated logon and the user's own record.

#include "room/wire/WireText.h"
#include "server/room/GbkText.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"
#include "server/room/Texts.h"

namespace server::room {

namespace wire = ::room::wire;

// The answer names the server where the user's room lives (or the room he asks for), never the
// room number: the request comes before any authentication, and a room number is what lets a
// stranger in. A seated user finds his chair in his own user record after the logon.
void RoomService::onGetRoom(Session& s, const wire::GetRoomRequest& req) {
    if (req.userId == 0) {
        drop(s, "get-room without a user");
        return;
    }
    s.claimedUser = req.userId;
    s.stage = Stage::RoomAsked;
    const ConnId conn = s.conn;
    const std::uint16_t self = options_.serverId;
    auto reply = [this, conn](std::uint16_t serverId) {
        Session* s = session(conn);
        if (!s || s->closing || s->stage != Stage::RoomAsked) return;
        wire::RoomLogonSuccess ok;
        ok.serverId = serverId;
        sendRecord(conn, wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS, ok);
        ROOM_DEBUG("conn %llu user %u: room logon success, server %u", static_cast<unsigned long long>(conn),
                   s->claimedUser, serverId);
    };
    if (seatedRoomOf(req.userId, nullptr)) {
        reply(self);
        return;
    }
    const std::uint32_t asked = req.roomId;
    // A store that cannot say where the user's room is gets him no answer that might send him
    // to the wrong server: he is told to try again.
    auto failed = [this, conn] {
        Session* s = session(conn);
        if (s && !s->closing && s->stage == Stage::RoomAsked) logonError(*s, text::kStoreBusy);
    };
    store_.roomOfUser(req.userId, [this, reply, failed, asked, self](store::Result<store::RoomRecord> room) {
        if (room) {
            reply(room->serverId);
        } else if (room.isError()) {
            failed();
        } else if (asked != 0 && !findRoom(asked)) {
            store_.findRoom(asked, [this, reply, failed, self](store::Result<store::RoomRecord> found) {
                if (found.isError())
                    failed();
                else
                    reply(found ? found->serverId : self);
                reap();
            });
        } else {
            reply(self);
        }
        reap();
    });
}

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
    s.claimedUser = req.userId;
    s.stage = Stage::Authenticating;
    const ConnId conn = s.conn;
    const std::uint32_t userId = req.userId;
    store_.authenticate(userId, std::move(secret), [this, conn, userId](store::Result<store::UserRecord> r) {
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
    store::UserRecord user = std::move(result).value();
    // The newest connection of a user wins; the older one is cut without marking him offline.
    if (auto it = users_.find(userId); it != users_.end() && it->second != conn) {
        if (Session* old = session(it->second)) {
            if (Room* room = roomOf(*old)) {
                room->seats[old->chair]->conn = 0;
                room->seats[old->chair]->atTable = false;
            }
            old->stage = Stage::LoggedOn;
            drop(*old, "the user logged on again");
        }
    }
    users_[userId] = conn;
    s->userId = userId;
    s->user = std::move(user);
    s->stage = Stage::LoggedOn;
    ROOM_INFO("conn %llu (%s): user %u logged on", static_cast<unsigned long long>(conn), s->peer.c_str(),
              userId);

    game::Chair chair = game::kNoChair;
    Room* room = seatedRoomOf(userId, &chair);
    if (room) bindSeat(*s, *room, chair);
    const wire::PrivateUserHead head =
        room ? headOf(s->user, s->address, room->tableId, chair, room->ownStatusOf(chair))
             : headOf(s->user, s->address, wire::INVALID_CHAIR, wire::INVALID_CHAIR, user_status::kFree);
    sendRecord(conn, wire::MDM_GR_USER, wire::SUB_GR_USER_COME, head);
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
