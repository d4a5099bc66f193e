/*
 * Lists the rounds of one room, with buttons to replay or share a round. sendRoomGameInfoRequest()
 * stores the game and room numbers, which the row buttons reuse for their own requests, and the
 * answers come back as notifications subscribed in init(). Each answer handler clears the loading
 * layer, then checks the object type and the Retcode before using the data. The base class
 * subscribes only while the layer is in the scene, so it has to be entered before an answer
 * arrives.
 */
#include "screens/room/WeChatBQT_ScoreDetailLayer.h"

#include "app/share/SundryShare.h"
#include "app/ui/CommonMethod.h"
#include "app/ui/DialogKit.h"
#include "engine/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "replay/BQT_Replay.h"
#include "replay/BQT_ReplayInfo.h"
#include "screens/room/WeChatBQT_RecordTexts.h"
#include "session/BQT_AppData.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

namespace {

const eng::Color4B kLabelColour(72, 93, 101, 255);
constexpr const char* kFont = "Arial";
constexpr float kRoundSize = 26, kTimeSize = 20, kScoreSize = 26;

// Null for an object that is not a dictionary, including a null object. The pointer looks into
// that dictionary, so it is valid only as long as the object lives.
const eng::ValueMap* asMap(eng::Ref* object) {
    auto* d = dynamic_cast<eng::Dictionary*>(object);
    return d ? &d->map() : nullptr;
}

// A missing key reads as 0, so an answer without Retcode counts as a failure and one without
// infoListCount as having no rounds.
int intAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? 0 : it->second.asInt();
}

std::string textAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it == m.end() ? std::string() : it->second.asString();
}

// The type is checked before the conversion, so a missing key and a value of another type both
// give null.
const eng::ValueMap* mapAt(const eng::ValueMap& m, const std::string& key) {
    auto it = m.find(key);
    return it != m.end() && it->second.getType() == eng::Value::Type::Map ? &it->second.asValueMap()
                                                                          : nullptr;
}

eng::ui::Text* label(eng::Node* parent, const std::string& text, float size, float x, float y,
                     eng::Vec2 anchor = eng::Vec2(0.5f, 0.5f)) {
    eng::ui::Text* t = eng::ui::Text::create(text, kFont, size);
    t->setTextColor(kLabelColour);
    t->setAnchorPoint(anchor);
    t->setPosition(eng::Vec2(x, y));
    parent->addChild(t);
    return t;
}

}  // namespace

bool WeChatBQT_ScoreDetailLayer::init() {
    if (!WeChatBQT_RecordScreen::init()) return false;
    setName(kName);
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    addChild(root_);
    eng::Node* anima1 = root_->seekByName("AnimaPanel1");
    dialog::bindButton(dialog::find<eng::ui::Widget>(anima1, "btn_hisdetail_back"), [this] {
        if (getParent()) removeFromParent();
    });
    dialog::bindButton(dialog::find<eng::ui::Widget>(root_, "TouchPanel"), nullptr, dialog::Feel::None);

    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    list_ = eng::ui::ListView::create();
    list_->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    list_->setBounceEnabled(true);
    list_->setContentSize(eng::Size(kListWidth, kListHeight));
    list_->setPosition(eng::Vec2((win.width - kListInset) / 2, 0));
    eng::ui::Layout* model = eng::ui::Layout::create();
    model->setContentSize(eng::Size(kListWidth, kListHeight));
    list_->setItemModel(model);
    addChild(list_, kListZOrder);

    // Requests end in either a success or a failure notification, and both handlers must take the
    // loading layer away, or it would stay over the screen.
    observe(webnames::kRoomGameInfo, [this](eng::Ref* o) { responseGameInfo(o); });
    observe(webnames::kRoomGameInfoFail, [this](eng::Ref*) {
        removeLoading();
        alert(recordtext::kListFailed);
    });
    observe(webnames::kReplayShareInfo, [this](eng::Ref* o) { responseShareInfo(o); });
    observe(webnames::kReplayShareInfoFail, [this](eng::Ref*) {
        removeLoading();
        alert(recordtext::kShareFailed);
    });
    observe(webnames::kReplay, [this](eng::Ref* o) { responseReplay(o); });
    observe(webnames::kReplayFail, [this](eng::Ref*) {
        removeLoading();
        alert(recordtext::kReplayFailed);
    });
    return true;
}

void WeChatBQT_ScoreDetailLayer::sendRoomGameInfoRequest(const std::string& gameNumber,
                                                         const std::string& roomNumber) {
    gameNumber_ = gameNumber;
    roomNumber_ = roomNumber;
    showLoading();
    LB_WebService::getInstance()->requestGetRecordBqtRoomGameInfo(gameNumber, roomNumber);
}

void WeChatBQT_ScoreDetailLayer::responseGameInfo(eng::Ref* object) {
    removeLoading();
    const eng::ValueMap* answer = asMap(object);
    if (!answer) {
        alert(recordtext::kListFailed);
        return;
    }
    // Any code but 1 is a refusal, and the answer's own text is shown; it is empty when the
    // Messagee key is missing.
    if (intAt(*answer, "Retcode") != 1) {
        alert(textAt(*answer, "Messagee"));
        return;
    }
    data_ = *answer;
    showRounds();
}

void WeChatBQT_ScoreDetailLayer::showRounds() {
    if (const eng::ValueMap* users = mapAt(data_, "userList")) {
        eng::Node* info = root_->seekByName("scoredetail_info_bg");
        // Labels count from 0 and answer keys from 1: text_name0 shows UserName_1, and text_name3
        // shows UserName_4.
        for (int k = 0; k < 4; ++k)
            if (auto* t = dialog::find<eng::ui::Text>(info, "text_name" + std::to_string(k)))
                t->setString(CommonMethod::subTextStringForLenUTF8(
                    textAt(*users, "UserName_" + std::to_string(k + 1)), kNameChars));
    }
    // Old rows go first, so a repeated answer replaces the list instead of adding to it.
    list_->removeAllItems();
    const int count = intAt(data_, "infoListCount");
    // Rounds are keyed from infoList_0 up to one below the count. A missing entry is skipped but
    // still uses up its index, so the row after it keeps its own background.
    for (int i = 0; i < count; ++i)
        if (const eng::ValueMap* round = mapAt(data_, "infoList_" + std::to_string(i)))
            if (eng::ui::Widget* row = makeRow(i, *round)) list_->pushBackCustomItem(row);
    list_->refreshView();
}

// The index picks only the background, even or odd, while the number shown and sent with requests
// is the round's PlayNum. Null when the background picture cannot be created.
eng::ui::Widget* WeChatBQT_ScoreDetailLayer::makeRow(int i, const eng::ValueMap& round) {
    const std::string picture =
        i % 2 == 0 ? "HistoryScoreDetail/scoredetail_cell1.png" : "HistoryScoreDetail/scoredetail_cell2.png";
    eng::ui::ImageView* bg = eng::ui::ImageView::create(picture);
    if (!bg) return nullptr;
    const eng::Size size = bg->getContentSize();
    eng::ui::Layout* item = eng::ui::Layout::create();
    item->setContentSize(size);
    bg->setPosition(eng::Vec2(kRowCentreX, size.height / 2));
    item->addChild(bg);
    const float mid = size.height / 2;
    const int roundNo = intAt(round, "PlayNum");
    label(item, std::to_string(roundNo), kRoundSize, kRoundX, mid)->setName("RoundText");
    // A UserID_1 that is missing or 0 marks a round with nothing to play: the row gets the
    // dissolved text in place of the times and buttons, but still shows its scores.
    if (intAt(round, "UserID_1") > 0) {
        // The first time has its bottom edge 1 above the middle and the second its top edge 1
        // below: in a row 60 high the edges lie at 31 and 29, so the two lines do not overlap.
        label(item, textAt(round, "Time1"), kTimeSize, kTimeX, mid + 1, eng::Vec2(0.5f, 0))->setName("Time1");
        label(item, textAt(round, "Time2"), kTimeSize, kTimeX, mid - 1, eng::Vec2(0.5f, 1))->setName("Time2");
        const std::string name = std::to_string(roundNo);
        struct Btn {
            const char* prefix;
            float x;
            const char* role;
        };
        for (const Btn& b : {Btn{"play", kPlayX, "play"}, Btn{"share", kShareX, "share"}}) {
            const std::string base = std::string("HistoryScoreDetail/") + b.prefix;
            eng::ui::Button* button = eng::ui::Button::create(base + "1.png", base + "2.png", base + "3.png");
            if (!button) continue;
            button->setName(name);
            // Both buttons carry the round number as their name, so the tag is what tells them
            // apart: 1 for play, 2 for share.
            button->setTag(b.x == kPlayX ? 1 : 2);
            button->setPosition(eng::Vec2(b.x, mid));
            item->addChild(button);
            const bool play = b.x == kPlayX;
            dialog::bindButton(button,
                               [this, roundNo, play] { play ? playRound(roundNo) : shareRound(roundNo); });
        }
    } else {
        label(item, recordtext::kDissolved, kTimeSize, kTimeX, mid)->setName("Dissolved");
    }
    for (int k = 0; k < 4; ++k)
        label(item, std::to_string(intAt(round, "UserScore_" + std::to_string(k + 1))), kScoreSize,
              kScoreX[k], mid)
            ->setName("UserScore_" + std::to_string(k + 1));
    return item;
}

void WeChatBQT_ScoreDetailLayer::playRound(int round) {
    // A true answer ends the call before the loading layer goes up, as no request follows whose
    // answer would remove it.
    if (BQT_AppData::getInstance()->isReplayExist(gameNumber_, round)) return;
    showLoading();
    LB_WebService::getInstance()->requestReplay(gameNumber_, roomNumber_, std::to_string(round));
}

void WeChatBQT_ScoreDetailLayer::shareRound(int round) {
    LB_WebService::getInstance()->requestGetRecordBqtRoomOutDateShareInfo(gameNumber_, roomNumber_,
                                                                          std::to_string(round));
}

void WeChatBQT_ScoreDetailLayer::responseShareInfo(eng::Ref* object) {
    removeLoading();
    const eng::ValueMap* answer = asMap(object);
    if (!answer) {
        alert(recordtext::kShareFailed);
        return;
    }
    if (intAt(*answer, "Retcode") != 1) {
        alert(textAt(*answer, "Messagee"));
        return;
    }
    if (answer->count("Content")) Sundry::sharePlaybackCodeFunction(textAt(*answer, "Content"));
}

void WeChatBQT_ScoreDetailLayer::responseReplay(eng::Ref* object) {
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
    // The answer can pass the Retcode check and still not parse; nothing is stored in that case.
    const auto info = BQT_ReplayInfo::fromAnswer(*answer);
    if (!info) {
        alert(recordtext::kReplayFailed);
        return;
    }
    // The whole answer is stored under the game and round numbers read from it, and before the
    // replay opens, so it is kept even when opening fails.
    BQT_AppData::getInstance()->addReplay({info->gameNumber, info->roundNumber, *answer});
    if (!BQT_Replay::openReplay(*info)) alert(recordtext::kReplayFailed);
}
