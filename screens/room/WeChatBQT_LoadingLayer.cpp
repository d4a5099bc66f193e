/*
 * Combines a fully transparent layer, whose listener swallows touches, with the circle animation
 * as its child. The listener is made once in init and is registered just while the layer is on the
 * stage.
 */
#include "screens/room/WeChatBQT_LoadingLayer.h"

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/layout/Armature.h"
#include "app/ui/DialogKit.h"

WeChatBQT_LoadingLayer::~WeChatBQT_LoadingLayer() {
    // Balances the retain in init; null if init failed before making the listener.
    if (listener_) listener_->release();
}

bool WeChatBQT_LoadingLayer::init() {
    eng::Director* director = eng::Director::getInstance();
    const eng::Size size = director->getVisibleSize();
    if (!initWithColor(eng::Color4B(0, 0, 0, 76), size.width, size.height)) return false;
    // The veil is there to hold the touches; only the circle shows.
    setOpacity(0);
    setName(kName);

    circle_ = dialog::loadLayout(kLayout);
    if (circle_) {
        const eng::Vec2 origin = director->getVisibleOrigin();
        // Uses the visible origin too: origin 0, 0 and a size of 1280 by 720 give 640, 360.
        circle_->setPosition(origin.x + size.width / 2, origin.y + size.height / 2);
        // The circle does not take the veil's opacity.
        circle_->setCascadeOpacityEnabled(false);
        addChild(circle_);
        auto* anima = dynamic_cast<eng::Armature*>(circle_->seekByName("CircleAnima"));
        if (anima)
            anima->getAnimation()->play(kAnimation, -1, 1);
        else
            ENG_LOGW("loading: %s has no armature \"CircleAnima\"", kLayout);
    }

    listener_ = eng::EventListenerTouchOneByOne::create();
    // Held by the layer itself, so it outlives its removal in onExit and can be registered again.
    listener_->retain();
    listener_->setSwallowTouches(true);
    // Claiming the touch is what lets the listener swallow it.
    listener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    return true;
}

void WeChatBQT_LoadingLayer::onEnter() {
    eng::LayerColor::onEnter();
    if (!listener_->isRegistered())
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                                   this);
}

void WeChatBQT_LoadingLayer::onExit() {
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    eng::LayerColor::onExit();
}
