// Building and destroying the table, its listeners, the seat mapping and the small helpers the
// other parts of the controller share.

#include "table/BQT_NetwrokProcessCenter.h"

#include "account/GlobalUserData.h"
#include "account/LB_User.h"
#include "app/sound/PlaySound.h"
#include "app/ui/CommonMethod.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/image/TextureCache.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_NetwrokProcessCenterRequests.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "table/BQT_NetwrokProcessCenterVoice.h"
#include "table/BQT_TableViewLayer.h"
#include "table/TableChatBubbles.h"
#include "table/TableChatPanel.h"
#include "table/TablePushToTalk.h"
#include "table/TableVoiceMessages.h"
#include "voice/YVTool.h"

namespace {

// Set by initWithClientRequest and cleared by the destructor only while it still names that same
// table. It is a plain pointer and holds no reference.
BQT_NetwrokProcessCenter* g_table = nullptr;

// Stands in for a chair number outside 0..3. getPlayerRecord returns a reference, so the empty
// record has to outlive the call.
const BQT_TablePlayerRecord kNoPlayer{};

}  // namespace

// --- Building ---

eng::Scene* BQT_NetwrokProcessCenter::processWithClientRequest(BQT_RoomClientRequest* request,
                                                               GameServerInfo* server,
                                                               BQT_TableViewLayer* tableView) {
    return processWithRequests(BQT_TableRequests::forRoomRequest(request), server, tableView);
}

// Creates the scene and the controller together. The scene ends up as the controller's only owner,
// so the table is destroyed when the scene lets go of it.
eng::Scene* BQT_NetwrokProcessCenter::processWithRequests(std::unique_ptr<BQT_TableRequests> requests,
                                                          GameServerInfo* server,
                                                          BQT_TableViewLayer* tableView) {
    eng::Scene* scene = eng::Scene::create();
    auto* table = new BQT_NetwrokProcessCenter();
    if (!table->initWithClientRequest(std::move(requests), server, tableView)) {
        // A failed init leaves the creating reference as the only one, so this release runs the
        // destructor. That is why the destructor has to cope with a half-built table: null
        // helpers, no table view, no registrations.
        table->release();
        return nullptr;
    }
    scene->addChild(table);
    // Gives up the reference from `new`; the one taken by addChild remains.
    table->release();
    return scene;
}

// Non-null from the middle of initWithClientRequest, so code called while the desk is being loaded
// can already find the table. Null again once that table is destroyed.
BQT_NetwrokProcessCenter* BQT_NetwrokProcessCenter::GetInstance() {
    return g_table;
}

BQT_NetwrokProcessCenter::BQT_NetwrokProcessCenter() = default;

// Returns false before touching any shared state when the layer fails or `requests` is null. The
// order after that matters: own chair, then the global registrations, then tiles and desk, then
// listeners, and only then the first message to the server.
bool BQT_NetwrokProcessCenter::initWithClientRequest(std::unique_ptr<BQT_TableRequests> requests,
                                                     GameServerInfo* server, BQT_TableViewLayer* tableView) {
    if (!Layer::init() || !requests) return false;
    requests_ = std::move(requests);
    tableView_ = tableView;
    server_ = server;
    inPlay_ = false;
    handEnded_ = false;
    BQT_AppData* app = BQT_AppData::getInstance();
    // These flags live in the shared app data and outlive a table, so a value left from an earlier
    // one must not carry over.
    app->connectionLost = false;
    app->dialogOpen = false;

    // The table only watches touches; the tile layer and the desk widgets act on them.
    auto* touches = eng::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(false);
    touches->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, this);
    // The extra reference belongs to listeners_ and is given back in removeListeners().
    touches->retain();
    listeners_.push_back(touches);

    // A back key pressed while the scene fades in is not for the table yet.
    scheduleOnce([this](float) { addKeyboardListener(); }, kBackKeyDelay, "addKeyboardListener");

    // Read once here. Each later view position is computed relative to this chair, so it must be
    // known before anything is placed on the desk.
    ownChair_ = LB_User::getInstance()->getChairId();
    g_table = this;
    BQT_TableMessageRoutes::setCurrent(this);
    BQT_TileLayerHost::setCurrent(this);
    BQT_TableColorTarget::setCurrent(this);

    loginVoice();

    tiles_ = BQT_TableTiles::create();
    loadDeskView();

    registerListeners();
    CommonMethod::addWaitingLayer(0);

    // Sent after registerListeners(), so that whatever the server answers finds its handlers in
    // place.
    requests_->SendEnterTableOk();
    BQT_TableVoice::registerObservers(this);
    requestAvatar(LB_User::getInstance()->getUserID());

    // Without this update() is not called, and the silence watchdog would never run.
    scheduleUpdate();
    return true;
}

void BQT_NetwrokProcessCenter::onEnter() {
    Layer::onEnter();
    PlaySoundById(2, true, ownGender());
}

// Copies the permission into voiceEnabled_ instead of asking again later. The destructor tests the
// copy, so logout and listener removal match this login even if the permission changes meanwhile.
void BQT_NetwrokProcessCenter::loginVoice() {
    voiceEnabled_ = WeChatBQT_GameControl::getInstance()->voicePermission;
    if (!voiceEnabled_) return;
    YVSDK::YVTool* kit = YVSDK::YVTool::getInstance();
    // Registered before cpLogin so that the login's result reaches onLoginListern.
    kit->addListern(this);
    const std::string userId = std::to_string(LB_User::getInstance()->getUserID());
    kit->cpLogin(userId, BQT_TableVoice::identityFor(userId));
}

void BQT_NetwrokProcessCenter::onLoginListern(YVSDK::LoginResponse* response) {
    if (!response) return;
    // Any non-zero result is a failure: it is logged, recording is not set up, and no success
    // notification goes out. The table goes on without voice.
    if (response->result != 0) {
        ENG_LOG("login Error:%s", response->msg.c_str());
        return;
    }
    YVSDK::YVTool::getInstance()->setRecord(60, true);
    eng::NotificationCenter::getInstance()->postNotification(BQT_TableVoice::kLoginSuccess);
}

void BQT_NetwrokProcessCenter::addKeyboardListener() {
    auto* keys = eng::EventListenerKeyboard::create();
    // Acts on the release of the key, so holding it down does not trigger onBackKey() repeatedly.
    keys->onKeyReleased = [this](eng::KeyCode key, eng::Event*) {
        if (key == eng::KeyCode::KEY_BACK) onBackKey();
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    keys->retain();
    listeners_.push_back(keys);
}

// The callbacks capture `this` without holding a reference, so each one must be gone before the
// controller is. Custom events are tracked in listeners_, notification observers by their target;
// removeListeners() undoes both.
void BQT_NetwrokProcessCenter::registerListeners() {
    eng::EventDispatcher* events = eng::Director::getInstance()->getEventDispatcher();
    auto add = [&](const char* name, void (BQT_NetwrokProcessCenter::*handler)(eng::EventCustom*)) {
        eng::EventListenerCustom* l = events->addCustomEventListener(
            name, [this, handler](eng::EventCustom* e) { (this->*handler)(e); });
        l->retain();
        listeners_.push_back(l);
    };
    add("EVENT_CURRENT_USER_STATUS", &BQT_NetwrokProcessCenter::currentUserTatus);
    add("EVENT_CURRENT_USER_STATUS2", &BQT_NetwrokProcessCenter::currentUserTatus2);
    add("EVENT_USER_CHAT", &BQT_NetwrokProcessCenter::userChatMessage);
    add("EVENT_TABLE_SYSTEM_MESSAGE", &BQT_NetwrokProcessCenter::tabaleSystemMessage);
    add("EVENT_SERVER_DROPPED2", &BQT_NetwrokProcessCenter::serverDroped);
    add("EVENT_SERVER_CONNECT_ERROR2", &BQT_NetwrokProcessCenter::SocketConnectError);
    auto addAction = [&](const char* name, std::function<void()> action) {
        eng::EventListenerCustom* l =
            events->addCustomEventListener(name, [action](eng::EventCustom*) { action(); });
        l->retain();
        listeners_.push_back(l);
    };
    addAction(kEventQuitNotStarted, [this] { requests_->WeChatUserLeaveGame(); });
    addAction(kEventDissolve, [this] { requests_->WeChatDissolveTable(); });

    eng::NotificationCenter* nc = eng::NotificationCenter::getInstance();
    nc->addObserver(
        this, [this](eng::Ref*) { onAvatarDownloaded(); }, "DOWNLOAD_FINISHED");
    nc->addObserver(
        this,
        [this](eng::Ref* object) {
            // A null object or one that is not a dictionary gives code 0.
            auto* d = dynamic_cast<eng::Dictionary*>(object);
            onShareFailed(d ? d->getInt("code") : 0);
        },
        "NONETWORK_ALERT");
}

void BQT_NetwrokProcessCenter::removeListeners() {
    // The director may already be gone at shutdown. Unregistering is then skipped, but the
    // references below are still released.
    if (eng::Director* director = eng::Director::peekInstance())
        for (eng::EventListener* l : listeners_) director->getEventDispatcher()->removeEventListener(l);
    for (eng::EventListener* l : listeners_) l->release();
    listeners_.clear();
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
}

// --- Destruction ---

BQT_NetwrokProcessCenter::~BQT_NetwrokProcessCenter() {
    // A message playing or a button held must not leave the lobby's music turned down.
    if (pushToTalk_) pushToTalk_->shutdown();
    if (voiceMessages_) voiceMessages_->shutdown();
    if (voiceEnabled_) {
        YVSDK::YVTool* kit = YVSDK::YVTool::getInstance();
        kit->cpLogout();
        kit->delListern(this);
    }
    removeListeners();
    // Another table may have registered itself before this one is destroyed. Each global is
    // therefore cleared only if it still points here; an unconditional reset would cut off the
    // newer table.
    if (g_table == this) g_table = nullptr;
    if (BQT_TableMessageRoutes::current() == this) BQT_TableMessageRoutes::setCurrent(nullptr);
    if (BQT_TileLayerHost::current() == this) BQT_TileLayerHost::setCurrent(nullptr);
    if (BQT_TableColorTarget::current() == this) BQT_TableColorTarget::setCurrent(nullptr);
    if (tableView_) tableView_->reSetTable();
    tableRecord_.reset();
    endRecord_.reset();
    tiles_.reset();
    if (eng::Director* director = eng::Director::peekInstance()) {
        // Pictures still shown elsewhere keep their own references; the rest are freed.
        eng::TextureCache::getInstance()->removeAllTextures();
        // This layer hangs on the running scene, not on the table, so it would not disappear with
        // the controller.
        if (eng::Scene* running = director->getRunningScene()) running->removeChildByTag(kLeftoverLayerTag);
    }
}

// --- Seats ---

int BQT_NetwrokProcessCenter::viewPositionOf(int chair, int ownChair) {
    // Indexed by chair difference plus 3, which wraps the seats around the own chair at position
    // 1. With own chair 2, chair 3 has d = 1, index 4, position 2; chair 0 has d = -2, index 1,
    // position 3.
    static constexpr int kByDelta[] = {2, 3, 4, 1, 2, 3, 4};
    const int d = chair - ownChair;
    // Also catches an own chair that is no seat: its difference falls outside -3..3 and would
    // otherwise index past the table.
    if (chair < 0 || chair >= kSeats || d < -3 || d > 3) return -1;
    return kByDelta[d + 3];
}

int BQT_NetwrokProcessCenter::convertUserChirdId(uint16_t chair) {
    return viewPositionOf(chair, ownChair_);
}

int BQT_NetwrokProcessCenter::getGenderWithChildId(int direction) const {
    // Inverts viewPositionOf by trying each chair.
    for (int chair = 0; chair < kSeats; ++chair)
        if (viewPositionOf(chair, ownChair_) == direction) {
            GlobalUserData* user = tableView_ ? tableView_->getUserDataWithIndex(uint16_t(chair)) : nullptr;
            // 255 means nobody sits there, while a seated player yields 2 or 1, with any gender
            // value other than 2 counted as 1.
            return user ? (user->getGender() == 2 ? 2 : 1) : 255;
        }
    return 255;
}

int BQT_NetwrokProcessCenter::genderOfChair(int chair) const {
    // Unlike getGenderWithChildId, an empty or negative chair yields 1, so callers always get a
    // usable value. The sign test comes first because -1 would turn into 65535 in the cast.
    GlobalUserData* user =
        tableView_ && chair >= 0 ? tableView_->getUserDataWithIndex(uint16_t(chair)) : nullptr;
    return user && user->getGender() == 2 ? 2 : 1;
}

int BQT_NetwrokProcessCenter::ownGender() const {
    return LB_User::getInstance()->getGender() == 2 ? 2 : 1;
}

bool BQT_NetwrokProcessCenter::hasPlayerRecord(uint16_t chair) const {
    return chair < kSeats && players_[chair].present;
}

const BQT_TablePlayerRecord& BQT_NetwrokProcessCenter::getPlayerRecord(uint16_t chair) const {
    return chair < kSeats ? players_[chair] : kNoPlayer;
}

void BQT_NetwrokProcessCenter::setPlayerIdentity(uint16_t chair, uint32_t userId, uint32_t gameId,
                                                 const std::string& nickname) {
    // Changes only the three identity fields. `present` stays as it was, so hasPlayerRecord() does
    // not become true through this call.
    if (chair >= kSeats) return;
    BQT_TablePlayerRecord& p = players_[chair];
    p.userId = userId;
    p.gameId = gameId;
    p.nickname = nickname;
}

// Takes a fresh copy of the seated players. For an empty chair, `emptyChairsToo` decides: true
// wipes the record, false keeps the last known player and clears only his ready mark.
void BQT_NetwrokProcessCenter::rebuildPlayerRecords(bool emptyChairsToo) {
    for (int chair = 0; chair < kSeats; ++chair) {
        GlobalUserData* user = tableView_ ? tableView_->getUserDataWithIndex(uint16_t(chair)) : nullptr;
        if (!user && !emptyChairsToo) {
            players_[chair].ready = false;
            continue;
        }
        // Starts from a blank record, so `ready` is also reset for a seated player.
        BQT_TablePlayerRecord p;
        if (user) {
            p.present = true;
            p.avatarIndex = user->getAvatarIndex();
            p.userId = user->getUserId();
            p.chair = user->getChairId();
            p.gameId = user->getGameId();
            p.gender = user->getGender();
            p.nickname = user->getAccount();
            p.score = user->getScore();
        }
        players_[chair] = p;
    }
}

void BQT_NetwrokProcessCenter::fillPlayerNames() {
    for (int chair = 0; chair < kSeats; ++chair) {
        // The first name stored for a chair stays, even if the player has since left his seat.
        if (!playerNames_[chair].empty()) continue;
        if (GlobalUserData* user = tableView_ ? tableView_->getUserDataWithIndex(uint16_t(chair)) : nullptr)
            playerNames_[chair] = user->getAccount();
    }
}

// --- Helpers ---

bool BQT_NetwrokProcessCenter::isPrivateRoom() const {
    return BQT_AppData::getInstance()->privateRoom != 0;
}

bool BQT_NetwrokProcessCenter::isOwner() const {
    // False until the room's table record has arrived, even for the real owner.
    return tableRecord_ && tableRecord_->getOwnerUserId() == LB_User::getInstance()->getUserID();
}

void BQT_NetwrokProcessCenter::queueTileWork(std::function<void()> work) {
    runAction(eng::CallFunc::create(std::move(work)));
}

void BQT_NetwrokProcessCenter::runLater(float seconds, std::function<void()> work) {
    runAction(
        eng::Sequence::create({eng::DelayTime::create(seconds), eng::CallFunc::create(std::move(work))}));
}

void BQT_NetwrokProcessCenter::showAlert(const std::string& text, const std::string& action) {
    session::showAlert(text, action);
}

void BQT_NetwrokProcessCenter::showQuestion(const std::string& text, const std::string& eventName) {
    session::askQuestion(text, eventName);
}
