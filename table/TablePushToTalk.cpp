/*
 * Turns the touches on the talk button into a recording in the voice kit and keeps the overlay in
 * step with it. initAudio() has to run first, since a press without a panel does nothing. A press
 * starts the kit, update() counts the seconds, and the release or the time limit decides the
 * outcome, which ended_ hears after recording_ is cleared. The ducking has its own end: the limit
 * stops the recording while the finger is still down, and the sounds return with the release.
 */
#include "table/TablePushToTalk.h"

#include <cmath>
#include <cstdio>

#include "engine/Action.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "voice/YVTool.h"

using TouchType = eng::ui::Widget::TouchEventType;

namespace {

constexpr int kHideTag = 0x6511;
constexpr float kHintFontSize = 30;

eng::ui::ImageView* picture(eng::Node* parent, const char* file, const eng::Vec2& at) {
    eng::ui::ImageView* p = eng::ui::ImageView::create(file);
    p->setPosition(at);
    parent->addChild(p);
    return p;
}

void show(eng::Node* n, bool shown) {
    if (n) n->setVisible(shown);
}

}  // namespace

// A second call returns at the panel_ check, so no second overlay is stacked on the first. The
// forbidden mark hangs on parent, outside the frame, and is therefore not hidden together with the
// panel.
void TablePushToTalk::initAudio(eng::Node* parent, eng::ui::Widget* button) {
    if (!parent || panel_) return;
    if (button) {
        forbid_ = picture(parent, "BQT_head_forbid.png", button->getPosition());
        forbid_->setVisible(false);
    }
    const eng::Size window = eng::Director::getInstance()->getWinSize();
    eng::ui::ImageView* frame =
        picture(parent, "BQT_head_audio_frame.png", eng::Vec2(window.width / 2, window.height / 2));
    frame->setLocalZOrder(kOverlayZOrder);
    panel_ = frame;
    const float middle = frame->getContentSize().width / 2;
    microphone_ = picture(frame, "BQT_head_audio_microphone.png", eng::Vec2(100, 130));
    tooShortIcon_ = picture(frame, "BQT_head_audio_warnning.png", eng::Vec2(middle, 220));
    cancelIcon_ = picture(frame, "BQT_head_audio_cancel.png", eng::Vec2(middle, 220));
    hint_ = eng::ui::Text::create("", "Helvetica", kHintFontSize);
    hint_->setPosition(eng::Vec2(middle, 50));
    frame->addChild(hint_);
    // Item i is larger and higher than the one before: a rising staircase beside the microphone.
    for (int i = 0; i < kLevelItems; ++i) {
        // Item 0 sits at (220, 130) with scale 0.5, item 4 at (220, 210) with scale 1.0.
        eng::ui::ImageView* item = picture(frame, "BQT_head_audio_volume.png",
                                           microphone_->getPosition() + eng::Vec2(120, 20.0f * i));
        item->setScale(0.5f + i * 0.125f);
        levels_[size_t(i)] = item;
    }
    frame->setVisible(false);
}

void TablePushToTalk::onClickMicrophone(eng::ui::Widget* button, TouchType type) {
    switch (type) {
        case TouchType::BEGAN:
            press();
            break;
        case TouchType::MOVED:
            if (button) moveTo(button->hitTest(button->getTouchMovePosition()));
            break;
        case TouchType::ENDED:
            releaseInside();
            break;
        case TouchType::CANCELED:
            releaseOutside();
            break;
    }
}

void TablePushToTalk::press() {
    if (!panel_) return;
    YVSDK::YVTool* kit = YVSDK::YVTool::getInstance();
    kit->stopPlay();
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + kRecordFile;
    // On failure recording_ is still false, so the moves and the release of this touch find no
    // recording to stop and report nothing through ended_.
    if (!kit->startRecord(path, 0, "")) {
        ENG_LOGW("voice: the kit cannot record now");
        return;
    }
    ENG_LOG("voice: recording");
    // A too-short notice may still be waiting for its delayed hide, which would otherwise close
    // the panel in the middle of this recording.
    panel_->stopActionByTag(kHideTag);
    panel_->setVisible(true);
    show(microphone_, true);
    show(tooShortIcon_, false);
    show(cancelIcon_, false);
    setHint(kHintSlide);
    recording_ = true;
    tooShort_ = false;
    cancelArmed_ = false;
    elapsed_ = 0;
    // Music and game sounds go silent; switches the player turned off stay off.
    if (!duckHold_) duckHold_ = eng::AudioEngine::getInstance()->beginDucking(0.0f);
}

// Acts only when the finger crosses the button's edge; further moves on the same side change
// nothing. After a return the level items stay hidden until onLevel() shows them again.
void TablePushToTalk::moveTo(bool inside) {
    if (!recording_) return;
    if (!inside && !cancelArmed_) {
        show(microphone_, false);
        showLevels(false);
        show(cancelIcon_, true);
        setHint(kHintRelease);
        cancelArmed_ = true;
    } else if (inside && cancelArmed_) {
        show(microphone_, true);
        setHint(kHintSlide);
        show(cancelIcon_, false);
        cancelArmed_ = false;
    }
}

void TablePushToTalk::releaseInside() {
    if (recording_) {
        // A release at 0.9 s is dropped with the notice, one at exactly 1.0 s is sent.
        if (elapsed_ < kMinSeconds) {
            ENG_LOG("voice: recording too short (%.2f s)", elapsed_);
            YVSDK::YVTool::getInstance()->cancelRecord();
            show(microphone_, false);
            showLevels(false);
            show(tooShortIcon_, true);
            setHint(kHintTooShort);
            tooShort_ = true;
            recording_ = false;
            hidePanelLater();
            if (ended_) ended_(false);
        } else {
            stopForSending();
        }
    }
    recording_ = false;
    cancelArmed_ = false;
    elapsed_ = 0;
    finishHold();
}

// Drops the recording whatever its length and without asking cancelArmed_. After a stop at the
// time limit only the resets and the end of the ducking remain.
void TablePushToTalk::releaseOutside() {
    if (recording_) {
        ENG_LOG("voice: recording cancelled");
        YVSDK::YVTool::getInstance()->cancelRecord();
        show(panel_, false);
        recording_ = false;
        if (ended_) ended_(false);
    }
    elapsed_ = 0;
    cancelArmed_ = false;
    finishHold();
}

void TablePushToTalk::stopForSending() {
    ENG_LOG("voice: recorded %.2f s", elapsed_);
    YVSDK::YVTool::getInstance()->stopRecord();
    show(panel_, false);
    recording_ = false;
    elapsed_ = 0;
    if (ended_) ended_(true);
}

void TablePushToTalk::finishHold() {
    if (duckHold_) eng::AudioEngine::getInstance()->endDucking(duckHold_);
    duckHold_ = 0;
}

void TablePushToTalk::update(float dt) {
    if (!recording_) return;
    elapsed_ += dt;
    if (elapsed_ > kMaxSeconds) {
        // Sent as it is; the release that follows only brings the sounds back.
        stopForSending();
        return;
    }
    // A hair of slack so that a frame clock landing on 5 s counts as 5 s.
    constexpr double kSlack = 1e-4;
    // At 5.0 s the hint says floor(15 - 5 + 0.0001) = 10 seconds are left, at 5.5 s it says 9.
    // While the cancel is armed its own hint stays.
    if (elapsed_ + kSlack >= kCountdownAfter && !cancelArmed_) {
        char text[64];
        std::snprintf(text, sizeof text, kHintLeftFmt, int(std::floor(kMaxSeconds - elapsed_ + kSlack)));
        setHint(text);
    }
}

void TablePushToTalk::onLevel(int volume) {
    // moveTo() hid the level items when the cancel was armed; a report let through now would bring
    // them back beside the cancel icon.
    if (!recording_ || cancelArmed_) return;
    const int level = volume * 5 / 100;
    for (int i = 0; i < kLevelItems; ++i) show(levels_[size_t(i)], kLevelItems - i >= level);
}

void TablePushToTalk::showLevels(bool shown) {
    for (eng::Node* n : levels_) show(n, shown);
}

void TablePushToTalk::setHint(const std::string& text) {
    if (hint_) hint_->setString(text);
}

// The callback uses this object, so the pending action must not outlive it; shutdown() stops it.
void TablePushToTalk::hidePanelLater() {
    if (!panel_) return;
    panel_->stopActionByTag(kHideTag);
    eng::Action* a =
        eng::Sequence::create({eng::DelayTime::create(kTooShortSeconds), eng::CallFunc::create([this] {
                                   panel_->setVisible(false);
                                   tooShort_ = false;
                               })});
    a->setTag(kHideTag);
    panel_->runAction(a);
}

// Unlike the releases, this drops a recording without calling ended_.
void TablePushToTalk::shutdown() {
    if (recording_) YVSDK::YVTool::getInstance()->cancelRecord();
    recording_ = false;
    if (panel_) panel_->stopActionByTag(kHideTag);
    finishHold();
}
