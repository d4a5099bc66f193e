/*
 * Takes the player from the agreement tick to the lobby. Both buttons and the deep link go through
 * loginAction, which starts a plaza logon or asks the host for a WeChat code. The answers come
 * back as notifications, observed from onEnter to onExit. loginServerSuccess stores the account
 * data and blocks further sign-ins, and loginLobbyScene replaces the scene. Beside this, a poll
 * started by waitingBack follows the app-update check. The retry count and the fresh-secret mark
 * belong to the process, not to the screen.
 */
#include "screens/account/LB_FirstLoginScene.h"

#include "account/AccountKeys.h"
#include "account/LB_AccoutManager.h"
#include "account/LB_Token.h"
#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/data/BQT_Game.h"
#include "app/host/HostEntries.h"
#include "app/sound/LB_AudioManager.h"
#include "app/sound/PlaySound.h"
#include "app/startup/LB_KeyManager.h"
#include "app/ui/CommonMethod.h"
#include "app/ui/DialogKit.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "engine/Value.h"
#include "engine/ui/Text.h"
#include "platform/HostCalls.h"
#include "platform/Kits.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "plaza/LB_PlazaClientResponse.h"
#include "plaza/records/GameServerInfo.h"
#include "plaza/records/GameServerKind.h"
#include "screens/account/AccountButton.h"
#include "screens/account/LB_AgreementLayer.h"
#include "screens/account/LB_NoticeLayer.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

namespace {

// Outlives the screen, so making the screen again does not grant new tries.
int g_updateTries = 0;
// The logon running now started from a secret the web service has just handed out (a refusal
// of it must not start yet another authorisation: the host would be asked without end).
bool g_freshSecret = false;

constexpr const char* kLogonFailedText = "登录失败，请稍后再试";
constexpr const char* kReenableKey = "reenableButtons";
// Names the scheduled poll so that updatePoll, updateAppFail and onExit can stop it.
constexpr const char* kUpdatePollKey = "updatePoll";

eng::UserDefault* settings() {
    return eng::UserDefault::getInstance();
}

void showNode(eng::Node* n, bool on) {
    if (n) n->setVisible(on);
}

// A missing root or node gives (0, 0), the parent's origin, and not an error.
eng::Vec2 positionOf(eng::Node* root, const char* name) {
    eng::Node* n = root ? root->seekByName(name) : nullptr;
    return n ? n->getPosition() : eng::Vec2::ZERO;
}

// Anything but a ValueRef, null included, gives an empty text.
std::string textOf(eng::Ref* object) {
    if (auto* v = dynamic_cast<eng::ValueRef*>(object)) return v->asString();
    return {};
}

}  // namespace

eng::Scene* LB_FirstLoginScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (LB_FirstLoginScene* layer = create()) {
        layer->setName(kName);
        scene->addChild(layer);
    }
    return scene;
}

LB_FirstLoginScene::~LB_FirstLoginScene() {
    if (agreement_) agreement_->release();
    if (keys_) {
        // The director may already be gone at shutdown, so it is only peeked at; the reference to
        // the listener is given back either way.
        if (eng::Director* d = eng::Director::peekInstance())
            d->getEventDispatcher()->removeEventListener(keys_);
        keys_->release();
    }
}

bool LB_FirstLoginScene::init() {
    if (!eng::Layer::init()) return false;
    setName(kName);
    BQT_Game::init();
    BQT_AppData* data = BQT_AppData::getInstance();
    data->preload();
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    // The stored settings say "closed", so true means volume 0.
    audio->setBackgroundMusicVolume(data->getCloseMusic() ? 0.0f : 1.0f);
    audio->setEffectsVolume(data->getCloseEffect() ? 0.0f : 1.0f);
    signedIn_ = false;
    scheduleOnce([this](float) { delayedShow(); }, kDelayedShowSeconds, "delayedShow");
    loadView();
    // Without the layout the creation fails, and createScene then returns a scene with no layer in
    // it.
    return root_ != nullptr;
}

void LB_FirstLoginScene::loadView() {
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return;
    addChild(root_);
    weChat_ = dialog::find<eng::ui::Widget>(root_, "RegisteredBtn");
    guest_ = dialog::find<eng::ui::Widget>(root_, "TouristBtn");
    accountui::bindButton(weChat_, [this] { loginAction(true); });
    accountui::bindButton(guest_, [this] { loginAction(false); });
    if (weChat_) weChat_->setPosition(positionOf(root_, "BtnNode3"));

    exitPanel_ = root_->getChildByName("ExitPanel");
    showNode(exitPanel_, false);
    if (exitPanel_) {
        eng::Node* box = exitPanel_->seekByName("ImageBg");
        accountui::bindButton(dialog::find<eng::ui::Widget>(box, "ConfirmBtn"), [] {
            if (LB_GameCfg::getInstance()->isAnalyticsOn()) platform::Kits::analytics()->end();
            eng::Director::getInstance()->end();
        });
        auto hide = [this] { showNode(exitPanel_, false); };
        accountui::bindButton(dialog::find<eng::ui::Widget>(box, "CancleBtn"), hide);
        // The panel holds a child with the panel's own name. A tap on that inner widget hides the
        // dialog like the cancel button, but without click or growth.
        accountui::bindButton(dynamic_cast<eng::ui::Widget*>(exitPanel_->getChildByName("ExitPanel")), hide,
                              accountui::Feel{1.0f, false, false});
    }
    if (auto* version = dialog::find<eng::ui::Text>(root_, "VersionText"))
        version->setString(LB_WebService::getInstance()->getAppVersion());
    showNode(root_->seekByName("LoadingText"), false);
    showNode(root_->seekByName("UpdatePanel"), false);
    if (settings()->getBoolForKey(kSystemUpdateFirstKey, false)) {
        showNode(root_->seekByName("LoadingText"), true);
        displayLoginButton();
    }

    // The agreement: the tick box, the link to the text, and the disclaimer panel.
    tick_ = root_->seekByName("ImageCK");
    // Someone who holds a WeChat login secret accepted the agreement when he signed in.
    if (eng::Node* mark = tick_ ? tick_->seekByName("SelectImage") : nullptr)
        mark->setVisible(mark->isVisible() || hasStoredWeChatSecret());
    // No separate flag is kept: loginAction reads the mark's visibility at each tap. If the tick
    // box is missing, the cast gives null, nothing is bound, and the use of tick_ inside never
    // runs.
    accountui::bindButton(dynamic_cast<eng::ui::Widget*>(tick_), [this] {
        if (eng::Node* mark = tick_->seekByName("SelectImage")) mark->setVisible(!mark->isVisible());
    });
    // The lookup by name keeps a second tap from adding a layer that already has a parent.
    // agreement_ is read at the tap, so it may be created after this binding.
    accountui::bindButton(dialog::find<eng::ui::Widget>(root_, "UserTextBG"), [this] {
        if (agreement_ && !getChildByName(LB_AgreementLayer::kName)) addChild(agreement_, 20);
    });
    agreement_ = LB_AgreementLayer::create();
    if (agreement_) {
        // The layer spends most of its time off the tree, where no parent holds it. This reference
        // keeps it alive until the destructor releases it.
        agreement_->retain();
        agreement_->setName(LB_AgreementLayer::kName);
    }
    disclaimer_ = root_->seekByName("MianZePanel");
    showNode(disclaimer_, false);
    accountui::bindButton(dialog::find<eng::ui::Widget>(disclaimer_, "AgreeButton"), [this] {
        showNode(disclaimer_, false);
        // waitingBack reads this flag, so the panel comes back on later entries until the player
        // has agreed.
        settings()->setBoolForKey(kAgreedDisclaimerKey, true);
        settings()->flush();
    });
}

// Lays out and shows the buttons but does not enable them; that is the part of reenableButtons.
// Against the development server both buttons show: with BtnNode2 at (640, 200) the guest button
// goes to (440, 200) and the WeChat button to BtnNode3. Otherwise the guest button is hidden and
// the WeChat button takes BtnNode2.
void LB_FirstLoginScene::displayLoginButton() {
    if (!root_) return;
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    const std::string dev = cfg->getDevServer();
    // The check for empty matters: an unset development server would otherwise match an equally
    // empty current server.
    const bool development = !dev.empty() && cfg->getServer() == dev;
    const eng::Vec2 node2 = positionOf(root_, "BtnNode2");
    // A failed sign-in hid the WeChat button; laying the buttons out brings it back.
    showNode(weChat_, true);
    if (!development) {
        showNode(guest_, false);
        if (weChat_) weChat_->setPosition(node2);
        return;
    }
    showNode(guest_, true);
    if (guest_) guest_->setPosition(node2.x - kGuestOffset, node2.y);
    if (weChat_) weChat_->setPosition(positionOf(root_, "BtnNode3"));
}

void LB_FirstLoginScene::onEnter() {
    eng::Layer::onEnter();
    auto* nc = eng::NotificationCenter::getInstance();
    // The handlers capture this screen, so onExit has to remove them all before the screen can go
    // away.
    nc->addObserver(
        this, [this](eng::Ref* o) { loginServerSuccess(o); }, "EVENT_SERVER_SUCCESS");
    nc->addObserver(
        this, [this](eng::Ref* o) { loginServerError(o); }, "EVENT_SERVER_ERROR");
    nc->addObserver(
        this, [this](eng::Ref* o) { loginLobbyScene(o); }, "LB_EVENT_LIST_FINISH");
    nc->addObserver(
        this, [this](eng::Ref* o) { displayNotice(o); }, webnames::kLoginNotice);
    nc->addObserver(
        this, [this](eng::Ref* o) { responseWeChatLogin(o); }, webnames::kWechatLogin);
    nc->addObserver(
        this, [this](eng::Ref* o) { responseWeChatLoginFail(o); }, "WECHAT_LOGIN_FAIL");
    nc->addObserver(
        this, [this](eng::Ref* o) { hideWeChatLoginBtn(o); }, "WECHAT_CODE_HIDE_BTN");
    nc->addObserver(
        this, [this](eng::Ref* o) { requestloginFail(o); }, "request_login_fail");
    // A plaza that sends the player back to his room waits for the lobby: the table must pop
    // back to it, not to this screen.
    WeChatBQT_GameControl::getInstance()->setHoldRejoin(true);

    PlaySoundById(1, true, 0);
    scheduleOnce([this](float) { waitingBack(); }, kWaitingBackSeconds, "waitingBack");
    // Works once: the flag is cleared before the notice is requested, so the next entry does not
    // ask again.
    if (settings()->getBoolForKey(kSystemUpdateFirstKey, false)) {
        settings()->setBoolForKey(kSystemUpdateFirstKey, false);
        LB_WebService::getInstance()->requestLoginNotice(true);
    }
    displayLoginButton();
    if (root_) showNode(root_->seekByName("LoadingText"), false);
    // True means that the first opening is already past. An absent key reads as false, so fresh
    // settings send the request once from here.
    if (!settings()->getBoolForKey(kFirstOpenKey, false)) {
        requestUserPhoneInfo();
        settings()->setBoolForKey(kFirstOpenKey, true);
        settings()->flush();
    }
    if (weChat_) weChat_->setEnabled(true);
    if (guest_) guest_->setEnabled(true);
}

void LB_FirstLoginScene::onExit() {
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    WeChatBQT_GameControl::getInstance()->setHoldRejoin(false);
    // Only the registration ends here. The listener object is kept, and waitingBack registers the
    // same one at the next entry, where it also starts the poll again.
    if (keys_) eng::Director::getInstance()->getEventDispatcher()->removeEventListener(keys_);
    unschedule(kUpdatePollKey);
    eng::Layer::onExit();
}

void LB_FirstLoginScene::delayedShow() {
    if (root_) showNode(root_->seekByName("LoadingText"), false);
    MWCallBack* link = MWCallBack::getInstance();
    if (link->isStartPending()) {
        // The pending start is used up before it is acted on, so a later showing of the screen
        // does not repeat the click.
        link->setStartPending(false);
        SimulationClick();
        return;
    }
    displayLoginButton();
}

void LB_FirstLoginScene::SimulationClick() {
    // Room number 0 ends it without a click. With a room but no stored secret no authorisation is
    // started: the buttons are laid out and the player has to tap. loginAction still insists on
    // the agreement mark, which loadView has already shown for the holder of a secret.
    if (MWCallBack::getInstance()->getRoomNumber() == 0) return;
    if (hasStoredWeChatSecret()) {
        if (root_)
            loginAction(true);
        else
            scheduleOnce([this](float) { loginAction(true); }, 1.0f, "simulatedClick");
    }
    displayLoginButton();
}

void LB_FirstLoginScene::waitingBack() {
    // Created at the first entry and reused afterwards; the extra reference keeps it alive while
    // it is not registered.
    if (!keys_) {
        keys_ = eng::EventListenerKeyboard::create();
        keys_->retain();
        keys_->onKeyReleased = [this](eng::KeyCode k, eng::Event*) { onKeyReleased(k); };
    }
    // A listener must not be registered twice, so one that is still in place is left as it is.
    if (!keys_->isRegistered())
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys_,
                                                                                                   this);
    if (!settings()->getBoolForKey(kAgreedDisclaimerKey, false)) showNode(disclaimer_, true);
    // The check returns nothing here. Its result is read from AppNativeListener by the poll
    // scheduled next, five times a second.
    requestCheckUpdateApp();
    schedule([this](float) { updatePoll(); }, kUpdatePollSeconds, kUpdatePollKey);
}

// kUpdateOk ends the poll, and another positive code counts as a failed check. The remaining
// codes, 0 among them, leave the poll waiting. A code that was acted on is set back to 0, or the
// next tick would count the same answer again.
void LB_FirstLoginScene::updatePoll() {
    const int code = AppNativeListener::getUpdateResultCode();
    if (code == AppNativeListener::kUpdateOk) {
        unschedule(kUpdatePollKey);
        AppNativeListener::setUpdateResultCode(0);
    } else if (code > 0) {
        // Cleared first: the host may answer the next check before this returns.
        AppNativeListener::setUpdateResultCode(0);
        updateAppFail("connect_error");
    }
}

void LB_FirstLoginScene::updateAppFail(const std::string& reason) {
    // The server is changed before the check is repeated, so the change is already in force for
    // the retry.
    if (reason == "connect_error") LB_GameCfg::getInstance()->changeUrlServer(true);
    ++g_updateTries;
    // With a limit of 3, the first and second failures bring the count to 1 and 2 and ask again;
    // the third brings it to 3, which is above 2, and stops the poll. Counting the request from
    // waitingBack, that makes three checks.
    if (g_updateTries > kMaxUpdateTries - 1) {
        unschedule(kUpdatePollKey);
        return;
    }
    requestCheckUpdateApp();
}

int LB_FirstLoginScene::updateTries() {
    return g_updateTries;
}

void LB_FirstLoginScene::resetUpdateTries() {
    g_updateTries = 0;
    g_freshSecret = false;
}

void LB_FirstLoginScene::onKeyReleased(eng::KeyCode key) {
    if (key != eng::KeyCode::KEY_BACK && key != eng::KeyCode::KEY_ESCAPE) return;
    LB_User* user = LB_User::getInstance();
    // While a WeChat sign-in is marked as running, the key only clears that mark. It takes another
    // press to reach the panels below.
    if (user->getisWeiLogin()) {
        user->setisWeiLogin(false);
        return;
    }
    LB_AudioManager::getInstance()->playGameEffect(LB_AudioManager::kClickButton);
    // Closes one thing per press, the topmost first: the notice lies at order 30, the agreement at
    // 20, and the exit panel is toggled when neither is open. The notice is made anew each time
    // and is cleaned up; the agreement is kept for reuse, so it is not.
    if (eng::Node* notice = getChildByName(kNoticeName)) {
        removeChild(notice, true);
    } else if (eng::Node* agreement = getChildByName(LB_AgreementLayer::kName)) {
        removeChild(agreement, false);
    } else if (exitPanel_) {
        exitPanel_->setVisible(!exitPanel_->isVisible());
    }
}

bool LB_FirstLoginScene::hasStoredWeChatSecret() {
    // The id lies in the plain settings and the secret in the secure store. Both must be there, so
    // clearing either one is enough to force a new authorisation.
    return settings()->getIntegerForKey(accountkeys::kWeChatLoginUserId, 0) != 0 &&
           !eng::SecureStore::getInstance()->getString(accountkeys::kWeChatLoginPassword).empty();
}

void LB_FirstLoginScene::loginAction(bool weChat) {
    eng::Node* mark = tick_ ? tick_->seekByName("SelectImage") : nullptr;
    // A layout without the mark counts as not agreed, so no sign-in can pass by accident.
    if (!mark || !mark->isVisible()) {
        session::showAlert(kMustAgreeText);
        return;
    }
    // After a successful logon the screen stays up until the server list arrives; taps in that
    // time must not start a second logon.
    if (signedIn_) return;
    LB_Token* token = LB_Token::getInstance();
    if (weChat) {
        if (hasStoredWeChatSecret()) {
            token->setLoginType(LB_Token::kLoginWeChat);
            // This secret comes from the store, so a refusal may still lead to a new
            // authorisation.
            g_freshSecret = false;
            startPlazaLogon(true);
            return;
        }
        if (weChat_) weChat_->setEnabled(false);
        requestWeChatLogin();
        // The host may give no answer, for example when the player leaves WeChat without
        // confirming. The timer therefore makes the button usable again after 2 s, whatever
        // happened.
        scheduleOnce([this](float) { reenableButtons(); }, kReenableSeconds, kReenableKey);
        return;
    }
    token->setLoginType(LB_Token::kLoginGuest);
    token->setIsRemeber(true);
    startPlazaLogon(false);
}

void LB_FirstLoginScene::reenableButtons() {
    if (weChat_) weChat_->setEnabled(true);
    if (guest_) guest_->setEnabled(true);
}

void LB_FirstLoginScene::startPlazaLogon(bool weChat) {
    // The plaza's in-app payment switch comes in this conversation; until then it is off.
    settings()->setBoolForKey(kHidePayKey, false);
    CommonMethod::addWaitingLayer(1);
    // The old request object goes first, so each logon starts on a new one and carries nothing
    // over from an earlier attempt.
    LB_PlazaClientRequest::destroyInstance();
    if (weChat)
        LB_PlazaClientRequest::getInstance()->wechatLogin();
    else
        LB_PlazaClientRequest::getInstance()->loginWithToken();
}

void LB_FirstLoginScene::requestWeChatLogin() {
    // Set before the host is called; onKeyReleased uses this mark to let the back key end the
    // waiting state first.
    LB_User::getInstance()->setisWeiLogin(true);
    platform::hostcalls::loginWX();
}

void LB_FirstLoginScene::requestCheckUpdateApp() {
    platform::hostcalls::checkAppUpdate();
}

void LB_FirstLoginScene::requestUserPhoneInfo() {
    platform::hostcalls::pay({"30", "0.01", "1"});
}

void LB_FirstLoginScene::onWeChatCode(const std::string& code) {
    // An authorisation code is a credential: only its length goes to the log.
    ENG_LOG("WeChat authorisation code arrived (%zu characters)", code.size());
    LB_WebService::getInstance()->requestWechatLogin(code, false);
    // This method is static and has no screen to change. The notification reaches
    // hideWeChatLoginBtn on the screen that is observing, if there is one.
    eng::NotificationCenter::getInstance()->postNotification("WECHAT_CODE_HIDE_BTN");
}

void LB_FirstLoginScene::hideWeChatLoginBtn(eng::Ref*) {
    showNode(weChat_, false);
    CommonMethod::addWaitingLayer(1);
}

void LB_FirstLoginScene::responseWeChatLogin(eng::Ref* answer) {
    auto* d = dynamic_cast<eng::Dictionary*>(answer);
    if (!d) {
        // The answer could not be read: nothing is stored, the buttons stay usable.
        CommonMethod::removeWaitingLayer();
        displayLoginButton();
        reenableButtons();
        return;
    }
    // Only Retcode 1 goes on to the plaza. A missing code is handled like a refusal, with an empty
    // alert text when "Messagee" is missing as well.
    if (d->has("Retcode") && d->getInt("Retcode") == 1) {
        LB_Token::getInstance()->setLoginType(LB_Token::kLoginWeChat);
        // Marked before the logon starts, because responseWeChatLoginFail depends on it to tell a
        // fresh secret from a stored one.
        g_freshSecret = true;
        startPlazaLogon(true);
        return;
    }
    session::showAlert(d->has("Messagee") ? d->getString("Messagee") : "");
    // Zero id and empty secret make hasStoredWeChatSecret false, so the next tap asks WeChat again
    // and does not retry data that was refused.
    settings()->setIntegerForKey(accountkeys::kWeChatLoginUserId, 0);
    eng::SecureStore::getInstance()->setString(accountkeys::kWeChatLoginPassword, "");
    settings()->flush();
    eng::SecureStore::getInstance()->flush();
    displayLoginButton();
    reenableButtons();
}

// Decides between stopping and asking again. Say a stored secret is refused: the mark is false, so
// the host is asked for a new code. The web service turns that into a new secret and the mark
// becomes true. If the plaza refuses this one too, the player gets an alert and the chain ends.
void LB_FirstLoginScene::responseWeChatLoginFail(eng::Ref*) {
    if (g_freshSecret) {
        // The plaza refused the secret the web service handed out a moment ago.
        g_freshSecret = false;
        CommonMethod::removeWaitingLayer();
        session::showAlert(kLogonFailedText);
        displayLoginButton();
        reenableButtons();
        return;
    }
    requestWeChatLogin();
}

void LB_FirstLoginScene::loginServerSuccess(eng::Ref* object) {
    auto* user = dynamic_cast<LB_User*>(object);
    // A notification without a user falls back to the shared one.
    if (!user) user = LB_User::getInstance();
    LB_Token* token = LB_Token::getInstance();
    // The token takes the account data of a WeChat or a guest user, and only the guest logon is
    // also recorded with the account manager. For another kind of user the token stays as it is,
    // yet the screen still counts as signed in.
    if (user->getIsWeChatLogin()) {
        token->setAccountData(user->getAccountName(), user->getPassword());
        token->setGameId(std::to_string(user->getGameId()));
    } else if (user->getVisitor() == 1) {
        token->setAccountData(user->getAccountName(), user->getPassword());
        token->setGameId(std::to_string(user->getGameId()));
        LB_AccoutManager::getInstance()->recordLoginInformation(false);
    }
    g_freshSecret = false;
    signedIn_ = true;
}

void LB_FirstLoginScene::loginServerError(eng::Ref* message) {
    // Takes back what the attempt changed: the waiting layer, the disabled buttons and, through
    // displayLoginButton, a hidden WeChat button.
    CommonMethod::removeWaitingLayer();
    reenableButtons();
    if (eng::Node* loading = getChildByName("LoadingLayer")) loading->setVisible(false);
    session::showAlert(textOf(message));
    displayLoginButton();
}

void LB_FirstLoginScene::requestloginFail(eng::Ref*) {
    displayLoginButton();
}

void LB_FirstLoginScene::displayNotice(eng::Ref* answer) {
    if (root_) showNode(root_->seekByName("LoadingText"), false);
    displayLoginButton();
    auto* d = dynamic_cast<eng::Dictionary*>(answer);
    // An answer that cannot be read shows no notice, but by now the loading text is gone and the
    // buttons are laid out, so sign-in does not depend on the notice.
    if (!d || !d->has("Isshow")) return;
    const int show = d->getInt("Isshow");
    if (show == -1) {
        session::showAlert(kNoticeErrorText);
        return;
    }
    // 0 means nothing to show. Of the values that get past here, 1 shows the text from "Notice",
    // and any other, such as 2, shows the picture from "WebUrl".
    if (show == 0 || getChildByName(kNoticeName)) return;
    LB_NoticeLayer* notice = LB_NoticeLayer::create();
    if (!notice) return;
    // The back key and the check for a notice already open both find it by this name.
    notice->setName(kNoticeName);
    if (show == 1) {
        notice->setStrText("        " + (d->has("Notice") ? d->getString("Notice") : std::string()));
        notice->setdisplayType(LB_NoticeLayer::kText);
    } else {
        notice->setStrText(d->has("WebUrl") ? d->getString("WebUrl") : std::string());
        notice->setdisplayType(LB_NoticeLayer::kPicture);
    }
    addChild(notice, 30);
}

void LB_FirstLoginScene::loginLobbyScene(eng::Ref*) {
    requestUserPhoneInfo();
    std::vector<GameServerInfo*> servers;
    // A user without a room list gives a null dictionary. Both lists are then skipped and the
    // lobby opens with no servers.
    auto* dict = dynamic_cast<eng::RefDictionary*>(LB_User::getInstance()->getRoomListDic());
    if (eng::RefArray* list =
            dict ? dynamic_cast<eng::RefArray*>(dict->get(LB_PlazaClientResponse::kServerInfoKey))
                 : nullptr) {
        for (eng::Ref* r : list->items()) {
            auto* s = dynamic_cast<GameServerInfo*>(r);
            // Only private-room servers, kind 106, go to the lobby. The pointers are borrowed from
            // the user's room list, which still owns the records.
            if (!s || s->kindId != kPrivateRoomKind) continue;
            ENG_LOG("房间名 %s 所属游戏kindid  %d", s->serverName.c_str(), s->kindId);
            servers.push_back(s);
        }
    }
    // The kinds are only written to the log; nothing below uses them.
    if (eng::RefArray* kinds =
            dict ? dynamic_cast<eng::RefArray*>(dict->get(LB_PlazaClientResponse::kServerKindKey)) : nullptr)
        for (eng::Ref* r : kinds->items())
            if (auto* k = dynamic_cast<GameServerKind*>(r))
                ENG_LOG("kind %u %s", k->kindId, k->kindName.c_str());
    LB_KeyManager::getInstance()->SetCurGameTag(4);
    WeChatBQT_LobbyScene* lobby = WeChatBQT_LobbyScene::create();
    // Checked before the scene is replaced, so a lobby that fails to load leaves the player on
    // this screen.
    if (!lobby) {
        ENG_LOGE("first login: the lobby did not load");
        return;
    }
    // Given before the new scene runs, so the list is in place when the lobby enters.
    lobby->setServerList(servers);
    lobby->playChangeScenceEffect();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(lobby);
    // The change of scene brings this screen's onExit, which removes the observers, lifts the hold
    // on rejoining and stops the update poll.
    eng::Director::getInstance()->replaceScene(scene);
}
