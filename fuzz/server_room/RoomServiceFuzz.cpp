/*
 * Plays scripted clients against a RoomService over an in-memory store and aborts when a packet it
 * sends, or its count of sessions, breaks a rule. Harness turns input bytes into requests, moves,
 * time steps, lost connections and restarts. The service answers through FuzzTransport, which
 * compares each packet with the length rules and with the service's own state at that moment, then
 * notes in a ConnView what the connection was told. Those views feed the next moves, so that
 * discards and claims fit the hand. Store work and closes wait in queues that the harness empties
 * between steps.
 */
#include "fuzz/server_room/RoomServiceFuzz.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "net/codec/ClientCodec.h"
#include "net/server/ServerCodec.h"
#include "room/wire/RoomMessages.h"
#include "server/game/Clock.h"
#include "server/room/MemoryStoreGateway.h"
#include "server/room/Room.h"
#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"
#include "server/room/WireViews.h"

namespace server::room {

namespace {

namespace wire = ::room::wire;

// Aborts instead of returning, so the stack still shows the service call that sent the packet.
// Checks that concern no packet pass 0/0.
[[noreturn]] void broken(const char* what, unsigned mainCmd, unsigned subCmd) {
    std::fprintf(stderr, "room service fuzz: %s (packet %u/%u)\n", what, mainCmd, subCmd);
    std::abort();
}

// What one connection has been told, as far as the checks and the prompt-following moves need.
struct ConnView {
    // Repeats the map key, so that check can queue a keep-alive answer from the view alone.
    ConnId conn = 0;
    std::uint32_t userId = 0;
    // Follows the status and come packets about this user; until one arrives there is no chair,
    // and a play scene is not read into the view.
    std::uint16_t chair = wire::INVALID_CHAIR;
    // The status byte of the last scene configuration, -1 before the first. It decides which size
    // the next scene must have.
    int sceneStatus = -1;
    std::multiset<std::uint8_t> hand;  // as far as the messages tell
    bool myTurn = false;
    // 0 when there is no drawn tile to discard, as after a peng; playDrawn then takes a tile from
    // the hand.
    std::uint8_t lastDraw = 0;
    // 0 means that no offer is open, and answer then sends nothing.
    std::uint16_t offerMask = 0;
    std::uint8_t offerTile = 0;
    std::uint8_t offerGangCi = 0;
};

// Exact body lengths of what the client reads (0 = no fixed length; the minimum is checked).
struct LengthRule {
    std::uint16_t mainCmd, subCmd;
    std::size_t exact, minimum;
};
// A pair that is not listed gets no length check from this table. Exact sizes allow no slack,
// while a minimum lets a longer body through: a logon error of 4 bytes breaks the rule, one of 5
// or 50 does not. System messages and scenes are checked in check itself, since their size depends
// on content or on an earlier packet.
constexpr LengthRule kRules[] = {
    {wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_ERROR, 0, 5},
    {wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS, wire::RoomLogonSuccess::kSize, 0},
    {wire::MDM_GR_USER, wire::SUB_GR_USER_COME, 0, wire::PrivateUserHead::kSize},
    {wire::MDM_GR_USER, wire::SUB_GR_USER_STATUS, 0, wire::UserStatus::kSize},
    {wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED, wire::SitFailed::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_GAME_START, wire::GameStart::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_OUT_CARD, wire::OutCard::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_SEND_CARD, wire::SendCard::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_OPERATE_NOTIFY, wire::OperateNotify::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_OPERATE_RESULT, wire::OperateResult::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_GAME_END, wire::GameEnd::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_USER_CHAT, 0, wire::UserChat::kSize},
    {wire::MDM_GF_GAME, wire::SUB_S_READY_PLAY, wire::SingleBureauReady::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_TABLE_USER_INFO, wire::TableUserInfo::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_GAME_END_INFO, wire::GameEndInfo::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_DISMISS_INFO, wire::DismissGameInfo::kSize, 0},
    {wire::MDM_GF_GAME, wire::SUB_S_VOICE_CHAT, 0, wire::VoiceChat::kSize},
    {wire::MDM_GF_GAME, wire::SUB_S_OFFLINE_INFO, wire::OfflineInfo::kSize, 0},
    {wire::MDM_GF_FRAME, wire::SUB_GF_OPTION, wire::SceneConfig::kSize, 0},
};

// Erases through an iterator because erasing by value would remove every copy: {5, 5} less one 5
// must leave {5}. A tile that is not there changes nothing.
void eraseOne(std::multiset<std::uint8_t>& hand, std::uint8_t tile) {
    if (auto it = hand.find(tile); it != hand.end()) hand.erase(it);
}

// What the service holds, read at the moment a packet goes out: the room and chair of a user.
struct Truth {
    // Null when the user sits in no room or no service exists at the moment; checkLeaks then has
    // nothing to compare with.
    const Room* room = nullptr;
    game::Chair chair = game::kNoChair;
    const game::HandEngine* hand = nullptr;  // the hand on the table, if any
    // Kept apart from hand, because a hand that has ended can still lie on the table.
    bool handRunning = false;
};

// Compares counts per tile, not mere presence: shown {3, 3} against held {3} fails, as 2 > 1.
// upper_bound jumps over equal tiles, so each value is counted once.
bool within(const std::multiset<std::uint8_t>& shown, const std::multiset<std::uint8_t>& held) {
    for (auto it = shown.begin(); it != shown.end(); it = shown.upper_bound(*it)) {
        if (shown.count(*it) > held.count(*it)) return false;
    }
    return true;
}

// Stands in for the network. The harness moves an id from open to forgotten before it calls
// onClose, so a packet sent to that id from within onClose already counts as broken.
class FuzzTransport final : public Transport {
  public:
    std::map<ConnId, ConnView> open;
    std::set<ConnId> forgotten;  // the service heard of their close
    // Can hold an id twice when the service asks twice; closeRequested skips the one that is no
    // longer open.
    std::vector<ConnId> toClose;
    std::vector<ConnId> probed;  // to be answered, as the client does
    // Asked while a packet is being sent, so it sees the service's state at that moment and not
    // after the whole request. checkLeaks does nothing while it is unset.
    std::function<Truth(std::uint32_t userId)> truth;

    bool send(ConnId conn, std::uint16_t m, std::uint16_t s, const std::uint8_t* body,
              std::size_t n) override {
        if (forgotten.count(conn)) broken("sent to a connection after its close", m, s);
        auto it = open.find(conn);
        if (it == open.end()) return false;
        check(it->second, m, s, body, n);
        return true;
    }
    // Only queues the request, because the service may be in the middle of a packet; calling
    // onClose from here would re-enter it. Until closeRequested runs, the connection stays open
    // and further packets to it are still checked.
    void close(ConnId conn) override {
        if (open.count(conn)) toClose.push_back(conn);
    }

  private:
    // No concealed tile of anyone else (or of the wall) reaches this connection: every tile a
    // message shows as the viewer's own is one his chair holds, claim offers name the tile just
    // played, and whole hands are shown only once no hand runs.
    void checkLeaks(const ConnView& v, std::uint16_t m, std::uint16_t s, const std::uint8_t* body,
                    std::size_t n) {
        // These are the messages that carry a hand, a draw or an offer; others pass without a look
        // at the tiles.
        const bool tiles =
            (m == wire::MDM_GF_GAME && (s == wire::SUB_S_GAME_START || s == wire::SUB_S_SEND_CARD ||
                                        s == wire::SUB_S_OPERATE_NOTIFY || s == wire::SUB_S_GAME_END)) ||
            (m == wire::MDM_GF_FRAME && s == wire::SUB_GF_SCENE);
        if (!tiles || !truth) return;
        const Truth t = truth(v.userId);
        // A user whose room has no match also ends here, since truth then leaves the chair unset.
        if (!t.room || !game::isChair(t.chair)) return;
        std::multiset<std::uint8_t> held;
        game::PlayScene scene;
        // Without a hand on the table held stays empty, so any tile shown as the viewer's own is a
        // fault.
        if (t.hand) {
            scene = t.hand->playScene(t.chair);
            held.insert(scene.hand.begin(), scene.hand.end());
        }
        // In these fields 0 stands for no tile.
        auto mine = [&](std::uint8_t tile) { return tile == 0 || held.count(tile) > 0; };
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_GAME_START) {
            wire::GameStart g;
            wire::decode(body, n, g);
            std::multiset<std::uint8_t> shown;
            for (std::uint8_t tile : g.cardData) {
                if (tile != 0) shown.insert(tile);
            }
            if (!t.handRunning || !within(shown, held))
                broken("a deal shows tiles the chair does not hold", m, s);
            if (!mine(g.startCard)) broken("a start tile the chair does not hold", m, s);
        } else if (m == wire::MDM_GF_GAME && s == wire::SUB_S_SEND_CARD) {
            wire::SendCard d;
            wire::decode(body, n, d);
            // The drawn tile must be in the chair's hand before the packet goes out, since the
            // hand is read during the send. Sending first and adding the tile later would fail
            // here.
            if (d.currentUser == t.chair && !mine(d.cardData)) broken("a draw the chair does not hold", m, s);
            if (d.currentUser != t.chair && d.cardData != 0) broken("another chair's draw shown", m, s);
        } else if (m == wire::MDM_GF_GAME && s == wire::SUB_S_OPERATE_NOTIFY) {
            wire::OperateNotify o;
            wire::decode(body, n, o);
            if (!t.handRunning || scene.pendingMask == 0)
                broken("a claim offer for a chair without one", m, s);
            // An offer after a discard can only concern that discard, so a gang tile, when given,
            // must be the same one. Offers on the player's own draw come with the draw message
            // instead.
            if (o.actionCard != scene.lastPlayTile || (o.needGangCi != 0 && o.needGangCi != o.actionCard))
                broken("a claim offer names another tile than the one played", m, s);
        } else if (m == wire::MDM_GF_GAME && s == wire::SUB_S_GAME_END) {
            // The service has to end the hand first and send the result after; the other order
            // shows every hand while handRunning is still true.
            if (t.handRunning) broken("every hand shown while the hand runs", m, s);
        } else if (m == wire::MDM_GF_FRAME && s == wire::SUB_GF_SCENE && n == wire::StatusPlay::kSize) {
            // The play scene is told apart by its size here; check afterwards holds that size
            // against the announced status.
            wire::StatusPlay p;
            wire::decode(body, n, p);
            if (!t.handRunning) broken("a play scene without a running hand", m, s);
            std::multiset<std::uint8_t> shown;
            for (std::size_t c = 0; c < wire::kSeats; ++c) {
                for (std::uint8_t tile : p.cardData[c]) {
                    if (tile == 0) continue;
                    // Another seat's row must be all zeros.
                    if (c != t.chair) broken("a reconnect snapshot shows another chair's tiles", m, s);
                    shown.insert(tile);
                }
            }
            if (!within(shown, held) || !mine(p.sendCardData))
                broken("a reconnect snapshot shows tiles the chair does not hold", m, s);
            for (std::uint8_t tile : {p.actionCard, p.needGangCi}) {
                // The offered tile is the viewer's own when the offer comes from his hand, or the
                // last one played when he may claim a discard.
                if (!mine(tile) && tile != scene.lastPlayTile)
                    broken("a reconnect snapshot offers a tile neither held nor played", m, s);
            }
        }
    }

    // Runs the leak check first, then the length rules, and only then updates the view. The
    // decodes that update the view do not look at their result, because a body of the wrong length
    // has already ended the run by then.
    void check(ConnView& v, std::uint16_t m, std::uint16_t s, const std::uint8_t* body, std::size_t n) {
        checkLeaks(v, m, s, body, n);
        if (m == wire::MDM_KN_COMMAND) {
            if (n != 0) broken("keep-alive with a body", m, s);
            // The answer is queued, not given here, as the service is still inside its send.
            // closeRequested delivers it.
            probed.push_back(v.conn);
            return;
        }
        for (const LengthRule& r : kRules) {
            if (r.mainCmd != m || r.subCmd != s) continue;
            if ((r.exact && n != r.exact) || n < r.minimum)
                broken("body breaks the client's length rule", m, s);
        }
        if (m == wire::MDM_GF_FRAME && s == wire::SUB_GF_MESSAGE) {
            wire::SystemMessage msg;
            // The length of this message depends on its text, so the decoder itself serves as the
            // check.
            if (!wire::decode(body, n, msg)) broken("system message the client refuses", m, s);
        }
        // Reading the first byte relies on the exact size rule above, which has turned away an
        // empty body.
        if (m == wire::MDM_GF_FRAME && s == wire::SUB_GF_OPTION) v.sceneStatus = body[0];
        if (m == wire::MDM_GF_FRAME && s == wire::SUB_GF_SCENE) {
            // A status outside the three, or none received yet, gives 0, so a scene with any
            // content is then a fault.
            const std::size_t want = v.sceneStatus == wire::GAME_STATUS_FREE   ? wire::StatusFree::kSize
                                     : v.sceneStatus == wire::GAME_STATUS_PLAY ? wire::StatusPlay::kSize
                                     : v.sceneStatus == wire::GAME_STATUS_END  ? wire::StatusEnd::kSize
                                                                               : 0;
            if (n != want) broken("scene that does not match its configuration", m, s);
            if (v.sceneStatus == wire::GAME_STATUS_PLAY && v.chair < wire::kSeats) {
                wire::StatusPlay p;
                wire::decode(body, n, p);
                // A snapshot replaces what the view knew instead of adding to it; a second scene
                // would otherwise double the hand.
                v.hand.clear();
                for (std::uint8_t t : p.cardData[v.chair]) {
                    if (t != 0) v.hand.insert(t);
                }
                v.myTurn = p.currentUser == v.chair;
                v.lastDraw = p.sendCardData;
                v.offerMask = p.actionMask;
                v.offerTile = p.actionCard;
                v.offerGangCi = p.needGangCi;
            }
        }
        if (m == wire::MDM_GR_USER && (s == wire::SUB_GR_USER_STATUS || s == wire::SUB_GR_USER_COME)) {
            if (s == wire::SUB_GR_USER_STATUS) {
                wire::UserStatus st;
                wire::decode(body, n, st);
                // Packets about other users pass through here too and must not move this view's
                // chair.
                if (st.userId == v.userId) v.chair = st.chairId;
            } else {
                wire::PrivateUserHead h;
                wire::decode(body, n, h);
                if (h.userId == v.userId) v.chair = h.chairId;
            }
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_GAME_START) {
            wire::GameStart g;
            wire::decode(body, n, g);
            // Index 13 is the fourteenth tile, which only the banker has at the deal; for the
            // others it must be 0 and the start tile as well.
            if (g.bankerUser != v.chair && (g.cardData[13] != 0 || g.startCard != 0))
                broken("a fourteenth tile shown to another than the banker", m, s);
            // The banker's fourteenth tile counts as his draw, so playDrawn can discard it without
            // a draw message before it.
            v.lastDraw = g.bankerUser == v.chair ? g.cardData[13] : 0;
            v.myTurn = g.bankerUser == v.chair;
            v.hand.clear();
            for (std::uint8_t t : g.cardData) {
                if (t != 0) v.hand.insert(t);
            }
            v.offerMask = g.actionMask;
            v.offerTile = g.startCard;
            v.offerGangCi = g.needGangCi;
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_SEND_CARD) {
            wire::SendCard d;
            wire::decode(body, n, d);
            // Goes by the chair the connection was told, where checkLeaks goes by the chair the
            // service holds. It also covers the action mask and the gang tile, which would give
            // away what another player can do.
            if (d.currentUser != v.chair) {
                if (d.cardData != 0 || d.actionMask != 0 || d.needGangCi != 0)
                    broken("another player's draw shown", m, s);
            } else {
                v.lastDraw = d.cardData;
                v.myTurn = true;
                v.hand.insert(d.cardData);
                v.offerMask = d.actionMask;
                v.offerTile = d.cardData;
                v.offerGangCi = d.needGangCi;
            }
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_OUT_CARD) {
            wire::OutCard o;
            wire::decode(body, n, o);
            // A discard closes whatever was offered before. A new claim offer has to arrive after
            // this packet, or the view would lose it.
            v.offerMask = 0;
            if (o.outCardUser == v.chair) {
                eraseOne(v.hand, o.outCardData);
                v.myTurn = false;
                v.lastDraw = 0;
            }
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_OPERATE_RESULT) {
            wire::OperateResult r;
            wire::decode(body, n, r);
            v.offerMask = 0;
            if (r.operateUser == v.chair) {
                const std::size_t held = v.hand.count(r.operateCard);
                // Counts the tiles that leave the concealed hand. A peng takes 2, as the third is
                // the discard; a gang on another's discard takes 3. A gang on the player's own
                // turn takes 4 when he holds all four, else 1, the tile added to an earlier peng.
                // Other codes take none.
                const std::size_t taken = r.operateCode == wire::WIK_PENG   ? 2
                                          : r.operateCode != wire::WIK_GANG ? 0
                                          : r.provideUser != v.chair        ? 3
                                          : held == 4                       ? 4
                                                                            : 1;
                for (std::size_t i = 0; i < taken; ++i) eraseOne(v.hand, r.operateCard);
                // After a peng the player discards without drawing, so the turn is his and
                // lastDraw is 0. After a gang the turn comes back only with the next draw message.
                v.myTurn = r.operateCode == wire::WIK_PENG;
                v.lastDraw = 0;
            }
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_GAME_END) {
            v.hand.clear();
            v.myTurn = false;
            v.lastDraw = 0;
            v.offerMask = 0;
        }
        if (m == wire::MDM_GF_GAME && s == wire::SUB_S_OPERATE_NOTIFY) {
            wire::OperateNotify o;
            wire::decode(body, n, o);
            // Leaves myTurn alone: a claim offer does not give the turn, it only lets answer act.
            v.offerMask = o.actionMask;
            v.offerTile = o.actionCard;
            v.offerGangCi = o.needGangCi;
        }
    }
};

// Past the end it yields zeros, so a script cut off in the middle of a step still finishes that
// step, and run stops at the next call of more.
class Reader {
  public:
    Reader(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    bool more() const { return i_ < n_; }
    std::uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
    std::vector<std::uint8_t> bytes(std::size_t n) {
        std::vector<std::uint8_t> out(n);
        for (auto& b : out) b = byte();
        return out;
    }

  private:
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t i_ = 0;
};

// The size is the one that request sends for most length bytes; sit-down uses its minimum, since
// its body can be longer.
struct RequestShape {
    std::uint16_t mainCmd, subCmd;
    std::size_t size;
};
// An entry's index is its op number in run. The ops from the table's end up to 23 belong to
// playDrawn, so a new entry takes one away from it, and inserting in the middle changes what saved
// inputs do.
constexpr RequestShape kRequests[] = {
    {wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, 0},
    {wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::LogonRequest::kSize},
    {wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest::kSize},
    {wire::MDM_GR_USER, wire::SUB_GR_USER_SIT_REQ, wire::SitDownRequest::kMinSize},
    {wire::MDM_GR_USER, wire::SUB_GR_USER_STANDUP_REQ, 0},
    {wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::OutCardRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, wire::OperateCardRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_VOICE_CHAT, wire::VoiceChatRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_CHAT, wire::ChatRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_DISSOLVE_TABLE, 0},
    {wire::MDM_GF_GAME, wire::SUB_C_LEAVE_GAME, 0},
    {wire::MDM_GF_GAME, wire::SUB_C_REQ_DISMISS, 0},
    {wire::MDM_GF_GAME, wire::SUB_C_DISMISS_CONFIRM, wire::DismissConfirmRequest::kSize},
    {wire::MDM_GF_GAME, wire::SUB_C_SINGLE_BUREAU_READY, 0},
    {wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK, wire::EnterTableOkRequest::kSize},
    {wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, 0},
    {wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM, wire::CreateRoomRequest::kSize},
    {wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME, wire::JoinGameRequest::kSize},
};
constexpr int kRequestKinds = static_cast<int>(sizeof kRequests / sizeof kRequests[0]);
// Four slots fill the table; the other two hold connections of users who start outside it.
constexpr int kSlots = 6;
constexpr std::uint32_t kFirstUser = 1;
constexpr std::uint32_t kFirstRoom = 100000;  // the memory gateway's first number

// Owns the clock, the connections and the store, which outlive the service when restart replaces
// it. Either seatTable or seatResumedTable has to come before run.
class Harness {
  public:
    Harness() {
        // One user for each slot, ids 1 to 6, with passwords that logon can rebuild from the id.
        for (std::uint32_t u = kFirstUser; u < kFirstUser + kSlots; ++u) {
            store::UserRecord r;
            r.userId = u;
            r.gameId = 1000 + u;
            r.nickname = "玩家" + std::to_string(u);
            r.roomCards = 3;
            store_.addUser(r, password(u));
        }
        // The lambda keeps this, so the harness must stay where it was built.
        net_.truth = [this](std::uint32_t userId) {
            Truth t;
            if (!service_) return t;
            t.room = service_->roomOfUser(userId);
            if (!t.room || !t.room->match) return t;
            t.chair = t.room->chairOf(userId).value_or(game::kNoChair);
            t.hand = t.room->match->hand();
            t.handRunning = t.room->match->phase() == game::MatchPhase::Playing && t.hand && !t.hand->ended();
            return t;
        };
        startService();
    }

    // The same table as seatTable, found in the store by a starting server: the four log on
    // directly (as a client that reconnects), enter and get ready from the idle scene.
    void seatResumedTable() {
        store_.createRoom(userOf(0), 1, storeRuleOf(wire::RoomRule{4, 0, 1, 2, 7, 5}), 1,
                          [](CreateOutcome) {});
        // The creation is only queued until now; the room has to be in the store before members
        // are added and before resume reads it.
        store_.runPending();
        for (int slot = 1; slot < 4; ++slot)
            store_.addMember(1, userOf(slot), static_cast<std::uint16_t>(slot));
        service_->resume(store_.resume(1));
        for (int slot = 0; slot < kSlots; ++slot) open(slot);
        for (int slot = 0; slot < 4; ++slot) logon(slot);
        settle();
        for (int slot = 0; slot < 4; ++slot) {
            send(slot, wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK,
                 wire::encode(wire::EnterTableOkRequest{}));
            send(slot, wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, {});
        }
        settle();
        expectDealt();
    }

    // The harness itself: a setup that dealt no hand would leave every run short of play.
    void expectDealt() {
        for (int slot = 0; slot < 4; ++slot) {
            // Slot 0 owns the room and is the first banker, hence 14 tiles against 13 for the
            // rest.
            const ConnView* v = view(slot);
            if (!v || v->hand.size() != (slot == 0 ? 14u : 13u)) broken("the table was not dealt", 0, 0);
        }
    }

    // Four players at a table with the first hand dealt; two fresh connections.
    void seatTable() {
        for (int slot = 0; slot < kSlots; ++slot) open(slot);
        for (int slot = 0; slot < 4; ++slot) logon(slot);
        // Each stage waits for the store's answers, because the next one builds on them: creating
        // needs the logons, and joining needs the room.
        settle();
        send(0, wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
             wire::encode(wire::CreateRoomRequest{wire::RoomRule{4, 0, 1, 2, 7, 5}}));
        settle();
        // The fixed room number works because the store is new and this is the first room made in
        // it.
        for (int slot = 1; slot < 4; ++slot)
            send(slot, wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME,
                 wire::encode(wire::JoinGameRequest{kFirstRoom}));
        settle();
        for (int slot = 0; slot < 4; ++slot) {
            send(slot, wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK,
                 wire::encode(wire::EnterTableOkRequest{}));
            send(slot, wire::MDM_GF_FRAME, wire::SUB_GF_USER_READY, {});
        }
        settle();
        expectDealt();
    }

    // One byte gives slot and op: 113 is slot 113 % 6 = 5 and op 113 / 6 = 18, a discard by slot
    // 5. Some ops read more bytes for their arguments. As 255 / 6 is 42, ops 0 to 2 come up a
    // second time as 40 to 42.
    void run(Reader& in) {
        int steps = 0;
        while (in.more()) {
            const std::uint8_t b = in.byte();
            const int slot = b % kSlots;
            const int op = (b / kSlots) % 40;
            if (op < kRequestKinds) {
                request(in, slot, op);
            } else if (op < 24) {
                playDrawn(slot);
            } else if (op < 28) {
                answer(slot, op - 24);
            } else if (op == 28) {
                // Moves time by up to 255 seconds in one go, and the tick lets the service notice
                // it.
                clock_.advance(std::chrono::seconds(in.byte()));
                service_->tick();
            } else if (op == 29) {
                service_->tick();
            } else if (op == 30) {
                drop(slot);
            } else if (op == 31) {
                drop(slot);
                open(slot);
                // An odd byte logs on properly, an even one with a wrong password.
                if (in.byte() & 1) {
                    logon(slot);
                } else {
                    send(slot, wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                         wire::encode(wire::makeLogon(userOf(slot), "wrong")));
                }
            } else if (op == 32) {
                store_.runPending();
            } else if (op == 33) {
                const std::uint16_t m = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
                const std::uint16_t s = static_cast<std::uint16_t>(in.byte() | in.byte() << 8);
                // Goes straight to the service with any command and up to 63 body bytes, past the
                // codecs.
                send(slot, m, s, in.bytes(in.byte() % 64));
            } else if (op == 35) {
                // Raw bytes meet the server codec first, so most of what this tests is how a
                // stream that is no packet gets given up.
                stream(slot, in.bytes(in.byte() % 128));
            } else if (op == 37 || op == 38) {
                // The server stops (37) or dies (38) and starts again on what it stored.
                restart(op == 37);
            } else if (op == 36) {
                // A well-formed scrambled packet with any command and body, through the codecs.
                const std::uint16_t m = static_cast<std::uint16_t>(in.byte() % 4 == 0 ? in.byte() : 100);
                const std::uint16_t s = in.byte();
                const std::vector<std::uint8_t> body = in.bytes(in.byte() % 64);
                // The arguments are read before this test, so the rest of the script keeps its
                // meaning whether or not the slot is connected.
                if (conns_[slot] != 0) {
                    std::vector<std::uint8_t> out(net::codec::kPacketBufferSize);
                    out.resize(codecsOf(slot).client->encode(m, s, body.data(), body.size(), out.data()));
                    stream(slot, out);
                }
            } else {
                // Ops 34 and 39 end up here.
                send(slot, wire::MDM_GF_FRAME, wire::SUB_GF_ENTER_TABLE_OK,
                     wire::encode(wire::EnterTableOkRequest{}));
            }
            closeRequested();
            // Closes are carried out after each op, but the store is only settled after every
            // fourth, so that requests also arrive while earlier store work is still waiting.
            if (++steps % 4 == 0) settle();
        }
        settle();
        service_->tick();
        closeRequested();
        // Shutdown may ask for more closes; the call after it carries them out and compares the
        // session count one last time.
        service_->shutdown();
        closeRequested();
    }

  private:
    void startService() {
        ServiceOptions o;
        o.serverId = 1;
        // The seed is fixed, so an input that fails deals the same tiles when it is replayed.
        o.deals = seededDeals(1);
        o.clock = &clock_;
        service_ = std::make_unique<RoomService>(std::move(o), net_, store_);
    }

    // Every connection goes with the old process; the new one takes back what was stored.
    void restart(bool clean) {
        // Only a clean stop gets its shutdown call; otherwise the service is destroyed as it
        // stands and the next one has just what the store holds.
        if (clean) service_->shutdown();
        closeRequested();
        // Old ids become forgotten, so a new service that writes to one of them is caught.
        for (auto& [id, view] : net_.open) net_.forgotten.insert(id);
        net_.open.clear();
        net_.toClose.clear();
        net_.probed.clear();
        // The slots stay unconnected after a restart until op 31 opens them again.
        conns_ = {};
        service_.reset();
        const auto rooms = store_.resume(1);
        startService();
        service_->resume(rooms);
    }

    static std::string password(std::uint32_t user) { return "pw" + std::to_string(user); }
    static std::uint32_t userOf(int slot) { return kFirstUser + static_cast<std::uint32_t>(slot); }

    // Bytes from the slot's client as the loop would take them: through the server codec, the
    // connection dropped when the codec gives the stream up.
    void stream(int slot, const std::vector<std::uint8_t>& bytes) {
        const ConnId id = conns_[slot];
        if (id == 0 || !net_.open.count(id)) return;
        Codecs& codecs = codecsOf(slot);
        struct Sink final : net::codec::PacketSink {
            Harness& h;
            ConnId id;
            Sink(Harness& harness, ConnId conn) : h(harness), id(conn) {}
            bool onPacket(std::uint16_t m, std::uint16_t s, const std::uint8_t* body,
                          std::uint16_t n) override {
                if (!h.net_.open.count(id)) return false;
                h.service_->onPacket(id, m, s, body, n);
                return h.net_.open.count(id) > 0;
            }
        } sink(*this, id);
        // A codec fault only queues the close; the service hears of it in closeRequested after the
        // op.
        if (codecs.server->receive(bytes.data(), bytes.size(), sink) != net::server::StreamFault::None)
            net_.close(id);
    }

    // The codecs of a connection are made when its first bytes are streamed: their key packet
    // (which the service saw as a keep-alive when the connection opened) goes first.
    struct Codecs;
    Codecs& codecsOf(int slot) {
        Codecs& c = codecs_[slot];
        if (c.server) return c;
        c.client = std::make_unique<net::codec::ClientCodec>();
        c.server = std::make_unique<net::server::ServerCodec>();
        std::vector<std::uint8_t> first(net::codec::kPacketBufferSize);
        first.resize(
            c.client->encode(wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, nullptr, 0, first.data()));
        struct Quiet final : net::codec::PacketSink {
            bool onPacket(std::uint16_t, std::uint16_t, const std::uint8_t*, std::uint16_t) override {
                return true;
            }
        } quiet;
        c.server->receive(first.data(), first.size(), quiet);
        return c;
    }

    void open(int slot) {
        // A new connection starts without codecs, so key and stream state of the old one cannot
        // carry over.
        codecs_[slot] = Codecs{};
        // Ids are never used twice, which lets send recognise a packet meant for a closed
        // connection.
        const ConnId id = nextConn_++;
        conns_[slot] = id;
        // The view has to exist before onOpen, since whatever the service sends from there is
        // looked up in it.
        net_.open[id] = ConnView{};
        net_.open[id].conn = id;
        net_.open[id].userId = userOf(slot);
        service_->onOpen(id, "127.0.0.1:40000");
        // The client's first packet (a keep-alive) carries its key.
        service_->onPacket(id, wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, nullptr, 0);
    }
    void logon(int slot) {
        send(slot, wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
             wire::encode(wire::makeLogon(userOf(slot), password(userOf(slot)))));
    }
    void drop(int slot) {
        const ConnId id = conns_[slot];
        if (id == 0 || !net_.open.count(id)) return;
        // Taken out before onClose runs, so that a reply to the closing connection counts as a
        // fault.
        net_.open.erase(id);
        net_.forgotten.insert(id);
        service_->onClose(id);
        conns_[slot] = 0;
    }
    // Does nothing for a slot without an open connection, so scripts need not keep track of who is
    // connected.
    void send(int slot, std::uint16_t m, std::uint16_t s, const std::vector<std::uint8_t>& body) {
        const ConnId id = conns_[slot];
        if (id == 0 || !net_.open.count(id)) return;
        service_->onPacket(id, m, s, body.data(), static_cast<std::uint16_t>(body.size()));
    }
    void request(Reader& in, int slot, int kind) {
        const RequestShape& r = kRequests[kind];
        const std::uint8_t len = in.byte();
        // Mostly the right length, so the bodies reach the checks behind the length rule.
        const std::size_t n = len < 200 ? r.size : (len - 200) % 48;
        std::vector<std::uint8_t> body = in.bytes(n);
        // Random bytes would hardly ever hold a valid password, so an odd length byte swaps in a
        // real logon. The scripted body has been read by then and is dropped.
        if (r.mainCmd == wire::MDM_GR_LOGON && r.subCmd == wire::SUB_GR_LOGON_USERID && n == r.size &&
            (len & 1))
            body = wire::encode(wire::makeLogon(userOf(slot), password(userOf(slot))));
        send(slot, r.mainCmd, r.subCmd, body);
    }
    // An unconnected slot holds id 0, which is never in the map, and so gives null. The pointer
    // lasts only until the connection is erased.
    ConnView* view(int slot) {
        auto it = net_.open.find(conns_[slot]);
        return it == net_.open.end() ? nullptr : &it->second;
    }
    // On his turn: the tile he drew, else (after a peng) one he holds.
    void playDrawn(int slot) {
        ConnView* v = view(slot);
        if (!v || !v->myTurn) return;
        // Without a draw it plays the lowest tile in the view; an empty hand gives 0, and nothing
        // is sent.
        const std::uint8_t tile = v->lastDraw != 0 ? v->lastDraw : v->hand.empty() ? 0 : *v->hand.begin();
        if (tile != 0)
            send(slot, wire::MDM_GF_GAME, wire::SUB_C_OUT_CARD, wire::encode(wire::OutCardRequest{tile}));
    }
    void answer(int slot, int choice) {
        ConnView* v = view(slot);
        if (!v || v->offerMask == 0) return;
        static constexpr std::uint16_t kCodes[] = {wire::WIK_NULL, wire::WIK_PENG, wire::WIK_GANG,
                                                   wire::WIK_HU};
        wire::OperateCardRequest req;
        // The choice is not held against offerMask, so claims that were never offered reach the
        // service as well.
        req.operateCode = kCodes[choice];
        req.card = v->offerTile;
        if (choice == 3) req.fromWin = 1;
        // The tile to gang may differ from the one just drawn, so it takes the place of offerTile
        // when it was named.
        if (choice == 2 && v->offerGangCi != 0) {
            req.card = v->offerGangCi;
            req.fromWin = 1;
        }
        send(slot, wire::MDM_GF_GAME, wire::SUB_C_OPERATE_CARD, wire::encode(req));
    }
    void closeRequested() {
        std::vector<ConnId> probed;
        // Swapped out first, because an answer can make the service probe again; such new entries
        // wait for the next call.
        probed.swap(net_.probed);
        for (ConnId id : probed) {
            if (net_.open.count(id))
                service_->onPacket(id, wire::MDM_KN_COMMAND, wire::SUB_KN_DETECT_SOCKET, nullptr, 0);
        }
        // Repeats because onClose may lead the service to close further connections.
        while (!net_.toClose.empty()) {
            std::vector<ConnId> ids;
            ids.swap(net_.toClose);
            for (ConnId id : ids) {
                if (!net_.open.count(id)) continue;
                net_.open.erase(id);
                net_.forgotten.insert(id);
                service_->onClose(id);
                for (ConnId& c : conns_) {
                    if (c == id) c = 0;
                }
            }
        }
        // Once every close has been passed on, a difference means a session was left behind or
        // dropped without a word.
        if (service_->sessionCount() != net_.open.size()) {
            broken("the service follows other connections than those open", 0, 0);
        }
    }
    // A store answer can start new store work, hence several rounds; the limit of 8 keeps a chain
    // that never ends from hanging the run. Closes are handled between rounds, so later answers
    // can find their connection gone.
    void settle() {
        for (int i = 0; i < 8 && store_.pending() > 0; ++i) {
            store_.runPending();
            closeRequested();
        }
        closeRequested();
    }

    // The service uses the clock, the transport and the store, so it is declared after them and
    // destroyed before them.
    game::ManualClock clock_;
    FuzzTransport net_;
    MemoryStoreGateway store_;
    std::unique_ptr<RoomService> service_;
    struct Codecs {
        std::unique_ptr<net::codec::ClientCodec> client;
        std::unique_ptr<net::server::ServerCodec> server;
    };
    // 0 marks a slot without a connection, which is why nextConn_ starts at 1.
    std::array<ConnId, kSlots> conns_{};
    std::array<Codecs, kSlots> codecs_;
    ConnId nextConn_ = 1;
};

}  // namespace

// Builds a new harness for each input, so no room, connection or clock time carries over. An empty
// input reads as 0 and still seats a table through the protocol, then shuts it down.
int roomServiceFuzzOne(const std::uint8_t* data, std::size_t size) {
    net::server::setServerLogLevel(LogLevel::Off);
    Harness h;
    Reader in(data, size);
    // The first byte picks how the table came to be: through the protocol (create and join), or
    // taken back from the store by a server that starts.
    if (in.byte() & 1)
        h.seatResumedTable();
    else
        h.seatTable();
    h.run(in);
    return 0;
}

}  // namespace server::room
