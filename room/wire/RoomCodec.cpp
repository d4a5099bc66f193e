// The encoders and decoders of every room wire record.
//
// A fixed record's layout is written once, as the ordered list of its fields (Layout<T> below); the
// same list drives the decoder (WireReader), the encoder (WireWriter) and a compile-time size check
// (SizeCounter), so the two directions cannot drift apart. Variable-length records are written out
// by hand at the end.

#include <algorithm>
#include <type_traits>
#include <utility>

#include "room/wire/RoomMessages.h"
#include "room/wire/RoomRequests.h"
#include "room/wire/WireCodec.h"
#include "room/wire/WireText.h"

namespace room::wire {
namespace {

// Counts the bytes a layout covers, at compile time.
struct SizeCounter {
    size_t n = 0;
    template <class T>
    constexpr void scalar(T) {
        n += sizeof(T);
    }
    template <size_t N>
    constexpr void bytes(const std::array<uint8_t, N>&) {
        n += N;
    }
};

template <class T>
struct IsStdArray : std::false_type {};
template <class E, size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};

template <class T>
struct Layout;  // one specialisation per fixed record

template <class IO, class F>
constexpr void field(IO& io, F& f) {
    using V = std::remove_const_t<F>;
    if constexpr (std::is_integral_v<V>) {
        io.scalar(f);
    } else if constexpr (IsStdArray<V>::value) {
        if constexpr (std::is_same_v<typename V::value_type, uint8_t>) {
            io.bytes(f);
        } else {
            for (auto& e : f) field(io, e);
        }
    } else {
        Layout<V>::visit(io, f);
    }
}

template <class IO, class... F>
constexpr void fields(IO& io, F&... f) {
    (field(io, f), ...);
}

// LAYOUT(T, r.a, r.b, ...): the fields of T in wire order; `r` is the record (const when encoding).
#define LAYOUT(T, ...)                              \
    template <>                                     \
    struct Layout<T> {                              \
        template <class IO, class R>                \
        static constexpr void visit(IO& io, R& r) { \
            fields(io, __VA_ARGS__);                \
        }                                           \
    };

// ---- shared sub-records ----
LAYOUT(RoomRule, r.handsPerMatch, r.ciRule, r.honourRule, r.gangBase, r.ciBase, r.selfDrawMultiplier)
LAYOUT(UserScoreRecord, r.score, r.gold, r.insureGold, r.unused12, r.shell, r.unused20, r.winCount,
       r.loseCount, r.drawCount, r.fleeCount, r.experience)
LAYOUT(WeaveItem, r.weaveKind, r.centerCard, r.publicCard, r.provideUser, r.reserved6)

// ---- requests ----
LAYOUT(LogonRequest, r.userId, r.password, r.byte37, r.logonType, r.reserved39)
LAYOUT(GetRoomRequest, r.userId, r.roomId)
LAYOUT(OutCardRequest, r.card)
LAYOUT(OperateCardRequest, r.operateCode, r.card, r.reserved3, r.fromWin)
LAYOUT(VoiceChatRequest, r.text)
LAYOUT(ChatRequest, r.voiceLanguage, r.phraseId, r.text)
LAYOUT(DismissConfirmRequest, r.agree)
LAYOUT(EnterTableOkRequest, r.value)
LAYOUT(CreateRoomRequest, r.rule)
LAYOUT(JoinGameRequest, r.roomNumber)

// ---- server messages ----
LAYOUT(LogonInfo, r.serverId, r.reserved2, r.unused4, r.unused8)
LAYOUT(RoomLogonSuccess, r.serverId, r.reserved2, r.roomId)
LAYOUT(StandardUserHead, r.faceId, r.reserved2, r.userId, r.gameId, r.account, r.gender, r.memberLevel,
       r.tableId, r.chairId, r.userStatus, r.score)
LAYOUT(PrivateUserHead, r.faceId, r.reserved2, r.userId, r.gameId, r.account, r.gender, r.memberLevel,
       r.reserved46, r.address, r.tableId, r.chairId, r.userStatus, r.reserved58, r.score)
LAYOUT(UserStatus, r.userId, r.tableId, r.chairId, r.userStatus, r.reserved9)
LAYOUT(UserScore, r.unused0, r.userId, r.score)
LAYOUT(SitFailed, r.text, r.unused256)
LAYOUT(UserProps, r.userId, r.roomCardCount, r.reserved6, r.unused8)
LAYOUT(RoomConfig, r.unused0, r.value8, r.value12, r.reserved14)
LAYOUT(TableStatus, r.tableId, r.lock, r.status)
LAYOUT(OnlineCountEntry, r.kindId, r.serverId, r.onlineCount)
LAYOUT(GameStart, r.startCard, r.reserved1, r.bankerUser, r.unused4, r.dice1, r.dice2, r.unused10,
       r.actionMask, r.cardData, r.ciCard, r.reserved29, r.extraFlags, r.needGangCi, r.reserved37)
LAYOUT(OutCard, r.outCardUser, r.outCardData, r.reserved3)
LAYOUT(SendCard, r.cardData, r.reserved1, r.actionMask, r.currentUser, r.unused6, r.reserved7, r.extraFlags,
       r.needGangCi, r.reserved13)
LAYOUT(OperateNotify, r.unused0, r.actionMask, r.actionCard, r.reserved5, r.extraFlags, r.unused12,
       r.needGangCi, r.reserved15)
LAYOUT(OperateResult, r.operateUser, r.provideUser, r.operateCode, r.operateCard, r.reserved7)
LAYOUT(GameEnd, r.provideUser, r.provideCard, r.reserved3, r.chiHuKind, r.chiHuRight, r.gameScore,
       r.mingGangScore, r.anGangScore, r.ciHuScore, r.cardCount, r.cardData, r.seatValue, r.unused162,
       r.ciCard)
LAYOUT(UserChat, r.chairId, r.voiceLanguage, r.phraseId, r.text, r.reserved259)
LAYOUT(SingleBureauReady, r.ready)
LAYOUT(TableUserInfo, r.roomNumber, r.ownerUserId, r.countdown, r.handsPlayed, r.roomEnded, r.reserved15,
       r.rule, r.counters)
LAYOUT(GameEndInfo, r.roomNumber, r.unused4, r.handsPlayed, r.unused10, r.userId, r.gameId, r.counters,
       r.nickname)
LAYOUT(DismissGameInfo, r.voteState, r.secondsLeft, r.kind, r.reserved14)
LAYOUT(VoiceChat, r.chairId, r.text)
LAYOUT(OfflineInfo, r.offline)
LAYOUT(SceneConfig, r.gameStatus, r.allowLookon)
LAYOUT(StatusFree, r.baseValue, r.value4, r.value6, r.value8, r.reserved9)
LAYOUT(StatusPlay, r.baseValue, r.bankerUser, r.currentUser, r.actionCard, r.reserved9, r.actionMask,
       r.leftCardCount, r.reserved13, r.unused14, r.unused16, r.outCardUser, r.outCardData, r.discardCount,
       r.discardCard, r.cardCount, r.cardData, r.sendCardData, r.weaveCount, r.weaveItems, r.ciCard,
       r.reserved439, r.extraFlags, r.needGangCi, r.reserved453)
LAYOUT(StatusEnd, r.unused0, r.unused2, r.baseValue, r.ciCard, r.discardCount, r.discardCard, r.weaveCount,
       r.reserved237, r.weaveItems, r.leftCardCount, r.reserved367)

#undef LAYOUT

template <class T>
constexpr size_t layoutSize() {
    SizeCounter c;
    const T t{};
    Layout<T>::visit(c, t);
    return c.n;
}

template <class T>
bool decodeFixed(const uint8_t* body, size_t len, T& out) {
    if (len < T::kSize || body == nullptr) return false;
    WireReader rd(body, T::kSize);
    T v{};
    Layout<T>::visit(rd, v);
    if (!rd.ok() || rd.pos() != T::kSize) return false;
    out = v;
    return true;
}

template <class T>
void encodeFixed(const T& in, std::vector<uint8_t>& out) {
    WireWriter w(out);
    Layout<T>::visit(w, in);
}

// Empty bodies: any body decodes (the record has no bytes to read); the encoding is empty.
template <class T>
bool decodeEmpty(const uint8_t*, size_t, T& out) {
    out = T{};
    return true;
}

}  // namespace

// Each fixed layout covers exactly its record's wire size.
#define FIXED_CODEC(T)                                                                      \
    static_assert(layoutSize<T>() == T::kSize, #T ": layout does not match its wire size"); \
    bool decode(const uint8_t* body, size_t len, T& out) {                                  \
        return decodeFixed(body, len, out);                                                 \
    }                                                                                       \
    void encode(const T& in, std::vector<uint8_t>& out) {                                   \
        encodeFixed(in, out);                                                               \
    }

#define EMPTY_CODEC(T)                                     \
    static_assert(T::kSize == 0);                          \
    bool decode(const uint8_t* body, size_t len, T& out) { \
        return decodeEmpty(body, len, out);                \
    }                                                      \
    void encode(const T&, std::vector<uint8_t>&) {}

FIXED_CODEC(RoomRule)
FIXED_CODEC(UserScoreRecord)
FIXED_CODEC(WeaveItem)

FIXED_CODEC(LogonRequest)
FIXED_CODEC(GetRoomRequest)
EMPTY_CODEC(StandUpRequest)
FIXED_CODEC(OutCardRequest)
FIXED_CODEC(OperateCardRequest)
FIXED_CODEC(VoiceChatRequest)
FIXED_CODEC(ChatRequest)
EMPTY_CODEC(DissolveTableRequest)
EMPTY_CODEC(LeaveGameRequest)
EMPTY_CODEC(DismissRequest)
EMPTY_CODEC(SingleBureauReadyRequest)
EMPTY_CODEC(UserReadyRequest)
FIXED_CODEC(DismissConfirmRequest)
FIXED_CODEC(EnterTableOkRequest)
FIXED_CODEC(CreateRoomRequest)
FIXED_CODEC(JoinGameRequest)

FIXED_CODEC(LogonInfo)
FIXED_CODEC(RoomLogonSuccess)
FIXED_CODEC(StandardUserHead)
FIXED_CODEC(PrivateUserHead)
FIXED_CODEC(UserStatus)
FIXED_CODEC(UserScore)
FIXED_CODEC(SitFailed)
FIXED_CODEC(UserProps)
FIXED_CODEC(RoomConfig)
FIXED_CODEC(TableStatus)
FIXED_CODEC(OnlineCountEntry)
FIXED_CODEC(GameStart)
FIXED_CODEC(OutCard)
FIXED_CODEC(SendCard)
FIXED_CODEC(OperateNotify)
FIXED_CODEC(OperateResult)
FIXED_CODEC(GameEnd)
FIXED_CODEC(UserChat)
FIXED_CODEC(SingleBureauReady)
FIXED_CODEC(TableUserInfo)
FIXED_CODEC(GameEndInfo)
FIXED_CODEC(DismissGameInfo)
FIXED_CODEC(VoiceChat)
FIXED_CODEC(OfflineInfo)
FIXED_CODEC(SceneConfig)
FIXED_CODEC(StatusFree)
FIXED_CODEC(StatusPlay)
FIXED_CODEC(StatusEnd)

#undef FIXED_CODEC
#undef EMPTY_CODEC

// ---- Builders -----------------------------------------------------------------------------------------

LogonRequest makeLogon(uint32_t userId, std::string_view password) {
    LogonRequest r;
    r.userId = userId;
    setText(r.password, password);
    return r;
}

VoiceChatRequest makeVoiceChat(std::string_view address) {
    VoiceChatRequest r;
    setText(r.text, address);
    return r;
}

ChatRequest makePhraseChat(uint8_t voiceLanguage, uint8_t phraseId) {
    ChatRequest r;
    r.voiceLanguage = voiceLanguage;
    r.phraseId = phraseId;
    return r;
}

ChatRequest makeTextChat(uint8_t voiceLanguage, std::string_view text) {
    ChatRequest r;
    r.voiceLanguage = voiceLanguage;
    r.phraseId = 0;
    setText(r.text, text);  // 255-byte field: at most 254 bytes, then zeros
    return r;
}

// ---- Variable-length records --------------------------------------------------------------------------

// Sit down: table, chair, L = password length + 1, then L bytes ending in the terminator.
bool decode(const uint8_t* body, size_t len, SitDownRequest& out) {
    if (body == nullptr || len < SitDownRequest::kMinSize) return false;
    WireReader rd(body, len);
    const uint16_t table = rd.u16();
    const uint16_t chair = rd.u16();
    const size_t l = rd.u8();
    if (!rd.ok() || l < 1 || l > SitDownRequest::kMaxPassword + 1 || len != 5 + l) return false;
    out.tableId = table;
    out.chairId = chair;
    out.password = readTextField(body + 5, l - 1);  // byte 5 + l - 1 is taken as the terminator
    return true;
}

void encode(const SitDownRequest& in, std::vector<uint8_t>& out) {
    const std::string_view pw = clipText(in.password, SitDownRequest::kMaxPassword);
    WireWriter w(out);
    w.u16(in.tableId);
    w.u16(in.chairId);
    w.u8(static_cast<uint8_t>(pw.size() + 1));
    w.bytes(reinterpret_cast<const uint8_t*>(pw.data()), pw.size());
    w.u8(0);
}

// Logon error: int32 code, then text to the end of the body (last byte taken as zero).
bool decode(const uint8_t* body, size_t len, LogonError& out) {
    if (body == nullptr || len < LogonError::kMinSize) return false;
    WireReader rd(body, len);
    const int32_t code = rd.i32();
    if (!rd.ok()) return false;
    std::string text;
    if (len > LogonError::kMinSize) {
        text = readTextField(body + 4, len - 4 - 1);
        if (text.size() > LogonError::kMaxText) text.resize(LogonError::kMaxText);
    }
    out.errorCode = code;
    out.text = std::move(text);
    return true;
}

void encode(const LogonError& in, std::vector<uint8_t>& out) {
    const std::string_view t = clipText(in.text, LogonError::kMaxText);
    WireWriter w(out);
    w.i32(in.errorCode);
    w.bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    w.u8(0);
}

// System / table message: type, L, L bytes of text; exactly L + 4 bytes, L >= 1.
bool decode(const uint8_t* body, size_t len, SystemMessage& out) {
    if (body == nullptr || len < SystemMessage::kMinSize) return false;
    WireReader rd(body, len);
    const uint16_t type = rd.u16();
    const size_t l = rd.u16();
    if (!rd.ok() || l < 1 || len != 4 + l) return false;
    out.type = type;
    out.text = readTextField(body + 4, l - 1);  // the last byte is taken as the terminator
    return true;
}

void encode(const SystemMessage& in, std::vector<uint8_t>& out) {
    const std::string_view t = clipText(in.text, SystemMessage::kMaxText);
    WireWriter w(out);
    w.u16(in.type);
    w.u16(static_cast<uint16_t>(t.size() + 1));
    w.bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    w.u8(0);
}

// Table status list: count, then pairs; pairs beyond the body are not read.
bool decode(const uint8_t* body, size_t len, TableStatusList& out) {
    if (body == nullptr || len < TableStatusList::kMinSize) return false;
    WireReader rd(body, len);
    const size_t count = rd.u16();
    if (!rd.ok()) return false;
    const size_t n = std::min(count, rd.remaining() / 2);
    std::vector<TableStatusPair> tables(n);
    for (auto& t : tables) {
        t.lock = rd.u8();
        t.status = rd.u8();
    }
    if (!rd.ok()) return false;
    out.tables = std::move(tables);
    return true;
}

void encode(const TableStatusList& in, std::vector<uint8_t>& out) {
    const size_t n = std::min(in.tables.size(), TableStatusList::kMaxTables);
    WireWriter w(out);
    w.u16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) {
        w.u8(in.tables[i].lock);
        w.u8(in.tables[i].status);
    }
}

// Online counts: len / 8 entries; the length must be a multiple of 8.
bool decode(const uint8_t* body, size_t len, OnlineCountList& out) {
    if (len % OnlineCountEntry::kSize != 0) return false;
    if (len != 0 && body == nullptr) return false;
    std::vector<OnlineCountEntry> entries(len / OnlineCountEntry::kSize);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!decode(body + i * OnlineCountEntry::kSize, OnlineCountEntry::kSize, entries[i])) return false;
    }
    out.entries = std::move(entries);
    return true;
}

void encode(const OnlineCountList& in, std::vector<uint8_t>& out) {
    const size_t n = std::min(in.entries.size(), OnlineCountList::kMaxEntries);
    for (size_t i = 0; i < n; ++i) encode(in.entries[i], out);
}

}  // namespace room::wire
