// The replay player. Forward steps follow the recorded orders; backward steps undo them: the
// tiles through the controls' undo operations and everything else (counter, turn pointer, last
// giver, gangs so far, whether the bao ci animation has run) from what the order found.
//
// The bao ci animation starts at the first draw that leaves the counter at or below the threshold
// for the gangs made so far, as the game server counts them; a threshold taken from the whole
// record's gang count would show it one tile late when a gang follows the start of the phase.

#include "replay/BQT_Replay.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "account/LB_User.h"
#include "app/host/LoadWXImg.h"
#include "app/sound/PlaySound.h"
#include "app/ui/DialogKit.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/layout/Armature.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "session/BQT_AppData.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_SparrowCardLayer.h"
#include "tiles/ReplayOperation.h"

namespace {

using replaytext::Order;

// Plays a recorded round on the desk layout, by itself or stepped by hand both ways. init() fixes
// the viewing seat, parses the record and builds the desk; update() then drives Processing(),
// which runs the order at index_ or undoes the one before it. Running an order first saves the
// counter, turn and gang state in before_; undoing it puts the tiles back and restores that entry.
// Seats are handled as directions 1 to 4 from the viewing seat, and directions_ runs parallel to
// orders_. ready_ gates the step buttons; waiting_ delays automatic play after a step and mutes
// the operation animations.
constexpr int kPanelZ = 99;
constexpr int kMenuZ = 100;
constexpr float kBoardY = 210;
constexpr float kArrowOffset = 112;
constexpr float kCloseInset = 10;
// Counted in characters, not bytes: the nickname is split as UTF-8 first, so a cut cannot fall
// inside a character.
constexpr int kNameChars = 4;
constexpr int kHonourCounter = 83;  // 135 less the four starting hands
constexpr int kPlainCounter = 55;   // 107 less the four starting hands
constexpr int kDefaultGender = 1;
// Taken off both time limits in update(), so a rounding error in the summed frame times does not
// cost a whole extra frame.
constexpr double kTimeSlack = 1e-4;

void show(eng::Node* n, bool on) {
    if (n) n->setVisible(on);
}

void setText(eng::ui::Text* t, const std::string& s) {
    if (t) t->setString(s);
}

eng::ui::Text* numText(eng::Node* parent) {
    return dialog::find<eng::ui::Text>(parent, "NumText");
}

bool isGang(int kind) {
    return kind == REPLAY_MING_GANG || kind == REPLAY_BU_GANG || kind == REPLAY_AN_GANG;
}

// The ci kinds are apart from the plain gangs of isGang(), so OperateCard() does not count a ci
// gang in gangsSoFar_.
bool isCi(int kind) {
    return kind == REPLAY_CI_MING_GANG || kind == REPLAY_CI_AN_GANG || kind == REPLAY_PI_CI ||
           kind == REPLAY_CI_BU_GANG;
}

// The plain gang a ci order is made with.
int gangOfCi(int kind) {
    switch (kind) {
        case REPLAY_CI_MING_GANG:
            return REPLAY_MING_GANG;
        case REPLAY_CI_AN_GANG:
            return REPLAY_AN_GANG;
        case REPLAY_CI_BU_GANG:
            return REPLAY_BU_GANG;
        // A pi ci lands here too: it is a ci without a gang, and callers take a negative result to
        // mean that no gang is to be laid or lifted.
        default:
            return -1;
    }
}

// Names the animation for an order. Draws and discards give an empty name, which displayAnima()
// takes as nothing to play.
const char* movementOf(int kind) {
    if (kind == REPLAY_PENG) return "pen";
    if (isGang(kind)) return "gang";
    if (kind == REPLAY_HU) return "hu";
    if (kind == REPLAY_LIU_JU) return "hu_huangzhuang";
    if (isCi(kind)) return "ci";
    return "";
}

}  // namespace

// The object is handed to the autorelease pool only after init() succeeds. A refused record is
// deleted at once and reported as null, which openReplay() turns into false before it has touched
// the scene stack.
BQT_Replay* BQT_Replay::create(const BQT_ReplayInfo& info) {
    auto* r = new BQT_Replay();
    if (r->init(info)) {
        r->autorelease();
        return r;
    }
    delete r;
    return nullptr;
}

// The replay gets a scene of its own on top of the running one, so close() can return to the
// earlier scene with a single pop.
bool BQT_Replay::openReplay(const BQT_ReplayInfo& info) {
    BQT_Replay* replay = create(info);
    if (!replay) return false;
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(replay);
    eng::Director::getInstance()->pushScene(scene);
    return true;
}

bool BQT_Replay::init(const BQT_ReplayInfo& info) {
    if (!eng::Layer::init()) return false;
    setName(kName);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    info_ = info;

    // The seat the table is seen from: the local user's, unless the record names a current player.
    const uint32_t self = LB_User::getInstance()->getUserID();
    // The seat has to be settled before the tables below are filled and the record is parsed,
    // because convertUserChirdId() counts from ownChair_. A player marked as current wins over the
    // local user, and a seat outside 0 to 3 falls back to 0.
    for (const auto& p : info_.players)
        if (self != 0 && static_cast<uint32_t>(p.userId) == self) ownChair_ = p.chairId;
    for (const auto& p : info_.players) {
        if (p.isCurrent) {
            ownChair_ = p.chairId;
            break;
        }
    }
    if (ownChair_ < 0 || ownChair_ > 3) ownChair_ = 0;
    for (const auto& p : info_.players) {
        const int d = convertUserChirdId(p.chairId);
        // A chair outside 0 to 3 converts to -1 and would index outside the per-direction tables,
        // so that player is left out.
        if (d < 1) continue;
        chairOf_[size_t(d)] = p.chairId;
        userIdOf_[size_t(d)] = p.userId;
        nicknameOf_[size_t(d)] = p.nickname;
        winScoreOf_[size_t(d)] = p.winScore;
    }
    if (!AnalysisHandData() || !AnalysisGameData()) return false;

    tiles_ = BQT_SparrowCardLayer::create();
    if (!tiles_) return false;
    if (!LoadUI()) return false;
    BQT_AppData::getInstance()->replayRunning = true;
    scheduleUpdate();
    // Set last, so the step buttons do nothing until the desk and the tiles are in place.
    ready_ = true;
    return true;
}

BQT_Replay::~BQT_Replay() {
    BQT_AppData::getInstance()->replayRunning = false;
    if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
}

void BQT_Replay::onEnter() {
    eng::Layer::onEnter();
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](eng::Ref*) { onHeadDownloaded(); }, LoadWXImg::kFinished);
}

// Pairs with onEnter(): the observer is held only while the layer is on stage, and the destructor
// removes it once more for a layer that goes without an exit.
void BQT_Replay::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    eng::Layer::onExit();
}

// Turns a chair into a direction, with the viewing seat as 1. With ownChair_ at 2, chairs 2, 3, 0
// and 1 become 1, 2, 3 and 4. Adding 4 keeps the remainder from going negative, and an invalid
// chair gives -1.
int BQT_Replay::convertUserChirdId(int chair) const {
    if (chair < 0 || chair > 3) return -1;
    return ((chair - ownChair_ + 4) % 4) + 1;
}

bool BQT_Replay::AnalysisHandData() {
    const replaytext::HandText hands = replaytext::readHandText(info_.handText);
    if (!hands.ok) {
        ENG_LOGW("replay %s round %d refused: %s", info_.gameNumber.c_str(), info_.roundNumber,
                 hands.error.c_str());
        return false;
    }
    for (const auto& h : hands.hands) startTiles_[size_t(convertUserChirdId(h.chair))] = h.tiles;
    return true;
}

// Takes over the orders and computes each order's direction once. directions_ must keep the length
// and order of orders_, since running, undoing and previousDraw() read both with the same index.
bool BQT_Replay::AnalysisGameData() {
    ENG_LOG("replay record: %s", info_.playRecord.c_str());
    const replaytext::PlayRecord record = replaytext::readPlayRecord(info_.playRecord);
    if (!record.ok) {
        ENG_LOGW("replay %s round %d refused: %s", info_.gameNumber.c_str(), info_.roundNumber,
                 record.error.c_str());
        return false;
    }
    orders_ = record.orders;
    gangCount_ = record.gangCount;
    firstMover_ = convertUserChirdId(record.firstMover);
    directions_.clear();
    for (const Order& o : orders_) directions_.push_back(convertUserChirdId(o.chair));
    return true;
}

bool BQT_Replay::LoadUI() {
    eng::Node* root = dialog::loadLayout(BQT_DeskNodes::kLayout);
    std::vector<std::string> missing;
    if (!root || !desk_.bind(root, &missing)) {
        for (const auto& m : missing) ENG_LOGW("replay desk: no node %s", m.c_str());
        return false;
    }
    addChild(root);
    addChild(tiles_, 1);
    // The table's own controls have no part in a replay.
    for (eng::Node* n : std::initializer_list<eng::Node*>{
             desk_.roomBg, desk_.sameIp, desk_.waiting, desk_.siceNode, desk_.functionButton,
             desk_.quYuButton, desk_.yuYinButton, desk_.jieSanButton, desk_.inviteButton, desk_.shareTo,
             desk_.userQuyu, desk_.userYuyin, desk_.clickIp, desk_.listBg, desk_.wiseck, desk_.totalEnd,
             desk_.alertNode})
        show(n, false);
    if (desk_.operateAnima) {
        desk_.operateAnima->setVisible(false);
        desk_.operateAnima->getAnimation()->setMovementEventCallFunc(
            [this](eng::Armature*, eng::MovementEventType type, const std::string&) {
                if (type == eng::MovementEventType::COMPLETE) animaCallBack();
            });
    }
    displayUserInfo();
    displayUserZhuang();
    displayGameDatas();
    // displayGameDatas() has to run before displayLeastCard(0) below: it sets leastCard_ for the
    // kind of game, and the later call with a change of 0 only prints it.
    displayGameHuDatas();
    displayWhoOuts(0, false);
    displayLeastCard(0);
    displayStartCiPai();
    initReplayPanel();
    displayGameStart();
    return true;
}

void BQT_Replay::displayUserInfo() {
    // The panels start hidden, so a direction without a player, skipped in the loop below, stays
    // empty.
    for (int d = 1; d <= 4; ++d) show(desk_.seat(d)->panel, false);
    for (int d = 1; d <= 4; ++d) {
        BQT_DeskSeatNodes* s = desk_.seat(d);
        if (chairOf_[size_t(d)] < 0 || userIdOf_[size_t(d)] == 0) continue;
        show(s->panel, true);
        for (eng::Node* n : {s->piao, s->ming, s->offline, s->ready}) show(n, false);
        std::string name;
        const auto chars = BQT_AppData::parseTextStringUTF8(nicknameOf_[size_t(d)]);
        for (size_t i = 0; i < chars.size() && i < size_t(kNameChars); ++i) name += chars[i];
        setText(s->name, name);
        setText(s->card, std::to_string(winScoreOf_[size_t(d)]));
        loadWeiXinHead(userIdOf_[size_t(d)]);
    }
    displayUserWeiXinBg();
}

void BQT_Replay::displayUserZhuang() {
    for (int d = 1; d <= 4; ++d) show(desk_.seat(d)->zhuang, d == firstMover_);
}

void BQT_Replay::displayUserWeiXinBg() {
    for (int d = 1; d <= 4; ++d)
        show(desk_.seat(d)->bg, chairOf_[size_t(d)] >= 0 && userIdOf_[size_t(d)] != 0);
}

void BQT_Replay::loadWeiXinHead(int32_t userId) {
    if (userId <= 0) return;
    // Dropping the cached picture first means that a file found later by onHeadDownloaded() comes
    // from this download and not from an earlier visit.
    eng::FileUtils::getInstance()->removeFile(LoadWXImg::cachedAvatarPath(static_cast<unsigned>(userId)));
    LoadWXImg::getInstance()->LoadWXIcon(std::to_string(userId), LoadWXImg::kSize);
}

// The handler ignores what the notification carries, so it checks all four seats each time and
// loads whichever pictures exist by then. Seats still waiting for a file are passed over until the
// next notification.
void BQT_Replay::onHeadDownloaded() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    for (int d = 1; d <= 4; ++d) {
        BQT_DeskSeatNodes* s = desk_.seat(d);
        if (!s->face || userIdOf_[size_t(d)] <= 0) continue;
        const std::string path = LoadWXImg::cachedAvatarPath(static_cast<unsigned>(userIdOf_[size_t(d)]));
        if (!files->isFileExist(path)) continue;
        // The size is kept and put back after loading, so the picture's own dimensions do not
        // change the size of the head on the desk.
        const eng::Size size = s->face->getContentSize();
        if (s->face->loadTexture(path)) {
            s->face->setContentSize(size);
            s->face->setVisible(true);
        }
    }
}

void BQT_Replay::displayGameDatas() {
    show(desk_.deskData, true);
    setText(desk_.dataRoom, std::to_string(info_.roomNumber));
    const bool honours = info_.playType == 1;
    setText(desk_.dataWan, honours ? "带字牌" : "不带字牌");
    // The starting value of the counter follows from the tile set: 135 - 4 * 13 = 83 with honours,
    // 107 - 4 * 13 = 55 without.
    leastCard_ = honours ? kHonourCounter : kPlainCounter;
    setText(desk_.dataFan, "1 / 1");
}

void BQT_Replay::displayGameHuDatas() {
    show(desk_.deskHu, true);
    // The number node may be bound directly or sit as "NumText" under its label, so the label is
    // searched when the direct binding is null.
    setText(desk_.gNum ? desk_.gNum : numText(desk_.gText), std::to_string(info_.gangBase));
    setText(desk_.zNum ? desk_.zNum : numText(desk_.zText), std::to_string(info_.selfDraw));
    setText(desk_.cNum ? desk_.cNum : numText(desk_.cText), std::to_string(info_.ciBase));
    // With this win value the self-draw row is hidden and the ci row moves up or down into its
    // place, so no gap is left between the rows.
    if (info_.winValue == 1 && desk_.zText && desk_.cText) {
        desk_.zText->setVisible(false);
        desk_.cText->setPositionY(desk_.zText->getPositionY());
    }
}

void BQT_Replay::displayStartCiPai() {
    const int colour = eng::UserDefault::getInstance()->getIntegerForKey("CardColor", 0);
    if (desk_.huCard) {
        desk_.huCard->loadTexture("south_meld_board_" + std::to_string(colour) + ".png");
        desk_.huCard->setVisible(true);
    }
    const uint8_t ci = static_cast<uint8_t>(info_.ciCard);
    if (desk_.flowerPic && replaytext::isTile(ci)) {
        // The picture number is made of the tile's two halves read as decimal digits: 0x35 gives
        // 10 * 3 + 5, so tile 35. A value that is no tile leaves the picture alone.
        desk_.flowerPic->loadTexture("south_meld_tile_" + std::to_string(10 * (ci >> 4) + (ci & 0x0F)) +
                                     ".png");
        desk_.flowerPic->setVisible(true);
    }
}

void BQT_Replay::displayGameStart() {
    tiles_->clearCardLayer(false);
    PlaySoundById(kStartSound, false, kDefaultGender);
    tiles_->setReplayCiCard(static_cast<uint8_t>(info_.ciCard));
    for (int d = 1; d <= 4; ++d) tiles_->displayReplayHandCard(d, startTiles_[size_t(d)].data());
}

void BQT_Replay::initReplayPanel() {
    const eng::Size win = eng::Director::getInstance()->getVisibleSize();
    const float cx = win.width / 2;
    board_ = eng::Sprite::create(kBoard);
    if (board_) {
        board_->setPosition(eng::Vec2(cx, kBoardY));
        addChild(board_, kPanelZ);
    }
    over_ = eng::Sprite::create(kOver);
    if (over_) {
        // The marker waits just above the top edge. With a height of 720 and a marker of 100, its
        // centre starts at 770 and the slide of one marker height brings it to 670, where its top
        // touches the edge.
        over_->setPosition(eng::Vec2(cx, win.height + over_->getContentSize().height / 2));
        over_->setVisible(false);
        addChild(over_, kPanelZ);
    }
    playItem_ = eng::MenuItemImage::create(kStop, kStop, [this](eng::Ref*) { playPause(); });
    backItem_ = eng::MenuItemImage::create(kArrow, kArrow, [this](eng::Ref*) { stepBack(); });
    forwardItem_ = eng::MenuItemImage::create(kArrow, kArrow, [this](eng::Ref*) { stepForward(); });
    closeItem_ = eng::MenuItemImage::create(kClose, kClose, [this](eng::Ref*) { close(); });
    std::vector<eng::MenuItem*> items;
    if (playItem_) {
        playItem_->setPosition(eng::Vec2(cx, kBoardY));
        items.push_back(playItem_);
    }
    if (backItem_) {
        backItem_->setPosition(eng::Vec2(cx - kArrowOffset, kBoardY));
        items.push_back(backItem_);
    }
    if (forwardItem_) {
        forwardItem_->setPosition(eng::Vec2(cx + kArrowOffset, kBoardY));
        // Both arrows use the same picture, so the normal and the pressed image of the forward
        // button are mirrored.
        for (eng::Node* n : {forwardItem_->getNormalImage(), forwardItem_->getSelectedImage()})
            if (auto* s = dynamic_cast<eng::Sprite*>(n)) s->setFlippedX(true);
        items.push_back(forwardItem_);
    }
    if (closeItem_) {
        closeItem_->setAnchorPoint(eng::Vec2(1, 1));
        closeItem_->setPosition(eng::Vec2(win.width - kCloseInset, win.height - kCloseInset));
        items.push_back(closeItem_);
    }
    eng::Menu* menu = eng::Menu::createWithArray(items);
    // With the menu at the origin, the item positions above count as positions on the layer, the
    // same as for the board beneath them.
    menu->setPosition(eng::Vec2::ZERO);
    addChild(menu, kMenuZ);
}

void BQT_Replay::Stop(bool paused) {
    paused_ = paused;
    if (playItem_) {
        const char* picture = paused ? kPlay : kStop;
        playItem_->setNormalImage(picture);
        playItem_->setSelectedImage(picture);
    }
}

void BQT_Replay::playPause() {
    Stop(!paused_);
}

// Undoes one order and lets play go on after a pause of kWaitSeconds, even if it was paused
// before. ready_ is cleared first and set again by Processing().
void BQT_Replay::stepBack() {
    if (!ready_) return;
    ready_ = false;
    waiting_ = true;
    waitTimer_ = 0;
    stepTimer_ = 0;
    Processing(false);
    Stop(false);
}

void BQT_Replay::stepForward() {
    if (!ready_) return;
    ready_ = false;
    // The flag and the timers are set before Processing() runs: OperateCard() reads waiting_ to
    // skip its animation, and a discard or an operation presets stepTimer_, which a later reset
    // would wipe out.
    waiting_ = true;
    waitTimer_ = 0;
    stepTimer_ = 0;
    Processing(true);
    Stop(false);
}

void BQT_Replay::close() {
    // A second call, from the button or from an end order, must not pop another scene. The pop is
    // also skipped unless this replay's scene is the running one.
    if (closing_) return;
    closing_ = true;
    unscheduleUpdate();
    eng::Director* director = eng::Director::getInstance();
    if (getScene() && director->getRunningScene() == getScene()) director->popScene();
}

// Pausing freezes both timers. While waiting_ is set only the wait runs; the frame that ends it
// already counts towards the next step.
void BQT_Replay::update(float dt) {
    if (paused_ || closing_) return;
    if (waiting_) {
        waitTimer_ += dt;
        if (waitTimer_ < kWaitSeconds - kTimeSlack) return;
        waiting_ = false;
    }
    stepTimer_ += dt;
    // Frame times summed in floating point fall a hair short of the mark.
    if (stepTimer_ >= kStepSeconds - kTimeSlack) {
        // Reset before the order runs, because the order may preset the timer to change the delay
        // until the next one.
        stepTimer_ = 0;
        Processing(true);
    }
}

void BQT_Replay::Processing(bool forward) {
    if (forward) {
        if (index_ >= orders_.size()) {
            ready_ = true;
            return;
        }
        // index_ names the next order to run and equals the number of orders already run. At index
        // 3, a forward step runs order 3 and a backward step undoes order 2.
        const size_t i = index_++;
        runOrder(i);
        if (!closing_ && index_ == orders_.size()) showEndMarker(true);
        return;
    }
    if (index_ == 0) {
        ready_ = true;
        return;
    }
    undoOrder(--index_);
    if (markerShown_) showEndMarker(false);
    ready_ = true;
}

bool BQT_Replay::isEndMarkerShown() const {
    return markerShown_;
}

void BQT_Replay::showEndMarker(bool shown) {
    // The slides are relative moves, so a repeated call for the same state would push the marker
    // one more height; the comparison lets only a change through.
    if (!over_ || shown == markerShown_) return;
    markerShown_ = shown;
    const float h = over_->getContentSize().height;
    over_->stopAllActions();
    if (shown) {
        over_->setVisible(true);
        over_->runAction(eng::MoveBy::create(kMarkerSlide, eng::Vec2(0, -h)));
    } else {
        over_->runAction(
            eng::Sequence::create({eng::MoveBy::create(kMarkerSlide, eng::Vec2(0, h)), eng::Hide::create()}));
    }
}

// The counter value at which the bao ci phase starts: 9 without a gang, then 8 after an odd and 7
// after an even number of gangs, so 1, 2, 3 gangs give 8, 7, 8.
int BQT_Replay::getBaoCiThreshold() const {
    if (gangsSoFar_ == 0) return 9;
    return gangsSoFar_ % 2 == 1 ? 8 : 7;
}

// The tile the same player drew in the order just before i, or 0 if that order was something else
// or another player's. Undoing passes it to the controls so that the drawn tile can be told from
// the rest of the hand.
uint8_t BQT_Replay::previousDraw(size_t i, int direction) const {
    if (i == 0) return 0;
    const Order& prev = orders_[i - 1];
    return prev.kind == REPLAY_SEND_CARD && directions_[i - 1] == direction ? prev.tile : 0;
}

void BQT_Replay::runOrder(size_t i) {
    const Order& o = orders_[i];
    const int d = directions_[i];
    if (before_.size() <= i) before_.resize(i + 1);
    // Saved before the switch, while the values are still those the order found. Running an order
    // again after stepping back overwrites its entry.
    before_[i] = Scalars{lastGiver_, leastCard_, turn_, gangsSoFar_, baoCiShown_};
    switch (o.kind) {
        case REPLAY_SEND_CARD:
            displaySendCard(o, d);
            break;
        case REPLAY_OUT_CARD:
            displayOutCard(o, d);
            break;
        case REPLAY_LIU_JU:
            if (!waiting_) displayAnima(d, movementOf(o.kind));
            break;
        case REPLAY_END:
            // Leaves without setting ready_, so the step buttons stay dead once the scene is
            // closing.
            close();
            return;
        default:
            OperateCard(o, d);
            break;
    }
    ready_ = true;
}

void BQT_Replay::displaySendCard(const Order& o, int d) {
    tiles_->displayReplaySendCard(d, o.tile, 0, true, true);
    lastGiver_ = d;
    displayWhoOuts(d, true);
    displayLeastCard(-1);
    // Compared after the draw has been counted. With no gangs, a draw from 10 to 9 starts the
    // phase; after one gang it takes the draw from 9 to 8. baoCiShown_ keeps it to one run, and
    // restore() re-arms it when that draw is undone.
    if (!baoCiShown_ && leastCard_ <= getBaoCiThreshold()) {
        baoCiShown_ = true;
        displayBaoCiStart();
    }
}

// Puts the tile among the discards and takes it out of the hand. lastGiver_ is not set here: a
// following claim relies on the discarder having been the last to draw or to operate.
void BQT_Replay::displayOutCard(const Order& o, int d) {
    PlaySoundById(kPlaySound, false, kDefaultGender);
    tiles_->displayReplayOutCard(d, o.tile, true);
    tiles_->displayReplaySendCard(d, o.tile, 0, false, false);
    stepTimer_ = kAfterPlay;
    displayWhoOuts(0, false);
}

void BQT_Replay::OperateCard(const Order& o, int d) {
    // Must come before lastGiver_ changes, because it still needs to know whose tile is being
    // claimed. Afterwards the claiming player becomes the giver for whatever is claimed from the
    // next discard.
    displayOperateCard(o, d);
    if (isGang(o.kind)) ++gangsSoFar_;
    lastGiver_ = d;
    if (o.kind != REPLAY_PENG) stepTimer_ = kAfterOperation;
    if (!waiting_) displayAnima(d, movementOf(o.kind));
    displayWhoOuts(d, !(o.kind == REPLAY_HU || isCi(o.kind)));
}

void BQT_Replay::displayOperateCard(const Order& o, int d) {
    const uint8_t ci = static_cast<uint8_t>(info_.ciCard);
    // A gang made from one's own hand has no giver.
    const bool own = o.kind == REPLAY_BU_GANG || o.kind == REPLAY_AN_GANG || o.kind == REPLAY_CI_AN_GANG ||
                     o.kind == REPLAY_CI_BU_GANG;
    const int giver = own ? d : lastGiver_;
    // A ci made with a gang is laid as the plain gang followed by the ci tile. The other
    // operations, a pi ci included, go to the control under their own kind.
    const int gang = gangOfCi(o.kind);
    if (gang >= 0) {
        tiles_->displayReplayOperateCard(d, giver, o.tile, 0, gang, true, false);
        // The ci tile stands apart at slot 13, as a drawn tile does.
        tiles_->displayReplaySendCard(d, ci, 0, true, true);
    } else {
        tiles_->displayReplayOperateCard(d, giver, o.tile, 0, o.kind, true, o.kind != REPLAY_PI_CI);
    }
}

void BQT_Replay::undoOrder(size_t i) {
    const Order& o = orders_[i];
    const int d = directions_[i];
    switch (o.kind) {
        case REPLAY_SEND_CARD:
            tiles_->displayReplaySendCard(d, o.tile, 0, false, true);
            break;
        case REPLAY_OUT_CARD: {
            tiles_->displayReplayOutCard(d, o.tile, false);
            // A discard right after a peng has no draw before it, so its undo passes a different
            // last flag than one that follows a draw.
            const bool afterPeng = i > 0 && orders_[i - 1].kind == REPLAY_PENG;
            tiles_->displayReplaySendCard(d, o.tile, previousDraw(i, d), true, !afterPeng);
            break;
        }
        default:
            OperateCardBack(i, d);
            break;
    }
    // The saved values go back whatever the kind. For a drawn round or an end order, which moved
    // no tiles, this is the whole undo.
    if (i < before_.size()) restore(before_[i]);
}

void BQT_Replay::OperateCardBack(size_t i, int d) {
    const Order& o = orders_[i];
    const uint8_t ci = static_cast<uint8_t>(info_.ciCard);
    // The giver is the one saved before the order ran; lastGiver_ by now names the player who made
    // the operation.
    const int giver = i < before_.size() ? before_[i].lastGiver : lastGiver_;
    int gang = o.kind;
    if (const int g = gangOfCi(o.kind); g >= 0) {
        // The steps of displayOperateCard() are taken back in reverse: the ci tile leaves first,
        // then the gang beneath it is undone as a plain one.
        tiles_->displayReplaySendCard(d, ci, 0, false, false);
        gang = g;
    }
    switch (gang) {
        case REPLAY_PENG:
        case REPLAY_MING_GANG:
            tiles_->displayReplayOperateCard(d, giver, o.tile, 0, gang, false, true);
            break;
        case REPLAY_BU_GANG:
        case REPLAY_AN_GANG:
            // These gangs come from the player's own hand, so the player is also the giver. If
            // order 7 drew a tile for direction 2 and order 8 is that player's gang,
            // previousDraw(8, 2) supplies the tile of order 7.
            tiles_->displayReplayOperateCard(d, d, o.tile, previousDraw(i, d), gang, false, true);
            break;
        case REPLAY_HU:
        case REPLAY_PI_CI:
            // Nothing was laid down; a pi ci took the played tile, which goes back.
            tiles_->displayReplayOperateCard(d, giver, o.tile, 0, gang, false, true);
            break;
        default:
            break;
    }
}

void BQT_Replay::restore(const Scalars& s) {
    lastGiver_ = s.lastGiver;
    gangsSoFar_ = s.gangsSoFar;
    baoCiShown_ = s.baoCiShown;
    leastCard_ = s.leastCard;
    // A change of 0 prints the restored counter without altering it. turn_ is not assigned here
    // because displayWhoOuts() sets it along with the arrow.
    displayLeastCard(0);
    displayWhoOuts(s.turn, s.turn != 0);
}

void BQT_Replay::displayLeastCard(int change) {
    leastCard_ += change;
    if (!desk_.leastCard) return;
    desk_.leastCard->setVisible(true);
    desk_.leastCard->setString(std::to_string(leastCard_));
}

void BQT_Replay::displayBaoCiStart() {
    if (!desk_.operateAnima) return;
    if (desk_.animaMid) desk_.operateAnima->setPosition(desk_.animaMid->getPosition());
    desk_.operateAnima->setVisible(true);
    desk_.operateAnima->getAnimation()->play("GameStart1");
}

// Shares one armature with the bao ci start, so a new movement takes over from one still running.
// animaCallBack() hides it when the movement completes.
void BQT_Replay::displayAnima(int direction, const std::string& movement) {
    eng::Node* at = desk_.animaAt(direction);
    if (!desk_.operateAnima || !at || movement.empty()) return;
    desk_.operateAnima->setPosition(at->getPosition());
    desk_.operateAnima->setVisible(true);
    desk_.operateAnima->getAnimation()->play(movement);
}

void BQT_Replay::animaCallBack() {
    show(desk_.operateAnima, false);
}

void BQT_Replay::displayWhoOuts(int direction, bool shown) {
    show(desk_.direction, true);
    static constexpr int kFrameByDirection[] = {3, 1, 2, 0};
    // Set before the check for the picture node, so the saved states and view() have the right
    // turn even on a desk without that node. Zero stands for nobody's turn, also when the
    // direction is out of range.
    turn_ = shown && direction >= 1 && direction <= 4 ? direction : 0;
    if (!desk_.directionTo) return;
    if (turn_ == 0) {
        desk_.directionTo->setVisible(false);
        return;
    }
    desk_.directionTo->loadTexture("ORBA_DeskDirctionTo_" + std::to_string(kFrameByDirection[turn_ - 1]) +
                                   ".png");
    desk_.directionTo->setVisible(true);
}

// Gives the table by chair instead of by direction, so the result does not depend on the seat it
// is watched from. A control that is missing leaves its seat's entry empty.
BQT_ReplayView BQT_Replay::view() const {
    BQT_ReplayView v;
    v.tilesLeft = leastCard_;
    v.turnChair = turn_ == 0 ? -1 : chairOf_[size_t(turn_)];
    v.index = index_;
    for (int d = 1; d <= 4; ++d) {
        // A direction without a player gets its chair by reversing convertUserChirdId(): with
        // ownChair_ at 2, direction 3 gives (2 + 3 - 1) % 4 = 0.
        const int chair = chairOf_[size_t(d)] >= 0 ? chairOf_[size_t(d)] : (ownChair_ + d - 1) % 4;
        BQT_ReplaySeatView& s = v.byChair[size_t(chair)];
        BQT_SparrowCardControl* c = tiles_->getSparrowCardControl(d);
        if (!c) continue;
        for (const auto& t : c->getHandCards()) {
            // Slot 13 holds the tile that stands apart, a drawn tile or the ci tile after a gang,
            // so it is reported separately from the sorted hand.
            if (t->getSlot() == 13)
                s.drawn = t->getCardValue();
            else
                s.hand.push_back(t->getCardValue());
        }
        std::sort(s.hand.begin(), s.hand.end());
        for (const auto& t : c->getDiscardCards()) s.discards.push_back(t->getCardValue());
        for (const auto& t : c->getPengCards()) s.melds.push_back(t->getCardValue());
    }
    return v;
}
