/*
 * Puts one wire record's decoder and encoder through a round trip over arbitrary bytes and aborts
 * when the result breaks a rule. The first input byte, modulo the table's length, selects an
 * instantiation of checkFixed or checkVariable, and the remaining bytes become the body. Nothing
 * is kept between calls, so an input gives the same outcome on its own as in a long run.
 */
#include "fuzz/room_wire/RoomWireFuzz.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "room/wire/RoomMessages.h"
#include "room/wire/RoomRequests.h"

namespace room::wire {
namespace {

[[noreturn]] void fail() {
    std::abort();
}

// For a kSize of 8, a body of 7 bytes must be refused, while 8 and 20 must both decode; bytes past
// kSize are ignored.
template <class T>
void checkFixed(const uint8_t* body, size_t len) {
    T v{};
    const bool ok = decode(body, len, v);
    if (ok != (len >= T::kSize)) fail();
    if (!ok) return;
    const std::vector<uint8_t> e = encode(v);
    if (e.size() != T::kSize) fail();
    // The body holds at least kSize bytes here, so the comparison stays inside it.
    if (T::kSize > 0 && !std::equal(e.begin(), e.end(), body)) fail();
}

// The input is not compared with the encoding, only the first encoding with the second. A refused
// body ends the check.
template <class T>
void checkVariable(const uint8_t* body, size_t len) {
    T v{};
    if (!decode(body, len, v)) return;
    const std::vector<uint8_t> e = encode(v);
    if (e.size() > kMaxBodySize) fail();
    T w{};
    if (!decode(e.data(), e.size(), w)) fail();
    if (encode(w) != e) fail();
}

using Check = void (*)(const uint8_t*, size_t);

// Order gives the byte its meaning: an entry put in the middle shifts what saved inputs select.
constexpr Check kChecks[] = {
    // requests
    checkFixed<LogonRequest>,
    checkFixed<GetRoomRequest>,
    checkVariable<SitDownRequest>,
    checkFixed<StandUpRequest>,
    checkFixed<OutCardRequest>,
    checkFixed<OperateCardRequest>,
    checkFixed<VoiceChatRequest>,
    checkFixed<ChatRequest>,
    checkFixed<DissolveTableRequest>,
    checkFixed<LeaveGameRequest>,
    checkFixed<DismissRequest>,
    checkFixed<DismissConfirmRequest>,
    checkFixed<SingleBureauReadyRequest>,
    checkFixed<EnterTableOkRequest>,
    checkFixed<UserReadyRequest>,
    checkFixed<CreateRoomRequest>,
    checkFixed<JoinGameRequest>,
    // server messages
    checkVariable<LogonError>,
    checkFixed<LogonInfo>,
    checkFixed<RoomLogonSuccess>,
    checkFixed<StandardUserHead>,
    checkFixed<PrivateUserHead>,
    checkFixed<UserStatus>,
    checkFixed<UserScore>,
    checkFixed<SitFailed>,
    checkFixed<UserProps>,
    checkFixed<RoomConfig>,
    checkVariable<TableStatusList>,
    checkFixed<TableStatus>,
    checkVariable<SystemMessage>,
    checkVariable<OnlineCountList>,
    checkFixed<GameStart>,
    checkFixed<OutCard>,
    checkFixed<SendCard>,
    checkFixed<OperateNotify>,
    checkFixed<OperateResult>,
    checkFixed<GameEnd>,
    checkFixed<UserChat>,
    checkFixed<SingleBureauReady>,
    checkFixed<TableUserInfo>,
    checkFixed<GameEndInfo>,
    checkFixed<DismissGameInfo>,
    checkFixed<VoiceChat>,
    checkFixed<OfflineInfo>,
    checkFixed<WeaveItem>,
    checkFixed<SceneConfig>,
    checkFixed<StatusFree>,
    checkFixed<StatusPlay>,
    checkFixed<StatusEnd>,
    checkFixed<UserScoreRecord>,
    checkFixed<OnlineCountEntry>,
    checkFixed<RoomRule>,
};

}  // namespace

size_t roomWireFuzzRecordCount() {
    return std::size(kChecks);
}

}  // namespace room::wire

int roomWireFuzzOne(const uint8_t* data, size_t size) {
    if (data == nullptr || size == 0) return 0;
    const auto& checks = room::wire::kChecks;
    // A one-byte input hands over an empty body.
    checks[data[0] % std::size(checks)](data + 1, size - 1);
    return 0;
}
