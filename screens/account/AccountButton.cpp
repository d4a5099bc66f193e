/*
 * Gives a widget button behaviour with press feedback. bindButton installs a touch handler that
 * scales the widget through scaleTo on touch down, restores it on release or cancel, and runs the
 * action on release only. The handler holds its own action and feel settings, so the caller's may
 * go out of scope.
 */
#include "screens/account/AccountButton.h"

#include "app/sound/LB_AudioManager.h"
#include "engine/Action.h"
#include "engine/ui/Widget.h"

namespace accountui {

namespace {
constexpr int kScaleTag = 0xacc7;
}

void scaleTo(eng::ui::Widget* w, float s) {
    if (!w) return;
    // Dropping the previous scale first keeps a quick release from competing with a press still
    // running; the tag spares the widget's other actions.
    w->stopAllActionsByTag(kScaleTag);
    eng::Action* a = eng::ScaleTo::create(kPressSeconds, s);
    a->setTag(kScaleTag);
    w->runAction(a);
}

void bindButton(eng::ui::Widget* w, std::function<void()> onRelease, Feel feel) {
    if (!w) return;
    w->setTouchEnabled(true);
    w->addTouchEventListener(
        [onRelease = std::move(onRelease), feel](eng::Ref* sender, eng::ui::Widget::TouchEventType type) {
            auto* widget = static_cast<eng::ui::Widget*>(sender);
            using T = eng::ui::Widget::TouchEventType;
            switch (type) {
                case T::BEGAN:
                    if (feel.scale) scaleTo(widget, feel.pressedScale);
                    if (feel.sound)
                        LB_AudioManager::getInstance()->playGameEffect(LB_AudioManager::kClickButton);
                    break;
                case T::MOVED:
                    break;
                case T::CANCELED:
                    if (feel.scale) scaleTo(widget, 1.0f);
                    break;
                case T::ENDED: {
                    if (feel.scale) scaleTo(widget, 1.0f);
                    // The action may take the widget off the scene: keep it until the end.
                    eng::RefPtr<eng::ui::Widget> keep(widget);
                    if (onRelease) onRelease();
                    break;
                }
            }
        });
}

}  // namespace accountui
