#pragma once
// The create screen's page-view groups as plain rules: which value a page index of a group
// stands for and which arrows are enabled there, the stops the arrows turn off at, and the
// coupling of the gang base with the self-draw multiplier. The values stay inside what the room
// server accepts (room::wire::RoomRule).

#include <cstdint>

namespace createroom {

enum class Group { GangBase, CiBase, SelfDraw };

struct PageRule {
    uint16_t value = 0;
    bool upEnabled = false;
    bool nextEnabled = false;
};

// The value and the arrows at page index `page` (the multiplier's depend on the gang base).
PageRule ruleAt(Group g, int page, uint16_t gangBase = 1);

// Page indexes at which "Up_Fan" / "Next_Fan" turn themselves off instead of scrolling.
int lowerStop(Group g);
int upperStop(Group g);
// Pages each group's view carries (page index = value - 1).
int pageCount(Group g);

// The smallest multiplier the gang base allows.
uint16_t minSelfDraw(uint16_t gangBase);

// The six values as the create screen starts from them: stored values (or the defaults when
// absent) put into range, the ci base raised to its minimum and the multiplier to the one the
// gang base allows (a gang base of 3 with a multiplier of 4 or less shows 5).
struct Choice {
    uint16_t ciKind = 0;  // 0 soft, 1 hard
    uint16_t rounds = 4;  // 4 or 8
    uint16_t honour = 1;  // 1 with honour tiles
    uint16_t gangBase = 1;
    uint16_t ciBase = 10;
    uint16_t selfDraw = 3;
};
Choice startingChoice(int ciKind, int rounds, int honour, int gangBase, int ciBase, int selfDraw);

// The multiplier after the gang base changed from `from` to `to` (by an arrow or a swipe).
uint16_t coupledSelfDraw(uint16_t from, uint16_t to, uint16_t selfDraw);

}  // namespace createroom
