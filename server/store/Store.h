#pragma once
// The reference servers' store: one SQLite file shared by the server processes of one machine
// (WAL mode, short transactions), or one PostgreSQL database shared by servers on several,
// with its schema migrated on open. Calls are synchronous; StoreWorker
// runs them off a game loop. Every call answers with a Result (Result.h): a value, NotFound or
// a refusal of the domain, or Error with the store's own text. One Store is one connection:
// use it from one thread at a time.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/store/Db.h"
#include "server/store/Password.h"
#include "server/store/Records.h"
#include "server/store/Result.h"


namespace store {

// A logon check without its slow part (see credentialFor).
struct StoredCredential {
    UserRecord user;
    bool secretMatched = false;  // the text is one of the user's current login secrets
    PasswordHash password;       // otherwise: verify the text against it (verifyPassword)
};

struct OpenOptions {
    // How long a call waits for another connection's write transaction before it fails with
    // Error ("database is locked").
    int busyTimeoutMs = 5000;
    // A registered SQLite VFS by name (tests inject faults this way); empty: the default.
    std::string vfs;
    // Seconds since the epoch for time stamps and expiries; null: the system clock.
    std::function<std::int64_t()> now;
};

class Store {
  public:
    // Opens (creating if needed) and migrates; null with *error set on failure. The address is
    // an SQLite file's path or a PostgreSQL address ("postgresql://user@host:port/db", see
    // Db.h); error texts never hold its password.
    static std::unique_ptr<Store> open(const std::string& path, std::string* error);
    static std::unique_ptr<Store> open(const std::string& path, const OpenOptions& options,
                                       std::string* error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    Result<int> schemaVersion();

    // --- Users ---
    // Conflict when the user id or game id is taken.
    Status createUser(const UserRecord& user, const std::string& password, int iterations = 0);
    Result<UserRecord> findUser(std::uint32_t userId);
    // Checks the text a client sent at logon: the user's password, or one of his login secrets
    // that has not expired (see issueLoginSecret). BadPassword for a wrong text, NotFound for an
    // unknown user.
    Result<UserRecord> authenticate(std::uint32_t userId, const std::string& password);
    // What authenticate does, less the password derivation, so that a server can run that slow
    // part on threads of its own: the user with either a matched login secret or his stored
    // password hash. NotFound for an unknown user.
    Result<StoredCredential> credentialFor(std::uint32_t userId, const std::string& text);
    Status setPassword(std::uint32_t userId, const std::string& password, int iterations = 0);
    // Adds (or with a negative delta takes) cards; never below zero (NotEnoughCards). The new
    // count. Every change of cards is written to the card ledger (cardChanges) in the same
    // transaction.
    Result<int> addRoomCards(std::uint32_t userId, int delta, const std::string& reason = "admin",
                             const std::string& ref = {});
    // Newest first.
    Result<std::vector<CardChange>> cardChanges(std::uint32_t userId, int limit);

    // --- WeChat sign-in and login secrets ---
    // The user of a WeChat identity: found by open id (or else by union id), created on its
    // first login with a new user id and game id and `startCards` room cards. Nickname, gender
    // and avatar address follow the profile on every login.
    Result<WeChatLogin> loginWithWeChat(const WeChatProfile& profile, int startCards);
    // A WeChat authorisation code may be used once: Ok the first time, Conflict after. Codes
    // are forgotten once `expiresAt` has passed (they are refused by their age before that).
    Status useAuthorisationCode(const std::string& codeId, std::int64_t expiresAt);
    // A new random login secret (32 lowercase hex digits), valid for `lifetimeSeconds`. Only its
    // hash is stored; the text is returned once. A user keeps his newest few secrets.
    Result<std::string> issueLoginSecret(std::uint32_t userId, std::int64_t lifetimeSeconds);
    // Ok with the user, or BadPassword for a secret that is wrong or expired or a user that does
    // not exist (one answer for all three), or Error.
    Result<UserRecord> checkLoginSecret(std::uint32_t userId, const std::string& secret);
    Status revokeLoginSecrets(std::uint32_t userId);

    // --- Guest accounts (the plaza's guest registration and logon) ---
    // A new user under an account name, with the password digest the client proves at logon
    // (stored as a salted hash, as every password). Nickname, gender, face and room cards come
    // from `profile`; the user id and game id are new. Conflict when the account name is taken.
    Result<UserRecord> registerGuest(const std::string& account, const std::string& passwordDigest,
                                     const UserRecord& profile, int iterations = 0);
    // NotFound for an unknown account, BadPassword for a wrong digest.
    Result<UserRecord> guestLogon(const std::string& account, const std::string& passwordDigest);

    // --- Game kinds and room servers ---
    Status saveKind(const GameKindRecord& kind);
    Result<std::vector<GameKindRecord>> kinds();
    // A room server announces itself (again): its record is replaced and its report time set.
    Status registerServer(const GameServerRecord& server);
    // NotFound for a server that is not registered.
    Status reportOnline(std::uint16_t serverId, std::uint32_t onlineCount);
    Status removeServer(std::uint16_t serverId);
    // The servers of one kind (kindId 0: every kind) that reported within `freshSeconds`
    // (0: whenever), by sort id and server id.
    Result<std::vector<GameServerRecord>> servers(std::uint16_t kindId, std::int64_t freshSeconds);

    // --- Rooms ---
    // Takes `cost` cards from the owner and opens a room under a number from `pickNumber`
    // that no open room uses (tries up to 64 numbers), with the owner as its member in chair 0,
    // all in one transaction. NotEnoughCards leaves everything as it was.
    Result<RoomRecord> createRoom(std::uint32_t ownerId, std::uint16_t serverId, const RoomRule& rule,
                                  int cost, const std::function<std::uint32_t()>& pickNumber);
    Result<RoomRecord> findOpenRoom(std::uint32_t number);
    // NotFound when the user belongs to no open room.
    Result<RoomRecord> openRoomOfUser(std::uint32_t userId);
    Result<std::vector<MemberRecord>> members(std::int64_t roomId);
    Status addMember(std::int64_t roomId, std::uint32_t userId, std::uint16_t chair);
    Status removeMember(std::int64_t roomId, std::uint32_t userId);
    // Closes the room and frees its members (and forgets its progress); refunds the owner's
    // cards when asked. Closing a closed room changes nothing.
    Status closeRoom(std::int64_t roomId, const std::string& reason, bool refund);
    // Closes every open room of one server (a server that restarts forgets its rooms); rooms
    // whose first hand never started refund their owner's cards. The number of rooms closed.
    Result<int> closeRoomsOfServer(std::uint16_t serverId, const std::string& reason);
    // Where a room's match stands (written when a hand is dealt; saveHand writes it at a hand's
    // end).
    Status saveRoomProgress(const RoomProgress& progress);
    Result<RoomProgress> roomProgress(std::int64_t roomId);
    // The open rooms of a server, as the server takes them back when it starts again. First,
    // in one transaction: a hand that was still running is stored as an aborted round (its
    // deal, then 'M') and the match counts it; a room whose match has ended or has played all
    // its hands is closed, the match finished; a room that kept no progress although it stored
    // rounds (an older server's) or that nobody belongs to any more is closed, refunded when it
    // never dealt a hand; and every match of the server's closed rooms that never ended is
    // finished with `stopReason`. Rooms are returned by room id.
    Result<std::vector<ResumableRoom>> resumeRooms(std::uint16_t serverId, const std::string& stopReason);

    // --- Records ---
    Result<std::int64_t> beginMatch(const MatchRecord& match);  // the new match id
    Result<std::int64_t> saveRound(const RoundRecord& round);   // the new round id
    // A hand's round with what follows from it, in one transaction: the match's hands played
    // and its players' counters from `totals` (matchId, handsPlayed, players), and the room's
    // progress. The new round id.
    Result<std::int64_t> saveHand(const RoundRecord& round, const MatchRecord& totals,
                                  const RoomProgress& progress);
    Status finishMatch(const MatchRecord& match);
    Result<MatchRecord> findMatch(std::int64_t matchId);
    Result<std::vector<RoundRecord>> roundsOfMatch(std::int64_t matchId);
    // Newest first.
    Result<std::vector<std::int64_t>> matchesOfUser(std::uint32_t userId, int limit);
    // A user's matches with their players and totals, newest first.
    Result<std::vector<MatchRecord>> matchHistory(std::uint32_t userId, int limit);
    Result<MatchRecord> findMatchByNumber(const std::string& gameNumber);
    // Over the user's finished matches.
    Result<MatchTally> matchTally(std::uint32_t userId);
    Result<RoundRecord> findRound(std::int64_t matchId, int roundNo);
    Result<RoundRecord> findRoundById(std::int64_t roundId);
    // A new random code of digits (at most 12) for a round; the same round keeps its code (and
    // the user who asked for it first). NotFound for a round that does not exist.
    Result<std::string> shareCodeForRound(std::int64_t roundId, std::uint32_t sharedBy = 0);
    Result<std::int64_t> roundOfShareCode(const std::string& code);
    Result<SharedRound> sharedRound(const std::string& code);

    // --- What the web service shows ---
    // NotFound when no notice is set for the type and kind.
    Result<NoticeRecord> loginNotice(int typeId, int kindId);
    Status setLoginNotice(const NoticeRecord& notice);
    Result<ShareTextRecord> shareText(int kindId, const std::string& purpose);
    Status setShareText(const ShareTextRecord& text);
    // Named operator settings (texts, switches, amounts); NotFound for a key never set.
    Result<std::string> setting(const std::string& key);
    Status setSetting(const std::string& key, const std::string& value);
    // Remembers a device of a user (the ten seen last per user).
    Status registerDevice(const DeviceRecord& device);
    // Seen last first.
    Result<std::vector<DeviceRecord>> devicesOf(std::uint32_t userId);

    // --- Invitations ---
    // The user's invitation state. Rewards his invitees (and he himself) have earned since the
    // last look are credited as waiting, each exactly once.
    Result<InviteProgress> inviteProgress(std::uint32_t userId, const InviteRules& rules);
    // Binds the invitee to an inviter and gives the invitee the bind bonus at once; the cards
    // given. NotFound: no such inviter (or invitee); Conflict: an inviter is bound already;
    // Refused (error() says why): one's own code, one's own invitee, or too late.
    Result<int> bindInviter(std::uint32_t inviteeId, std::uint32_t inviterId, const InviteRules& rules);
    // Adds every waiting reward to the user's cards, each once; the cards given. Refused when
    // nothing is waiting.
    Result<int> claimInviteRewards(std::uint32_t userId, const InviteRules& rules);

    // --- Shop ---
    // Active products of a type, in their order.
    Result<std::vector<ProductRecord>> products(int typeId);
    Status saveProduct(const ProductRecord& product);
    // A new order (with a random, unguessable id) for a product.
    Result<OrderRecord> createOrder(std::uint32_t userId, const ProductRecord& product, int kindId);
    // An order under an id the payment provider made (Alipay's trade number): Conflict when an
    // order of that id exists already, NotFound when there is no such user.
    Result<OrderRecord> createOrderWithId(const std::string& orderId, std::uint32_t userId,
                                          const ProductRecord& product, int kindId);
    Result<OrderRecord> findOrder(const std::string& orderId);
    // Marks a paid order and adds its cards, exactly once: Ok the first time; Conflict when it
    // was confirmed before (nothing added); NotFound for an unknown order; Refused when the
    // amount paid is not the order's price.
    Result<OrderConfirmation> confirmOrder(const std::string& orderId, int paidPrice);

  private:
    Store() = default;
    std::int64_t now() const;
    Status exec(const char* sql);
    Status migrate();
    // Inside a transaction: changes a user's cards and writes the ledger row; the new count.
    Result<int> changeCards(std::uint32_t userId, int delta, const std::string& reason,
                            const std::string& ref);
    // Inside a transaction: picks a free user id and game id for a new user.
    Result<UserRecord> allocateUser(UserRecord profile);
    // The stored password (and, when `secrets`, a current login secret) against the text.
    Result<UserRecord> checkCredential(std::uint32_t userId, const std::string& text, bool secrets);
    // Whether the text is one of the user's login secrets that have not expired.
    Result<bool> secretMatches(std::uint32_t userId, const std::string& secret);
    // Inside a transaction: a round with its players; the new round id.
    Result<std::int64_t> insertRound(const RoundRecord& round);
    // Inside a transaction: the match's hands played and its players' counters.
    Status writeTotals(const MatchRecord& totals);
    Status writeProgress(const RoomProgress& progress);
    // Inside a transaction: closes one open room (members and progress go); refunds when asked.
    Status closeOpenRoom(std::int64_t roomId, const std::string& reason, bool refund);
    // Inside a transaction: ends a match that has not ended, with its hands played as stored.
    Status endMatch(std::int64_t matchId, const std::string& reason);
    // Inside a transaction: credits the invitation rewards earned so far (see inviteProgress).
    Status creditInviteRewards(std::uint32_t userId, const InviteRules& rules);

    std::unique_ptr<Db> conn_;
    Db* db_ = nullptr;
    OpenOptions options_;
};

}  // namespace store
