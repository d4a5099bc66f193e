#include "app/ui/WaitingLayer.h"

#include "app/ui/ColorFill.h"
#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"

WaitingLayer* WaitingLayer::create(int style) {
    auto* layer = new WaitingLayer;
    if (!layer->initWithStyle(style)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

WaitingLayer::~WaitingLayer() {
    if (listener_) listener_->release();
}

std::string WaitingLayer::animationForStyle(int style) { return style == 1 ? "BQT_Lording2" : "BQT_Lording"; }

bool WaitingLayer::initWithStyle(int style) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setName(kName);
    setContentSize(win);
    animation_ = animationForStyle(style);

    // The circle node of "ORBA_CircleNode.csb", centred; its "CircleAnima" turns for ever.
    auto* circle = eng::Node::create();
    circle->setName(kCircleNode);
    circle->setPosition(win.width / 2, win.height / 2);
    auto* anima = ColorFill::create(eng::Color4B(255, 255, 255, 200), eng::Size(64, 64));
    anima->setName(kCircleAnima);
    anima->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    anima->setPictureName(animation_);
    anima->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360)));
    circle->addChild(anima);
    addChild(circle);

    listener_ = eng::EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    return true;
}

void WaitingLayer::onEnter() {
    eng::Node::onEnter();
    if (!listener_->isRegistered())
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void WaitingLayer::onExit() {
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    eng::Node::onExit();
}
