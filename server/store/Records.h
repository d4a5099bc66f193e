#pragma once
// Plain records the store reads and writes.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace store {

struct UserRecord {
    uint32_t userId = 0;
    uint32_t gameId = 0;
    std::string nickname;  // UTF-8
    uint8_t gender = 1;
    uint16_t faceId = 1;
    int32_t roomCards = 0;
    std::string avatarUrl;  // where the player's picture came from (WeChat), may be empty
    int64_t createdAt = 0;  // seconds since the epoch
};

// The six create-room values, in the order the room record carries them.
struct RoomRule {
    uint16_t hands = 4;
    uint16_t ciRule = 0;      // 1 hard ci, 0 soft ci
    uint16_t honourRule = 1;  // 1 with honour tiles
    uint16_t gangBase = 1;
    uint16_t ciBase = 1;
    uint16_t zimoMult = 1;
};

struct RoomRecord {
    int64_t roomId = 0;
    uint32_t number = 0;
    uint16_t serverId = 0;
    uint32_t ownerId = 0;
    RoomRule rule;
    int cardsPaid = 0;
    bool open = true;
};

struct MemberRecord {
    uint32_t userId = 0;
    uint16_t chair = 0;
};

// The seven match counters per chair (index 0 unused).
using Counters = std::array<int32_t, 7>;

struct RoundPlayer {
    uint32_t userId = 0;
    int32_t score = 0;
    int32_t mingGang = 0;
    int32_t anGang = 0;
    int32_t ciScore = 0;
};

struct RoundRecord {
    int64_t roundId = 0;  // filled when read
    int64_t matchId = 0;
    int roundNo = 0;  // 1-based
    uint16_t banker = 0;
    uint16_t winner = 0xFFFF;
    uint32_t winKind = 0;
    uint8_t winTile = 0;
    uint8_t ciTile = 0;
    std::string handText;
    std::string playRecord;
    bool aborted = false;  // cut short by a dissolve: no result, the replay ends with 'M'
    std::array<RoundPlayer, 4> players{};
    int64_t createdAt = 0;  // filled when read
};

struct MatchPlayer {
    uint32_t userId = 0;
    std::string nickname;
    Counters counters{};  // [1] total, [2] ming ci, [3] an ci, [4] pi ci, [5] self-draw, [6] bao ci
};

struct MatchRecord {
    int64_t matchId = 0;
    int64_t roomId = 0;
    uint32_t roomNumber = 0;
    std::string gameNumber;
    uint32_t ownerId = 0;
    RoomRule rule;
    int handsPlayed = 0;
    std::string endReason;
    std::array<MatchPlayer, 4> players{};
    int64_t startedAt = 0;  // filled when read
    int64_t endedAt = 0;    // 0 while the match runs
};

// Where an open room's match stands, kept so that a restarted room server goes on with it.
// Written at every hand's start and end.
struct RoomProgress {
    int64_t roomId = 0;
    int handsPlayed = 0;  // hands finished; a hand cut short by a stop does not count
    uint16_t banker = 0;  // of the next hand
    // A hand dealt and not ended: its banker, ci tile and replay so far, so that a hand cut by a
    // server that died is still stored (as aborted) when the server comes back.
    bool handRunning = false;
    uint16_t handBanker = 0;
    uint8_t ciTile = 0;
    std::string handText;
    std::string playRecord;
};

// An open room as a restarted room server takes it back.
struct ResumableRoom {
    RoomRecord room;
    std::array<uint32_t, 4> seats{};    // user id by chair, 0 for a free chair
    std::array<UserRecord, 4> users{};  // the seated users
    int64_t matchId = 0;                // 0 before the first hand
    std::string gameNumber;
    int roundsSaved = 0;                 // rounds stored for the match, aborted ones included
    int handsPlayed = 0;                 // hands finished
    uint16_t banker = 0;                 // of the next hand
    std::array<Counters, 4> counters{};  // the match counters after the last finished hand
};

// A player's finished matches by their total: above, below or at zero.
struct MatchTally {
    int wins = 0;
    int losses = 0;
    int draws = 0;
};

// The end reason of a match whose every hand was played.
inline constexpr const char* kAllHandsPlayed = "all hands played";

// A round shared by a playback code, and who asked for the code first.
struct SharedRound {
    int64_t roundId = 0;
    uint32_t sharedBy = 0;
};

// --- Sign-in ---

// A WeChat identity as the authorisation reports it.
struct WeChatProfile {
    std::string openId;    // the identity within this application; required
    std::string unionId;   // across the operator's applications; may be empty
    std::string nickname;  // UTF-8
    uint8_t gender = 1;    // 1 male, 2 female
    std::string avatarUrl;
};

struct WeChatLogin {
    UserRecord user;
    bool created = false;  // the first login of this identity made the user
};

// --- Game kinds and room servers (the plaza's lists) ---

struct GameKindRecord {
    uint16_t kindId = 0;
    uint16_t sortId = 0;
    std::string name;         // UTF-8
    std::string description;  // UTF-8
};

struct GameServerRecord {
    uint16_t serverId = 0;
    uint16_t kindId = 0;
    uint16_t sortId = 0;
    std::string name;  // UTF-8
    std::string host;  // what clients connect to
    uint16_t port = 0;
    uint32_t onlineCount = 0;
    int64_t reportedAt = 0;  // last registration or report
};

// --- What the web service shows ---

struct NoticeRecord {
    int typeId = 0;
    int kindId = 106;
    int showMode = 0;  // 0 nothing to show, 1 the text, 2 the picture at url
    std::string text;
    std::string url;
};

struct ShareTextRecord {
    int kindId = 106;
    std::string purpose;  // "game", "bind" or "replay"
    std::string title;
    std::string detail;
    std::string img;
    std::string url;
};

struct DeviceRecord {
    uint32_t userId = 0;
    std::string machine;  // the device id
    std::string phone;    // device name
    std::string phoneVersion;
    std::string appVersion;
    int kindId = 106;
    int placeId = 0;
    bool ios = false;
};

// --- Invitations ---

// The reward amounts (room cards) and limits, from the web service's settings.
struct InviteRules {
    int bindBonus = 2;            // to the invitee, at once, for binding an inviter's code
    int firstMatchToInviter = 2;  // to the inviter when the invitee has played his first full match
    int firstMatchToInvitee = 1;  // to the invitee for the same
    int regularToInviter = 5;     // to the inviter when the invitee has played `regularMatches`
    int regularMatches = 10;
    int maxRewarded = 20;  // invitees per inviter whose matches earn the inviter anything
    int64_t bindWindowSeconds = 7 * 24 * 3600;  // a new player may bind an inviter this long
};

struct InvitedFriend {
    uint32_t userId = 0;
    std::string nickname;
    int64_t boundAt = 0;
    bool played = false;  // has played a full match
};

struct InviteProgress {
    uint32_t userId = 0;
    int64_t registeredAt = 0;
    bool played = false;                 // the user himself has played a full match
    uint32_t inviterId = 0;              // 0: none bound
    bool canBind = false;                // no inviter yet and still within the window
    int cardsReceived = 0;               // claimed so far, all invitation rewards together
    int cardsWaiting = 0;                // earned, not claimed
    std::vector<InvitedFriend> friends;  // in the order they bound
};

// --- Shop ---

struct ProductRecord {
    int productId = 0;  // the list's "Bid"
    int typeId = 106;
    int iconId = 0;
    std::string name;
    int cards = 0;
    int price = 0;        // yuan
    std::string storeId;  // the store product identifier ("Type")
    int sortOrder = 0;
    bool active = true;
};

struct OrderRecord {
    std::string orderId;  // also the prepay id given to the payment
    uint32_t userId = 0;
    int productId = 0;
    int price = 0;
    int cards = 0;
    int kindId = 0;
    bool paid = false;
    int64_t createdAt = 0;
    int64_t paidAt = 0;
};

struct OrderConfirmation {
    OrderRecord order;
    int roomCards = 0;  // the buyer's count after the cards were added
};

// One change of a user's room cards, in the order they happened.
struct CardChange {
    int64_t changeId = 0;
    uint32_t userId = 0;
    int delta = 0;
    int balance = 0;
    std::string reason;  // "room", "refund", "order", "invite", "admin"
    std::string ref;     // what caused it: a room id, an order id, an invitee
    int64_t at = 0;
};

}  // namespace store
