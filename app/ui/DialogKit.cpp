/*
 * Gives dialogs their layout loading, timeline playback and button behaviour. bindButton stores a
 * handler on the widget as its user object and routes touch events to it; tapBound fetches the
 * same handler and feeds it a press and a release, so both ways run the same code. Timelines and
 * button scaling each carry their own action tag, so a new one replaces its predecessor without
 * stopping other actions on the node.
 */
#include "app/ui/DialogKit.h"

#include "app/sound/PlaySound.h"
#include "engine/Action.h"
#include "engine/Log.h"
#include "engine/layout/ActionTimeline.h"
#include "engine/layout/LayoutLoader.h"

namespace dialog {

namespace {

constexpr int kScaleActionTag = 0x5ca1e;
constexpr int kTimelineTag = 0x71e1;
constexpr float kScaleSeconds = 0.2f;
constexpr float kPressedScale = 1.1f;

// Kept on the widget as its user object so that tapBound can replay a touch.
class BoundHandler : public eng::Ref {
  public:
    BoundHandler(std::function<void()> onRelease, Feel feel)
        : onRelease_(std::move(onRelease)), feel_(feel) {}

    void handle(eng::ui::Widget* w, eng::ui::Widget::TouchEventType type) {
        using T = eng::ui::Widget::TouchEventType;
        switch (type) {
            case T::BEGAN:
                scaleTo(w, kPressedScale);
                if (feel_ == Feel::Click) playButtonEffect(1);
                if (feel_ == Feel::Switch) playButtonEffect(2);
                break;
            case T::MOVED:
                break;
            case T::CANCELED:
                scaleTo(w, 1.0f);
                break;
            case T::ENDED: {
                scaleTo(w, 1.0f);
                // The action may remove the dialog and with it this handler.
                eng::RefPtr<BoundHandler> keep(this);
                // Runs last, after the scaling has been started, because the widget may be gone
                // when it returns.
                if (onRelease_) onRelease_();
                break;
            }
        }
    }

  private:
    void scaleTo(eng::ui::Widget* w, float s) {
        if (feel_ == Feel::None) return;
        // A quick release arrives before the 0.2 second growth has ended; without this stop both
        // scale actions would set the size at once.
        w->stopAllActionsByTag(kScaleActionTag);
        eng::Action* a = eng::ScaleTo::create(kScaleSeconds, s);
        a->setTag(kScaleActionTag);
        w->runAction(a);
    }

    std::function<void()> onRelease_;
    Feel feel_;
};

}  // namespace

eng::Node* loadLayout(const std::string& file) {
    eng::Node* root = eng::CSLoader::createNode(file);
    if (!root) ENG_LOGE("dialog: %s", eng::CSLoader::lastError().c_str());
    return root;
}

eng::ActionTimeline* playFrames(eng::Node* root, const std::string& file, int first, int last,
                                std::function<void()> atLast) {
    // When null is returned here or below, atLast is dropped without being called, so a caller
    // that closes its dialog there has to check the result.
    if (!root) return nullptr;
    eng::ActionTimeline* t = eng::CSLoader::createTimeline(file);
    if (!t) {
        ENG_LOGW("dialog: %s has no timeline", file.c_str());
        return nullptr;
    }
    if (atLast) t->setLastFrameCallFunc(std::move(atLast));
    // Leaving while still entering (or the reverse) must not leave two timelines fighting.
    root->stopAllActionsByTag(kTimelineTag);
    t->setTag(kTimelineTag);
    root->runAction(t);
    t->gotoFrameAndPlay(first, last, false);
    return t;
}

void bindButton(eng::ui::Widget* w, std::function<void()> onRelease, Feel feel) {
    if (!w) return;
    auto* handler = new BoundHandler(std::move(onRelease), feel);
    // The widget takes its own reference, which is why the one from new can be given up on the
    // next line.
    w->setUserObject(handler);
    handler->release();  // the widget holds it now
    w->setTouchEnabled(true);
    // The listener captures a plain pointer and owns nothing, so this handler must stay the
    // widget's user object for as long as the listener can be called. Capturing a counted
    // reference instead would keep the handler alive past the widget's own hold on it.
    w->addTouchEventListener([handler](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
        handler->handle(static_cast<eng::ui::Widget*>(sender), type);
    });
}

bool tapBound(eng::ui::Widget* w) {
    if (!w) return false;
    // The cast also turns away a user object of another type, which counts as not bound.
    auto* handler = dynamic_cast<BoundHandler*>(w->getUserObject());
    if (!handler) return false;
    // The release action may remove the dialog; both references keep the widget and handler alive
    // until the two calls are over.
    eng::RefPtr<eng::ui::Widget> keep(w);
    eng::RefPtr<BoundHandler> keepHandler(handler);
    handler->handle(w, eng::ui::Widget::TouchEventType::BEGAN);
    handler->handle(w, eng::ui::Widget::TouchEventType::ENDED);
    return true;
}

}  // namespace dialog
