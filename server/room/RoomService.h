#pragma once
// The room server's logic on one thread: sessions from logon to their close, private rooms with
// their matches, and the messages each player must see, in the order the client expects them.
// It knows nothing of sockets or disks: packets arrive through onPacket, go out through the
// Transport, and the store answers later through the StoreGateway's callbacks.
//
// Nothing a client sends is trusted: the user comes from an authenticated logon, the chair and
// the room from the server's own seating, and every tile and operation is checked by the match.
// A body that breaks its length rule, a request out of place before logon or a flood of packets
// drops the connection; a refused game request is logged and counted, and too many drop it.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "room/wire/RoomMessages.h"
#include "server/game/Events.h"
#include "server/room/BotSeats.h"
#include "server/room/ChatLimiter.h"
#include "server/room/LogonGuard.h"
#include "server/room/Room.h"
#include "server/room/ServiceOptions.h"
#include "server/room/Session.h"
#include "server/room/SharedDirectory.h"
#include "server/room/StoreGateway.h"
#include "server/room/Transport.h"

namespace server::room {

enum class RequestKind;

class RoomService {
  public:
    RoomService(ServiceOptions options, Transport& transport, StoreGateway& store);
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    void onOpen(ConnId conn, const std::string& peer);
    void onPacket(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
                  std::uint16_t length);
    void onClose(ConnId conn);
    // Keep-alive probes, silence and logon limits, vote and offline countdowns. Call it often
    // (every few hundred milliseconds); it compares deadlines with the clock.
    void tick();
    // Rooms a restarted server takes back, before any connection opens: each waits between two
    // hands with its players offline (their countdowns run from now) until they log on again.
    // A room that cannot be played on is closed.
    void resume(const std::vector<store::ResumableRoom>& rooms);
    // The server is going down and will come back: every running hand is cut short and stored as
    // aborted (it is dealt again after the restart), the players are told with a maintenance
    // text (how many is returned), and the rooms stay open in the store for resume(). The
    // connections stay open: the caller gives the text time to be shown, then dropAll().
    std::size_t shutdown();
    // Closes every connection (each after what was queued for it).
    void dropAll(const char* why);

    std::size_t sessionCount() const { return sessions_.size(); }
    // Users logged on (what the plaza lists as the server's online count).
    // With several loop threads: those of the whole server.
    std::size_t userCount() const { return dir_->onlineCount(); }
    // Closes the connections of one logged-on user (operators and tests); how many were closed.
    std::size_t dropUser(std::uint32_t userId);
    std::size_t roomCount() const { return rooms_.size(); }
    // The room in which the user holds a chair (open or finished), or null; for checks.
    const Room* roomOfUser(std::uint32_t userId) const;

    // The loop thread that owns a room.
    int threadOfRoom(std::uint32_t number) const {
        return options_.threads > 1 ? static_cast<int>(number % static_cast<std::uint32_t>(options_.threads))
                                    : options_.thread;
    }

  private:
    // --- Sessions (RoomService.cpp) ---
    Session* session(ConnId conn);
    // Hands the session and its connection to another loop thread, where `then` runs with that
    // thread's service and the connection's id (the session is gone when it closed on the way).
    // `s` is no longer this service's afterwards.
    void moveSession(Session& s, int thread, std::function<void(RoomService&, ConnId)> then);
    void adoptSession(Session s);
    // A newer connection of the same user logged on: the old one is cut without the user being
    // shown offline.
    void replaceConnection(ConnId old);
    Room* roomOf(const Session& s);
    Room* findRoom(std::uint32_t number);
    // The open room in which the user holds a chair.
    Room* seatedRoomOf(std::uint32_t userId, game::Chair* chair);
    void dispatch(Session& s, RequestKind kind, const std::uint8_t* body, std::uint16_t length);
    void strike(Session& s, const char* why);
    void drop(Session& s, const char* why);
    void refuse(Session& s);
    void reap();

    // --- Sending ---
    bool sendBody(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd,
                  const std::vector<std::uint8_t>& body);
    template <typename T>
    bool sendRecord(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const T& record) {
        return sendBody(conn, mainCmd, subCmd, ::room::wire::encode(record));
    }
    void sendSystem(ConnId conn, std::uint16_t type, const std::string& utf8);
    void sendUserStatus(ConnId conn, std::uint32_t userId, std::uint16_t table, game::Chair chair,
                        std::uint8_t status);
    // To every chair that follows the table, except `skip`.
    void toTable(Room& room, std::uint16_t mainCmd, std::uint16_t subCmd,
                 const std::vector<std::uint8_t>& body, ConnId skip = 0);

    // --- Logon (RoomLogon.cpp) ---
    void onGetRoom(Session& s, const ::room::wire::GetRoomRequest& req);
    void onLogon(Session& s, const ::room::wire::LogonRequest& req);
    void onAuthenticated(ConnId conn, std::uint32_t userId, store::Result<store::UserRecord> result);
    // A logged-on user without a chair here who came through get-room: sent to the server where
    // his room (or the room he asked for) lives, or welcomed here with his own record.
    void placeUser(ConnId conn);
    void welcome(Session& s);
    void logonError(Session& s, const char* utf8);
    ::room::wire::PrivateUserHead headOf(const store::UserRecord& user,
                                         const std::array<std::uint8_t, 4>& address, std::uint16_t table,
                                         game::Chair chair, std::uint8_t status) const;

    // --- Rooms (RoomEntry.cpp) ---
    void onCreate(Session& s, const ::room::wire::CreateRoomRequest& req);
    void onCreated(ConnId conn, const ::room::wire::RoomRule& rule, int cost, CreateOutcome out);
    void onJoin(Session& s, const ::room::wire::JoinGameRequest& req);
    void joinRoom(Session& s, Room& room);
    void bindSeat(Session& s, Room& room, game::Chair chair);
    void unbindSeat(Session& s);
    void sitFailed(Session& s, const std::string& utf8);
    void onEnterTable(Session& s);
    void sendSnapshot(Session& s, Room& room);
    void onLeave(Session& s);
    void onDissolve(Session& s);
    void onStandUp(Session& s);
    // Tells everyone connected, closes the room in the store and forgets it.
    void closeForAll(Room& room, std::uint16_t type, const char* utf8, const char* reason, bool refund);
    // A new room, or with `progress` one taken back between two hands; its match is null when
    // the rule (or the progress) cannot be played.
    Room& openRoom(const store::RoomRecord& record, const ::room::wire::RoomRule& rule,
                   const game::MatchProgress* progress = nullptr);
    void eraseRoom(std::uint32_t number);

    // --- Play (RoomPlay.cpp) ---
    void onReady(Session& s);
    void onOutCard(Session& s, const ::room::wire::OutCardRequest& req);
    void onOperate(Session& s, const ::room::wire::OperateCardRequest& req);
    void onAskDismiss(Session& s);
    void onDismissVote(Session& s, const ::room::wire::DismissConfirmRequest& req);
    void onChat(Session& s, const ::room::wire::ChatRequest& req);
    void onVoice(Session& s, const ::room::wire::VoiceChatRequest& req);
    // Whether the chat limit lets this message of the player through (he is told when not).
    bool chatAllowed(Session& s);
    // Takes the match's events and sends each to the chairs that may see it; `skip` has just
    // received a full snapshot.
    void deliver(Room& room, ConnId skip = 0);
    void deliverOne(Room& room, const game::Event& event, ConnId skip);
    struct WireBody {
        std::uint16_t mainCmd = 0;
        std::uint16_t subCmd = 0;
        std::vector<std::uint8_t> body;
    };
    // What one chair is sent for its view of an event (nothing for some events).
    std::optional<WireBody> encodeView(Room& room, game::Chair chair, const game::Event& view);
    void sendClosingHandEnd(Room& room, ConnId skip);
    void onMatchEnded(Room& room, const game::MatchEnded& ended);
    ::room::wire::TableUserInfo tableInfo(const Room& room, const game::RoomRecord& record) const;
    ::room::wire::GameEndInfo gameEndInfo(const Room& room, const game::CountersChanged& c) const;
    void beginMatchRecord(Room& room);
    void saveRound(Room& room, const game::HandArchived& hand);
    void finishMatchRecord(Room& room, const char* reason);
    // Where the room stands for a restart, with the running hand's deal when one is dealt.
    store::RoomProgress progressOf(const Room& room) const;
    void resumeRoom(const store::ResumableRoom& saved);

    // --- Bots (RoomBots.cpp) ---
    // Fills the room's empty chairs with bots when their time has come and plays their due moves.
    void driveBots(Room& room);

    ServiceOptions options_;
    Transport& net_;
    StoreGateway& store_;
    std::unordered_map<ConnId, Session> sessions_;
    std::unordered_map<std::uint32_t, ConnId> users_;  // authenticated users and their connection
    std::map<std::uint32_t, std::unique_ptr<Room>> rooms_;
    std::vector<bool> tablesInUse_;
    std::vector<std::uint32_t> toErase_;
    ChatLimiter chat_;
    std::unique_ptr<SharedDirectory> ownDirectory_;
    SharedDirectory* dir_;
    BotSeats bots_;
    game::Millis lastSweep_{0};
};

}  // namespace server::room
