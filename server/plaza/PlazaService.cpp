/*
 * Takes each connection through one logon: packets become store requests, and the store's answers
 * become the packets sent back. onPacket checks a request and passes it to a handler, which moves
 * the session from Fresh to Working and gives the store a callback. The callbacks lead through
 * loggedOn, which asks for the lists, to answer; both look the session up again, because it may
 * have closed meanwhile. Final answers and refusals end in answered(), after which tick() closes a
 * connection that lingers. The session and registration maps have no lock, so calls and store
 * callbacks must all come on one thread.
 */
#include "server/plaza/PlazaService.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "net/codec/InitialKey.h"
#include "plaza/wire/PlazaRecords.h"
#include "room/wire/GbkText.h"
#include "room/wire/WireText.h"
#include "server/plaza/PlazaLog.h"
#include "server/plaza/PlazaTexts.h"

namespace server::plaza {

namespace w = ::plaza::wire;
using store::StoreResult;

namespace {

// The cast makes the value fit %llu in the log lines whatever type lies behind ConnId.
unsigned long long id(ConnId c) {
    return static_cast<unsigned long long>(c);
}

// The peer's address without its port.
std::string addressOf(const std::string& peer) {
    const size_t colon = peer.rfind(':');
    return colon == std::string::npos ? peer : peer.substr(0, colon);
}

// Sixteen bytes at two digits each give 32 lowercase digits (0xAF becomes "af"), the form
// isDigest() demands when the guest logs on again with this password.
std::string randomSecret() {
    uint8_t bytes[16];
    net::codec::CreateGuid(bytes);
    static const char* kHex = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s.push_back(kHex[b >> 4]);
        s.push_back(kHex[b & 15]);
    }
    return s;
}

// The first four bytes make the number, lowest first: 1, 2, 0, 0 give 1 + 2 * 256 = 513. Each byte
// is widened before its shift, because as a signed int a last byte of 128 or more would not fit
// after moving up 24 bits.
std::uint32_t randomNumber() {
    uint8_t bytes[16];
    net::codec::CreateGuid(bytes);
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Writes the GBK form of `utf8` into field[0, size), cut on a character boundary, zero-terminated.
template <size_t N>
void gbkField(std::array<uint8_t, N>& field, std::string_view utf8) {
    // Text after an embedded zero is left out; without one, find() gives npos and substr() keeps
    // everything. The cut to N - 1 bytes below leaves room for the terminator.
    const std::string gbk = ::room::wire::utf8ToGbk(utf8.substr(0, utf8.find('\0')));
    ::room::wire::setText(field, ::room::wire::cutGbk(gbk, N - 1));
}

// A password digest as the client sends it: 32 lowercase hexadecimal digits.
bool isDigest(const std::string& s) {
    return s.size() == 32 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The bodies each request must have; the length rule is exact.
enum class Request { Unknown, KeepAlive, WeChat, GuestLogon, Register, PhoneCode, PhoneCheck };

// Looks the command pair up in the table and keeps two failures apart: a pair that is not there
// gives Unknown, a known pair with the wrong length gives its kind with *lengthOk false. Handlers
// see a body only after its exact length has matched, so a new request needs a row here as well as
// a case in onPacket.
Request classify(std::uint16_t m, std::uint16_t s, std::size_t length, bool* lengthOk) {
    struct Rule {
        std::uint16_t m, s;
        std::size_t length;
        Request kind;
    };
    static constexpr Rule kRules[] = {
        {w::MDM_KN_COMMAND, w::SUB_KN_DETECT_SOCKET, 0, Request::KeepAlive},
        {w::MDM_GP_LOGON, w::SUB_GP_LOGON_WECHAT, w::WeChatLogonRequest::kSize, Request::WeChat},
        {w::MDM_GP_LOGON, w::SUB_GP_LOGON_ACCOUNTS, w::AccountLogonRequest::kSize, Request::GuestLogon},
        {w::MDM_GP_LOGON, w::SUB_GP_REGISTER_GUEST, w::RegisterGuestRequest::kSize, Request::Register},
        {w::MDM_GP_USER, w::SUB_GP_PHONE_CODE, 0, Request::PhoneCode},
        {w::MDM_GP_USER, w::SUB_GP_PHONE_CODE_CHECK, w::PhoneCodeRequest::kSize, Request::PhoneCheck},
    };
    for (const Rule& r : kRules)
        if (r.m == m && r.s == s) {
            *lengthOk = length == r.length;
            return r.kind;
        }
    *lengthOk = false;
    return Request::Unknown;
}

// The host goes out twice, as a numeric IPv4 address and as text in the domain field. The user
// limit is the same for every server, as it comes from the options and not from the store.
w::GameServerRecord serverRecordOf(const store::GameServerRecord& s, std::uint32_t userLimit) {
    w::GameServerRecord r;
    r.sortId = s.sortId;
    r.kindId = s.kindId;
    r.serverId = s.serverId;
    r.port = s.port;
    r.serverAddr = w::addressOfIPv4(s.host);
    ::room::wire::setText(r.domain, s.host);
    r.onlineCount = s.onlineCount;
    r.values[w::kUserLimitValue] = userLimit;
    gbkField(r.name, s.name);
    return r;
}

w::GameKindRecord kindRecordOf(const store::GameKindRecord& k,
                               const std::vector<store::GameServerRecord>& servers) {
    w::GameKindRecord r;
    r.sortId = k.sortId;
    r.typeId = 1;
    r.kindId = k.kindId;
    // The totals come from the servers of this same listing, so a server too stale to be listed is
    // not counted either. Two servers of the kind with 12 and 30 players online add 42 to
    // onlineCount and 2 to serverCount.
    for (const auto& s : servers)
        if (s.kindId == k.kindId) {
            r.onlineCount += s.onlineCount;
            ++r.serverCount;
        }
    gbkField(r.name, k.name);
    gbkField(r.detail, k.description.empty() ? text::kKindDetail : k.description);
    r.enabled = 1;
    return r;
}

}  // namespace

// Empty generators are filled in here so that later calls need no check; clockMs has no such
// fallback, and calling it empty would throw. The transport and the store are held by reference
// and must outlive the service.
PlazaService::PlazaService(PlazaOptions options, PlazaTransport& transport, PlazaGateway& store)
    : options_(std::move(options)), net_(transport), store_(store) {
    if (!options_.newSecret) options_.newSecret = randomSecret;
    if (!options_.newGuestNumber) options_.newGuestNumber = randomNumber;
}

// A closing session counts as gone. Packets and store answers that arrive between drop() and
// onClose() therefore find nothing and are ignored.
PlazaService::Session* PlazaService::session(ConnId conn) {
    auto it = sessions_.find(conn);
    return it == sessions_.end() || it->second.closing ? nullptr : &it->second;
}

bool PlazaService::send(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd,
                        const std::vector<std::uint8_t>& body) {
    // An empty body goes out with length 0, and its data pointer may then be null.
    return net_.send(conn, mainCmd, subCmd, body.data(), body.size());
}

// Only marks the session and leaves the erasing to onClose(): tick() calls this while it walks the
// map, and callers still hold a reference to the session.
void PlazaService::drop(Session& s, const char* why) {
    PLAZA_INFO("conn %llu (%s): dropped: %s", id(s.conn), s.peer.c_str(), why);
    s.closing = true;
    net_.close(s.conn);
}

// The client closes on every final answer; the server does after the linger time.
void PlazaService::answered(Session& s) {
    // Leaving Fresh or Working also shuts the conversation: onPacket drops any further request
    // except a keep-alive, and a late store answer is ignored.
    s.stage = Stage::Answered;
    s.answeredAt = options_.clockMs();
}

void PlazaService::onOpen(ConnId conn, const std::string& peer) {
    Session s;
    s.conn = conn;
    s.peer = peer;
    s.openedAt = options_.clockMs();
    sessions_[conn] = std::move(s);
}

void PlazaService::onClose(ConnId conn) {
    // A store job may still be running for this connection. Its callback holds only the ConnId, so
    // it finds no session and does nothing.
    sessions_.erase(conn);
}

void PlazaService::tick() {
    const std::uint64_t now = options_.clockMs();
    for (auto& [conn, s] : sessions_) {
        if (s.closing) continue;
        // With the default of 30000 ms, a connection opened at 1000 is dropped by the first tick
        // at 31000 or later. Working sessions match neither test, since they wait for the store
        // and not for the client. The unsigned subtractions rely on a clock that does not run
        // backwards.
        if (s.stage == Stage::Fresh && now - s.openedAt >= options_.limits.logonWithinMs)
            drop(s, "no logon in time");
        else if (s.stage == Stage::Answered && now - s.answeredAt >= options_.limits.lingerMs)
            drop(s, "the client did not close after its answer");
    }
}

void PlazaService::onPacket(ConnId conn, std::uint16_t mainCmd, std::uint16_t subCmd,
                            const std::uint8_t* body, std::uint16_t length) {
    Session* s = session(conn);
    if (!s) return;
    // Counted before the packet is looked at, so keep-alives use up the allowance too: with the
    // default of 20, the 21st packet drops the connection.
    if (++s->packets > options_.limits.maxPackets) {
        drop(*s, "more packets than a conversation needs");
        return;
    }
    bool lengthOk = false;
    const Request kind = classify(mainCmd, subCmd, length, &lengthOk);
    if (kind == Request::Unknown) {
        PLAZA_INFO("conn %llu: unknown request %u/%u (%u bytes)", id(conn), mainCmd, subCmd, length);
        drop(*s, "unknown request");
        return;
    }
    if (!lengthOk) {
        PLAZA_INFO("conn %llu: request %u/%u with %u bytes", id(conn), mainCmd, subCmd, length);
        drop(*s, "body breaks its length rule");
        return;
    }
    // Comes before the stage test, so a keep-alive is allowed at any time. It changes nothing in
    // the session and does not put off the logon limit.
    if (kind == Request::KeepAlive) return;
    // The first request moves the session out of Fresh, so one conversation can start at most one
    // logon or registration.
    if (s->stage != Stage::Fresh) {
        drop(*s, "a second request on one conversation");
        return;
    }
    switch (kind) {
        case Request::WeChat:
            onWeChat(*s, body, length);
            break;
        case Request::GuestLogon:
            onGuestLogon(*s, body, length);
            break;
        case Request::Register:
            // The exact length rule has already been met when this byte is read.
            if (body[0] != 1) {
                drop(*s, "guest registration without its value");
                return;
            }
            onRegister(*s);
            break;
        case Request::PhoneCode:
        case Request::PhoneCheck:
            onPhone(*s);
            break;
        default:
            break;
    }
}

// --- Logons ---

void PlazaService::onWeChat(Session& s, const std::uint8_t* body, std::uint16_t length) {
    w::WeChatLogonRequest req;
    if (!w::decode(body, length, req)) return;
    std::string secret = ::room::wire::readTextField(req.secret.data(), req.secret.size());
    // Such a request cannot name a login, so the store is not asked. The client gets the same
    // answer as for a secret the store refuses.
    if (req.userId == 0 || secret.empty()) {
        rejectSecret(s);
        return;
    }
    s.stage = Stage::Working;
    Logon logon;
    logon.wechat = true;
    // The callback takes the id and not the session, because the session may be erased before the
    // store answers.
    const ConnId conn = s.conn;
    store_.checkLoginSecret(
        req.userId, std::move(secret),
        [this, conn, logon](store::Result<store::UserRecord> u) { loggedOn(conn, logon, std::move(u)); });
}

void PlazaService::onGuestLogon(Session& s, const std::uint8_t* body, std::uint16_t length) {
    w::AccountLogonRequest req;
    if (!w::decode(body, length, req)) return;
    if (!options_.guests) {
        refuse(s, 0, text::kGuestsClosed);
        return;
    }
    Logon logon;
    // The account arrives as GBK and is kept as UTF-8. The password needs no conversion, because
    // isDigest() lets only ASCII digits and letters through.
    logon.account =
        ::room::wire::gbkToUtf8(::room::wire::readTextField(req.account.data(), req.account.size()));
    logon.password = ::room::wire::readTextField(req.password.data(), req.password.size());
    // A malformed request gets the same text as a wrong password or an unknown account, but costs
    // no store job.
    if (logon.account.empty() || !isDigest(logon.password)) {
        refuse(s, 0, text::kBadGuest);
        return;
    }
    s.stage = Stage::Working;
    const ConnId conn = s.conn;
    store_.guestLogon(logon.account, logon.password, [this, conn, logon](store::Result<store::UserRecord> u) {
        loggedOn(conn, logon, std::move(u));
    });
}

void PlazaService::onRegister(Session& s) {
    if (!options_.guests) {
        refuse(s, 0, text::kGuestsClosed);
        return;
    }
    // Comes after the check for closed guest logons, so those refusals cost the address nothing.
    // The token is spent before the store is asked and is not given back if the registration
    // fails.
    if (!takeRegistration(addressOf(s.peer))) {
        PLAZA_INFO("conn %llu (%s): guest registration refused: too many from this address", id(s.conn),
                   s.peer.c_str());
        refuse(s, 0, text::kTooManyGuests);
        return;
    }
    s.stage = Stage::Working;
    // Three tries in all, paid for by the one token taken above.
    registerAttempt(s.conn, 3);
}

void PlazaService::registerAttempt(ConnId conn, int attemptsLeft) {
    Logon logon;
    // The remainder lies between 0 and 89999999, so the number has exactly eight digits, 10000000
    // to 99999999. A generator value of 4294967295 leaves 64967295 and gives 74967295.
    logon.account =
        std::string(text::kGuestPrefix) + std::to_string(10000000 + options_.newGuestNumber() % 90000000);
    logon.password = options_.newSecret();
    store::UserRecord profile;
    profile.nickname = logon.account;
    store_.registerGuest(logon.account, logon.password, profile,
                         [this, conn, logon, attemptsLeft](store::Result<store::UserRecord> u) {
                             // A name that is taken gets another number.
                             if (u.status() == StoreResult::Conflict && attemptsLeft > 1 && session(conn)) {
                                 // The count goes 3, 2, 1. A conflict on the last try falls
                                 // through to loggedOn(), which asks the player to try later. If
                                 // the client has gone, no further try is made, so no account is
                                 // created for nobody.
                                 registerAttempt(conn, attemptsLeft - 1);
                                 return;
                             }
                             loggedOn(conn, logon, std::move(u));
                         });
}

void PlazaService::onPhone(Session& s) {
    // Both phone requests get this one refusal. The store is not involved, so the session goes
    // from Fresh straight to Answered.
    send(s.conn, w::MDM_GP_USER, w::SUB_GP_VERIFY_FAILED,
         w::encode(w::VerificationText{::room::wire::utf8ToGbk(text::kNoPhoneVerification)}));
    answered(s);
}

void PlazaService::loggedOn(ConnId conn, Logon logon, store::Result<store::UserRecord> user) {
    Session* s = session(conn);
    if (!s || s->stage != Stage::Working) return;
    if (!user) {
        const StoreResult r = user.status();
        PLAZA_INFO("conn %llu (%s): %s logon refused: %s", id(conn), s->peer.c_str(),
                   logon.wechat ? "WeChat" : "guest", store::toString(r));
        // A store that failed says nothing about the credentials. A WeChat client is therefore
        // told to try later here, and is sent for a new code only when the store really refused
        // the secret.
        if (r == StoreResult::Error) {
            refuse(*s, logon.wechat ? w::kWeChatFailureCode : 0, text::kTryAgain);
        } else if (logon.wechat) {
            rejectSecret(*s);
        } else {
            refuse(*s, 0,
                   r == StoreResult::BadPassword || r == StoreResult::NotFound ? text::kBadGuest
                                                                               : text::kTryAgain);
        }
        return;
    }
    // Read first, because the next line moves the record out of the result. The session stays
    // Working during this second trip to the store, so a further request still drops it.
    const std::uint32_t userId = user->userId;
    store::UserRecord u = std::move(*user);
    store_.listing(userId, options_.limits.serverFreshSeconds, options_.switches,
                   [this, conn, logon, u](store::Result<PlazaListing> list) {
                       answer(conn, logon, u, std::move(list));
                   });
}

void PlazaService::answer(ConnId conn, const Logon& logon, const store::UserRecord& u,
                          store::Result<PlazaListing> list) {
    Session* s = session(conn);
    if (!s || s->stage != Stage::Working) return;
    // Nothing of the success has been sent yet, so a failed listing turns the whole logon into a
    // refusal and the client never sees half of one.
    if (!list) {
        PLAZA_WARN("conn %llu: the list for user %u was not read: %s", id(conn), u.userId,
                   list.error().c_str());
        refuse(*s, logon.wechat ? w::kWeChatFailureCode : 0, text::kTryAgain);
        return;
    }
    if (logon.wechat) {
        w::WeChatLogonSuccess ok;
        ok.userId = u.userId;
        ok.gameId = u.gameId;
        ok.gender = u.gender;
        ok.roomCards = u.roomCards;
        gbkField(ok.nickname, u.nickname);
        send(conn, w::MDM_GP_LOGON, w::SUB_GP_WECHAT_SUCCESS, w::encode(ok));
    } else {
        // The password goes back to the guest with the success. For a new guest this is how the
        // client learns the one that registerAttempt() made up.
        w::LogonSuccess ok;
        ok.userId = u.userId;
        ok.gameId = u.gameId;
        ok.faceId = u.faceId;
        ::room::wire::setText(ok.password, logon.password);
        // The client keeps the name it is shown as its account name.
        gbkField(ok.nickname, logon.account);
        send(conn, w::MDM_GP_LOGON, w::SUB_GP_LOGON_SUCCESS, w::encode(ok));
    }
    const PlazaSwitches& sw = list->switches;
    // A switch is told by the packet itself, which has no body: it is sent when the switch is on,
    // and nothing is sent when it is off.
    if (sw.payInApp) send(conn, w::MDM_GP_LOGON, w::SUB_GP_PAY_SWITCH, {});
    if (sw.featureSwitch) send(conn, w::MDM_GP_LOGON, w::SUB_GP_FEATURE_SWITCH, {});
    if (sw.voiceChat) send(conn, w::MDM_GP_LOGON, w::SUB_GP_VOICE_ENABLED, {});

    w::GameKindList kinds;
    for (const auto& k : list->kinds) kinds.kinds.push_back(kindRecordOf(k, list->servers));
    // All kinds go into one message, so those beyond its capacity are left out, unlike the servers
    // below. The min() keeps resize() from adding blank entries to a shorter list.
    kinds.kinds.resize(std::min(kinds.kinds.size(), w::GameKindList::kMaxEntries));
    send(conn, w::MDM_GP_SERVER_LIST, w::SUB_GP_LIST_KIND, w::encode(kinds));
    // As many servers per message as one packet holds.
    for (size_t i = 0; i < list->servers.size(); i += w::GameServerList::kMaxEntries) {
        // If a message held 10 servers, 23 would go out as 10, 10 and 3. With no servers the loop
        // sends no message at all.
        w::GameServerList part;
        for (size_t j = i; j < std::min(list->servers.size(), i + w::GameServerList::kMaxEntries); ++j)
            part.servers.push_back(serverRecordOf(list->servers[j], options_.serverUserLimit));
        send(conn, w::MDM_GP_SERVER_LIST, w::SUB_GP_LIST_SERVER, w::encode(part));
    }
    // After the servers, so that the client knows where his room is; before the list end, which
    // closes the conversation.
    if (list->seated) send(conn, w::MDM_GP_LOGON, w::SUB_GP_RETURN_TO_ROOM, {});
    send(conn, w::MDM_GP_SERVER_LIST, w::SUB_GP_LIST_FINISH, {});
    PLAZA_INFO("conn %llu (%s): user %u logged on (%s), %zu servers%s", id(conn), s->peer.c_str(), u.userId,
               logon.wechat ? "WeChat" : "guest", list->servers.size(),
               list->seated ? ", back to his room" : "");
    answered(*s);
}

void PlazaService::refuse(Session& s, std::uint32_t code, const char* utf8) {
    w::LogonFailure f;
    f.code = code;
    // Converted before it is cut, so that kMaxText limits the GBK bytes that go out and not the
    // UTF-8 ones.
    f.text = std::string(::room::wire::cutGbk(::room::wire::utf8ToGbk(utf8), w::LogonFailure::kMaxText));
    send(s.conn, w::MDM_GP_LOGON, w::SUB_GP_LOGON_FAILURE, w::encode(f));
    answered(s);
}

// The client asks WeChat for a new code; the logon-finished closes this conversation quietly.
void PlazaService::rejectSecret(Session& s) {
    send(s.conn, w::MDM_GP_LOGON, w::SUB_GP_WECHAT_REJECTED, {});
    send(s.conn, w::MDM_GP_LOGON, w::SUB_GP_LOGON_FINISH, {});
    answered(s);
}

// A token bucket per address, refilled only when the address comes back, so no timer is needed.
// Returns true and takes one token if the registration may go on.
bool PlazaService::takeRegistration(const std::string& peer) {
    const std::uint64_t now = options_.clockMs();
    const PlazaLimits& l = options_.limits;
    auto it = registrations_.find(peer);
    if (it == registrations_.end()) {
        // Keeps the table bounded. The search walks all entries, but only when a new address meets
        // a full table; it needs trackedAddresses to be at least 1, so that there is an entry to
        // erase.
        if (registrations_.size() >= l.trackedAddresses) {
            // Forget the address that registered longest ago.
            auto oldest =
                std::min_element(registrations_.begin(), registrations_.end(),
                                 [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
            registrations_.erase(oldest);
        }
        // A new address starts with a full bucket, so by default it may register five guests at
        // once.
        it = registrations_.emplace(peer, Bucket{l.registrationBurst, now}).first;
    }
    Bucket& b = it->second;
    // With the defaults, an empty bucket visited after 90 seconds gains 90000 / 60000 = 1.5
    // tokens; one registration leaves 0.5. An interval of 0 means no refill and avoids the
    // division, and the test on the clock keeps the unsigned difference from wrapping.
    if (l.registrationEveryMs > 0 && now > b.last)
        b.tokens = std::min(l.registrationBurst, b.tokens + static_cast<double>(now - b.last) /
                                                                static_cast<double>(l.registrationEveryMs));
    // Moved on even when the request is refused, because the time up to now is already in the
    // tokens and must not count twice. Fractions are kept: from empty, a try after 30 seconds
    // finds 0.5 and fails, and another 30 seconds later finds 1.0 and passes.
    b.last = now;
    if (b.tokens < 1.0) return false;
    b.tokens -= 1.0;
    return true;
}

}  // namespace server::plaza
