// The encoders and decoders of every room wire record.
//
// A fixed record's layout is written once, as the ordered list of its fields (WireLayout.h); the
// same list drives the decoder, the encoder and a compile-time size check, so the two directions
// cannot drift apart. Variable-length records are written out by hand at the end.

#include <algorithm>
#include <type_traits>
#include <utility>

#include "room/wire/RoomMessages.h"
#include "room/wire/RoomRequests.h"
#include "room/wire/WireCodec.h"
#include "room/wire/WireLayout.h"
#include "room/wire/WireText.h"

namespace room::wire::layout {

// ---- shared sub-records ----
WIRE_LAYOUT(RoomRule, r.handsPerMatch, r.ciRule, r.honourRule, r.gangBase, r.ciBase, r.selfDrawMultiplier)
WIRE_LAYOUT(UserScoreRecord, r.score, r.gold, r.insureGold, r.unused12, r.shell, r.unused20, r.winCount,
            r.loseCount, r.drawCount, r.fleeCount, r.experience)
WIRE_LAYOUT(WeaveItem, r.weaveKind, r.centerCard, r.publicCard, r.provideUser, r.reserved6)

// ---- requests ----
WIRE_LAYOUT(LogonRequest, r.userId, r.password, r.byte37, r.logonType, r.reserved39)
WIRE_LAYOUT(GetRoomRequest, r.userId, r.roomId)
WIRE_LAYOUT(OutCardRequest, r.card)
WIRE_LAYOUT(OperateCardRequest, r.operateCode, r.card, r.reserved3, r.fromWin)
WIRE_LAYOUT(VoiceChatRequest, r.text)
WIRE_LAYOUT(ChatRequest, r.voiceLanguage, r.phraseId, r.text)
WIRE_LAYOUT(DismissConfirmRequest, r.agree)
WIRE_LAYOUT(EnterTableOkRequest, r.value)
WIRE_LAYOUT(CreateRoomRequest, r.rule)
WIRE_LAYOUT(JoinGameRequest, r.roomNumber)

// ---- server messages ----
WIRE_LAYOUT(LogonInfo, r.serverId, r.reserved2, r.unused4, r.unused8)
WIRE_LAYOUT(RoomLogonSuccess, r.serverId, r.reserved2, r.roomId)
WIRE_LAYOUT(StandardUserHead, r.faceId, r.reserved2, r.userId, r.gameId, r.account, r.gender, r.memberLevel,
            r.tableId, r.chairId, r.userStatus, r.score)
WIRE_LAYOUT(PrivateUserHead, r.faceId, r.reserved2, r.userId, r.gameId, r.account, r.gender, r.memberLevel,
            r.reserved46, r.address, r.tableId, r.chairId, r.userStatus, r.reserved58, r.score)
WIRE_LAYOUT(UserStatus, r.userId, r.tableId, r.chairId, r.userStatus, r.reserved9)
WIRE_LAYOUT(UserScore, r.unused0, r.userId, r.score)
WIRE_LAYOUT(SitFailed, r.text, r.unused256)
WIRE_LAYOUT(UserProps, r.userId, r.roomCardCount, r.reserved6, r.unused8)
WIRE_LAYOUT(RoomConfig, r.unused0, r.value8, r.value12, r.reserved14)
WIRE_LAYOUT(TableStatus, r.tableId, r.lock, r.status)
WIRE_LAYOUT(OnlineCountEntry, r.kindId, r.serverId, r.onlineCount)
WIRE_LAYOUT(GameStart, r.startCard, r.reserved1, r.bankerUser, r.unused4, r.dice1, r.dice2, r.unused10,
            r.actionMask, r.cardData, r.ciCard, r.reserved29, r.extraFlags, r.needGangCi, r.reserved37)
WIRE_LAYOUT(OutCard, r.outCardUser, r.outCardData, r.reserved3)
WIRE_LAYOUT(SendCard, r.cardData, r.reserved1, r.actionMask, r.currentUser, r.unused6, r.reserved7,
            r.extraFlags, r.needGangCi, r.reserved13)
WIRE_LAYOUT(OperateNotify, r.unused0, r.actionMask, r.actionCard, r.reserved5, r.extraFlags, r.unused12,
            r.needGangCi, r.reserved15)
WIRE_LAYOUT(OperateResult, r.operateUser, r.provideUser, r.operateCode, r.operateCard, r.reserved7)
WIRE_LAYOUT(GameEnd, r.provideUser, r.provideCard, r.reserved3, r.chiHuKind, r.chiHuRight, r.gameScore,
            r.mingGangScore, r.anGangScore, r.ciHuScore, r.cardCount, r.cardData, r.seatValue, r.unused162,
            r.ciCard)
WIRE_LAYOUT(UserChat, r.chairId, r.voiceLanguage, r.phraseId, r.text, r.reserved259)
WIRE_LAYOUT(SingleBureauReady, r.ready)
WIRE_LAYOUT(TableUserInfo, r.roomNumber, r.ownerUserId, r.countdown, r.handsPlayed, r.roomEnded, r.reserved15,
            r.rule, r.counters)
WIRE_LAYOUT(GameEndInfo, r.roomNumber, r.unused4, r.handsPlayed, r.unused10, r.userId, r.gameId, r.counters,
            r.nickname)
WIRE_LAYOUT(DismissGameInfo, r.voteState, r.secondsLeft, r.kind, r.reserved14)
WIRE_LAYOUT(VoiceChat, r.chairId, r.text)
WIRE_LAYOUT(OfflineInfo, r.offline)
WIRE_LAYOUT(SceneConfig, r.gameStatus, r.allowLookon)
WIRE_LAYOUT(StatusFree, r.baseValue, r.value4, r.value6, r.value8, r.reserved9)
WIRE_LAYOUT(StatusPlay, r.baseValue, r.bankerUser, r.currentUser, r.actionCard, r.reserved9, r.actionMask,
            r.leftCardCount, r.reserved13, r.unused14, r.unused16, r.outCardUser, r.outCardData,
            r.discardCount, r.discardCard, r.cardCount, r.cardData, r.sendCardData, r.weaveCount,
            r.weaveItems, r.ciCard, r.reserved439, r.extraFlags, r.needGangCi, r.reserved453)
WIRE_LAYOUT(StatusEnd, r.unused0, r.unused2, r.baseValue, r.ciCard, r.discardCount, r.discardCard,
            r.weaveCount, r.reserved237, r.weaveItems, r.leftCardCount, r.reserved367)

}  // namespace room::wire::layout

namespace room::wire {
namespace {

// Empty bodies: any body decodes (the record has no bytes to read); the encoding is empty.
template <class T>
bool decodeEmpty(const uint8_t*, size_t, T& out) {
    // Neither the pointer nor the length is looked at, so a null body passes too.
    out = T{};
    return true;
}

}  // namespace

// Each fixed layout covers exactly its record's wire size.
#define FIXED_CODEC(T) WIRE_FIXED_CODEC(T)

// The assertion stops the build if a record that has bytes is listed as empty, which would
// otherwise drop its fields silently. The encoder leaves the output vector as it was.
#define EMPTY_CODEC(T)                                     \
    static_assert(T::kSize == 0);                          \
    bool decode(const uint8_t* body, size_t len, T& out) { \
        return decodeEmpty(body, len, out);                \
    }                                                      \
    void encode(const T&, std::vector<uint8_t>&) {}

// Each FIXED_CODEC name needs a WIRE_LAYOUT of the same name above. A record without bytes has no
// layout and is listed with EMPTY_CODEC instead.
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
    // Only the user id and password are filled in; the remaining fields, logonType among them,
    // stay as default construction leaves them.
    LogonRequest r;
    r.userId = userId;
    setText(r.password, password);
    return r;
}

// The address is not checked here. isVoiceAddressText enforces the 99 bytes that the field can
// hold before its terminator.
VoiceChatRequest makeVoiceChat(std::string_view address) {
    VoiceChatRequest r;
    setText(r.text, address);
    return r;
}

// The id is sent as given, so the caller passes the finished code: emoji 5 is 5, but quick phrase
// 3 is 203. isKnownChatCode is the matching range check.
ChatRequest makePhraseChat(uint8_t voiceLanguage, uint8_t phraseId) {
    ChatRequest r;
    r.voiceLanguage = voiceLanguage;
    r.phraseId = phraseId;
    return r;
}

ChatRequest makeTextChat(uint8_t voiceLanguage, std::string_view text) {
    ChatRequest r;
    r.voiceLanguage = voiceLanguage;
    // 0 is CHAT_FREE_TEXT, which marks the message as carrying text instead of an emoji or phrase.
    r.phraseId = 0;
    setText(r.text, text);  // 255-byte field: at most 254 bytes, then zeros
    return r;
}

// ---- Variable-length records --------------------------------------------------------------------------

// Sit down: table, chair, L = password length + 1, then L bytes ending in the terminator.
bool decode(const uint8_t* body, size_t len, SitDownRequest& out) {
    // This check and the ones below come before the first write to out, so a refused body leaves
    // the caller's record unchanged.
    if (body == nullptr || len < SitDownRequest::kMinSize) return false;
    WireReader rd(body, len);
    const uint16_t table = rd.u16();
    const uint16_t chair = rd.u16();
    const size_t l = rd.u8();
    // L counts the terminator, so 1 means an empty password and 0 is invalid. The total must match
    // exactly: the password "abc" has L = 4 and a body of 5 + 4 = 9 bytes, and a longer or shorter
    // body is refused.
    if (!rd.ok() || l < 1 || l > SitDownRequest::kMaxPassword + 1 || len != 5 + l) return false;
    out.tableId = table;
    out.chairId = chair;
    out.password = readTextField(body + 5, l - 1);  // byte 5 + l - 1 is taken as the terminator
    return true;
}

void encode(const SitDownRequest& in, std::vector<uint8_t>& out) {
    // Clipping comes before the length byte is computed, so that L stays within the range the
    // decoder accepts and agrees with the bytes that follow.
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
    // A null body is refused whatever length is claimed, before the reader or the pointer
    // arithmetic below can touch it.
    if (body == nullptr || len < LogonError::kMinSize) return false;
    WireReader rd(body, len);
    const int32_t code = rd.i32();
    if (!rd.ok()) return false;
    std::string text;
    // A body holding just the code is valid and gives an empty text. Without this guard, a length
    // of 4 would make len - 4 - 1 wrap around to a huge size_t.
    if (len > LogonError::kMinSize) {
        // There is no length field, so the text size comes from the body: with 10 bytes, bytes 4
        // to 8 are text and byte 9 is dropped as the terminator. A zero byte earlier in that range
        // ends the text sooner.
        text = readTextField(body + 4, len - 4 - 1);
        // An overlong text is shortened and the message still accepted, unlike an overlong
        // password in the sit-down request, because the error code matters even without the full
        // text.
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
    // The zero is written even for an empty text, giving a 5-byte body. The decoder discards the
    // last byte unseen, so without it the text would lose its final character.
    w.u8(0);
}

// System / table message: type, L, L bytes of text; exactly L + 4 bytes, L >= 1.
bool decode(const uint8_t* body, size_t len, SystemMessage& out) {
    if (body == nullptr || len < SystemMessage::kMinSize) return false;
    WireReader rd(body, len);
    const uint16_t type = rd.u16();
    const size_t l = rd.u16();
    // L includes the terminator, so "hello" travels as L = 6 in a body of 10 bytes. Requiring L >=
    // 1 also keeps l - 1 below from wrapping around.
    if (!rd.ok() || l < 1 || len != 4 + l) return false;
    out.type = type;
    // kMaxText is not applied on this side; BQT_GameMessage limits the text when it converts it.
    out.text = readTextField(body + 4, l - 1);  // the last byte is taken as the terminator
    return true;
}

void encode(const SystemMessage& in, std::vector<uint8_t>& out) {
    // The length field is derived from the clipped text, not from in.text, so it always describes
    // the bytes actually written.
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
    // The smaller of the announced count and the pairs present wins, so a count of 60 followed by
    // 7 bytes yields 3 pairs and the odd byte is ignored. Bounding it before the vector is created
    // also keeps a large count from causing a needless allocation.
    const size_t n = std::min(count, rd.remaining() / 2);
    // The pairs carry no table id, so a table is identified by its position in the list and the
    // order must be kept.
    std::vector<TableStatusPair> tables(n);
    for (auto& t : tables) {
        t.lock = rd.u8();
        t.status = rd.u8();
    }
    if (!rd.ok()) return false;
    // The list is built aside and moved in last, so a failed read never leaves a half-filled
    // result.
    out.tables = std::move(tables);
    return true;
}

void encode(const TableStatusList& in, std::vector<uint8_t>& out) {
    // The count and the loop share this clipped number, so the header never announces more pairs
    // than follow; tables past the limit are left out.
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
    // The message has no count field: 24 bytes mean three entries, at offsets 0, 8 and 16. A
    // remainder would mean a partial entry, so the whole list is refused.
    if (len % OnlineCountEntry::kSize != 0) return false;
    // An empty body is a valid empty list, and only then may the pointer be null.
    if (len != 0 && body == nullptr) return false;
    std::vector<OnlineCountEntry> entries(len / OnlineCountEntry::kSize);
    for (size_t i = 0; i < entries.size(); ++i) {
        // Each slice is handed to the fixed-size decoder of OnlineCountEntry, and one failure
        // rejects the list before out is changed.
        if (!decode(body + i * OnlineCountEntry::kSize, OnlineCountEntry::kSize, entries[i])) return false;
    }
    out.entries = std::move(entries);
    return true;
}

void encode(const OnlineCountList& in, std::vector<uint8_t>& out) {
    const size_t n = std::min(in.entries.size(), OnlineCountList::kMaxEntries);
    // Each call must append to out, since the entries sit back to back and the receiver works out
    // their number from the body length.
    for (size_t i = 0; i < n; ++i) encode(in.entries[i], out);
}

}  // namespace room::wire
