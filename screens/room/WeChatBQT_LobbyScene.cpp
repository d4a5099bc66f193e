/*
 * Runs the private-room lobby: init prepares the game control and builds the view, and onEnter
 * plays the entrance, refreshes the server list and asks the web service for the player's data.
 * The answers come back as notifications that update the labels, the avatar and the award button.
 * Buttons go through onButton, which opens child screens by name so that they can be found and
 * closed later. When the entrance has played, touches are let through and a room number from a
 * deep link is followed. Observers and the key listener are dropped on exit and set again on the
 * next enter.
 */
#include "screens/room/WeChatBQT_LobbyScene.h"

#include "account/AccountKeys.h"
#include "account/LB_User.h"
#include "app/host/LoadWXImg.h"
#include "app/sound/PlaySound.h"
#include "app/ui/CommonMethod.h"
#include "app/ui/DialogKit.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/Value.h"
#include "engine/image/Image.h"
#include "engine/image/TextureCache.h"
#include "engine/ui/ClippingNode.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "plaza/LB_PlazaClientResponse.h"
#include "plaza/records/GameServerInfo.h"
#include "screens/room/TableScreens.h"
#include "screens/room/WeChatBQT_CreateRoomLayer.h"
#include "screens/room/WeChatBQT_JoinGameLayer.h"
#include "screens/room/WeChatBQT_LobbyOpeners.h"
#include "screens/room/WeChatBQT_LobbySettingLayer.h"
#include "screens/room/WeChatBQT_RuleLayer.h"
#include "screens/room/WeChatBQT_WeiXinShareLayer.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_SceneLoader.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

namespace {

// A function-local static, so a maker can be installed before the first lobby exists and serves
// later lobbies too.
WeChatBQT_LobbyScene::SceneMaker& firstLoginMaker() {
    static WeChatBQT_LobbyScene::SceneMaker maker;
    return maker;
}

constexpr const char* kHistoryName = "WeChatBQT_HistoryScoreLayer";
constexpr const char* kAwardName = "WeChatBQT_AwardLayer";
constexpr const char* kRechargeName = "LB_RechargeScene";
constexpr const char* kLawfulPlay =
    "用户应依法在游戏平台中合理、健康的进行游戏娱乐，若在游戏过程中发现诈骗、赌博等违法行为，有义务向官方或者"
    "警方举报。";
// The spaces move the wording to the right in the label, so it comes into the strip from the right
// as the label slides left.
constexpr size_t kNoticeLeadingSpaces = 89;
// Marks the delayed start of the entrance, so that playEntrance can cancel one still waiting.
constexpr int kEntranceTag = 0x10bb;

// The buttons under "ButtonNode", all on the common handler.
const char* const kButtons[] = {"AddGoldBtn", "AddRoomBtn",  "ShareGameBtn",  "RuleBtn",       "RecordBtn",
                                "QuitBtn",    "JoinRoomBtn", "CreateRoomBtn", "SettingButton", "AwardBtn"};

eng::UserDefault* settings() {
    return eng::UserDefault::getInstance();
}

void show(eng::Node* n, bool on) {
    if (n) n->setVisible(on);
}

}  // namespace

// The order here is the order in which the Back key looks for a screen to close. The award screen
// is not in the list, so JoinGameTable removes it separately. A new child screen has to be added
// here for both to find it.
const std::vector<std::string>& WeChatBQT_LobbyScene::childScreens() {
    static const std::vector<std::string> names = {WeChatBQT_CreateRoomLayer::kName,
                                                   WeChatBQT_JoinGameLayer::kName,
                                                   kHistoryName,
                                                   WeChatBQT_RuleLayer::kName,
                                                   WeChatBQT_LobbySettingLayer::kName,
                                                   WeChatBQT_WeiXinShareLayer::kName,
                                                   kRechargeName};
    return names;
}

void WeChatBQT_LobbyScene::setFirstLoginMaker(SceneMaker maker) {
    firstLoginMaker() = std::move(maker);
}

std::string WeChatBQT_LobbyScene::noticeText() {
    return std::string(kNoticeLeadingSpaces, ' ') + kLawfulPlay;
}

// If the lobby cannot be made, the scene is returned empty, not null.
eng::Scene* WeChatBQT_LobbyScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (WeChatBQT_LobbyScene* lobby = create()) scene->addChild(lobby);
    return scene;
}

// The director is peeked at, not created, because it may already be gone at shutdown; the
// listeners are released either way. unInitialize is the counterpart of initGame in init.
WeChatBQT_LobbyScene::~WeChatBQT_LobbyScene() {
    if (keys_) {
        if (eng::Director* d = eng::Director::peekInstance())
            d->getEventDispatcher()->removeEventListener(keys_);
        keys_->release();
    }
    unsubscribe();
    WeChatBQT_GameControl::getInstance()->unInitialize();
}

// Installs the hooks and starts the game control before the view is built. The entrance itself is
// left to onEnter, so here the buttons are just wired, hidden and moved to their starting places.
bool WeChatBQT_LobbyScene::init() {
    if (!eng::Layer::init()) return false;
    setName(kName);
    peopleTapOn_ = true;
    // What the table needs from here on: the loader for the chosen server, the shared dialogs
    // and the result screens.
    BQT_SceneLoader::installOpeners();
    installTableScreens();
    BQT_TableHooks::setShareTextRequester(
        [] { LB_WebService::getInstance()->WeChatBQTrequestShareMessage(false); });
    WeChatBQT_GameControl::getInstance()->initGame();
    // Set before buildNotice runs further down, which makes its label from it.
    notice_ = noticeText();

    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    root_->setName(kRootName);
    addChild(root_);

    dialog::bindButton(dialog::find<eng::ui::Widget>(root_, "Image_people"), [this] { tapPeople(); });
    eng::Node* buttons = root_->seekByName("ButtonNode");
    for (const char* name : kButtons) {
        // Copied into a string that the handler owns, and the same name then selects the branch in
        // onButton.
        const std::string n = name;
        dialog::bindButton(dialog::find<eng::ui::Widget>(buttons, n), [this, n] { onButton(n); });
    }
    // These two stand outside "ButtonNode", so they are looked up from the root. onButton has a
    // branch for "SureBuyBtn" alone; a press on "BuyCardPanel" leaves the card hint open.
    for (const char* name : {"SureBuyBtn", "BuyCardPanel"}) {
        const std::string n = name;
        dialog::bindButton(dialog::find<eng::ui::Widget>(root_, n), [this, n] { onButton(n); });
    }
    for (const char* name : {"AddRoomBtn", "ShareGameBtn", "RecordBtn"}) show(root_->seekByName(name), true);
    show(root_->seekByName("QuitBtn"), false);
    awardBtn_ = dialog::find<eng::ui::Widget>(buttons, "AwardBtn");
    // Stays hidden until onBindMode receives an answer that switches it on.
    show(awardBtn_, false);
    show(root_->seekByName("BuyCardNode"), false);
    // Swallows every touch until the entrance has played.
    if (auto* touch = dialog::find<eng::ui::Widget>(root_, "TouchPanel")) touch->setTouchEnabled(true);

    if (eng::Sprite* strip = eng::Sprite::create(kNoticeBackground)) {
        strip->setName("GongGaoBg");
        strip->setAnchorPoint(eng::Vec2(0, 0));
        strip->setPosition(381, 583);
        addChild(strip, 8);
    }

    // Comes before the avatar is requested, so that the notice of the finished download finds its
    // observer. firstEnter_ then keeps the first onEnter from subscribing a second time.
    subscribe();
    buildNotice();
    displayAnimaPOS(false);
    // A fresh picture every time the lobby is built.
    const unsigned userId = LB_User::getInstance()->getUserID();
    const std::string avatar = LoadWXImg::cachedAvatarPath(userId);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The cached file is deleted first so that an old picture cannot be taken for the new one.
    // With a user ID of 0 there is nobody to load a picture for, and no request is made.
    if (files->isFileExist(avatar)) files->removeFile(avatar);
    if (userId != 0) LoadWXImg::getInstance()->LoadWXIcon(std::to_string(userId), LoadWXImg::kSize);
    firstEnter_ = true;
    return true;
}

void WeChatBQT_LobbyScene::setServerList(const std::vector<GameServerInfo*>& servers) {
    WeChatBQT_GameControl::getInstance()->setServerList(servers);
}

void WeChatBQT_LobbyScene::playChangeScenceEffect() {
    playGameEffect("Sence_Change.mp3", false);
}

// --- Notice strip ---

void WeChatBQT_LobbyScene::buildNotice() {
    // Each pass of the notice builds the whole clip anew, so the one that has run out goes first.
    if (eng::Node* old = getChildByName(kClippingName)) removeChild(old, true);
    eng::Label* label = eng::Label::createWithSystemFont(notice_, "Helvetica", 24);
    if (!label) return;
    label->setAnchorPoint(eng::Vec2(0, 0));
    label->setPosition(0, 0);
    eng::DrawNode* stencil = eng::DrawNode::create();
    // The window through which the text shows, 540 by 27. The clip stands 20 to the right of the
    // strip's corner and 4 above it, and one z-order higher, so the text lies on the strip.
    stencil->drawSolidRect(eng::Vec2(0, 0), eng::Vec2(540, 27), eng::Color4B(255, 255, 255, 255));
    stencil->setAnchorPoint(eng::Vec2(0, 0));
    eng::ClippingNode* clip = eng::ClippingNode::create(stencil);
    clip->setName(kClippingName);
    clip->setInverted(false);
    clip->setAlphaThreshold(0);
    clip->addChild(label);
    clip->setPosition(401, 587);
    addChild(clip, 9);
    const float width = label->getContentSize().width;
    // The time grows with the width, which keeps the speed the same for short and long texts: at a
    // speed of 50, a label 1500 wide takes 30 seconds. After one more second buildNotice runs
    // again and starts the next pass.
    label->runAction(eng::Sequence::create({eng::MoveBy::create(width / kNoticeSpeed, eng::Vec2(-width, 0)),
                                            eng::DelayTime::create(1.0f),
                                            eng::CallFunc::create([this] { buildNotice(); })}));
}

// --- Entrance ---

void WeChatBQT_LobbyScene::displayAnimaPOS(bool visible) {
    // With true it just shows the nodes; with false it hides them and also puts three of them at
    // the timeline's starting points. It runs with false in init and onExit, so an entrance finds
    // them in place.
    if (!root_) return;
    for (const char* name : {"Image_people", "RuleBtn", "JoinRoomBtn", "CreateRoomBtn", "SettingButton",
                             "ShareGameBtn", "RecordBtn", "AddRoomBtn", "AddGoldBtn"})
        show(root_->seekByName(name), visible);
    if (visible) return;
    // Where the timeline brings them in from.
    if (eng::Node* n = root_->seekByName("Image_people")) n->setPosition(-200, 0);
    if (eng::Node* n = root_->seekByName("JoinRoomBtn")) n->setPosition(1511, 445);
    if (eng::Node* n = root_->seekByName("CreateRoomBtn")) n->setPosition(1010, 266);
}

void WeChatBQT_LobbyScene::playEntrance() {
    // Locks the lobby by showing "TouchPanel" and starts the frames, at once or after a delay.
    // entranceEnded undoes the lock.
    entranceDone_ = false;
    show(root_ ? root_->seekByName("TouchPanel") : nullptr, true);
    auto start = [this] {
        if (!root_) return;
        // Stops what an earlier entrance may have left running on the layout before the frames
        // start again.
        root_->stopAllActions();
        displayAnimaPOS(true);
        dialog::playFrames(root_, kLayout, 0, 15, [this] { entranceEnded(); });
        // Builds the rules screen ahead of time and leaves it hidden, so that the rules button
        // just has to show it. Skipped when one is already there, for example because the player
        // pressed the button before the delay was over.
        scheduleOnce(
            [this](float) {
                if (getChildByName(WeChatBQT_RuleLayer::kName)) return;
                if (WeChatBQT_RuleLayer* rules = WeChatBQT_RuleLayer::create()) {
                    rules->setName(WeChatBQT_RuleLayer::kName);
                    addChild(rules, 10);
                    rules->setVisible(false);
                }
            },
            kRulePreloadDelay, "preloadRules");
    };
    // Entering again during the delay would otherwise leave two starts waiting, and the entrance
    // would play twice.
    stopAllActionsByTag(kEntranceTag);
    // The flag is kept in the user settings and set by entranceEnded. Until an entrance has once
    // played to its end, the start waits for kFirstAnimaDelay; after that it begins at once, also
    // in later runs of the program.
    if (settings()->getBoolForKey(kFirstAnimaKey, false)) {
        start();
        return;
    }
    eng::Action* later =
        eng::Sequence::create({eng::DelayTime::create(kFirstAnimaDelay), eng::CallFunc::create(start)});
    later->setTag(kEntranceTag);
    runAction(later);
}

// Shows the remaining buttons, lifts the touch lock and records that the entrance has played. The
// deep link comes last, since it may close child screens and start the search for a table.
void WeChatBQT_LobbyScene::entranceEnded() {
    for (const char* name : {"RecordBtn", "AddRoomBtn", "ShareGameBtn"}) show(root_->seekByName(name), true);
    show(root_->seekByName("TouchPanel"), false);
    settings()->setBoolForKey(kFirstAnimaKey, true);
    entranceDone_ = true;
    JoinGameTable();
}

// --- Buttons ---

void WeChatBQT_LobbyScene::openChild(const std::string& name, eng::Node* screen, int z) {
    // The old screen of that name goes first, so pressing a button twice leaves one copy. That
    // happens before the null check, so a maker that fails still closes the old one.
    if (eng::Node* old = getChildByName(name)) removeChild(old, true);
    if (!screen) return;
    screen->setName(name);
    addChild(screen, z);
}

void WeChatBQT_LobbyScene::onButton(const std::string& name) {
    if (name == "AddGoldBtn" || name == "AddRoomBtn") {
        buyRoomCards();
    } else if (name == "AwardBtn") {
        openChild(kAwardName, lobby_openers::makeAward(), 12);
    } else if (name == "ShareGameBtn") {
        openChild(WeChatBQT_WeiXinShareLayer::kName, WeChatBQT_WeiXinShareLayer::create(), 10);
    } else if (name == "RuleBtn") {
        // The rules screen is kept and shown again instead of being made anew. It is created here
        // just when the preload from playEntrance has not run yet or the screen was removed since.
        auto* rules = dynamic_cast<WeChatBQT_RuleLayer*>(getChildByName(WeChatBQT_RuleLayer::kName));
        if (!rules) {
            rules = WeChatBQT_RuleLayer::create();
            if (!rules) return;
            rules->setName(WeChatBQT_RuleLayer::kName);
            addChild(rules, 10);
        }
        rules->setVisible(true);
        // A rules screen that has been shown before stands at the end of some earlier frames, so
        // its entrance is played from the start after it is made visible.
        dialog::playFrames(rules->getLayoutRoot(), WeChatBQT_RuleLayer::kLayout,
                           WeChatBQT_RuleLayer::kEnterFirst, dialog::kEnterLast);
    } else if (name == "RecordBtn") {
        openChild(kHistoryName, lobby_openers::makeHistory(), 10);
    } else if (name == "QuitBtn") {
        askRelogin();
    } else if (name == "JoinRoomBtn") {
        openChild(WeChatBQT_JoinGameLayer::kName, WeChatBQT_JoinGameLayer::create(), 10);
    } else if (name == "CreateRoomBtn") {
        openChild(WeChatBQT_CreateRoomLayer::kName, WeChatBQT_CreateRoomLayer::create(), 10);
    } else if (name == "SettingButton") {
        WeChatBQT_LobbySettingLayer* setting = WeChatBQT_LobbySettingLayer::create();
        // The mode is set before openChild puts the screen into the tree; a null setting is passed
        // on, and openChild deals with it.
        if (setting) setting->SetGameMode(false);
        openChild(WeChatBQT_LobbySettingLayer::kName, setting, 11);
    } else if (name == "SureBuyBtn") {
        show(root_->seekByName("BuyCardNode"), false);
    }
}

void WeChatBQT_LobbyScene::buyRoomCards() {
    // Read again on each press, so a changed setting works without rebuilding the lobby. Whatever
    // the key's name suggests, true opens the shop and false, also the default, shows the
    // "BuyCardNode" hint.
    payMode_ = settings()->getBoolForKey(kHidePayKey, false);
    if (payMode_) {
        openChild(kRechargeName, lobby_openers::makeRecharge(), 100);
        return;
    }
    show(root_->seekByName("BuyCardNode"), true);
}

void WeChatBQT_LobbyScene::tapPeople() {
    if (!peopleTapOn_) return;
    // Taps are ignored until kPeopleTapPause has passed, so quick tapping does not pile up the
    // sound.
    peopleTapOn_ = false;
    playGameEffect("Button_People.mp3", false);
    scheduleOnce([this](float) { peopleTapOn_ = true; }, kPeopleTapPause, "peopleTap");
}

// --- Back key and relogin ---

void WeChatBQT_LobbyScene::onKeyReleased(eng::KeyCode key) {
    using K = eng::KeyCode;
    if (key != K::KEY_BACK && key != K::KEY_ESCAPE && key != K::KEY_BACKSPACE && key != K::KEY_ENTER) return;
    playButtonEffect(1);
    // One press closes one screen, the first found in the order of childScreens. The question
    // about logging in again comes when none of them is there.
    for (const std::string& name : childScreens()) {
        if (eng::Node* child = getChildByName(name)) {
            removeChild(child, true);
            return;
        }
    }
    askRelogin();
}

void WeChatBQT_LobbyScene::askRelogin() {
    // Nothing is changed yet: kReloginEvent leads to relogin through the custom listener added in
    // subscribe.
    session::askQuestion(kReloginText, kReloginEvent);
}

void WeChatBQT_LobbyScene::relogin() {
    // The stored login is overwritten and both stores are flushed before the scene changes, so the
    // new values are already written when the login screen starts.
    settings()->setIntegerForKey(accountkeys::kWeChatLoginUserId, 0);
    eng::SecureStore::getInstance()->setString(accountkeys::kWeChatLoginPassword, "");
    settings()->flush();
    eng::SecureStore::getInstance()->flush();
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    // The game control is shared and outlives this scene, so these two flags would otherwise carry
    // over to the next login.
    gc->voicePermission = false;
    gc->secondServerSwitch = false;
    // onExit calls this once more when the scene is replaced; keysRemoved_ turns that second call
    // into a no-op.
    removeKeyboard();
    eng::Scene* next = firstLoginMaker() ? firstLoginMaker()() : nullptr;
    if (!next) {
        ENG_LOGE("lobby: no first-login screen installed");
        return;
    }
    eng::Director::getInstance()->replaceScene(next);
}

void WeChatBQT_LobbyScene::addKeyboard() {
    // Created once and retained, then registered again on later enters. The isRegistered test
    // below keeps a second call from adding it twice.
    if (!keys_) {
        keys_ = eng::EventListenerKeyboard::create();
        keys_->retain();
        keys_->onKeyReleased = [this](eng::KeyCode k, eng::Event*) { onKeyReleased(k); };
    }
    if (!keys_->isRegistered())
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys_,
                                                                                                   this);
    keysRemoved_ = false;
}

void WeChatBQT_LobbyScene::removeKeyboard() {
    if (keys_ && !keysRemoved_)
        eng::Director::getInstance()->getEventDispatcher()->removeEventListener(keys_);
    keysRemoved_ = true;
}

// --- Notifications ---

void WeChatBQT_LobbyScene::subscribe() {
    // Called from init for the first stay on the stage and from onEnter for later ones;
    // unsubscribe in onExit or the destructor is its counterpart. A call without an unsubscribe in
    // between would add the observers again.
    auto* nc = eng::NotificationCenter::getInstance();
    nc->addObserver(
        this, [this](eng::Ref*) { showUserInfo(); }, "UPDATE_LAYER_GOLD_VIEW");
    nc->addObserver(
        this, [this](eng::Ref*) { showUserInfo(); }, webnames::kUserInfo);
    nc->addObserver(
        this, [this](eng::Ref*) { showAvatar(); }, LoadWXImg::kFinished);
    nc->addObserver(
        this, [this](eng::Ref*) { askRelogin(); }, WeChatBQT_LobbySettingLayer::kQuitNotice);
    nc->addObserver(
        this, [this](eng::Ref* o) { onBindMode(o); }, webnames::kBindMode);
    nc->addObserver(
        this, [this](eng::Ref* o) { onShareFailed(o); }, "NONETWORK_ALERT");
    // Guards against a second relogin listener, with which one answer would run relogin twice.
    if (customListeners_.empty()) {
        auto* events = eng::Director::getInstance()->getEventDispatcher();
        eng::EventListenerCustom* l =
            events->addCustomEventListener(kReloginEvent, [this](eng::EventCustom*) { relogin(); });
        // The vector holds plain pointers, so the listener needs a reference of its own;
        // unsubscribe releases it.
        l->retain();
        customListeners_.push_back(l);
    }
}

void WeChatBQT_LobbyScene::unsubscribe() {
    // Clears the vector as well, so it can run in onExit and again in the destructor, and the next
    // subscribe can add the relogin listener anew.
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    eng::Director* d = eng::Director::peekInstance();
    for (eng::EventListenerCustom* l : customListeners_) {
        if (d) d->getEventDispatcher()->removeEventListener(l);
        l->release();
    }
    customListeners_.clear();
}

void WeChatBQT_LobbyScene::showUserInfo() {
    if (!root_) return;
    LB_User* user = LB_User::getInstance();
    if (auto* name = dialog::find<eng::ui::Text>(root_, "UserNameText"))
        name->setString(CommonMethod::subTextStringForLenUTF8(user->getAccountName(), kNameCharacters));
    if (auto* id = dialog::find<eng::ui::Text>(root_, "UserIDText"))
        id->setString("ID:" + std::to_string(user->getGameId()));
    // A negative count is not shown; the label then keeps the text it had.
    if (user->getRoomCardCount() >= 0)
        if (auto* cards = dialog::find<eng::ui::Text>(root_, "RoomCardText"))
            cards->setString(std::to_string(user->getRoomCardCount()));
}

// Runs when a download has finished. It checks for this player's own file, so a notice that comes
// without one changes nothing.
void WeChatBQT_LobbyScene::showAvatar() {
    const std::string path = LoadWXImg::cachedAvatarPath(LB_User::getInstance()->getUserID());
    eng::FileUtils* files = eng::FileUtils::getInstance();
    if (!files->isFileExist(path)) return;
    // The texture cache is keyed by path and the new picture has the same path as the old, so
    // without this the old texture would be shown again.
    eng::TextureCache::getInstance()->removeTextureForKey(path);
    eng::Image* image = eng::Image::create();
    auto* frame =
        dialog::find<eng::ui::ImageView>(root_ ? root_->seekByName("HeadImage") : nullptr, "HeadFrame");
    // The image is decoded here just to test the file. One that cannot be read is deleted, and so
    // is a good one when the layout has no frame to show it.
    if (!image || !image->initWithImageFile(path) || !frame) {
        files->removeFile(path);
        return;
    }
    frame->loadTexture(path);
    frame->setVisible(true);
}

void WeChatBQT_LobbyScene::onBindMode(eng::Ref* answer) {
    bindModeReceived_ = true;
    auto* d = dynamic_cast<eng::Dictionary*>(answer);
    // Counts as off when the answer is not a dictionary or has no Content.
    const bool on = d && d->has("Content") && d->get("Content").asBool();
    show(awardBtn_, on);
    // The text for sharing the award is requested just when the feature is on and the text is not
    // yet held by the game control.
    if (on && !WeChatBQT_GameControl::getInstance()->awardShareSet().filled)
        LB_WebService::getInstance()->requestBindShareMessage();
}

void WeChatBQT_LobbyScene::onShareFailed(eng::Ref* object) {
    auto* d = dynamic_cast<eng::Dictionary*>(object);
    // A missing code becomes 0 and gets the general text. Codes 208 and 1211 get the text asking
    // the player to install WeChat first.
    const int code = d && d->has("code") ? d->getInt("code") : 0;
    session::showAlert(code == 208 || code == 1211 ? "请先安装微信" : "分享失败，请稍后再试");
}

// --- Deep link ---

void WeChatBQT_LobbyScene::JoinGameTable() {
    MWCallBack* link = MWCallBack::getInstance();
    const int room = link->getRoomNumber();
    // Room number 0 means that no link is waiting, which is the usual case after an entrance.
    if (room == 0) return;
    for (const std::string& name : childScreens())
        if (eng::Node* child = getChildByName(name)) removeChild(child, true);
    // Not part of childScreens, so the loop above does not reach it.
    if (eng::Node* award = getChildByName(kAwardName)) removeChild(award, true);
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    // Same settings as a number typed on the join screen, with the game kind added. They must be
    // in place before searchRoom starts.
    gc->setJoinGameTableId(static_cast<uint32_t>(room));
    BQT_AppData* app = BQT_AppData::getInstance();
    app->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;
    app->privateRoom = 1;
    app->entryMode = 2;
    app->reconnect = 0;
    if (gc->getServerList().empty()) {
        session::showAlert(kRoomNotOpenText);
        return;
    }
    gc->searchRoom(SCENE_WECHAT_JOIN);
    // Reached when the search has started; with an empty server list the method returns earlier
    // and leaves the link as it is.
    link->SetCallBack(nullptr);
}

// --- Enter and exit ---

void WeChatBQT_LobbyScene::rebuildServerList() {
    // Picks the private-room servers out of the player's room list. A missing list or one of
    // another type gives an empty vector, which still replaces the old list, so closed rooms do
    // not linger.
    std::vector<GameServerInfo*> servers;
    auto* dict = dynamic_cast<eng::RefDictionary*>(LB_User::getInstance()->getRoomListDic());
    if (auto* list =
            dict ? dynamic_cast<eng::RefArray*>(dict->get(LB_PlazaClientResponse::kServerInfoKey)) : nullptr)
        for (eng::Ref* r : list->items())
            if (auto* s = dynamic_cast<GameServerInfo*>(r);
                s && s->kindId == WeChatBQT_GameControl::kPrivateRoomKind)
                servers.push_back(s);
    WeChatBQT_GameControl::getInstance()->setServerList(servers);
}

void WeChatBQT_LobbyScene::rejoinLastRoom() {
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    BQT_AppData* app = BQT_AppData::getInstance();
    // The room last played becomes the room to join, as if its number had been typed in.
    gc->setJoinGameTableId(static_cast<uint32_t>(gc->getCurrentRoomNumber()));
    app->privateRoom = 1;
    app->entryMode = 2;
    const auto& servers = gc->getServerList();
    if (servers.empty()) return;
    // Prefers the server the player was on and falls back to the first: with servers 3 and 7, a
    // current ID of 7 chooses 7 and a current ID of 9 chooses 3.
    GameServerInfo* chosen = servers.front();
    for (GameServerInfo* s : servers)
        if (s->serverId == app->currentServerId) {
            chosen = s;
            break;
        }
    gc->openRoom(chosen, SCENE_WECHAT_JOIN);
}

void WeChatBQT_LobbyScene::onEnter() {
    eng::Layer::onEnter();
    ++entered_;
    PlaySoundById(1, true, 0);
    // init has subscribed for the first enter already; later ones follow an onExit that removed
    // the observers.
    if (!firstEnter_) subscribe();
    firstEnter_ = false;
    playEntrance();
    BQT_AppData* app = BQT_AppData::getInstance();
    app->privateRoom = 1;
    showUserInfo();

    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    if (gc->returnReason == 10) {
        gc->returnReason = 0;
    } else if (gc->returnReason == 11) {
        // The reason is cleared before the room is opened again, so it cannot lead to a second
        // rejoin. This still works on the server list from before, since rebuildServerList runs
        // further down.
        gc->returnReason = 0;
        rejoinLastRoom();
    }
    addKeyboard();
    // Drops other reasons as well, so nothing left over acts on a later enter.
    gc->returnReason = 0;
    rebuildServerList();
    // The plaza found the player still seated: back to his room, from here.
    if (const int mode = gc->takePendingRejoin()) gc->searchRoom(mode);

    LB_WebService* web = LB_WebService::getInstance();
    // The share text is requested just while the game control does not have it. The bind mode and
    // user info are asked for on each enter, and their answers reach onBindMode and showUserInfo
    // through the observers set above.
    if (!gc->shareSetTwo().filled) web->WeChatBQTrequestShareMessage(true);
    web->requestGetBindMode();
    // The room cards change with every room made or dissolved: the count is asked for anew.
    web->requestUserInfo();
    CommonMethod::removeWaitingLayer();
}

void WeChatBQT_LobbyScene::onExit() {
    // Keys and notices must not act on a lobby that has left the stage. The buttons go back to
    // their hidden starting state for the next entrance.
    removeKeyboard();
    unsubscribe();
    displayAnimaPOS(false);
    eng::Layer::onExit();
}
