/*
 * Loads one layout for a derived screen and guards its enter and leave frames with entered_ and
 * leaving_, so each range starts at most once.
 */
#include "screens/room/WeChatBQT_DialogScreen.h"

bool WeChatBQT_DialogScreen::initWithLayout(const std::string& file, const std::string& name,
                                            int enterFirst) {
    if (!eng::Layer::init()) return false;
    file_ = file;
    enterFirst_ = enterFirst;
    setName(name);
    root_ = dialog::loadLayout(file);
    if (!root_) return false;
    addChild(root_);
    return true;
}

void WeChatBQT_DialogScreen::onEnter() {
    eng::Layer::onEnter();
    if (entered_) return;
    entered_ = true;
    dialog::playFrames(root_, file_, enterFirst_, dialog::kEnterLast);
}

void WeChatBQT_DialogScreen::playExit() {
    if (leaving_) return;
    leaving_ = true;
    auto remove = [this] {
        if (getParent()) removeFromParent();
    };
    // The callback removes the screen after the last frame; a false return removes it at once
    // instead.
    if (!dialog::playFrames(root_, file_, dialog::kLeaveFirst, dialog::kLeaveLast, remove)) remove();
}
