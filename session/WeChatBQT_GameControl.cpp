/*
 * Keeps the state around entering a private room: the table rule, the known servers and the share
 * texts. initGame installs the share view and the observers, and unInitialize takes them away
 * again. Server choice runs from setServerList through searchRoom to the installed opener, which
 * does the actual loading. Share answers arrive as notifications, are checked by readShare and are
 * stored once per set.
 */
#include "session/WeChatBQT_GameControl.h"

#include <cstdlib>

#include "app/config/LB_GameCfg.h"
#include "app/share/ShareControl.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Value.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"

namespace {
WeChatBQT_GameControl* g_control = nullptr;

// What the share functions ask of the control: the target of a screenshot share, the running
// mark, and where failures and prompts go.
class ControlShareView : public BQT_ShareControl {
  public:
    // The control is looked up on each call instead of being stored, so this view never holds a
    // pointer to a destroyed one.
    int getShareType() const override { return WeChatBQT_GameControl::getInstance()->getShareType(); }
    bool isScreenShareRunning() const override {
        return WeChatBQT_GameControl::getInstance()->screenshotShare;
    }
    void setScreenShareRunning(bool on) override {
        WeChatBQT_GameControl::getInstance()->screenshotShare = on;
    }
    void onWeChatShareFailed(int code) override {
        WeChatBQT_GameControl::getInstance()->onWeChatShareFailed(code);
    }
    void showSysPromptLayer(int code) override {
        WeChatBQT_GameControl::getInstance()->showSysPromptLayer(code);
    }
    void showSysPromptLayer(const std::string& text) override {
        WeChatBQT_GameControl::getInstance()->showSysPromptLayer(text);
    }
};
// Static because BQT_ShareControl is given its address, which must stay valid while it is
// installed.
ControlShareView g_shareView;

constexpr const char* kConfigFailed = "配置消息获取失败，请稍后再试";

// Title and detail of a share answer when it is a success; false otherwise.
bool readShare(eng::Ref* object, bool needAll, std::string* title, std::string* detail, std::string* img,
               std::string* url) {
    // The cast yields null both for a null object and for another type, so either counts as a
    // failed answer. On failure the output strings are left untouched.
    auto* d = dynamic_cast<eng::Dictionary*>(object);
    if (!d || !d->has("Retcode") || d->getInt("Retcode") != 1) return false;
    if (!d->has("title") || !d->has("detail")) return false;
    // Only the award set takes image and link from the answer; the other two sets ignore them, so
    // their absence is no failure there.
    if (needAll && (!d->has("img") || !d->has("url"))) return false;
    *title = d->getString("title");
    *detail = d->getString("detail");
    *img = d->getString("img");
    *url = d->getString("url");
    return true;
}
}  // namespace

WeChatBQT_GameControl* WeChatBQT_GameControl::getInstance() {
    if (!g_control) {
        // The pointer is set before init() runs, so a getInstance call made during init() finds
        // this object instead of creating a second one.
        g_control = new WeChatBQT_GameControl;
        g_control->init();
    }
    return g_control;
}

void WeChatBQT_GameControl::destroyInstance() {
    if (!g_control) return;
    // The observers capture the control's pointer, so they must be gone before the reference is
    // dropped.
    g_control->unInitialize();
    g_control->release();
    g_control = nullptr;
}

WeChatBQT_GameControl::~WeChatBQT_GameControl() {
    clearServerList();
}

void WeChatBQT_GameControl::alert(const std::string& text) {
    session::showAlert(text, "null");
}

void WeChatBQT_GameControl::initGame() {
    // A second call would register every observer again and reset the rule.
    if (initialised_) return;
    initialised_ = true;
    // The values follow the parameter order of setCreateTableRule: ciKind 0, 4 rounds, honour 1,
    // gangBase 0, ciBase 9, selfDraw 1. A rule set before the first initGame is overwritten here.
    rule_ = WeChatBQT_CreateRule{0, 4, 1, 0, 9, 1};
    BQT_ShareControl::install(&g_shareView);
    auto* nc = eng::NotificationCenter::getInstance();
    nc->addObserver(
        this, [this](eng::Ref* o) { responseWeChatShareInfoTwo(o); }, "requestWeChatVRSharInfo2");
    nc->addObserver(
        this, [this](eng::Ref* o) { responseWeChatShareInfo(o); }, "requestWeChatVRSharInfo");
    nc->addObserver(
        this, [this](eng::Ref* o) { responseFailed(o); }, "WECHAT_SHARE_RUQUEST_FAIL_DISCONNET");
    nc->addObserver(
        this, [this](eng::Ref* o) { resPonseBindShareInfo(o); }, "requestBindShareInfoMsg");
}

void WeChatBQT_GameControl::unInitialize() {
    if (!initialised_) return;
    initialised_ = false;
    returnReason = 0;
    screenshotShare = false;
    // Removes only its own view; one installed by someone else in the meantime stays.
    if (BQT_ShareControl::get() == &g_shareView) BQT_ShareControl::install(nullptr);
    auto* nc = eng::NotificationCenter::getInstance();
    // These names must match the ones registered in initGame; a name missing here would leave an
    // observer pointing at this control.
    for (const char* n : {"requestWeChatVRSharInfo2", "requestWeChatVRSharInfo",
                          "WECHAT_SHARE_RUQUEST_FAIL_DISCONNET", "requestBindShareInfoMsg"})
        nc->removeObserver(this, n);
}

// Setting the game kind as well matters for searchRoom, which considers only servers of that kind.
void WeChatBQT_GameControl::setCreateTableRule(uint16_t ciKind, uint16_t rounds, uint16_t honour,
                                               uint16_t gangBase, uint16_t ciBase, uint16_t selfDraw) {
    rule_ = WeChatBQT_CreateRule{ciKind, rounds, honour, gangBase, ciBase, selfDraw};
    BQT_AppData::getInstance()->gameKind = kPrivateRoomKind;
}

// Replaces the whole list and takes one reference per entry. The old entries are released before
// the new ones are retained, so the caller must hold its own references to the servers it passes.
void WeChatBQT_GameControl::setServerList(const std::vector<GameServerInfo*>& servers) {
    clearServerList();
    for (GameServerInfo* s : servers) {
        if (!s) continue;
        s->retain();
        servers_.push_back(s);
        ENG_LOG("server id=%d online=%u max=%u extra=%u", s->serverId, s->getOnlineCount(),
                s->getMaxUserCount(), s->getAnte());
    }
}

void WeChatBQT_GameControl::clearServerList() {
    for (GameServerInfo* s : servers_) s->release();
    servers_.clear();
}

// Gives back the reference taken by setServerList; after that the server may be gone, so the
// caller needs its own reference to go on using it. A server not in the list changes nothing.
void WeChatBQT_GameControl::removeServer(GameServerInfo* s) {
    for (auto it = servers_.begin(); it != servers_.end(); ++it) {
        if (*it == s) {
            (*it)->release();
            servers_.erase(it);
            // erase invalidates the iterator, so the loop can't continue.
            return;
        }
    }
}

// The result is borrowed: it carries no extra reference and is only sure to live while the server
// stays in the list. Null means no such id.
GameServerInfo* WeChatBQT_GameControl::findServer(uint16_t serverId) const {
    for (GameServerInfo* s : servers_)
        if (s->serverId == serverId) return s;
    return nullptr;
}

void WeChatBQT_GameControl::searchRoom(int mode) {
    std::vector<GameServerInfo*> candidates;
    const int kind = BQT_AppData::getInstance()->gameKind;
    for (GameServerInfo* s : servers_)
        if (s->kindId == kind) candidates.push_back(s);
    // Besides informing the player, this keeps the modulo below from dividing by zero.
    if (candidates.empty()) {
        alert("找不到房间！");
        return;
    }
    // lrand48 is never negative, so the remainder is a valid index: with 3 candidates a draw of 10
    // picks index 1.
    openRoom(candidates[static_cast<size_t>(lrand48()) % candidates.size()], mode);
}

void WeChatBQT_GameControl::openRoom(GameServerInfo* server, int mode) {
    if (opener_)
        opener_(server, mode);
    else
        ENG_LOGE("searchRoom: no scene loader installed");
}

// While rejoining is held, the request is only remembered, and a later one replaces it. Whoever
// ends the hold must fetch the mode with takePendingRejoin and start the search.
void WeChatBQT_GameControl::rejoinRoom(int mode) {
    if (holdRejoin_) {
        pendingRejoin_ = mode;
        return;
    }
    searchRoom(mode);
}

// Reading clears the request, so it is acted on once; 0 means nothing was waiting.
int WeChatBQT_GameControl::takePendingRejoin() {
    const int mode = pendingRejoin_;
    pendingRejoin_ = 0;
    return mode;
}

void WeChatBQT_GameControl::setWeChatShareInfo(const std::string& title, const std::string& desc,
                                               const std::string& image, const std::string& link) {
    // The first filled set wins: later answers are dropped, so a text already in use doesn't
    // change. The other two setters follow the same rule.
    if (share1_.filled) return;
    share1_ = {true, title, desc, image, link};
}

void WeChatBQT_GameControl::setWeChatShareInfoTwo(const std::string& title, const std::string& desc,
                                                  const std::string& image, const std::string& link) {
    if (share2_.filled) return;
    share2_ = {true, title, desc, image, link};
}

void WeChatBQT_GameControl::setAwardShareInfo(const std::string& title, const std::string& desc,
                                              const std::string& image, const std::string& link) {
    if (award_.filled) return;
    award_ = {true, title, desc, image, link};
}

void WeChatBQT_GameControl::responseWeChatShareInfo(eng::Ref* object) {
    std::string t, d, i, u;
    if (!readShare(object, false, &t, &d, &i, &u)) {
        alert(kConfigFailed);
        return;
    }
    // The image and link of sets 1 and 2 come from the application's configuration.
    auto* cfg = LB_GameCfg::getInstance();
    setWeChatShareInfo(t, d, cfg->getShareImg(), cfg->getShareURL());
}

void WeChatBQT_GameControl::responseWeChatShareInfoTwo(eng::Ref* object) {
    std::string t, d, i, u;
    if (!readShare(object, false, &t, &d, &i, &u)) {
        alert(kConfigFailed);
        return;
    }
    auto* cfg = LB_GameCfg::getInstance();
    setWeChatShareInfoTwo(t, d, cfg->getShareImg(), cfg->getShareURL());
}

void WeChatBQT_GameControl::resPonseBindShareInfo(eng::Ref* object) {
    std::string t, d, i, u;
    // Asks for all four fields, because here the image and link come from the answer and not from
    // the configuration.
    if (!readShare(object, true, &t, &d, &i, &u)) {
        alert(kConfigFailed);
        return;
    }
    setAwardShareInfo(t, d, i, u);
}

void WeChatBQT_GameControl::responseFailed(eng::Ref*) {
    alert(kConfigFailed);
}

void WeChatBQT_GameControl::showSysPromptLayer(int code) {
    // Only this code has a text; other codes show nothing.
    if (code == 1209) alert("屏幕截取失败");
}

void WeChatBQT_GameControl::showSysPromptLayer(const std::string& text) {
    alert(text);
}

// Shows no dialog itself: the code travels under "code" in the notification, and an observer of
// NONETWORK_ALERT has to react.
void WeChatBQT_GameControl::onWeChatShareFailed(int code) {
    eng::Dictionary* d = eng::Dictionary::create();
    d->set("code", code);
    eng::NotificationCenter::getInstance()->postNotification("NONETWORK_ALERT", d);
}
