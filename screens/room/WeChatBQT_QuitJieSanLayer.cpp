/*
 * Shows the vote on dissolving a room: the seats' portraits, names and answers, two vote buttons
 * and the time left. init fills the seats from the current WeChatBQT_ResultTable, vote passes the
 * player's answer to that table, and loadStatusView brings in the votes. Two ticks can end the
 * screen: the vote countdown, and a closing countdown started by a refusal. Both finish in
 * closeView, which stops them and takes the screen off its parent.
 */
#include "screens/room/WeChatBQT_QuitJieSanLayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "app/ui/CommonMethod.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "app/ui/DialogKit.h"
#include "session/WeChatBQT_GameControl.h"
#include "screens/room/WeChatBQT_ResultKit.h"
#include "screens/room/WeChatBQT_ResultTable.h"

namespace {

// The rows follow the state values from kAsked to kOffline, because lookOf subtracts kAsked to get
// the index. A new state needs its row at the matching place, or later states show the wrong text.
const WeChatBQT_QuitJieSanLayer::StateLook kLooks[] = {
    {"发起申请", {14, 149, 15}},     {"（同意）", {14, 149, 15}}, {"（拒绝）", {224, 67, 36}},
    {"（等待中）", {140, 140, 140}}, {"（离线）", {224, 67, 36}},
};

// Name nodes carry the view seat counted from 0.
std::string seatName(const char* prefix, int viewSeat) {
    // View seats start at 1, so seat 1 with "Img_head_" names "Img_head_0".
    return prefix + std::to_string(viewSeat - 1);
}

}  // namespace

const WeChatBQT_QuitJieSanLayer::StateLook* WeChatBQT_QuitJieSanLayer::lookOf(uint16_t state) {
    if (state < kAsked || state > kOffline) return nullptr;
    return &kLooks[state - kAsked];
}

std::string WeChatBQT_QuitJieSanLayer::timeText(int seconds) {
    if (seconds <= 0) return "00:00";
    char out[32];
    std::snprintf(out, sizeof out, "%02d:%02d", seconds / 60, seconds % 60);
    return out;
}

WeChatBQT_QuitJieSanLayer* WeChatBQT_QuitJieSanLayer::create() {
    auto* s = new WeChatBQT_QuitJieSanLayer();
    // autorelease comes only after init succeeds; a failed object has no other owner, so it is
    // deleted directly.
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool WeChatBQT_QuitJieSanLayer::init() {
    if (!eng::Layer::init()) return false;
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    root_->setName(kRootName);
    addChild(root_);
    anima_ = root_->seekByName("AnimaPanel");
    // The other methods use anima_ without a test, so a layout without the panel must make init,
    // and with it create, fail.
    if (!anima_) {
        ENG_LOGW("dissolve vote: %s has no AnimaPanel", kLayout);
        return false;
    }
    dialog::bindButton(
        dialog::find<eng::ui::Widget>(anima_, "SureButton"), [this] { vote(true); }, dialog::Feel::Scale);
    dialog::bindButton(
        dialog::find<eng::ui::Widget>(anima_, "CancelButton"), [this] { vote(false); }, dialog::Feel::Scale);

    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    for (uint16_t chair = 0; table && chair < kSeats; ++chair) {
        const int seat = table->viewSeatOf(chair);
        eng::Node* head = anima_->seekByName(seatName("Img_head_", seat));
        auto* face = head ? dynamic_cast<eng::ui::ImageView*>(head->seekByName("UserFaceBg")) : nullptr;
        // Hidden before the presence test, so an empty seat shows no portrait.
        if (face) face->setVisible(false);
        const WeChatBQT_ResultTable::Player player = table->playerAt(chair);
        if (!player.present) continue;
        result_kit::showCachedAvatar(face, player.userId, true);
        result_kit::setText(anima_, seatName("User_Name_", seat),
                            CommonMethod::subTextStringForLenUTF8(player.nickname, kNameLength));
    }
    result_kit::setText(
        anima_, "RoomText",
        kRoomPrefix + std::to_string(WeChatBQT_GameControl::getInstance()->getCurrentRoomNumber()));
    result_kit::setText(anima_, "DaoJiText", kCountdownPrefix);
    if (eng::Node* closing = anima_->seekByName("JieSanText")) closing->setVisible(false);
    return true;
}

void WeChatBQT_QuitJieSanLayer::onEnter() {
    eng::Layer::onEnter();
    if (entered_) return;
    entered_ = true;
    dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
}

// A state that lookOf does not know leaves the seat's text as it was, and so does a missing table;
// a refusal still counts, as it is read before either test. startCloseTime removes the vote tick,
// so the countdown restart has to follow it. With a refusal and time left both ticks run, and the
// first to finish closes the screen. Zero seconds leaves the countdown as it stands.
void WeChatBQT_QuitJieSanLayer::loadStatusView(WeChatBQT_DismissGameInfo* status) {
    if (!status) return;
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    bool refused = false;
    for (uint16_t chair = 0; chair < kSeats; ++chair) {
        const uint16_t state = status->getVoteState(chair);
        refused = refused || state == kRefused;
        const StateLook* look = lookOf(state);
        eng::ui::Text* text =
            table && look ? result_kit::textIn(anima_, seatName("User_States_", table->viewSeatOf(chair)))
                          : nullptr;
        if (!text) continue;
        text->setString(look->text);
        text->setTextColor(eng::Color4B(look->color.r, look->color.g, look->color.b, 255));
    }
    if (refused) startCloseTime();
    // The field is unsigned on the wire; beyond what the countdown holds it stays at the top.
    if (status->getSecondsLeft() != 0)
        reSetContDownTime(int(std::min<uint32_t>(status->getSecondsLeft(), INT32_MAX)));
}

void WeChatBQT_QuitJieSanLayer::displayButton(bool shown) {
    for (const char* name : {"SureButton", "CancelButton"})
        if (eng::Node* b = anima_->seekByName(name)) b->setVisible(shown);
}

void WeChatBQT_QuitJieSanLayer::closeView() {
    // Closing from one of its own ticks: the screen goes once the tick is over.
    eng::RefPtr<WeChatBQT_QuitJieSanLayer> keep(this);
    closeCountdown_ = kCloseSeconds;
    unschedule(kVoteTick);
    unschedule(kCloseTick);
    if (getParent()) removeFromParentAndCleanup(true);
}

void WeChatBQT_QuitJieSanLayer::showSeconds() {
    result_kit::setText(anima_, "DaoJiText", kCountdownPrefix + timeText(secondsLeft_));
}

void WeChatBQT_QuitJieSanLayer::reSetContDownTime(int seconds) {
    unschedule(kVoteTick);
    secondsLeft_ = seconds;
    showSeconds();
    schedule([this](float) { voteTick(); }, kTick, kVoteTick);
}

// From 2 seconds the ticks show "00:01" and then "00:00", and the second one closes. closeView can
// drop the last reference, so secondsLeft_ is set before it and no member may be touched after it.
void WeChatBQT_QuitJieSanLayer::voteTick() {
    secondsLeft_ -= 1;
    showSeconds();
    if (secondsLeft_ > 0) return;
    secondsLeft_ = kSecondsAfterExpiry;
    closeView();
}

void WeChatBQT_QuitJieSanLayer::startCloseTime() {
    closeCountdown_ = kCloseSeconds;
    unschedule(kVoteTick);
    unschedule(kCloseTick);
    schedule([this](float) { closeTick(); }, kTick, kCloseTick);
}

// The count is shown before it drops: starting from 3, the ticks show 3, 2 and 1, and the fourth
// closes the screen.
void WeChatBQT_QuitJieSanLayer::closeTick() {
    const int v = closeCountdown_;
    if (v <= 0) {
        closeView();
        return;
    }
    displayButton(false);
    if (eng::ui::Text* closing = result_kit::textIn(anima_, "JieSanText")) {
        closing->setVisible(true);
        closing->setString(std::to_string(v) + kClosingSuffix);
    }
    --closeCountdown_;
}

// The buttons go even when no table takes the vote; the seat's own text waits for the next
// loadStatusView.
void WeChatBQT_QuitJieSanLayer::vote(bool agree) {
    if (WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current())
        table->sendVote(agree);
    else
        ENG_LOGW("dissolve vote: no table to send the vote");
    displayButton(false);
}
