#pragma once
// One recorded round as the replay player takes it: the four players, the round's numbers, the
// two record texts and the room's rule values, filled from the web service's replay answer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Value.h"

struct BQT_ReplayPlayer {
    int32_t userId = 0;
    std::string nickname;
    int32_t winScore = 0;
    int32_t chairId = 0;
    bool isCurrent = false;
};

struct BQT_ReplayInfo {
    std::array<BQT_ReplayPlayer, 4> players{};
    std::string gameNumber;
    int32_t roomNumber = 0;
    int32_t roundNumber = 0;
    std::string handText;
    std::string playRecord;
    int16_t winValue = 0;  // "ChiHu": 1 hard ci (no self-draw)
    int16_t playType = 0;  // 1 with honour tiles
    int16_t gangBase = 0;
    int16_t ciBase = 0;
    int16_t selfDraw = 0;
    int16_t ciCard = 0;

    // From the dictionary the web client posts with "requestReplay" / "requestOthersReplay"
    // ("userList_0".."userList_3" and "dataList", every number as decimal text; text that is
    // no number reads as 0). None when "dataList" is missing.
    static std::optional<BQT_ReplayInfo> fromAnswer(const eng::ValueMap& answer);
};
