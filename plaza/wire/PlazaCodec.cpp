// The encoders and decoders of the plaza records. Fixed layouts are written once (WireLayout.h)
// and drive both directions; the variable records are written out by hand below them.

#include <algorithm>
#include <charconv>

#include "plaza/wire/PlazaRecords.h"
#include "room/wire/WireLayout.h"

namespace room::wire::layout {

using namespace ::plaza::wire;

// Turns plaza packet bodies into records and back. The layouts name a record's fields in wire
// order; the fixed codecs rest on them, and the codecs for text and lists are written by hand. The
// hand-written decoders check the length, fill a local value and hand it over last, so a refused
// body changes nothing. The encoders append to the vector they are given.
WIRE_LAYOUT(WeChatLogonRequest, r.userId, r.secret, r.byte37, r.reserved38)
WIRE_LAYOUT(AccountLogonRequest, r.version, r.reserved4, r.account, r.password, r.byte102, r.reserved103)
WIRE_LAYOUT(RegisterGuestRequest, r.value)
WIRE_LAYOUT(PhoneCodeRequest, r.code)
// The fixed head of the logon success; the site id follows it.
WIRE_LAYOUT(LogonSuccess, r.userId, r.gameId, r.faceId, r.memberLevel, r.unused11, r.gold, r.unused16,
            r.insureGold, r.shell, r.password, r.nickname)
WIRE_LAYOUT(WeChatLogonSuccess, r.userId, r.gameId, r.gender, r.unused9, r.roomCards, r.nickname)
WIRE_LAYOUT(GameKindRecord, r.sortId, r.typeId, r.kindId, r.reserved6, r.onlineCount, r.serverCount, r.name,
            r.detail, r.unused80, r.enabled, r.value82)
WIRE_LAYOUT(GameServerRecord, r.sortId, r.kindId, r.serverId, r.stationId, r.port, r.reserved10, r.serverAddr,
            r.domain, r.onlineCount, r.values, r.name)

}  // namespace room::wire::layout

namespace plaza::wire {

namespace layout = ::room::wire::layout;
using ::room::wire::clipText;
using ::room::wire::readTextField;
using ::room::wire::setText;
using ::room::wire::WireReader;
using ::room::wire::WireWriter;

// LogonSuccess has a layout above but no line here: its site id has no fixed length, so its codec
// is written by hand around that layout.
WIRE_FIXED_CODEC(WeChatLogonRequest)
WIRE_FIXED_CODEC(AccountLogonRequest)
WIRE_FIXED_CODEC(RegisterGuestRequest)
WIRE_FIXED_CODEC(PhoneCodeRequest)
WIRE_FIXED_CODEC(WeChatLogonSuccess)
WIRE_FIXED_CODEC(GameKindRecord)
WIRE_FIXED_CODEC(GameServerRecord)

// ---- Builders ---------------------------------------------------------------------------------

WeChatLogonRequest makeWeChatLogon(uint32_t userId, std::string_view secret) {
    WeChatLogonRequest r;
    r.userId = userId;
    setText(r.secret, secret);
    return r;
}

// Version and byte102 keep the record's defaults. The account must already be GBK, since nothing
// here converts it.
AccountLogonRequest makeAccountLogon(std::string_view accountGbk, std::string_view digest) {
    AccountLogonRequest r;
    setText(r.account, accountGbk);
    setText(r.password, digest);
    return r;
}

PhoneCodeRequest makePhoneCode(std::string_view code) {
    PhoneCodeRequest r;
    setText(r.code, code);
    return r;
}

// ---- Variable records -------------------------------------------------------------------------

// Logon success: the head, then the site id up to its zero (or the end of the body).
bool decode(const uint8_t* body, size_t len, LogonSuccess& out) {
    if (body == nullptr || len < LogonSuccess::kHeadSize) return false;
    // The reader is given the head alone, so a layout that grew past 93 bytes would be refused
    // below instead of running into the site id.
    WireReader rd(body, LogonSuccess::kHeadSize);
    LogonSuccess v;
    layout::Layout<LogonSuccess>::visit(rd, v);
    // (The head's size is checked here: a record with a string cannot be measured at compile time.)
    if (!rd.ok() || rd.pos() != LogonSuccess::kHeadSize) return false;
    v.siteId = readTextField(body + LogonSuccess::kHeadSize, len - LogonSuccess::kHeadSize);
    if (v.siteId.size() > LogonSuccess::kMaxSite) v.siteId.resize(LogonSuccess::kMaxSite);
    out = std::move(v);
    return true;
}

void encode(const LogonSuccess& in, std::vector<uint8_t>& out) {
    layout::encodeFixed(in, out);
    // Cut to the same limit as in decode. The zero follows even an empty site id, so the shortest
    // body written is 94 bytes.
    const std::string_view site = clipText(in.siteId, LogonSuccess::kMaxSite);
    WireWriter w(out);
    w.bytes(reinterpret_cast<const uint8_t*>(site.data()), site.size());
    w.u8(0);
}

// Logon failure: the code, then text to the end of the body whose last byte is taken as zero.
bool decode(const uint8_t* body, size_t len, LogonFailure& out) {
    if (body == nullptr || len < LogonFailure::kMinSize) return false;
    WireReader rd(body, len);
    const uint32_t code = rd.u32();
    if (!rd.ok()) return false;
    std::string text;
    if (len > LogonFailure::kMinSize) {
        // The code and the last byte stay out of the text, whatever that byte holds: a body of 10
        // bytes offers 5 to the text field, one of 5 bytes offers none.
        text = readTextField(body + 4, len - 4 - 1);
        if (text.size() > LogonFailure::kMaxText) text.resize(LogonFailure::kMaxText);
    }
    out.code = code;
    out.text = std::move(text);
    return true;
}

void encode(const LogonFailure& in, std::vector<uint8_t>& out) {
    const std::string_view t = clipText(in.text, LogonFailure::kMaxText);
    WireWriter w(out);
    w.u32(in.code);
    w.bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    w.u8(0);
}

bool decode(const uint8_t* body, size_t len, PhoneBound& out) {
    // An empty body is accepted even with a null pointer and gives an empty number.
    if (len != 0 && body == nullptr) return false;
    std::string phone = readTextField(body, len);
    if (phone.size() > PhoneBound::kMaxText) phone.resize(PhoneBound::kMaxText);
    out.phone = std::move(phone);
    return true;
}

void encode(const PhoneBound& in, std::vector<uint8_t>& out) {
    const std::string_view t = clipText(in.phone, PhoneBound::kMaxText);
    WireWriter w(out);
    w.bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    w.u8(0);
}

namespace {

template <class Record>
bool decodeList(const uint8_t* body, size_t len, std::vector<Record>& out) {
    if (!isWholeList(len, Record::kSize)) return false;
    if (len != 0 && body == nullptr) return false;
    // Entries are decoded into a vector of their own, so one refused entry leaves the caller's
    // list as it was. An empty body is a valid list and empties the caller's.
    std::vector<Record> records(len / Record::kSize);
    for (size_t i = 0; i < records.size(); ++i)
        if (!decode(body + i * Record::kSize, Record::kSize, records[i])) return false;
    out = std::move(records);
    return true;
}

template <class Record>
void encodeList(const std::vector<Record>& in, size_t maxEntries, std::vector<uint8_t>& out) {
    // Entries past the limit are dropped without a signal, to keep the body within kMaxBodySize:
    // 8176 / 84 allows 97 kinds, 8176 / 208 allows 39 servers.
    const size_t n = std::min(in.size(), maxEntries);
    for (size_t i = 0; i < n; ++i) encode(in[i], out);
}

}  // namespace

bool decode(const uint8_t* body, size_t len, GameKindList& out) {
    return decodeList(body, len, out.kinds);
}
void encode(const GameKindList& in, std::vector<uint8_t>& out) {
    encodeList(in.kinds, GameKindList::kMaxEntries, out);
}
bool decode(const uint8_t* body, size_t len, GameServerList& out) {
    return decodeList(body, len, out.servers);
}
void encode(const GameServerList& in, std::vector<uint8_t>& out) {
    encodeList(in.servers, GameServerList::kMaxEntries, out);
}

// Verification text: whole 128-byte blocks; the text ends at its first zero.
bool decode(const uint8_t* body, size_t len, VerificationText& out) {
    if (!isWholeList(len, VerificationText::kBlock)) return false;
    if (len != 0 && body == nullptr) return false;
    std::string text = readTextField(body, len);
    if (text.size() > VerificationText::kMaxText) text.resize(VerificationText::kMaxText);
    out.text = std::move(text);
    return true;
}

void encode(const VerificationText& in, std::vector<uint8_t>& out) {
    const std::string_view t = clipText(in.text, VerificationText::kMaxText);
    // Text and its zero, padded to whole blocks.
    const size_t blocks = t.size() / VerificationText::kBlock + 1;
    // The extra block leaves room for the zero when the text fills its blocks: 127 bytes give one
    // block with one zero, 128 bytes give two blocks with 128 zeros.
    WireWriter w(out);
    w.bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    w.zeros(blocks * VerificationText::kBlock - t.size());
}

uint32_t addressOfIPv4(std::string_view text) {
    uint32_t addr = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 4; ++i) {
        unsigned v = 0;
        const auto [next, ec] = std::from_chars(p, end, v);
        // The digit count is checked apart from the value because from_chars accepts leading
        // zeros: "0001" has the value 1 but is refused.
        if (ec != std::errc() || next == p || next - p > 3 || v > 255) return 0;
        addr |= static_cast<uint32_t>(v) << (8 * i);
        p = next;
        if (i < 3) {
            if (p == end || *p != '.') return 0;
            ++p;
        }
    }
    return p == end ? addr : 0;
}

}  // namespace plaza::wire
