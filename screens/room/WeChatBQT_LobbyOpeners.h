#pragma once
// The screens the private-room lobby opens that are built apart from it: the match history, the
// invitation rewards and the room-card shop. Each is a slot its screen fills when it is
// installed; the lobby names the new layer and places it. An empty slot only logs.

#include <functional>

namespace eng {
class Node;
}

namespace lobby_openers {

using Maker = std::function<eng::Node*()>;  // a new layer, autoreleased; null on failure

void setHistory(Maker m);   // "WeChatBQT_HistoryScoreLayer"
void setAward(Maker m);     // "WeChatBQT_AwardLayer"
void setRecharge(Maker m);  // "LB_RechargeScene"

eng::Node* makeHistory();
eng::Node* makeAward();
eng::Node* makeRecharge();

// Empties every slot.
void reset();

}  // namespace lobby_openers
