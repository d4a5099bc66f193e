/*
 * Shows the result of a finished match, with one panel for each chair, three labels below the
 * shared background node, and buttons for leaving and sharing. init loads the layout and binds the
 * buttons; the figures are read from the current WeChatBQT_ResultTable at every enter. fill makes
 * two passes, because the marks for the highest values can be set only after every chair has been
 * read.
 */
#include "screens/room/WeChatBQT_GameEndLayer.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/startup/MWCallBack.h"
#include "app/ui/CommonMethod.h"
#include "engine/Log.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "app/ui/DialogKit.h"
#include "session/WeChatBQT_GameControl.h"
#include "screens/room/WeChatBQT_ResultKit.h"
#include "screens/room/WeChatBQT_ResultTable.h"

namespace {

// Match counters of a chair in the room record.
constexpr size_t kTotal = 1, kMingCi = 2, kAnCi = 3, kPiCi = 4, kSelfDraw = 5, kBaoCi = 6;

// Takes long long so that the negated total from totalText fits.
std::string number(long long v) {
    return std::to_string(v);
}

}  // namespace

WeChatBQT_GameEndLayer* WeChatBQT_GameEndLayer::create() {
    auto* s = new WeChatBQT_GameEndLayer();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    // A failed init leaves an object nobody else holds, so it is deleted here. A successful one is
    // autoreleased, and the caller must add or retain it to keep it.
    delete s;
    return nullptr;
}

bool WeChatBQT_GameEndLayer::init() {
    if (!eng::Layer::init()) return false;
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    root_->setName(kRootName);
    addChild(root_);
    background_ = root_->seekByName("Image_Bg");
    // A missing background is only logged and init still succeeds; fill then returns without
    // showing any figures.
    if (!background_) ENG_LOGW("match result: %s has no Image_Bg", kLayout);

    dialog::bindButton(dialog::find<eng::ui::Widget>(root_, "BackButton"), [this] { back(); });
    dialog::bindButton(dialog::find<eng::ui::Widget>(root_, "ShareButton"),
                       [this] { share(SHARE_TYPE_WECHAT); });
    eng::Node* shareTo = root_->seekByName("ShareToNode");
    sharePanel_ = shareTo ? shareTo->seekByName("Panel_1") : nullptr;
    if (sharePanel_) {
        sharePanel_->setVisible(false);
        // A tap on the panel itself, outside its share targets, dismisses it.
        dialog::bindButton(
            dynamic_cast<eng::ui::Widget*>(sharePanel_), [this] { sharePanel_->setVisible(false); },
            dialog::Feel::None);
        const std::pair<const char*, _SHARE_TYPE> targets[] = {{"weixinqun", SHARE_TYPE_WECHAT},
                                                               {"dingdingqun", SHARE_TYPE_DINGTALK},
                                                               {"ZFBqun", SHARE_TYPE_ALIPAY}};
        for (const auto& [name, type] : targets) {
            // A structured binding cannot be captured by a lambda before C++20, so the type is
            // copied into an ordinary variable first.
            const _SHARE_TYPE t = type;
            dialog::bindButton(dialog::find<eng::ui::Widget>(sharePanel_, name), [this, t] {
                // Hidden before the screenshot is requested, since the panel is not part of the
                // result to be shared.
                sharePanel_->setVisible(false);
                share(t);
            });
        }
    }
    return true;
}

void WeChatBQT_GameEndLayer::onEnter() {
    eng::Layer::onEnter();
    // Comes before the entered_ test, so the figures are refreshed at each enter while the opening
    // frames play once.
    fill();
    if (entered_) return;
    entered_ = true;
    dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
}

std::string WeChatBQT_GameEndLayer::totalText(int32_t total) {
    // Zero counts as a gain and reads "+ 0"; -35 reads "- 35". Widening before the negation
    // matters for the lowest int32_t, whose positive counterpart does not fit in 32 bits.
    return total >= 0 ? "+ " + number(total) : "- " + number(-static_cast<long long>(total));
}

eng::Color3B WeChatBQT_GameEndLayer::totalColor(int32_t total) {
    return total >= 0 ? kPlusColor : kMinusColor;
}

std::array<bool, WeChatBQT_GameEndLayer::kSeats> WeChatBQT_GameEndLayer::markedChairs(
    const std::array<int64_t, kSeats>& values) {
    // Starting at 0 means a negative value can never be the best, and if nobody is above 0 no
    // chair is marked. Ties are all marked: two chairs at 12 both get the mark when no one is
    // higher.
    int64_t best = 0;
    for (int64_t v : values) best = std::max(best, v);
    std::array<bool, kSeats> marked{};
    for (int i = 0; i < kSeats; ++i) marked[size_t(i)] = best != 0 && values[size_t(i)] == best;
    return marked;
}

void WeChatBQT_GameEndLayer::fill() {
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    if (!table || !background_) return;
    WeChatBQT_GameTableUserInfo* record = table->tableRecord();

    std::array<eng::Node*, kSeats> panels{};
    std::array<int64_t, kSeats> totals{}, baoCi{};
    for (uint16_t chair = 0; chair < kSeats; ++chair) {
        // The data is indexed by chair, but the panels are named by the seat as seen by this
        // player, so viewSeatOf translates between them. The arrays stay indexed by chair.
        eng::Node* panel = background_->seekByName("UserImage_" + std::to_string(table->viewSeatOf(chair)));
        panels[chair] = panel;
        // A chair without a panel keeps 0 in totals and baoCi, so it cannot affect who gets a
        // mark.
        if (!panel) continue;
        for (const char* mark : {"Fangzhu", "Paowang", "Dayingjia"})
            if (eng::Node* m = panel->seekByName(mark)) m->setVisible(false);

        const WeChatBQT_ResultTable::Player player = table->playerAt(chair);
        result_kit::setText(panel, "NameText",
                            CommonMethod::subTextStringForLenUTF8(player.nickname, kNameLength));
        result_kit::setText(panel, "IDText", "ID:" + number(player.gameId));
        // The owner is recognised by user id, not by chair; without a record no one is shown as
        // owner.
        if (eng::Node* owner = panel->seekByName("Fangzhu"))
            owner->setVisible(record && record->getOwnerUserId() == player.userId);
        result_kit::showCachedAvatar(dynamic_cast<eng::ui::ImageView*>(panel->seekByName("FaceImage")),
                                     player.userId, false);

        // Without a record a default Counters stands in, so the names and ids are still filled.
        const auto counters = record ? record->getCounters(chair) : WeChatBQT_GameTableUserInfo::Counters{};
        // The cast restores the sign of a total: the bits 0xFFFFFFFB become -5.
        auto count = [&](size_t i) { return static_cast<int32_t>(counters[i]); };
        result_kit::setText(panel, "ZiMoText", number(count(kSelfDraw)));
        result_kit::setText(panel, "BaoCiText", number(count(kBaoCi)));
        result_kit::setText(panel, "AnCiText", number(count(kAnCi)));
        result_kit::setText(panel, "MingCiText", number(count(kMingCi)));
        result_kit::setText(panel, "PiCiText", number(count(kPiCi)));
        // Totals travel as the bits of a signed number.
        const int32_t total = count(kTotal);
        if (eng::ui::Text* t = result_kit::textIn(panel, "TotalText")) {
            t->setString(totalText(total));
            const eng::Color3B c = totalColor(total);
            t->setTextColor(eng::Color4B(c.r, c.g, c.b, 255));
        }
        totals[chair] = total;
        baoCi[chair] = count(kBaoCi);
    }

    // The first mark follows the bao ci counts and the second the match totals, so one chair can
    // carry both.
    const std::array<bool, kSeats> mostBaoCi = markedChairs(baoCi);
    const std::array<bool, kSeats> biggestWinner = markedChairs(totals);
    for (int chair = 0; chair < kSeats; ++chair) {
        if (!panels[size_t(chair)]) continue;
        if (eng::Node* m = panels[size_t(chair)]->seekByName("Paowang"))
            m->setVisible(mostBaoCi[size_t(chair)]);
        if (eng::Node* m = panels[size_t(chair)]->seekByName("Dayingjia"))
            m->setVisible(biggestWinner[size_t(chair)]);
    }
    fillLabels();
}

void WeChatBQT_GameEndLayer::fillLabels() {
    WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current();
    WeChatBQT_GameTableUserInfo* record = table ? table->tableRecord() : nullptr;

    // The time shown is the device's local time when the labels are filled, so it changes if the
    // screen enters again.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char when[64];
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 print as 2025 and 01.
    std::snprintf(when, sizeof when, "%d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    char room[48], rounds[48];
    // With no record the labels still appear, as room number 0 and rounds 0/0.
    std::snprintf(room, sizeof room, "房间号:%d", record ? int(record->getRoomNumber()) : 0);
    std::snprintf(rounds, sizeof rounds, "局数: %d/%d", record ? record->getHandsPlayed() : 0,
                  record ? record->getHandsPerMatch() : 0);

    const std::pair<const char*, std::pair<const char*, float>> labels[] = {
        {kTimeLabel, {when, kTimeX}}, {kRoomLabel, {room, kRoomX}}, {kRoundsLabel, {rounds, kRoundsX}}};
    for (const auto& [name, content] : labels) {
        // fill runs at each enter, so the earlier label of the same name is removed first;
        // otherwise the new text would be drawn over the old.
        background_->removeChildByName(name);
        eng::ui::Text* label = eng::ui::Text::create(content.first, "Helvetica", kLabelFontSize);
        // Anchored at the middle of the left edge, so the x constants give where each text begins,
        // whatever its length.
        label->setAnchorPoint(eng::Vec2(0, 0.5f));
        label->setPosition(content.second, kLabelY);
        label->setTextColor(eng::Color4B(kLabelColor.r, kLabelColor.g, kLabelColor.b, 255));
        background_->addChild(label, 1, name);
    }
}

// --- Buttons ---

void WeChatBQT_GameEndLayer::back() {
    // The callback is cleared before the match is left, and also when there is no current table to
    // leave.
    MWCallBack::getInstance()->SetCallBack(nullptr);
    if (WeChatBQT_ResultTable* table = WeChatBQT_ResultTable::current()) table->leaveMatch();
}

void WeChatBQT_GameEndLayer::share(int shareType) {
    // The int is cast unchecked, so callers must pass one of the _SHARE_TYPE values, as the button
    // listeners do.
    result_kit::shareScreenshot(static_cast<_SHARE_TYPE>(shareType));
}
