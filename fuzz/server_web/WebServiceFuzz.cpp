/*
 * Drives a WebService in process with requests built from the fuzz input, and aborts when an
 * answer or a stored card balance breaks a rule. The template store is prepared once per process;
 * each input then works on a fresh copy through its own World, whose clock moves only when a step
 * says so. One byte picks the action of a step, the action's builder takes its fields from Reader,
 * and send passes the request to the service and checks the answer. Along the way send remembers
 * the latest login secret, user and order, so later steps can build on earlier ones. Balances are
 * read from the store itself, not from answers.
 */
#include "fuzz/server_web/WebServiceFuzz.h"

#include <rapidjson/document.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/store/Store.h"
#include "server/web/DevWeChat.h"
#include "server/web/FileStore.h"
#include "server/web/OperationHandlers.h"
#include "server/web/Operations.h"
#include "server/web/StorePool.h"
#include "server/web/WebLog.h"
#include "server/web/WebService.h"
#include "server/web/WebSettings.h"
#include "web/wire/SoapEnvelope.h"

namespace server::web {

namespace {

// Aborting makes a broken rule look like a crash to the fuzzer. Since it never returns, code after
// a check may rely on the checked condition.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "web service fuzz: %s\n", what);
    std::abort();
}

constexpr std::uint32_t kFirstUser = 51001;
constexpr int kUsers = 4;
constexpr int kStartCards = 7;
// Both the template's store and each World's clock start here, so an input sees the same times on
// every run.
constexpr std::int64_t kStart = 1750000000;

// One rule for creating the users and for building requests, so a picked user can be given his
// matching password: 51002 has "pw-51002".
std::string passwordOf(std::uint32_t user) {
    return "pw-" + std::to_string(user);
}

// What every input starts from: a store file prepared once, copied for each input.
struct Template {
    // Holds the template file and the "run" directory that each input recreates.
    std::string dir;
    std::string storeFile;
    std::string gameNumber;
    std::uint32_t roomNumber = 0;
    std::string shareCode;
};

// Stores four users, a room and a finished match of two rounds, so lookups by game number, room
// number or share code have something to find. Returns false at the first step that fails. The
// store handle is local, so it is gone before any input copies the file.
bool prepare(Template* t) {
    // MJ_FUZZ_LOG=1 shows what the service did with an input.
    net::server::setServerLogLevel(std::getenv("MJ_FUZZ_LOG") ? LogLevel::Debug : LogLevel::Error);
    // A memory file system when there is one: every input copies the store and writes files.
    char shm[] = "/dev/shm/mj-webfuzz-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so these must be writable arrays, not pointers
    // to literals.
    char tmp[] = "/tmp/mj-webfuzz-XXXXXX";
    char* tmpl = access("/dev/shm", W_OK) == 0 ? shm : tmp;
    if (!mkdtemp(tmpl)) return false;
    t->dir = tmpl;
    // Static because the exit handler must be a plain function pointer: its lambda can capture
    // nothing, t included.
    static std::string removeAtExit;
    removeAtExit = t->dir;
    // Registered after the string was constructed, so it runs before the string is destroyed. An
    // abort skips exit handlers, which leaves the directory behind after a failed check.
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(removeAtExit, ec);
    });
    t->storeFile = t->dir + "/template.sqlite";
    std::string error;
    store::OpenOptions o;
    o.now = [] { return kStart; };
    auto db = store::Store::open(t->storeFile, o, &error);
    if (!db) return false;
    std::array<std::uint32_t, 4> players{};
    for (int i = 0; i < kUsers; ++i) {
        store::UserRecord u;
        u.userId = kFirstUser + static_cast<std::uint32_t>(i);
        u.gameId = 600000 + u.userId;
        u.nickname = "player" + std::to_string(i);
        u.roomCards = kStartCards;
        if (db->createUser(u, passwordOf(u.userId), 1) != store::StoreResult::Ok) return false;
        players[static_cast<size_t>(i)] = u.userId;
    }
    const store::RoomRule rule{4, 1, 0, 2, 3, 5};
    // The number source is a constant, so it brings no variation between runs. The code below
    // reads the number back from the room instead of assuming it.
    auto room = db->createRoom(players[0], 1, rule, 0, [] { return 424242u; });
    if (!room) return false;
    store::MatchRecord m;
    m.roomId = room->roomId;
    m.roomNumber = room->number;
    m.gameNumber = std::to_string(room->number) + "-" + std::to_string(room->roomId);
    m.ownerId = players[0];
    m.rule = rule;
    for (int c = 0; c < 4; ++c) m.players[static_cast<size_t>(c)] = {players[static_cast<size_t>(c)], "p", {}};
    auto matchId = db->beginMatch(m);
    if (!matchId) return false;
    m.matchId = *matchId;
    std::int64_t firstRound = 0;
    // Round 1 is won by chair 1; round 2 is stored as aborted, with 0xFFFF in place of a winning
    // chair and no scores.
    for (int round = 1; round <= 2; ++round) {
        store::RoundRecord r;
        r.matchId = m.matchId;
        r.roundNo = round;
        r.winner = round == 1 ? 1 : 0xFFFF;
        r.ciTile = 0x25;
        r.handText =
            "0,01,02,03,04,05,06,07,08,09,11,12,13,14,1,15,16,17,18,19,21,22,23,24,25,26,27,28,"
            "2,29,31,32,33,34,35,36,37,01,02,03,04,05,3,06,07,08,09,11,12,13,14,15,16,17,18,19,";
        r.playRecord = round == 1 ? "0,S21,0,O21,1,S22,1,H22," : "0,S21,M";
        r.aborted = round == 2;
        for (int c = 0; c < 4; ++c) {
            r.players[static_cast<size_t>(c)].userId = players[static_cast<size_t>(c)];
            // In round 1 chair 1 gets 6 and the other three get -2 each, so the scores add up to
            // zero.
            r.players[static_cast<size_t>(c)].score = round == 1 ? (c == 1 ? 6 : -2) : 0;
        }
        auto id = db->saveRound(r);
        if (!id) return false;
        if (round == 1) firstRound = *id;
    }
    // Counts round 1 alone, as round 2 was aborted.
    m.handsPlayed = 1;
    m.endReason = store::kAllHandsPlayed;
    if (db->finishMatch(m) != store::StoreResult::Ok) return false;
    auto code = db->shareCodeForRound(firstRound, players[0]);
    if (!code) return false;
    t->gameNumber = m.gameNumber;
    t->roomNumber = m.roomNumber;
    t->shareCode = *code;
    return true;
}

// The first call prepares the store and later calls return the same object. A failed preparation
// aborts, so callers need not check for one.
const Template& base() {
    static const Template t = [] {
        Template x;
        if (!prepare(&x)) fail("cannot prepare the store");
        return x;
    }();
    return t;
}

// The input, read front to back; past its end every read gives zeros and empty texts.
class Reader {
  public:
    // Keeps pointers into the caller's buffer without copying it, so the buffer must outlive the
    // Reader.
    Reader(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
    bool done() const { return p_ >= end_; }
    std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
    // Lowest byte first: 01 02 00 00 gives 513.
    std::uint32_t u32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return v;
    }
    // A length byte (255: two more bytes of length follow) and that many bytes.
    std::string text() {
        std::size_t n = byte();
        if (n == 255) n = byte() | (static_cast<std::size_t>(byte()) << 8);
        // Cut to what is left, so p_ never passes end_: a length of 200 with three bytes remaining
        // gives a text of three.
        n = std::min<std::size_t>(n, static_cast<std::size_t>(end_ - p_));
        std::string s(reinterpret_cast<const char*>(p_), n);
        p_ += n;
        return s;
    }

  private:
    const std::uint8_t* p_;
    const std::uint8_t* end_;
};

// Member order matters: members are destroyed in reverse, so the service goes before the files and
// the pool it was built on.
struct World {
    WebSettings settings;
    std::unique_ptr<StorePool> pool;
    std::unique_ptr<FileStore> files;
    std::unique_ptr<WebService> service;
    std::int64_t clock = kStart;
    std::string lastOrder;   // the prepay id of the latest WeChat order
    std::string lastSecret;  // the login secret of the latest WeChat sign-in
    std::uint32_t lastUser = 0;
};

// Remainders 0 to 3 give a seeded user, 4 to 6 an id the template did not create, and 7 gives
// zero. So 9 gives 51002, 12 gives 90012 and 15 gives 0.
std::uint32_t userPick(std::uint8_t b) {
    return b % 8 < kUsers ? kFirstUser + b % 8 : (b % 8 == 7 ? 0 : 90000 + b);
}

// Reads 0 for an unknown user. The lease is local, so none is still held when the service handles
// the next request.
int cardsOf(World& w, std::uint32_t user) {
    auto lease = w.pool->take();
    auto u = lease->findUser(user);
    return u ? u->roomCards : 0;
}

// Covers the four seeded users only; index 1 is user 51002.
std::array<int, kUsers> allCards(World& w) {
    std::array<int, kUsers> c{};
    for (int i = 0; i < kUsers; ++i) c[static_cast<size_t>(i)] = cardsOf(w, kFirstUser + static_cast<std::uint32_t>(i));
    return c;
}

// The client's reading of an answer: four first child elements down, the first child's text.
bool resultOf(const std::string& xml, std::string* out) {
    // Whitespace is preserved so that a text made of spaces comes back as it was written.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) return false;
    const tinyxml2::XMLElement* e = doc.FirstChildElement();
    // The root counts as the first level, so three more steps reach the fourth. Element names are
    // not looked at, only positions.
    for (int i = 0; i < 3 && e; ++i) e = e->FirstChildElement();
    if (!e) return false;
    // An element without text is still a valid reading: the result is empty and the return is
    // true.
    const tinyxml2::XMLNode* t = e->FirstChild();
    *out = t && t->ToText() ? t->Value() : "";
    return true;
}

// Every request goes through here, so a rule added here holds for all actions. A refusal with
// another status is acceptable; 503 is not, because it is taken to mean the store failed.
HttpAnswer send(World& w, const HttpRequest& r) {
    HttpAnswer a = w.service->handle(r);
    if (a.status < 200 || a.status > 599) fail("a status outside 200..599");
    if (a.contentType.empty()) fail("an answer without a content type");
    if (a.status == 503) fail("the store failed");
    if (r.path == kServicePath && a.status == 200) {
        std::string result;
        if (!resultOf(a.body, &result)) fail("a SOAP answer that is not an envelope");
        rapidjson::Document doc;
        doc.Parse(result.data(), result.size());
        if (doc.HasParseError() || !doc.IsObject()) fail("a SOAP result that is not a JSON object");
        auto code = doc.FindMember("Retcode");
        if (code == doc.MemberEnd() || !code->value.IsInt()) fail("a SOAP result without an integer Retcode");
        // Other codes are ordinary outcomes for fuzzed parameters; -1 is read as the store call
        // itself failing.
        if (code->value.GetInt() == -1) fail("an operation's store call failed");
        auto pw = doc.FindMember("Password");
        auto id = doc.FindMember("UserID");
        // Both fields must be present with the right types, so the remembered secret and user
        // always come from the same answer.
        if (pw != doc.MemberEnd() && pw->value.IsString() && id != doc.MemberEnd() && id->value.IsUint()) {
            w.lastSecret = pw->value.GetString();
            w.lastUser = id->value.GetUint();
        }
        auto order = doc.FindMember("Prepay_id");
        if (order != doc.MemberEnd() && order->value.IsString()) w.lastOrder = order->value.GetString();
    }
    return a;
}

// A parameter value: from the input, or something the store knows.
std::string value(World& w, Reader& in) {
    // Remainder 0 falls to the default and takes raw text, so an exhausted input yields an empty
    // value. The remembered secret is empty, and the remembered user 0, until an answer has
    // supplied them.
    const std::uint8_t source = in.byte();
    const Template& t = base();
    switch (source % 12) {
        case 1: return std::to_string(userPick(in.byte()));
        case 2: return passwordOf(userPick(in.byte()));
        case 3: return w.lastSecret;
        case 4: return std::to_string(w.lastUser);
        case 5: return t.gameNumber;
        case 6: return std::to_string(t.roomNumber);
        case 7: return std::to_string(1 + in.byte() % 3);
        case 8: return t.shareCode;
        case 9: return ops::invitationCode(userPick(in.byte()));
        case 10: {
            store::WeChatProfile p;
            p.openId = in.text();
            p.nickname = in.text();
            p.gender = static_cast<std::uint8_t>(1 + in.byte() % 2);
            // Up to 255 seconds before the World's clock, never after it.
            const std::int64_t issued = w.clock - in.byte();
            // Made with the key from the settings the service was given, so the input can vary the
            // profile without having to guess a key.
            return makeDevCode(p, issued, "nonce" + std::to_string(in.u32()), w.settings.wechatDevKey);
        }
        case 11: return std::to_string(static_cast<int>(in.byte()) * (in.byte() % 2 ? 1 : -1));
        default: return in.text();
    }
}

// Builds a well-formed call with the configured header credentials, so the input's bytes go into
// varying parameters rather than into getting an envelope right; rawRequest covers arbitrary
// bodies.
void soapOperation(World& w, Reader& in) {
    const auto& all = operations();
    const Operation& op = all[in.byte() % all.size()];
    webwire::ParamList params;
    for (std::string_view name : op.params) {
        const std::uint8_t shape = in.byte();
        // Remainder 15 drops the parameter and reads no value for it; 14 sends the value under the
        // name "extra". So 31 drops it and 30 renames it.
        if (shape % 16 == 15) continue;  // left out
        params.push_back({{std::string(shape % 16 == 14 ? "extra" : name), value(w, in)}});
    }
    const std::string ns = w.settings.soapNamespace;
    const webwire::ParamList head = {{{std::string(webwire::kHeaderUserName), w.settings.headerUser}},
                                     {{std::string(webwire::kHeaderPassword), w.settings.headerPassword}}};
    const std::string body = webwire::soapMessage(webwire::customSoapHead(head, ns), params, op.method, ns);
    // One remainder in four puts GetBindMode in the action whatever the body calls, so the two can
    // disagree.
    const std::string action = webwire::soapAction(ns, in.byte() % 4 == 3 ? "GetBindMode" : op.method);
    HttpRequest r;
    r.method = "POST";
    r.path = kServicePath;
    r.contentType = "text/xml; charset=utf-8";
    r.haveSoapAction = true;
    r.soapAction = action;
    r.body = body;
    r.peer = "127.0.0.1";
    send(w, r);
}

void rawRequest(World& w, Reader& in) {
    static const char* const kMethods[] = {"GET", "POST", "PUT", "DELETE"};
    static const char* const kPaths[] = {kServicePath, "/pay/notify", kAlipayNotifyPath, "/avatar/", "/voice/", "/"};
    static const char* const kTypes[] = {"text/xml; charset=utf-8", "application/json", "image/jpeg",
                                         "image/png", "audio/wav", "audio/amr"};
    const std::uint8_t m = in.byte(), p = in.byte(), c = in.byte(), h = in.byte();
    // Remainders 0 to 2 use a fixed path as it stands, 3 to 5 append input text to one, and 6 and
    // 7 use the text alone. So 11 gives "/avatar/" plus text.
    std::string path = p % 8 < 6 ? kPaths[p % 8] : "";
    if (p % 8 >= 3) path += in.text();
    const std::string type = c % 8 < 6 ? kTypes[c % 8] : in.text();
    // Bit 1 of h also sets haveSoapAction below, so an empty action that was sent differs from
    // none. Bit 2 sends the picked user's id and bit 4 his matching password; otherwise each comes
    // from the input.
    const std::string action = h & 1 ? in.text() : std::string();
    const std::uint32_t user = userPick(in.byte());
    const std::string userText = h & 2 ? std::to_string(user) : in.text();
    const std::string password = h & 4 ? passwordOf(user) : in.text();
    const std::string body = in.text();
    HttpRequest r;
    r.method = kMethods[m % 4];
    r.path = path;
    r.contentType = type;
    r.haveSoapAction = h & 1;
    r.soapAction = action;
    r.body = body;
    r.userHeader = userText;
    r.passwordHeader = password;
    r.peer = "127.0.0.1";
    send(w, r);
}

// Escapes quotes, backslashes and control characters, so input text cannot end its JSON string
// early. Bytes from 0x80 up pass unchanged, so the body need not be valid UTF-8.
std::string jsonText(const std::string& s) {
    std::string out = "\"";
    for (unsigned char ch : s) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            // An escape takes six characters and the terminator, which fits in eight.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", ch);
            out += buf;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

// A payment stand-in's confirmation or an Alipay notification, signed right or wrong.
void payment(World& w, Reader& in, bool alipay) {
    const std::uint8_t flags = in.byte();
    const bool signRight = flags & 1;
    std::string body;
    if (!alipay) {
        // Empty until some earlier step has obtained an order.
        const std::string id = flags & 2 ? w.lastOrder : in.text();
        // Whole hundreds unless bit 4 is set: a byte of 3 gives 300, and the extra byte can add up
        // to 255.
        const std::int64_t fee = static_cast<std::int64_t>(in.byte()) * 100 + (flags & 4 ? in.byte() : 0);
        // Signed over the same id and fee that go into the body; a wrong signature is whatever
        // text the input holds.
        const std::string sign = signRight ? paymentSignature(w.settings.paymentKey, id, fee) : in.text();
        body = "{\"prepay_id\":" + jsonText(id) + ",\"total_fee\":" + std::to_string(fee) +
               ",\"sign\":" + jsonText(sign) + "}";
    } else {
        const std::string trade = in.text();
        const std::int64_t amount = in.byte();
        const std::uint32_t user = userPick(in.byte());
        const std::string subject =
            flags & 2 ? "购买" + std::to_string(in.byte()) + " 张" : in.text();
        const std::string sign =
            signRight ? alipaySignature(w.settings.paymentKey, trade, amount, user, subject) : in.text();
        body = "{\"out_trade_no\":" + jsonText(trade) + ",\"total_amount\":" + std::to_string(amount) +
               ",\"user_id\":" + std::to_string(user) + ",\"subject\":" + jsonText(subject) +
               ",\"sign\":" + jsonText(sign) + "}";
    }
    // Taken just before the request, so a difference afterwards can only come from this one
    // payment.
    const auto before = allCards(w);
    HttpRequest r;
    r.method = "POST";
    r.path = alipay ? kAlipayNotifyPath : "/pay/notify";
    r.contentType = "application/json";
    r.body = body;
    r.peer = "127.0.0.1";
    send(w, r);
    if (!signRight && allCards(w) != before) fail("cards added on a payment signed wrong");
}

// The flag bits are 1 avatar or voice, 2 PUT or GET, 4 a path of the usual shape, 8 the second
// media type, 16 a leading file signature and 32 the right password. So 51 is a PUT of a JPEG
// avatar with signature and password, under a path from the input.
void file(World& w, Reader& in) {
    const std::uint8_t flags = in.byte();
    const bool avatar = flags & 1;
    const bool put = flags & 2;
    const std::uint32_t user = userPick(in.byte());
    std::string path;
    std::string type;
    std::string body;
    if (avatar) {
        // The directory is the user id divided by 10000: user 51002 goes under "/avatar/5/".
        path = flags & 4 ? "/avatar/" + std::to_string(user / 10000) + "/" + std::to_string(user) + "-" +
                               std::to_string(in.byte()) + ".jpg"
                         : "/avatar/" + in.text();
        type = flags & 8 ? "image/png" : "image/jpeg";
        if (flags & 16) body = flags & 8 ? std::string("\x89PNG\r\n\x1a\n", 8) : std::string("\xFF\xD8\xFF", 3);
    } else {
        path = flags & 4 ? "/voice/v" + std::to_string(in.byte()) + (flags & 8 ? ".amr" : ".wav")
                         : "/voice/" + in.text();
        type = flags & 8 ? "audio/amr" : "audio/wav";
        // The explicit length of 12 is needed because a string built from the bare literal would
        // stop at the first zero byte, after "RIFF".
        if (flags & 16) body = flags & 8 ? std::string("#!AMR\n") : std::string("RIFF\0\0\0\0WAVE", 12);
    }
    body += in.text();
    const std::string userText = std::to_string(user);
    const std::string password = flags & 32 ? passwordOf(user) : in.text();
    HttpRequest r;
    r.method = put ? "PUT" : "GET";
    r.path = path;
    r.contentType = type;
    r.body = body;
    r.userHeader = userText;
    r.passwordHeader = password;
    r.peer = "127.0.0.1";
    send(w, r);
}

}  // namespace

int webServiceFuzzOne(const std::uint8_t* data, std::size_t size) {
    const Template& t = base();
    const std::string dir = t.dir + "/run";
    std::error_code ec;
    // Clears what the previous input left, so a result depends on the current input alone.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    std::filesystem::copy_file(t.storeFile, dir + "/store.sqlite", ec);
    // Each call overwrites ec, so this tests the copy; a directory that could not be created makes
    // the copy fail too.
    if (ec) fail("cannot copy the store");

    World w;
    w.settings.storePath = dir + "/store.sqlite";
    w.settings.fileDir = dir + "/files";
    // Small limits that short inputs can reach; the voice store holds four recordings of the
    // largest size, 4 times 4096.
    w.settings.maxAvatarBytes = 4096;
    w.settings.maxVoiceBytes = 4096;
    w.settings.maxVoiceStoreBytes = 16384;
    // Holds the address of w.clock, so service and store see each clock step at once. The World
    // must therefore stay where it is, neither moved nor copied.
    w.settings.now = [clock = &w.clock] { return *clock; };
    store::OpenOptions o;
    o.now = w.settings.now;
    std::string error;
    w.pool = StorePool::open(w.settings.storePath, 1, o, &error);
    if (!w.pool) fail("cannot open the store");
    // Taken from the same settings the service gets, so both work with the same limits.
    FileLimits limits;
    limits.maxAvatarBytes = w.settings.maxAvatarBytes;
    limits.maxVoiceBytes = w.settings.maxVoiceBytes;
    limits.maxVoiceStoreBytes = w.settings.maxVoiceStoreBytes;
    limits.voiceKeepSeconds = w.settings.voiceKeepSeconds;
    w.files = std::make_unique<FileStore>(w.settings.fileDir, limits);
    w.service = std::make_unique<WebService>(w.settings, *w.pool, *w.files);

    Reader in(data, size);
    // Each step reads at least one byte. If the input ends inside an action, its remaining fields
    // read as zeros and empty texts and the request is still sent.
    for (int step = 0; step < 64 && !in.done(); ++step) {
        switch (in.byte() % 7) {
            case 0: rawRequest(w, in); break;
            case 1:
            case 2: soapOperation(w, in); break;
            case 3: payment(w, in, false); break;
            case 4: payment(w, in, true); break;
            case 5: file(w, in); break;
            // Time only moves forward, by at most 255 * 255 minutes, about 45 days, in one step.
            default: w.clock += static_cast<std::int64_t>(in.byte()) * in.byte() * 60; break;
        }
        // Checked after every step, whatever its action, so a failure points at the step that
        // caused it.
        for (int c : allCards(w))
            if (c < 0) fail("room cards below zero");
    }
    return 0;
}

}  // namespace server::web
