/*
 * Loads the agreement layout and binds two widgets to one handler that detaches the layer without
 * cleanup, leaving the same object ready to be added again.
 */
#include "screens/account/LB_AgreementLayer.h"

#include "app/ui/DialogKit.h"
#include "engine/Log.h"
#include "screens/account/AccountButton.h"

bool LB_AgreementLayer::init() {
    if (!eng::Layer::init()) return false;
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return false;
    addChild(root_);
    // The parent check lets a second release, after the layer is off, do nothing.
    auto close = [this] {
        // It stays alive in the first-login screen for the next showing.
        if (getParent()) removeFromParentAndCleanup(false);
    };
    for (const char* name : {"XieYiPanel", "SureButton"})
        accountui::bindButton(dialog::find<eng::ui::Widget>(root_, name), close);
    return true;
}

void LB_AgreementLayer::onEnter() {
    eng::Layer::onEnter();
    ENG_LOGD("onEnter");
}
