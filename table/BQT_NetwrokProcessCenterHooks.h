#pragma once
// The screens the table opens that live elsewhere: the round result, the dissolve vote, the
// colour chooser and the share texts. Each is a slot that the screen's owner fills; an empty slot only logs.
// Slots stay installed for the whole run (tests reset them).

#include <cstdint>
#include <functional>

namespace eng {
class Node;
}
class BQT_NetwrokProcessCenter;
class BQT_GameEndInfo;
class WeChatBQT_DismissGameInfo;

namespace BQT_TableHooks {

// Shows the round result over the table for the end record (the table keeps the record alive);
// the screen adds itself to the table as the child named "WeChatBQT_GAME_END_LAYER_TAG".
using RoundResultPresenter = std::function<void(BQT_NetwrokProcessCenter* table, BQT_GameEndInfo* end)>;
void setRoundResultPresenter(RoundResultPresenter presenter);
void showRoundResult(BQT_NetwrokProcessCenter* table, BQT_GameEndInfo* end);

// The dissolve vote screen: a new one (autoreleased) with its vote buttons shown or hidden, and
// loading a vote status into one the table placed on the scene.
struct VotePresenter {
    std::function<eng::Node*(bool buttonsShown)> create;
    std::function<void(eng::Node* screen, WeChatBQT_DismissGameInfo* status)> load;
};
void setVotePresenter(VotePresenter presenter);
// Null when no presenter is installed.
eng::Node* createVoteScreen(bool buttonsShown);
void loadVoteStatus(eng::Node* screen, WeChatBQT_DismissGameInfo* status);

// The table and tile colour chooser: a new one (autoreleased) for the table to show.
void setColorChooserMaker(std::function<eng::Node*()> maker);
// Null when no chooser is installed.
eng::Node* createColorChooser();

// Asks the web service for the share texts (WeChatBQTrequestShareMessage(false)).
void setShareTextRequester(std::function<void()> requester);
void requestShareTexts();

// The phone's vibrator (milliseconds).
void setVibrator(std::function<void(int ms)> vibrator);
void vibrate(int ms);

// Empties every slot.
void reset();

}  // namespace BQT_TableHooks
