/*
 * Puts one shared strip on the running scene and either shows a fixed text or counts down to a
 * deadline. createToScene stores the deadline in WeChatBQT_GameControl, and tick works out the
 * remaining seconds from it on every run, so late ticks do not add up to a wrong time. g_prompt
 * keeps the reference from new, which lets the strip leave one scene and join another without
 * being destroyed; destroyInstance gives that reference up.
 */
#include "screens/room/WeChatBQT_PromptLayer.h"

#include <cstdio>
#include <ctime>

#include "app/ui/CommonMethod.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Text.h"
#include "app/ui/DialogKit.h"
#include "session/WeChatBQT_GameControl.h"

namespace {

WeChatBQT_PromptLayer* g_prompt = nullptr;
constexpr const char* kTickKey = "promptCountdown";

WeChatBQT_PromptLayer::EpochClock& epochClock() {
    static WeChatBQT_PromptLayer::EpochClock c;
    return c;
}

}  // namespace

WeChatBQT_PromptLayer* WeChatBQT_PromptLayer::getInstance() {
    if (!g_prompt) {
        g_prompt = new WeChatBQT_PromptLayer;
        g_prompt->init();
    }
    return g_prompt;
}

void WeChatBQT_PromptLayer::destroyInstance() {
    if (!g_prompt) return;
    // The scene's hold goes first, then the reference from new. g_prompt is cleared before the
    // release, so getInstance builds a fresh prompt from then on.
    WeChatBQT_PromptLayer* p = g_prompt;
    p->removeChildLayer();
    g_prompt = nullptr;
    p->release();
}

WeChatBQT_PromptLayer::~WeChatBQT_PromptLayer() {
    if (g_prompt == this) g_prompt = nullptr;
}

void WeChatBQT_PromptLayer::setEpochClock(EpochClock clock) {
    epochClock() = std::move(clock);
}

int64_t WeChatBQT_PromptLayer::epochNow() {
    return epochClock() ? epochClock()() : static_cast<int64_t>(std::time(nullptr));
}

// Minutes are not folded into hours: 3725 seconds gives "62:05".
std::string WeChatBQT_PromptLayer::formatTime(int seconds) {
    if (seconds <= 0) return "00:00";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    return buf;
}

bool WeChatBQT_PromptLayer::init() {
    if (!eng::Layer::init()) return false;
    setName(kName);
    root_ = dialog::loadLayout(kLayout);
    // init still succeeds without a layout; the widget pointers then stay null, which is why
    // setText and createToScene test them.
    if (!root_) return true;
    addChild(root_);
    animaPanel_ = root_->seekByName("AnimaPanel");
    touchPanel_ = dialog::find<eng::ui::Widget>(root_, "TouchPanel");
    tipsText_ = dialog::find<eng::ui::Text>(root_, "TipsText");
    // The background only gives way under the finger; it swallows the tap.
    dialog::bindButton(touchPanel_, nullptr, dialog::Feel::Scale);
    if (touchPanel_) touchPanel_->setTouchEnabled(false);
    return true;
}

void WeChatBQT_PromptLayer::onExit() {
    stopTicking();
    eng::Layer::onExit();
}

bool WeChatBQT_PromptLayer::isCounting() const {
    return isScheduled(kTickKey);
}

void WeChatBQT_PromptLayer::setText(const std::string& text) {
    text_ = text;
    if (tipsText_) tipsText_->setString(text);
}

void WeChatBQT_PromptLayer::createToScene(int seconds, const std::string& text, bool touchable) {
    CommonMethod::removeWaitingLayer();
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) {
        ENG_LOGE("prompt: no running scene");
        return;
    }
    // A child with kTag already on this scene counts as the prompt being up, so a repeat call only
    // updates it and skips the entrance. Otherwise the prompt is taken off any former scene first,
    // since a node can have only one parent.
    if (!scene->getChildByTag(kTag)) {
        removeChildLayer();
        scene->addChild(this, kZOrder, kTag);
        dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
    }
    touchable_ = touchable;
    if (touchPanel_) touchPanel_->setTouchEnabled(touchable);
    startSeconds_ = seconds;

    if (!text.empty()) {
        stopTicking();
        setText(text);
        return;
    }
    // Called with 90 at epoch 1000, the deadline is 1090 and the text starts at "01:30"; a tick at
    // 1003 shows "01:27".
    const int64_t deadline = epochNow() + seconds;
    WeChatBQT_GameControl::getInstance()->countdownDeadline = deadline;
    secondsLeft_ = seconds;
    setText(formatTime(seconds) + kCountdownSuffix);
    // A fresh timer: the next refresh is a full second after the restart.
    stopTicking();
    schedule([this](float) { tick(); }, kTickSeconds, kTickKey);
}

void WeChatBQT_PromptLayer::tick() {
    WeChatBQT_GameControl* control = WeChatBQT_GameControl::getInstance();
    const int64_t left = control->countdownDeadline - epochNow();
    if (left < 1) {
        // The text keeps its last value.
        control->countdownDeadline = 0;
        stopTicking();
        return;
    }
    secondsLeft_ = static_cast<int>(left);
    setText(formatTime(secondsLeft_) + kCountdownSuffix);
}

void WeChatBQT_PromptLayer::stopTicking() {
    unschedule(kTickKey);
}

void WeChatBQT_PromptLayer::removeChildLayer() {
    if (!getParent()) return;
    removeFromParentAndCleanup(true);
}
