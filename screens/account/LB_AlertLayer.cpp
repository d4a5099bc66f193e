/*
 * Keeps one dialog object for the process and moves it from scene to scene. initText attaches it
 * to the running scene and starts the opening frames with a fade. The button and the panel both
 * run close, which plays the closing frames and ends in removeThisLayer. There the dialog is
 * removed or, with popScene_ set, a notification is posted. closing_ covers the time from the tap
 * until the next message.
 */
#include "screens/account/LB_AlertLayer.h"

#include "app/ui/CommonMethod.h"
#include "app/ui/DialogKit.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "screens/account/AccountButton.h"

namespace {
// Holds the reference that `new` gave; destroyInstance gives it back.
LB_AlertLayer* g_alert = nullptr;
constexpr int kFadeTag = 0xa1e7;
}  // namespace

LB_AlertLayer* LB_AlertLayer::getInstance() {
    if (!g_alert) {
        g_alert = new LB_AlertLayer;
        if (!g_alert->init()) ENG_LOGE("LB_AlertLayer: the layout did not load");
        // The extra reference keeps it alive between scenes.
        g_alert->setName(kName);
    }
    return g_alert;
}

void LB_AlertLayer::destroyInstance() {
    if (!g_alert) return;
    g_alert->removeFromParentAndCleanup(true);
    g_alert->release();
    g_alert = nullptr;
}

bool LB_AlertLayer::init() {
    if (!eng::Layer::init()) return false;
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    root_->setName(kRootName);
    // Without the cascade the fade would change the root's own opacity and not that of its
    // children.
    root_->setCascadeOpacityEnabled(true);
    addChild(root_);
    imageBg_ = root_->seekByName("ImageBG");
    tipsPanel_ = dialog::find<eng::ui::Widget>(root_, "TipsPanel");
    sure_ = dialog::find<eng::ui::Widget>(imageBg_, "SureButton");
    tipsText_ = dialog::find<eng::ui::Text>(imageBg_, "TipsText");
    accountui::bindButton(
        sure_, [this] { close(); }, accountui::Feel{1.2f, true, true});
    accountui::bindButton(
        tipsPanel_, [this] { close(); }, accountui::Feel{1.0f, false, false});
    return true;
}

bool LB_AlertLayer::isShowing() const {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene && getParent() == scene && !closing_;
}

void LB_AlertLayer::initText(const std::string& text, bool popScene) {
    popScene_ = popScene;
    CommonMethod::removeWaitingLayer();
    // A node can have only one parent, so it leaves the old scene before it joins the running one.
    removeFromParentAndCleanup(true);
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        ENG_LOGW("LB_AlertLayer: no running scene for \"%s\"", text.c_str());
        return;
    }
    setName(kName);
    scene->addChild(this, kZOrder);
    initTextByCreateLayer(text);
}

void LB_AlertLayer::initTextByCreateLayer(const std::string& text) {
    text_ = text;
    // Undoes what an earlier close left behind: the flag set, both widgets disabled and perhaps
    // the button still enlarged.
    closing_ = false;
    if (tipsText_) tipsText_->setString(text);
    if (tipsPanel_) tipsPanel_->setEnabled(true);
    if (sure_) {
        sure_->setEnabled(true);
        sure_->setScale(1.0f);
    }
    if (!root_) return;
    if (imageBg_) imageBg_->stopAllActions();
    dialog::playFrames(root_, kLayout, kOpenFirst, kOpenLast);
    // Stops an earlier fade by its tag and leaves other actions on the root alone.
    root_->stopAllActionsByTag(kFadeTag);
    root_->setOpacity(0);
    eng::Action* fade = eng::FadeIn::create(kFadeSeconds);
    fade->setTag(kFadeTag);
    root_->runAction(fade);
}

void LB_AlertLayer::close() {
    if (closing_) return;
    closing_ = true;
    if (tipsPanel_) tipsPanel_->setEnabled(false);
    if (sure_) sure_->setEnabled(false);
    // When the frames cannot start, no end callback is awaited and the dialog goes at once.
    if (!root_ ||
        !dialog::playFrames(root_, kLayout, kCloseFirst, kCloseLast, [this] { removeThisLayer(); })) {
        removeThisLayer();
        return;
    }
    root_->stopAllActionsByTag(kFadeTag);
    eng::Action* fade = eng::FadeOut::create(kFadeSeconds);
    fade->setTag(kFadeTag);
    root_->runAction(fade);
}

void LB_AlertLayer::removeThisLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || !scene->getChildByName(kName)) return;
    // Here the dialog stays attached with closing_ still set, so isShowing already answers false.
    if (popScene_) {
        eng::NotificationCenter::getInstance()->postNotification(kPopSceneEvent);
        return;
    }
    scene->removeChildByName(kName, true);
}

bool LB_AlertLayer::removeAlertLayer() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || !scene->getChildByName(kName)) return false;
    scene->removeChildByName(kName, true);
    return true;
}
