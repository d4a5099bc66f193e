#pragma once
// The plaza server's logic on one thread: one short conversation per connection. The client logs
// on (WeChat with a login secret from the web service, a guest account, or a new guest); the
// plaza answers with the user, the operator switches, the game kinds and the room servers with
// their online counts, a return to the room for a player who still holds a seat, and the list
// end, after which the client closes. It knows nothing of sockets or disks: packets arrive
// through onPacket, answers go out through the PlazaTransport, the store answers later through
// the PlazaGateway.
//
// Nothing a client sends is trusted: a body that breaks its length rule, a request out of place,
// a second logon or more packets than a conversation needs drop the connection; guest
// registrations are limited per peer address.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/plaza/PlazaGateway.h"
#include "server/plaza/PlazaTransport.h"

namespace server::plaza {

// Store settings of the switches ("1" or "true" on); missing ones take PlazaOptions::switches.
inline constexpr const char* kPaySetting = "plaza.pay_in_app";
inline constexpr const char* kFeatureSetting = "plaza.feature_switch";
inline constexpr const char* kVoiceSetting = "plaza.voice_chat";

struct PlazaLimits {
    // A connection must log on within this long, and closes this long after its answer if the
    // client has not closed it by then.
    std::uint64_t logonWithinMs = 30000;
    std::uint64_t lingerMs = 10000;
    // Packets one conversation may send (its logon and keep-alives); more drop it.
    unsigned maxPackets = 20;
    // Guest registrations per peer address: the burst, then one per this many milliseconds.
    double registrationBurst = 5;
    std::uint64_t registrationEveryMs = 60000;
    // Room servers that have not reported for this long are not listed.
    std::int64_t serverFreshSeconds = 30;
    // Peer addresses whose registrations are remembered (the oldest are forgotten first).
    std::size_t trackedAddresses = 4096;
};

struct PlazaOptions {
    PlazaLimits limits;
    bool guests = true;  // guest registration and logon
    PlazaSwitches switches;
    // The user limit every listed server carries (the client steers away from servers at 70 %).
    std::uint32_t serverUserLimit = 1000;
    // Milliseconds of a monotonic clock (required).
    std::function<std::uint64_t()> clockMs;
    // 32 lowercase hex digits from a CSPRNG: a new guest's password. Null: the kernel's generator.
    std::function<std::string()> newSecret;
    // A number for a new guest's account name. Null: the kernel's generator.
    std::function<std::uint32_t()> newGuestNumber;
};

class PlazaService {
  public:
    PlazaService(PlazaOptions options, PlazaTransport& transport, PlazaGateway& store);
    PlazaService(const PlazaService&) = delete;
    PlazaService& operator=(const PlazaService&) = delete;

    void onOpen(ConnId conn, const std::string& peer);
    void onPacket(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd, const std::uint8_t* body,
                  std::uint16_t length);
    void onClose(ConnId conn);
    // Logon and linger limits; call it every few hundred milliseconds.
    void tick();

    std::size_t sessionCount() const { return sessions_.size(); }

  private:
    enum class Stage { Fresh, Working, Answered };
    struct Session {
        ConnId conn = 0;
        std::string peer;
        Stage stage = Stage::Fresh;
        std::uint64_t openedAt = 0;
        std::uint64_t answeredAt = 0;
        unsigned packets = 0;
        bool closing = false;
    };
    // One kind of logon being answered.
    struct Logon {
        bool wechat = false;
        std::string account;   // a guest's account name (UTF-8)
        std::string password;  // what a guest's client keeps and the room server accepts
    };
    struct Bucket {
        double tokens = 0;
        std::uint64_t last = 0;
    };

    Session* session(ConnId conn);
    void drop(Session& s, const char* why);
    void answered(Session& s);
    bool send(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd,
              const std::vector<std::uint8_t>& body);

    void onWeChat(Session& s, const std::uint8_t* body, std::uint16_t length);
    void onGuestLogon(Session& s, const std::uint8_t* body, std::uint16_t length);
    void onRegister(Session& s);
    void registerAttempt(ConnId conn, int attemptsLeft);
    void onPhone(Session& s);
    // After the store said who the user is: lists, then answers.
    void loggedOn(ConnId conn, Logon logon, store::Result<store::UserRecord> user);
    void answer(ConnId conn, const Logon& logon, const store::UserRecord& user,
                store::Result<PlazaListing> list);
    void refuse(Session& s, std::uint32_t code, const char* utf8);
    void rejectSecret(Session& s);
    bool takeRegistration(const std::string& peer);

    PlazaOptions options_;
    PlazaTransport& net_;
    PlazaGateway& store_;
    std::unordered_map<ConnId, Session> sessions_;
    std::unordered_map<std::string, Bucket> registrations_;
};

}  // namespace server::plaza
