#include "app/startup/LB_LoadingScene.h"

#include "app/ui/ColorFill.h"
#include "engine/Director.h"

namespace {

LB_LoadingScene::SceneFactory& factory() {
    static LB_LoadingScene::SceneFactory f;
    return f;
}

}  // namespace

bool LB_LoadingScene::init() {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);
    // The root of the loading layout, with the background picture as a plain fill for now.
    auto* root = eng::Node::create();
    root->setName(kLayout);
    root->setContentSize(win);
    auto* background = ColorFill::create(eng::Color4B(24, 60, 40, 255), win);
    background->setName(kBackground);
    background->setPictureName(kPicture);
    root->addChild(background);
    addChild(root);
    return true;
}

void LB_LoadingScene::onEnter() {
    eng::Node::onEnter();
    if (handedOver_) return;
    scheduleOnce(
        [this](float) {
            if (handedOver_) return;
            handedOver_ = true;
            if (eng::Scene* next = createNextScene()) eng::Director::getInstance()->replaceScene(next);
        },
        kHandOverSeconds, "handOver");
}

eng::Scene* LB_LoadingScene::createScene() {
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(LB_LoadingScene::create());
    return scene;
}

void LB_LoadingScene::setNextSceneFactory(SceneFactory f) { factory() = std::move(f); }

eng::Scene* LB_LoadingScene::createNextScene() {
    if (factory()) return factory()();
    eng::Scene* scene = eng::Scene::create();
    scene->addChild(FirstLoginPlaceholder::create());
    return scene;
}

bool FirstLoginPlaceholder::init() {
    setName(kName);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(win);
    addChild(ColorFill::create(eng::Color4B(20, 40, 80, 255), win));
    return true;
}
