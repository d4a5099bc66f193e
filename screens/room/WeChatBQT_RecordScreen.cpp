/*
 * Handlers given to observe() are kept in a list that onEnter() walks to subscribe them and
 * onExit() undoes, so a subclass can register them once in init() and hear nothing while off the
 * scene. The touch listener follows the same cycle: created in init(), added on enter, removed on
 * exit. The loading layer is found by its child name, with no pointer kept.
 */
#include "screens/room/WeChatBQT_RecordScreen.h"

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/NotificationCenter.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "screens/room/WeChatBQT_LoadingLayer.h"

WeChatBQT_RecordScreen::~WeChatBQT_RecordScreen() {
    if (auto* nc = eng::NotificationCenter::getInstance()) nc->removeAllObservers(this);
    if (listener_) listener_->release();
}

bool WeChatBQT_RecordScreen::init() {
    if (!eng::Layer::init()) return false;
    listener_ = eng::EventListenerTouchOneByOne::create();
    // This reference keeps the listener alive between an exit and the next enter, when the
    // dispatcher no longer holds it; the destructor gives it back.
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    return true;
}

void WeChatBQT_RecordScreen::onEnter() {
    eng::Layer::onEnter();
    if (listener_ && !listener_->isRegistered())
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                                   this);
    for (const auto& [name, handler] : observed_)
        eng::NotificationCenter::getInstance()->addObserver(this, handler, name);
}

void WeChatBQT_RecordScreen::onExit() {
    if (listener_) eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    eng::Layer::onExit();
}

void WeChatBQT_RecordScreen::observe(const std::string& name, std::function<void(eng::Ref*)> handler) {
    observed_.emplace_back(name, std::move(handler));
    // On a running layer onEnter() has already gone through the list, so a late handler is
    // subscribed here or it would wait for the next enter.
    if (isRunning()) eng::NotificationCenter::getInstance()->addObserver(this, observed_.back().second, name);
}

void WeChatBQT_RecordScreen::showLoading() {
    // Repeated calls leave one layer, so a single removeLoading() clears it.
    if (isLoading()) return;
    if (WeChatBQT_LoadingLayer* l = WeChatBQT_LoadingLayer::create()) addChild(l, kLoadingZOrder);
}

void WeChatBQT_RecordScreen::removeLoading() {
    if (eng::Node* l = getChildByName(WeChatBQT_LoadingLayer::kName)) l->removeFromParent();
}

bool WeChatBQT_RecordScreen::isLoading() const {
    return getChildByName(WeChatBQT_LoadingLayer::kName) != nullptr;
}

void WeChatBQT_RecordScreen::alert(const std::string& text) {
    WeChatBQT_AlertLayer::getInstance()->initTextByOneBtn(text, "null", false, false);
}
