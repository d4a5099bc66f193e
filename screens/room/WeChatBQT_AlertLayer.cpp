/*
 * Runs one shared dialog that is moved from scene to scene rather than rebuilt. Both init calls go
 * through present, which detaches the dialog, adds it to the running scene and starts the enter
 * frames; only then do they store the text and what confirm should do. Presses end in confirmOne,
 * confirmTwo, cancel or background, each of which first asks isShowing. closing_ is set during the
 * exit animation and while a scene pop is pending, so a second press in that time does nothing.
 * removeChildLayer is the common end: it detaches the dialog and clears the application's
 * dialogOpen flag.
 */
#include "screens/room/WeChatBQT_AlertLayer.h"

#include "app/sound/PlaySound.h"
#include "app/startup/MWCallBack.h"
#include "app/ui/CommonMethod.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "app/ui/DialogKit.h"
#include "session/BQT_AppData.h"

namespace {

WeChatBQT_AlertLayer* g_alert = nullptr;

// A function-local static is built on first use, so a factory can be installed at any point of
// start-up.
WeChatBQT_AlertLayer::SceneLoaderFactory& loaderFactory() {
    static WeChatBQT_AlertLayer::SceneLoaderFactory f;
    return f;
}

constexpr int kAlertOpenSound = 4;   // "Alert_Open.mp3"
constexpr int kAlertCloseSound = 5;  // "Alert_Close.mp3"
constexpr int kRoomCardLoaderMode = 7;
constexpr const char* kPopKey = "alertPopScene";

}  // namespace

WeChatBQT_AlertLayer* WeChatBQT_AlertLayer::getInstance() {
    if (!g_alert) {
        // The reference from new is kept for the whole run, so taking the dialog off a scene does
        // not delete it.
        g_alert = new WeChatBQT_AlertLayer;
        g_alert->init();
    }
    return g_alert;
}

void WeChatBQT_AlertLayer::destroyInstance() {
    if (!g_alert) return;
    WeChatBQT_AlertLayer* a = g_alert;
    a->removeChildLayer();
    // The pointer is cleared before the release, so getInstance cannot return an object that is
    // being given up.
    g_alert = nullptr;
    a->release();
}

WeChatBQT_AlertLayer::~WeChatBQT_AlertLayer() {
    if (g_alert == this) g_alert = nullptr;
}

void WeChatBQT_AlertLayer::TwocancelBtnCallBack() {
    if (g_alert && g_alert->isShowing() && g_alert->twoButton_) g_alert->cancel();
}

void WeChatBQT_AlertLayer::setSceneLoaderFactory(SceneLoaderFactory factory) {
    loaderFactory() = std::move(factory);
}

bool WeChatBQT_AlertLayer::init() {
    if (!eng::Layer::init()) return false;
    setName(kName);
    // Without its layout the dialog still keeps its state and answers presses; it only
    // shows nothing (the loader logged why).
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return true;
    addChild(root_);
    animaPanel_ = root_->seekByName("AnimaPanel");
    exitPanel_ = root_->seekByName("ExitPanel");
    touchPanel_ = dialog::find<eng::ui::Widget>(root_, "TouchPanel");
    tipsText_ = dialog::find<eng::ui::Text>(root_, "TipsText");
    sure1_ = dialog::find<eng::ui::Widget>(root_, "SureButton1");
    sure2_ = dialog::find<eng::ui::Widget>(root_, "SureButton2");
    cancel_ = dialog::find<eng::ui::Widget>(root_, "CancelButton");
    // Both kinds of button start hidden; showButtons picks the set that fits each alert.
    for (eng::Node* b :
         {static_cast<eng::Node*>(sure1_), static_cast<eng::Node*>(sure2_), static_cast<eng::Node*>(cancel_)})
        if (b) b->setVisible(false);

    dialog::bindButton(sure1_, [this] { confirmOne(); });
    dialog::bindButton(sure2_, [this] { confirmTwo(); });
    dialog::bindButton(cancel_, [this] { cancel(); });
    dialog::bindButton(
        touchPanel_, [this] { background(); }, dialog::Feel::None);
    return true;
}

bool WeChatBQT_AlertLayer::isShowing() const {
    // During the exit animation the dialog still has a parent, so the parent alone would not tell
    // whether presses count.
    return getParent() != nullptr && !closing_;
}

bool WeChatBQT_AlertLayer::present() {
    CommonMethod::removeWaitingLayer();
    // A new alert replaces the old one at once: no exit animation for the old one.
    removeChildLayer();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        // Without a scene the init calls return early, and text, action and event name keep their
        // earlier values.
        ENG_LOGE("alert: no running scene");
        return false;
    }
    scene->addChild(this, kZOrder, kTag);
    dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
    playButtonEffect(kAlertOpenSound);
    return true;
}

void WeChatBQT_AlertLayer::showButtons(bool two) {
    if (sure1_) sure1_->setVisible(!two);
    if (sure2_) sure2_->setVisible(two);
    if (cancel_) cancel_->setVisible(two);
}

void WeChatBQT_AlertLayer::initTextByOneBtn(const std::string& text, const std::string& action,
                                            bool tapOutside, bool spare) {
    if (!present()) return;
    tapOutside_ = tapOutside;
    spare_ = spare;
    if (text.empty()) {
        ENG_LOGW("alert: one-button alert without a text");
        return;
    }
    // Set again here because present went through removeChildLayer, which clears the flag if an
    // earlier alert was still up.
    BQT_AppData::getInstance()->dialogOpen = true;
    twoButton_ = false;
    showButtons(false);
    text_ = text;
    if (tipsText_) tipsText_->setString(text);
    action_ = action.empty() ? "null" : action;
}

void WeChatBQT_AlertLayer::initTextByTwoBtn(const std::string& text, const std::string& eventName, int code) {
    if (!present()) return;
    // The name is cut to 63 bytes, and the cut form is what confirm posts: a name of 70 bytes
    // loses its last 7 and no longer matches an observer of the full name.
    eventName_ = eventName.substr(0, kMaxEventName);
    code_ = code;
    BQT_AppData::getInstance()->dialogOpen = true;
    twoButton_ = true;
    showButtons(true);
    text_ = text;
    if (tipsText_) tipsText_->setString(text);
}

void WeChatBQT_AlertLayer::removeAlertLayer() {
    // A second call during the exit, or while a pop is pending, neither restarts the animation nor
    // repeats the sound.
    if (!getParent() || closing_) return;
    closing_ = true;
    playButtonEffect(kAlertCloseSound);
    // If the animation cannot start, its end callback will not come, so the dialog is removed
    // directly; otherwise it would stay on the scene with closing_ set.
    if (!dialog::playFrames(root_, kLayout, dialog::kLeaveFirst, dialog::kLeaveLast,
                            [this] { removeChildLayer(); }))
        removeChildLayer();
}

void WeChatBQT_AlertLayer::removeChildLayer() {
    // Reset before the parent check, so the flag is also cleared when the scene has already let go
    // of the dialog.
    closing_ = false;
    if (!getParent()) return;
    // Cleanup stops the timeline and a pending pop with it.
    removeFromParentAndCleanup(true);
    BQT_AppData::getInstance()->dialogOpen = false;
}

void WeChatBQT_AlertLayer::pressConfirm() {
    eng::ui::Widget* button = twoButton_ ? sure2_ : sure1_;
    // Goes through the bound button where possible; if tapBound returns false, the handler is
    // called directly, so a missing layout does not block the press.
    if (!dialog::tapBound(button)) twoButton_ ? confirmTwo() : confirmOne();
}

void WeChatBQT_AlertLayer::pressCancel() {
    if (!dialog::tapBound(cancel_)) cancel();
}

void WeChatBQT_AlertLayer::tapBackground() {
    if (!dialog::tapBound(touchPanel_)) background();
}

void WeChatBQT_AlertLayer::confirmOne() {
    if (!isShowing()) return;
    // Before the lobby (first login) every confirm just closes.
    if (!BQT_AppData::getInstance()->privateRoom || action_.empty() || action_ == "null") {
        removeAlertLayer();
    } else if (action_ == "closeGame" || action_ == "popToLobby") {
        popLater();
    } else if (action_ == "GAME_RELOGON") {
        // Closed first: a handler that shows the next alert must not have it closed again.
        removeAlertLayer();
        BQT_GameNotifytionCenter::getInstance()->postNotify("GAME_RELOGON");
    } else if (action_ == "WeChatBQT_Event_GMFK") {
        // The new scene is made before the alert is touched, so a missing factory or a failed
        // build still leaves a dialog that can close normally.
        eng::Scene* loader = loaderFactory() ? loaderFactory()(kRoomCardLoaderMode) : nullptr;
        if (!loader) {
            ENG_LOGE("alert: no scene loader installed for mode %d", kRoomCardLoaderMode);
            removeAlertLayer();
            return;
        }
        // The shared dialog is detached before the scene under it is replaced, which also clears
        // dialogOpen without waiting for exit frames.
        removeChildLayer();
        eng::Director::getInstance()->replaceScene(loader);
    } else {
        ENG_LOGD("alert: action %s does nothing here", action_.c_str());
    }
}

void WeChatBQT_AlertLayer::popLater() {
    // Further presses are ignored while the pop is pending.
    closing_ = true;
    // The pop waits 0.2 seconds on this node's own schedule, so a new alert shown within that time
    // cancels it through removeChildLayer.
    scheduleOnce(
        [this](float) {
            MWCallBack::getInstance()->SetCallBack(nullptr);
            eng::Director::getInstance()->popScene();
            removeChildLayer();
        },
        kPopDelay, kPopKey);
}

void WeChatBQT_AlertLayer::confirmTwo() {
    if (!isShowing()) return;
    // Copied first because a handler of the event may show another question, which overwrites
    // eventName_ while the name is still in use.
    const std::string name = eventName_;
    removeAlertLayer();
    if (!name.empty()) BQT_GameNotifytionCenter::getInstance()->postNotify(name);
}

void WeChatBQT_AlertLayer::cancel() {
    if (!isShowing()) return;
    removeAlertLayer();
}

void WeChatBQT_AlertLayer::background() {
    if (!isShowing()) return;
    // On a question the background counts as cancel; on a message it confirms if tapOutside_ was
    // set and otherwise does nothing.
    if (twoButton_)
        cancel();
    else if (tapOutside_)
        confirmOne();
}
