/*
 * Covers the window with a layer that shows a turning circle and takes the touches meant for what
 * lies beneath. create runs initWithStyle, which builds the circle and prepares the touch
 * listener; onEnter registers that listener and onExit removes it, so touches are blocked while
 * the layer is on the stage. The layer holds its own reference to the listener from initialisation
 * to destruction, which lets it leave and enter again with the same one.
 */
#include "app/ui/WaitingLayer.h"

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/layout/Armature.h"
#include "engine/layout/LayoutLoader.h"

namespace {

// The circle layout, or a plain stand-in with the same node names while the layout is not
// among the resources.
eng::Node* circleNode() {
    const std::string file = WaitingLayer::kCircleLayout;
    if (!eng::FileUtils::getInstance()->fullPathForFilename(file).empty())
        if (eng::Node* n = eng::CSLoader::createNode(file)) return n;
    eng::Node* root = eng::Node::create();
    root->setName("ORBA_CircleNode");
    eng::Node* anima = eng::LayerColor::create(eng::Color4B(255, 255, 255, 160), 64, 64);
    anima->setName(WaitingLayer::kCircleAnima);
    // With the anchor respected and set to the middle, the 64 by 64 square sits centred on the
    // root's position and turns about its own centre.
    anima->setIgnoreAnchorPointForPosition(false);
    anima->setAnchorPoint(eng::Vec2::ANCHOR_MIDDLE);
    root->addChild(anima);
    return root;
}

}  // namespace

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
    // Balances the retain in initWithStyle; the pointer is still null if initialisation never got
    // that far.
    if (listener_) listener_->release();
}

std::string WaitingLayer::animationForStyle(int style) {
    return style == 1 ? "BQT_Lording2" : "BQT_Lording";
}

bool WaitingLayer::initWithStyle(int style) {
    eng::Layer::init();
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setName(kName);
    animation_ = animationForStyle(style);

    eng::Node* circle = circleNode();
    circle->setPosition(win.width / 2, win.height / 2);
    addChild(circle);
    if (eng::Node* anima = circle->seekByName(kCircleAnima)) {
        auto* armature = dynamic_cast<eng::Armature*>(anima);
        if (armature && armature->getArmatureData())
            armature->getAnimation()->play(animation_, -1, 1);
        else
            anima->runAction(eng::RepeatForever::create(eng::RotateBy::create(1.0f, 360)));
    }

    listener_ = eng::EventListenerTouchOneByOne::create();
    // create returns an autoreleased object, which would be gone before onEnter without this
    // reference.
    listener_->retain();
    listener_->setSwallowTouches(true);
    // Returning true claims the touch; swallowing applies to claimed touches, so false would let
    // them through to the nodes below.
    listener_->onTouchBegan = [](eng::Touch*, eng::Event*) { return true; };
    return true;
}

void WaitingLayer::onEnter() {
    eng::Layer::onEnter();
    // Keeps the listener from being registered a second time.
    if (!listener_->isRegistered())
        eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_,
                                                                                                   this);
}

void WaitingLayer::onExit() {
    eng::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
    eng::Layer::onExit();
}
