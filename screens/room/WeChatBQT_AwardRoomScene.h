/*
 * The screen is made through ENG_CREATE_FUNC and works in two directions: the three response
 * methods take in answers as plain eng::Ref pointers, and the action methods carry out what the
 * player asks for. Pointers to layout nodes are kept as members beside two counters, waiting_ and
 * received_, which the getters hand out. Since the node pointers start as null, a getter can
 * return null until its member has been set.
 */
#pragma once
// The invitation rewards: the invite tab (one's own invitation code, the reward amounts, sharing an
// invitation, and binding the inviter's code for a player who may still do so) and the reward tab
// (the invited players with their progress, the cards received and waiting, and the claim).

#include <cstdint>

#include "engine/Value.h"
#include "screens/room/WeChatBQT_RecordScreen.h"

namespace eng::ui {
// Forward declarations are enough because the header holds only pointers to these classes; a
// source file that calls into them has to include their headers itself.
class Button;
class ListView;
class Text;
class TextField;
class Widget;
}  // namespace eng::ui

class WeChatBQT_AwardRoomScene : public WeChatBQT_RecordScreen {
  public:
    static constexpr const char* kName = "WeChatBQT_AwardLayer";
    // The string has to match the name of the layout file letter for letter, "Aawrd" included.
    static constexpr const char* kLayout = "ORBA_AawrdScene.csb";
    static constexpr const char* kRootName = "AwardRoomLayer";
    static constexpr int kZOrder = 12;

    ENG_CREATE_FUNC(WeChatBQT_AwardRoomScene)
    bool init() override;
    void onEnter() override;

    // --- Answers ---
    void responseBindInfo(eng::Ref* object);
    void responseBindReward1(eng::Ref* object);
    void responseBindReward2(eng::Ref* object);

    // --- Actions ---
    void showInviteTab();
    void showRewardTab();
    void bindInviter();
    void claimRewards();
    // A plain int, so the compiler does not check that a caller passes a meaningful target.
    void share(int target);
    void closePopUp();
    void close();

    // --- State ---
    eng::Node* getLayoutRoot() const { return root_; }
    eng::Node* getInviteTab() const { return inviteTab_; }
    eng::Node* getRewardTab() const { return rewardTab_; }
    eng::Node* getPopUp() const { return popUp_; }
    eng::Node* getInputGroup() const { return inputGroup_; }
    eng::ui::TextField* getInput() const { return input_; }
    eng::ui::Button* getBindButton() const { return bindBtn_; }
    eng::ui::Button* getClaimButton() const { return claimBtn_; }
    eng::ui::Button* getInviteTabButton() const { return inviteTabBtn_; }
    eng::ui::Button* getRewardTabButton() const { return rewardTabBtn_; }
    eng::Node* getBadge() const { return badge_; }
    eng::ui::ListView* getFriendList() const { return list_; }
    int32_t getWaitingCount() const { return waiting_; }
    int32_t getReceivedTotal() const { return received_; }

  private:
    WeChatBQT_AwardRoomScene() = default;
    // Private, so outside code can neither delete the screen nor put it on the stack; its lifetime
    // follows the reference count.
    ~WeChatBQT_AwardRoomScene() override;
    void showPopUp(const eng::ValueMap& answer);
    void fillFriends(const eng::ValueMap& answer);

    eng::Node* root_ = nullptr;
    eng::Node* inviteTab_ = nullptr;
    eng::Node* rewardTab_ = nullptr;
    eng::Node* popUp_ = nullptr;
    eng::Node* inputGroup_ = nullptr;
    eng::ui::TextField* input_ = nullptr;
    // The empty braces set all four entries to null. fifthText_ is a separate member, so a loop
    // over this array does not reach it.
    eng::ui::Text* rewardTexts_[4] = {};
    eng::ui::Text* fifthText_ = nullptr;
    eng::ui::Button* claimBtn_ = nullptr;
    eng::ui::Button* bindBtn_ = nullptr;
    eng::ui::Button* inviteTabBtn_ = nullptr;
    eng::ui::Button* rewardTabBtn_ = nullptr;
    eng::Node* badge_ = nullptr;
    eng::ui::Text* badgeNumber_ = nullptr;
    eng::ui::Text* receivedText_ = nullptr;
    eng::ui::Text* waitingText_ = nullptr;
    eng::ui::Text* shareNumber_ = nullptr;
    eng::ui::ListView* list_ = nullptr;
    eng::ui::Widget* rowModel_ = nullptr;  // retained
    eng::ui::Text* popMessage_ = nullptr;
    eng::ui::Text* popAmount_ = nullptr;
    eng::Node* popError_ = nullptr;
    int32_t waiting_ = 0;
    int32_t received_ = 0;
    bool closing_ = false;
};
