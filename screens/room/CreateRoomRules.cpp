/*
 * Maps page indexes of the create screen's pickers to rule values and arrow states, and keeps the
 * self-draw multiplier in step with the gang base. The functions hold no state: the caller passes
 * the current gang base in and stores what comes back. Page rules, starting values and later
 * changes all take their lower limit from minSelfDraw, so the three agree on it.
 */
#include "screens/room/CreateRoomRules.h"

#include <algorithm>

#include "room/wire/RoomRequests.h"

namespace createroom {

namespace {
using Rule = room::wire::RoomRule;
}

uint16_t minSelfDraw(uint16_t gangBase) {
    return Rule::selfDrawMin(gangBase);
}

PageRule ruleAt(Group g, int page, uint16_t gangBase) {
    switch (g) {
        case Group::GangBase:
            if (page < 1) return {1, false, true};
            if (page == 1) return {2, true, true};
            return {3, true, false};
        case Group::CiBase:
            // Pages 0 to 4 share the minimum. From 5 to 8 the value is page + 1, so page 6 gives
            // 7, and later pages give the maximum.
            if (page <= 4) return {Rule::kCiBaseMin, false, true};
            if (page <= 8) return {static_cast<uint16_t>(page + 1), true, true};
            return {Rule::kCiBaseMax, true, false};
        case Group::SelfDraw: {
            // The lowest usable page moves with the gang base. A page below it still answers with
            // the minimum, so an index left over from a smaller base yields an allowed value.
            const int minPage = minSelfDraw(gangBase) - 1;
            if (page <= minPage) return {minSelfDraw(gangBase), false, true};
            if (page >= Rule::kSelfDrawMax - 1) return {Rule::kSelfDrawMax, true, false};
            return {static_cast<uint16_t>(page + 1), true, true};
        }
    }
    return {};
}

int lowerStop(Group g) {
    switch (g) {
        case Group::GangBase:
            return 0;
        case Group::CiBase:
            return Rule::kCiBaseMin - 1;
        case Group::SelfDraw:
            return 1;
    }
    return 0;
}

int upperStop(Group g) {
    switch (g) {
        case Group::GangBase:
            return Rule::kGangBaseMax - 1;
        case Group::CiBase:
            return Rule::kCiBaseMax - 1;
        case Group::SelfDraw:
            return Rule::kSelfDrawMax;
    }
    return 0;
}

int pageCount(Group g) {
    switch (g) {
        case Group::GangBase:
            return Rule::kGangBaseMax;
        case Group::CiBase:
            return Rule::kCiBaseMax;
        case Group::SelfDraw:
            return Rule::kSelfDrawMax;
    }
    return 0;
}

Choice startingChoice(int ciKind, int rounds, int honour, int gangBase, int ciBase, int selfDraw) {
    Choice c;
    // Unexpected stored values fall back instead of failing: a ciKind of 2 becomes 0, 6 rounds
    // become 4 and an honour of 5 becomes 1.
    c.ciKind = ciKind == 1 ? 1 : 0;
    c.rounds = rounds == 8 ? 8 : 4;
    c.honour = honour == 0 ? 0 : 1;
    c.gangBase =
        static_cast<uint16_t>(std::clamp(gangBase, int(Rule::kGangBaseMin), int(Rule::kGangBaseMax)));
    c.ciBase = static_cast<uint16_t>(std::clamp(ciBase, int(Rule::kCiBaseMin), int(Rule::kCiBaseMax)));
    int z = std::clamp(selfDraw, 1, int(Rule::kSelfDrawMax));
    if (c.gangBase == Rule::kGangBaseMax && z < Rule::kSelfDrawMax) z = Rule::kSelfDrawMax;
    // Must follow the clamping of the gang base, because the minimum is looked up for the final
    // base.
    z = std::max(z, int(minSelfDraw(c.gangBase)));
    c.selfDraw = static_cast<uint16_t>(z);
    return c;
}

uint16_t coupledSelfDraw(uint16_t from, uint16_t to, uint16_t selfDraw) {
    if (to == from) return selfDraw;
    // Lowering the base never lowers the multiplier; it is raised only if it lies under the new
    // base's minimum.
    if (to < from) return std::max(selfDraw, minSelfDraw(to));
    if (to >= Rule::kGangBaseMax) return Rule::kSelfDrawMax;
    if (to == 2 && selfDraw <= 3) return 3;
    return std::max(selfDraw, minSelfDraw(to));
}

}  // namespace createroom
