/*
 * Requests the match list once, when the entrance frames are done, keeps the whole answer in data_
 * and builds the rows from it. A row's button carries just the key of its entry, and openDetail
 * looks that key up in data_ again, so data_ has to stay in step with the rows shown. Answers come
 * in through the observers set up in init; a Retcode of 1 means success, and with another value
 * the message in the answer is shown. Closing plays the leaving frames and then takes the layer
 * off its parent.
 */
#include "screens/room/WeChatBQT_HistoryScoreLayer.h"

#include "app/ui/CommonMethod.h"
#include "app/ui/DialogKit.h"
#include "engine/Log.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "replay/BQT_Replay.h"
#include "replay/BQT_ReplayInfo.h"
#include "screens/room/WeChatBQT_RecordTexts.h"
#include "screens/room/WeChatBQT_ScoreDetailLayer.h"
#include "screens/room/WeChatBQT_ViewPlayTipsLayer.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

namespace {

constexpr float kRowGap = 20;
constexpr int kCodeEntryTag = 10;
const eng::Vec2 kEmptyAt(640, 328);

// Gives null for a null object as well as for one that is not a Dictionary. The pointer leads into
// the dictionary itself, so it must not be kept longer than the object; responseGameList copies
// the map for that reason.
const eng::ValueMap* asMap(eng::Ref* object) {
    auto* d = dynamic_cast<eng::Dictionary*>(object);
    return d ? &d->map() : nullptr;
}

// A missing key reads as 0, so an answer without Retcode counts as failed and one without
// cellCount as an empty list.
int intAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second.asInt();
}

std::string textAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second.asString();
}

void setText(eng::Node* root, const char* name, const std::string& text) {
    if (auto* t = dialog::find<eng::ui::Text>(root, name)) t->setString(text);
}

// The pattern must hold exactly one %d. Text beyond 127 bytes is cut off, which the short labels
// used here do not reach.
std::string format(const char* fmt, int n) {
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, n);
    return buf;
}

}  // namespace

// Fails when the layout or its "hs_bg" node is missing, since the list is placed by the size of
// that node and added to it. The observers are set up last, when list_ and bg_ already exist for
// the answers to work on.
bool WeChatBQT_HistoryScoreLayer::init() {
    if (!WeChatBQT_RecordScreen::init()) return false;
    setName(kName);
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    addChild(root_);
    bg_ = root_->seekByName("hs_bg");
    if (!bg_) return false;
    bgSize_ = bg_->getContentSize();
    eng::Node* anima = root_->seekByName("AnimaPanel");
    dialog::bindButton(dialog::find<eng::ui::Widget>(anima, "btn_hs_back"), [this] { close(); });
    if (auto* other = dialog::find<eng::ui::Widget>(anima, "btn_hs_lookotherback")) {
        other->setTag(kCodeEntryTag);
        dialog::bindButton(other, [this] { openCodeEntry(); });
    }
    dialog::bindButton(dialog::find<eng::ui::Widget>(root_, "TouchPanel"), nullptr, dialog::Feel::None);

    list_ = eng::ui::ListView::create();
    list_->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    list_->setBounceEnabled(true);
    list_->setContentSize(eng::Size(kListWidth, kListHeight));
    // Centres by kListInset, not by the list's own width: on a background 1280 wide, x is (1280 -
    // 1124) / 2 = 78.
    list_->setPosition(eng::Vec2((bgSize_.width - kListInset) / 2, 0));
    eng::ui::Layout* model = eng::ui::Layout::create();
    model->setContentSize(eng::Size(kListWidth, kListHeight));
    list_->setItemModel(model);
    bg_->addChild(list_);

    observe(webnames::kRoomGameList, [this](eng::Ref* o) { responseGameList(o); });
    observe(webnames::kRoomGameListFail, [this](eng::Ref*) {
        removeLoading();
        alert(recordtext::kListFailed);
    });
    observe(webnames::kOthersReplay, [this](eng::Ref* o) { responseOthersReplay(o); });
    observe(webnames::kOthersReplayFail, [this](eng::Ref*) {
        removeLoading();
        alert(recordtext::kReplayFailed);
    });
    return true;
}

void WeChatBQT_HistoryScoreLayer::onEnter() {
    WeChatBQT_RecordScreen::onEnter();
    // Clears firstEntrance_ before sending, so entering the stage again plays the frames but sends
    // no second request.
    auto request = [this] {
        if (!firstEntrance_) return;
        firstEntrance_ = false;
        requested_ = true;
        showLoading();
        LB_WebService::getInstance()->requestGetRecordBqtRoomGameList();
    };
    // The request waits for the end of the entrance frames; when they cannot be played it goes out
    // at once, so the list is still loaded.
    if (!dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast, request)) request();
}

// The loading indicator goes first, whatever the answer holds. On failure the method returns
// before data_ is touched, so rows already shown keep their entries.
void WeChatBQT_HistoryScoreLayer::responseGameList(eng::Ref* object) {
    removeLoading();
    const eng::ValueMap* answer = asMap(object);
    if (!answer) {
        alert(recordtext::kListFailed);
        return;
    }
    if (intAt(*answer, "Retcode") != 1) {
        alert(textAt(*answer, "Messagee"));
        return;
    }
    // Copied before the rows are built, because fillList reads data_ and the rows' buttons look
    // their entries up there later.
    data_ = *answer;
    fillList();
}

// Builds the list anew from data_. The entries are keyed scoreList_0 up to cellCount - 1, and one
// that is missing or not a map is passed over.
void WeChatBQT_HistoryScoreLayer::fillList() {
    list_->removeAllItems();
    // The picture for an empty list hangs on the background, not in the list, so removeAllItems
    // does not reach it.
    if (eng::Node* old = bg_->getChildByName(kEmptyName)) old->removeFromParent();
    const int count = intAt(data_, "cellCount");
    if (count <= 0) {
        if (auto* empty = eng::ui::ImageView::create(kEmptyPicture)) {
            empty->setName(kEmptyName);
            empty->setPosition(kEmptyAt);
            bg_->addChild(empty);
        }
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto it = data_.find("scoreList_" + std::to_string(i));
        // The row number comes from i, so a skipped entry leaves a gap: with a cellCount of 3 and
        // no scoreList_1 the rows read 1 and 3.
        if (it == data_.end() || it->second.getType() != eng::Value::Type::Map) continue;
        if (eng::ui::Widget* row = makeRow(i, it->second.asValueMap())) list_->pushBackCustomItem(row);
    }
    list_->refreshView();
}

// Wraps the cell layout in a taller item. Null when the cell layout cannot be loaded; fillList
// then leaves the row out.
eng::ui::Widget* WeChatBQT_HistoryScoreLayer::makeRow(int i, const eng::ValueMap& row) {
    eng::Node* cell = dialog::loadLayout(kCellLayout);
    if (!cell) return nullptr;
    eng::Node* bg = cell->seekByName("hs_cell_bg");
    const eng::Size size = bg ? bg->getContentSize() : cell->getContentSize();
    eng::ui::Layout* item = eng::ui::Layout::create();
    item->setContentSize(eng::Size(size.width, size.height + kRowGap));
    // Raising the cell by kRowGap puts the extra height below it, which makes the space between
    // rows.
    cell->setPosition(eng::Vec2(0, kRowGap));
    item->addChild(cell);

    if (auto* number = dialog::find<eng::ui::TextAtlas>(bg, "hs_cell_number"))
        number->setString(std::to_string(i + 1));
    setText(bg, "hs_cell_text_time", textAt(row, "Time1") + " " + textAt(row, "Time2"));
    setText(bg, "hs_cell_text_count", format("局数：%d", intAt(row, "PlayCount")));
    setText(bg, "hs_cell_text_roomnum", format("房间号：%d", intAt(row, "RoomNum")));
    setText(bg, "hs_cell_text_myscore", format("我的战绩：%d", intAt(row, "UserScore_1")));
    // Entry 1 is the player's own score, set above, so the labels 1 to 3 take entries 2 to 4:
    // othername1 shows UserName_2 and otherscore1 shows UserScore_2.
    for (int k = 1; k <= 3; ++k) {
        setText(bg, ("hs_cell_text_othername" + std::to_string(k)).c_str(),
                CommonMethod::subTextStringForLenUTF8(textAt(row, "UserName_" + std::to_string(k + 1)),
                                                      kOtherNameChars));
        setText(bg, ("hs_cell_text_otherscore" + std::to_string(k)).c_str(),
                format("战绩：%d", intAt(row, "UserScore_" + std::to_string(k + 1))));
    }
    if (auto* detail = dialog::find<eng::ui::Widget>(bg, "hs_cell_btn_showdetail")) {
        const std::string name = "scoreList_" + std::to_string(i);
        detail->setName(name);
        // Captures the key by value. A reference to the row map would dangle once a new answer
        // replaces data_.
        dialog::bindButton(detail, [this, name] { openDetail(name); });
    }
    return item;
}

void WeChatBQT_HistoryScoreLayer::openDetail(const std::string& rowName) {
    auto it = data_.find(rowName);
    if (it == data_.end() || it->second.getType() != eng::Value::Type::Map) return;
    const eng::ValueMap& row = it->second.asValueMap();
    WeChatBQT_ScoreDetailLayer* detail = WeChatBQT_ScoreDetailLayer::create();
    if (!detail) return;
    // The detail screen is attached before it is told to send its request. RoomNum is read as a
    // number and turned back into text, so a missing one is sent as "0".
    addChild(detail, kChildZOrder);
    detail->sendRoomGameInfoRequest(textAt(row, "GameNum"), std::to_string(intAt(row, "RoomNum")));
}

void WeChatBQT_HistoryScoreLayer::openCodeEntry() {
    if (WeChatBQT_ViewPlayTipsLayer* entry = WeChatBQT_ViewPlayTipsLayer::create())
        addChild(entry, kChildZOrder);
}

void WeChatBQT_HistoryScoreLayer::responseOthersReplay(eng::Ref* object) {
    removeLoading();
    const eng::ValueMap* answer = asMap(object);
    if (!answer) {
        alert(recordtext::kReplayFailed);
        return;
    }
    if (intAt(*answer, "Retcode") != 1) {
        alert(textAt(*answer, "Messagee"));
        return;
    }
    // A round of somebody else's: played at once, not kept.
    const auto info = BQT_ReplayInfo::fromAnswer(*answer);
    // The test for info comes first, so an answer that gives no replay info is not dereferenced;
    // both failures end in the same alert.
    if (!info || !BQT_Replay::openReplay(*info)) alert(recordtext::kReplayFailed);
}

// closing_ lets a second press during the leaving frames pass without effect. The parent is
// checked because the layer may already have been taken off by then.
void WeChatBQT_HistoryScoreLayer::close() {
    if (closing_) return;
    closing_ = true;
    auto remove = [this] {
        if (getParent()) removeFromParent();
    };
    eng::ActionTimeline* t =
        dialog::playFrames(root_, kLayout, dialog::kLeaveFirst, dialog::kLeaveLast, remove);
    // Without a timeline there is nothing to wait for. The removal may destroy the layer, so the
    // method returns without touching a member again.
    if (!t) {
        remove();
        return;
    }
    // The "clean" event inside the leaving frames hides the list before they end, while the rest
    // of the layout is still moving.
    t->setFrameEventCallFunc([this](eng::EventFrame* e) {
        if (e && e->getEvent() == "clean" && list_) list_->setVisible(false);
    });
}
