/*
 * Turns the web service's answer into a replay record. The outer dictionary is searched for one
 * nested map per player and one for the round, and small helpers read each field as text or as a
 * number. A field that is absent reads as an empty string or 0, so an incomplete answer still
 * gives a record. The two record texts are copied as they come; their format is not checked here.
 */
#include "replay/BQT_ReplayInfo.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// The pointer leads into the caller's dictionary, so it is valid only while that dictionary lives
// unchanged.
const eng::ValueMap* mapAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it != m.end() && it->second.getType() == eng::Value::Type::Map ? &it->second.asValueMap()
                                                                          : nullptr;
}

std::string textAt(const eng::ValueMap& m, const char* key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second.asString();
}

// Ordinary decimal reading: a leading number is taken, anything else is 0.
long long decimal(const eng::ValueMap& m, const char* key) {
    const std::string t = textAt(m, key);
    // strtoll sets errno only on failure; without this reset an older ERANGE would turn a good
    // number into 0.
    errno = 0;
    const long long v = std::strtoll(t.c_str(), nullptr, 10);
    return errno == ERANGE ? 0 : v;
}

int32_t int32At(const eng::ValueMap& m, const char* key) {
    const long long v = decimal(m, key);
    return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

int16_t int16At(const eng::ValueMap& m, const char* key) {
    return static_cast<int16_t>(int32At(m, key));
}

}  // namespace

std::optional<BQT_ReplayInfo> BQT_ReplayInfo::fromAnswer(const eng::ValueMap& answer) {
    const eng::ValueMap* data = mapAt(answer, "dataList");
    if (!data) return std::nullopt;
    BQT_ReplayInfo info;
    for (int k = 0; k < 4; ++k) {
        const eng::ValueMap* u = mapAt(answer, "userList_" + std::to_string(k));
        // A missing player leaves its slot at the defaults, so slot k still belongs to
        // "userList_k".
        if (!u) continue;
        BQT_ReplayPlayer& p = info.players[static_cast<size_t>(k)];
        p.userId = int32At(*u, "UserID");
        p.nickname = textAt(*u, "UserName");
        p.winScore = int32At(*u, "WinScore");
        p.chairId = int32At(*u, "ChairID");
        p.isCurrent = int32At(*u, "isCurrent") != 0;
    }
    info.gameNumber = textAt(*data, "GameNum");
    info.roomNumber = int32At(*data, "RoomNum");
    info.roundNumber = int32At(*data, "PlayNum");
    info.handText = textAt(*data, "HandCard");
    info.playRecord = textAt(*data, "OutCard");
    info.winValue = int16At(*data, "ChiHu");
    info.playType = int16At(*data, "PlayType");
    info.gangBase = int16At(*data, "GangDi");
    info.ciBase = int16At(*data, "CiDi");
    info.selfDraw = int16At(*data, "ZiMo");
    info.ciCard = int16At(*data, "CiCard");
    return info;
}
