#include "app/startup/LB_LoadingScene.h"

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layer.h"

namespace {

// Built on the first call, so a factory can be installed even during static initialisation,
// whatever the order of the source files.
LB_LoadingScene::SceneFactory& factory() {
    static LB_LoadingScene::SceneFactory f;
    return f;
}

// The loading layout, or a plain stand-in with the same node names while the layout is not
// among the resources.
eng::Node* loadingLayout() {
    const std::string file = LB_LoadingScene::kLayout;
    if (!eng::FileUtils::getInstance()->fullPathForFilename(file).empty())
        if (eng::Node* n = eng::CSLoader::createNode(file)) return n;
    // Reached when the file is not found, and also when it is found but the loader returns null.
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::Node* root = eng::Node::create();
    root->setContentSize(win);
    root->addChild(eng::LayerColor::create(eng::Color4B(24, 60, 40, 255)));
    auto* background = eng::ui::ImageView::create();
    background->setName(LB_LoadingScene::kBackground);
    background->setPosition(win.width / 2, win.height / 2);
    root->addChild(background);
    return root;
}

}  // namespace

bool LB_LoadingScene::init() {
    setContentSize(eng::Director::getInstance()->getWinSize());
    eng::Node* root = loadingLayout();
    addChild(root);
    // A missing picture leaves the background empty (logged by the engine).
    if (auto* background = dynamic_cast<eng::ui::ImageView*>(root->seekByName(kBackground)))
        background->loadTexture(kPicture);
    return true;
}

void LB_LoadingScene::onEnter() {
    eng::Node::onEnter();
    // A node can enter the stage more than once; after the hand-over no new timer is started.
    if (handedOver_) return;
    scheduleOnce(
        [this](float) {
            if (handedOver_) return;
            // Set before the factory runs, so one layer asks for its successor once, even if the
            // factory returns null and this scene stays on the stage.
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

void LB_LoadingScene::setNextSceneFactory(SceneFactory f) {
    factory() = std::move(f);
}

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
    addChild(eng::LayerColor::create(eng::Color4B(20, 40, 80, 255), win.width, win.height));
    return true;
}
