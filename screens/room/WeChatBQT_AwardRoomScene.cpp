/*
 * Shows the invitation screen with two tabs, one for sharing and entering an inviter's code, the
 * other for claiming card rewards and listing invited friends. init looks up the layout's nodes,
 * binds the buttons, subscribes to the web answers and then asks for the bind info, which fills
 * both tabs. Binding and claiming each disable their button, send a request and finish in their
 * own response method, which enables the button again on failure or opens the pop-up on success.
 * waiting_ and received_ carry the card counts from the bind info over to a later claim.
 */
#include "screens/room/WeChatBQT_AwardRoomScene.h"

#include <cstdio>

#include "app/share/SundryShare.h"
#include "app/text/SundryText.h"
#include "app/ui/DialogKit.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"
#include "screens/room/WeChatBQT_RecordTexts.h"
#include "session/WeChatBQT_GameControl.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

namespace {

const eng::Color4B kDone(255, 79, 20, 255);
const eng::Color4B kNotDone(17, 171, 91, 255);

// Returns null both for a null object and for one that is not a dictionary, so callers need a
// single check. The map still belongs to the dictionary and must not be used after it is gone.
const eng::ValueMap* asMap(eng::Ref* object) {
    auto* d = dynamic_cast<eng::Dictionary*>(object);
    return d ? &d->map() : nullptr;
}

// An absent key reads as 0, so a short answer shows zeros instead of failing; boolAt and textAt
// likewise give false and an empty text.
int intAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second.asInt();
}

bool boolAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it != m.end() && it->second.asBool();
}

std::string textAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second.asString();
}

// The format must hold exactly one %d. Results longer than 127 bytes are cut by snprintf, and one
// Chinese character takes three bytes in UTF-8.
std::string format(const char* fmt, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

void show(eng::Node* n, bool on) {
    if (n) n->setVisible(on);
}

void setText(eng::ui::Text* t, const std::string& s) {
    if (t) t->setString(s);
}

}  // namespace

WeChatBQT_AwardRoomScene::~WeChatBQT_AwardRoomScene() {
    // Gives back the reference init took; the model is in no list by then, so nothing else here
    // would free it.
    if (rowModel_) rowModel_->release();
}

bool WeChatBQT_AwardRoomScene::init() {
    if (!WeChatBQT_RecordScreen::init()) return false;
    setName(kName);
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    root_->setName(kRootName);
    addChild(root_);
    using dialog::find;
    using eng::ui::Button;
    using eng::ui::Text;
    eng::Node* main = root_->seekByName("AnimaPanel1");
    inviteTab_ = find<eng::Node>(main, "Node_1");
    rewardTab_ = find<eng::Node>(main, "Node_2");
    popUp_ = root_->seekByName("AnimaPanel2");
    inviteTabBtn_ = find<Button>(main, "ShareNumberBtn");
    rewardTabBtn_ = find<Button>(main, "CanAwardBtn");
    badge_ = find<eng::Node>(main, "BtnUpNum");
    badgeNumber_ = find<Text>(badge_, "NumText");
    shareNumber_ = find<Text>(inviteTab_, "ShareNumber");
    rewardTexts_[0] = find<Text>(find<eng::Node>(inviteTab_, "Image_logo1"), "0");
    rewardTexts_[1] = find<Text>(find<eng::Node>(inviteTab_, "Image_logo1"), "1");
    rewardTexts_[2] = find<Text>(find<eng::Node>(inviteTab_, "Image_logo2"), "2");
    rewardTexts_[3] = find<Text>(find<eng::Node>(inviteTab_, "Image_logo2"), "3");
    inputGroup_ = find<eng::Node>(inviteTab_, "BQT_Award_InPut");
    input_ = find<eng::ui::TextField>(inputGroup_, "InputNumber");
    bindBtn_ = find<Button>(inviteTab_, "BindAwardBtn");
    list_ = find<eng::ui::ListView>(rewardTab_, "ListView");
    // This panel is the list's first item and holds the claim button and totals, which is why the
    // friend rows are added after it.
    eng::Node* header = find<eng::Node>(list_, "JichuPanel");
    claimBtn_ = find<Button>(header, "LingJiangBtn");
    receivedText_ = find<Text>(header, "RoomCardAward");
    waitingText_ = find<Text>(header, "CanAwardCard");
    fifthText_ = find<Text>(find<eng::Node>(header, "BQT_MyFriendList_2"), "Text_4");
    eng::Node* pop = find<eng::Node>(popUp_, "BQT_TanChuKuangbg");
    popMessage_ = find<Text>(pop, "Text_0");
    popAmount_ = find<Text>(pop, "Text_1");
    popError_ = find<eng::Node>(pop, "BQT_ERROR");
    // Only these containers are required. Missing texts and buttons are tolerated, since each use
    // of them checks for null.
    if (!inviteTab_ || !rewardTab_ || !popUp_ || !list_ || !header) return false;

    // The row model leaves the list; friend rows are copies of it.
    if (auto* model = find<eng::ui::Widget>(list_, "DataImage")) {
        // Retained before the removal, because the list may hold the only reference and
        // removeChild would then delete the model.
        model->retain();
        rowModel_ = model;
        list_->removeChild(model);
    }

    dialog::bindButton(inviteTabBtn_, [this] { showInviteTab(); });
    dialog::bindButton(rewardTabBtn_, [this] { showRewardTab(); });
    dialog::bindButton(find<eng::ui::Widget>(main, "CloseBtn"), [this] { close(); });
    dialog::bindButton(find<eng::ui::Widget>(inviteTab_, "FriendBtn0"), [this] { share(0); });
    dialog::bindButton(find<eng::ui::Widget>(inviteTab_, "FriendBtn1"), [this] { share(1); });
    dialog::bindButton(bindBtn_, [this] { bindInviter(); });
    dialog::bindButton(claimBtn_, [this] { claimRewards(); });
    dialog::bindButton(find<eng::ui::Widget>(pop, "ConfirmBtn"), [this] { closePopUp(); });
    dialog::bindButton(find<eng::ui::Widget>(root_, "TouchPanel"), nullptr, dialog::Feel::None);

    // The disabled tab button marks the tab on view, so a press can only switch to the other one.
    if (inviteTabBtn_) inviteTabBtn_->setEnabled(false);
    if (rewardTabBtn_) rewardTabBtn_->setEnabled(true);
    show(inviteTab_, true);
    show(rewardTab_, false);
    show(popUp_, false);
    // The code field and bind button stay hidden until the bind info says that an inviter may
    // still be entered.
    show(bindBtn_, false);
    show(inputGroup_, false);
    show(badge_, false);
    show(popError_, false);
    // Claiming is blocked until an answer reports waiting cards.
    if (claimBtn_) claimBtn_->setEnabled(false);

    observe(webnames::kBindInfo, [this](eng::Ref* o) { responseBindInfo(o); });
    observe(webnames::kBindReward1, [this](eng::Ref* o) { responseBindReward1(o); });
    observe(webnames::kBindReward2, [this](eng::Ref* o) { responseBindReward2(o); });
    // Either failure event closes the whole screen. The alert comes before the removal, which may
    // drop the last reference to this object.
    auto failed = [this](eng::Ref*) {
        alert(recordtext::kListFailed);
        if (getParent()) removeFromParent();
    };
    observe(webnames::kBindInfoFail, failed);
    observe(webnames::kBindShareFail, failed);
    // Sent after the observers are registered, so that an early answer is not missed.
    LB_WebService::getInstance()->requestGetBindInfo();
    return true;
}

void WeChatBQT_AwardRoomScene::onEnter() {
    WeChatBQT_RecordScreen::onEnter();
    dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
}

void WeChatBQT_AwardRoomScene::responseBindInfo(eng::Ref* object) {
    const eng::ValueMap* answer = asMap(object);
    if (!answer) {
        // An answer of the wrong type leaves the screen open with its old contents, unlike the
        // failure events, which remove it.
        alert(recordtext::kListFailed);
        return;
    }
    // The answer is a flat map with numbered keys: a configCount of 5 means config0 to config4.
    // The first four go to the invite tab's reward texts and config4 to the text in the list
    // header.
    const int n = intAt(*answer, "configCount");
    for (int i = 0; i < n; ++i) {
        const int value = intAt(*answer, "config" + std::to_string(i));
        if (i < 4)
            setText(rewardTexts_[i], format("%d张房卡", value));
        else
            setText(fifthText_, format("%d", value));
    }
    setText(shareNumber_, textAt(*answer, "useridx16"));
    waiting_ = intAt(*answer, "overnum");
    setText(waitingText_, format("%d", waiting_));
    // The claim button and the badge follow the same count: with 0 waiting the button is disabled
    // and the badge hidden.
    if (claimBtn_) claimBtn_->setEnabled(waiting_ != 0);
    show(badge_, waiting_ != 0);
    if (waiting_ != 0) setText(badgeNumber_, format("%d", waiting_));
    // Entering a code is offered only if the server allows it and codeid is 0; an absent codeid
    // also reads as 0.
    const bool mayBind = boolAt(*answer, "showbind") && intAt(*answer, "codeid") == 0;
    show(inputGroup_, mayBind);
    show(bindBtn_, mayBind);
    received_ = intAt(*answer, "cardnum");
    setText(receivedText_, format("%d张", received_));
    fillFriends(*answer);
}

// Rebuilds the friend rows from keys ending in the row number, such as name0 and Played0. With a
// count of 0, or without a row model, the list is left as it is. Otherwise the old rows are
// removed down to the first item, the header, so a repeated answer does not double them.
void WeChatBQT_AwardRoomScene::fillFriends(const eng::ValueMap& answer) {
    const int m = intAt(answer, "cellCount");
    if (m == 0 || !rowModel_) return;
    while (list_->itemCount() > 1) list_->removeLastItem();
    for (int k = 0; k < m; ++k) {
        eng::ui::Widget* row = rowModel_->clone();
        if (!row) continue;
        // The remainder alternates two backgrounds: rows 0 and 2 use BQT_0BG.png, rows 1 and 3 use
        // BQT_1BG.png.
        if (auto* bg = dynamic_cast<eng::ui::ImageView*>(row)) bg->loadTexture(format("BQT_%dBG.png", k % 2));
        const std::string key = std::to_string(k);
        setText(dialog::find<eng::ui::Text>(row, "Text_1"), textAt(answer, "addtimeStr" + key));
        setText(dialog::find<eng::ui::Text>(row, "Text_2"), textAt(answer, "name" + key));
        if (auto* progress = dialog::find<eng::ui::Text>(row, "Text_3")) {
            const bool played = boolAt(answer, "Played" + key);
            progress->setString(played ? "已完成" : "未完成");
            progress->setTextColor(played ? kDone : kNotDone);
        }
        show(dialog::find<eng::Node>(row, "NoFriend"), false);
        list_->pushBackCustomItem(row);
    }
    // Refreshed once after the loop, when all rows are in place.
    list_->refreshView();
}

void WeChatBQT_AwardRoomScene::showInviteTab() {
    if (inviteTabBtn_) inviteTabBtn_->setEnabled(false);
    if (rewardTabBtn_) rewardTabBtn_->setEnabled(true);
    show(inviteTab_, true);
    show(rewardTab_, false);
}

void WeChatBQT_AwardRoomScene::showRewardTab() {
    if (inviteTabBtn_) inviteTabBtn_->setEnabled(true);
    if (rewardTabBtn_) rewardTabBtn_->setEnabled(false);
    show(inviteTab_, false);
    show(rewardTab_, true);
}

void WeChatBQT_AwardRoomScene::bindInviter() {
    // Disabled before the check so that a second press cannot send the code twice. A rejected code
    // enables it again below, and a failed answer does so in responseBindReward1.
    if (bindBtn_) bindBtn_->setEnabled(false);
    const std::string code = input_ ? input_->getString() : std::string();
    // Only an empty code or one with Chinese characters is refused here; whether the code exists
    // is left to the server's answer.
    if (!code.empty() && !Sundry::CheckIsHaveChinese(code)) {
        LB_WebService::getInstance()->requestGetBindReward1(code);
        return;
    }
    if (bindBtn_) bindBtn_->setEnabled(true);
    alert(recordtext::kBadInviteCode);
    if (input_) input_->setString("");
}

void WeChatBQT_AwardRoomScene::claimRewards() {
    // Stays disabled while the request runs; responseBindReward2 enables it again if the claim
    // fails.
    if (claimBtn_) claimBtn_->setEnabled(false);
    LB_WebService::getInstance()->requestGetBindReward2();
}

void WeChatBQT_AwardRoomScene::share(int target) {
    const WeChatBQT_ShareSet& set = WeChatBQT_GameControl::getInstance()->awardShareSet();
    // Until the share texts are filled in, a press on either friend button does nothing.
    if (!set.filled) return;
    // The last argument tells the two buttons apart: FriendBtn0 passes false, FriendBtn1 true.
    Sundry::shareInviteFriendFunction(set.title, set.description, set.image, set.link, target == 1);
}

void WeChatBQT_AwardRoomScene::showPopUp(const eng::ValueMap& answer) {
    show(popUp_, true);
    show(popError_, false);
    // In these answers cardnum is the amount named in the pop-up, while in the bind info the same
    // key gives the total received.
    setText(popAmount_, format("您已经获得%d张房卡奖励！", intAt(answer, "cardnum")));
    setText(popMessage_, textAt(answer, "Messagee"));
}

void WeChatBQT_AwardRoomScene::responseBindReward1(eng::Ref* object) {
    const eng::ValueMap* answer = asMap(object);
    if (!answer) {
        if (bindBtn_) bindBtn_->setEnabled(true);
        alert(recordtext::kClaimFailed);
        return;
    }
    // Any Retcode other than 1 is a refusal, and a missing one reads as 0. The server's message is
    // shown only if the answer has one.
    if (intAt(*answer, "Retcode") != 1) {
        if (bindBtn_) bindBtn_->setEnabled(true);
        if (answer->count("Messagee")) alert(textAt(*answer, "Messagee"));
        return;
    }
    showPopUp(*answer);
    show(bindBtn_, false);
    show(inputGroup_, false);
    // The bind info is fetched again, so the counts and friend rows come from the server instead
    // of being worked out here.
    LB_WebService::getInstance()->requestGetBindInfo();
    LB_WebService::getInstance()->requestUserInfo();
}

void WeChatBQT_AwardRoomScene::responseBindReward2(eng::Ref* object) {
    const eng::ValueMap* answer = asMap(object);
    if (!answer) {
        if (claimBtn_) claimBtn_->setEnabled(true);
        alert(recordtext::kClaimFailed);
        return;
    }
    if (intAt(*answer, "Retcode") != 1) {
        if (claimBtn_) claimBtn_->setEnabled(true);
        if (answer->count("Messagee")) alert(textAt(*answer, "Messagee"));
        return;
    }
    showPopUp(*answer);
    setText(waitingText_, "0");
    show(badge_, false);
    // The new total is computed locally, with no second bind info request: 10 received and 6
    // waiting shows 16.
    received_ += waiting_;
    setText(receivedText_, format("%d张", received_));
    LB_WebService::getInstance()->requestUserInfo();
}

void WeChatBQT_AwardRoomScene::closePopUp() {
    show(popUp_, false);
}

void WeChatBQT_AwardRoomScene::close() {
    // Further presses during the exit frames are ignored, so the animation is not started twice.
    if (closing_) return;
    closing_ = true;
    auto remove = [this] {
        // The screen may already be off its parent when the last frame comes, for instance after a
        // failure event.
        if (getParent()) removeFromParent();
    };
    // If the exit frames cannot play, the screen is removed right away, since the callback would
    // not run.
    if (!dialog::playFrames(root_, kLayout, dialog::kLeaveFirst, dialog::kLeaveLast, remove)) remove();
}
