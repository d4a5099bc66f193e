/*
 * Shows a web page in a scene of its own, with a waiting overlay until the first page has loaded
 * or failed. The page has to be in its scene before loadWebView() is called, because the overlay
 * is attached to the scene found then. Each finished load compares its address with the starting
 * one and decides whether the back button walks the page history or closes the page. Every way out
 * goes through closeAction(), which pops the scene once.
 */
#include "screens/account/LB_WebViewLayer.h"

#include "app/ui/CommonMethod.h"
#include "app/ui/DialogKit.h"
#include "app/ui/WaitingLayer.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/ui/ImageView.h"
#include "engine/web/WebView.h"
#include "screens/account/AccountButton.h"
#include "web/LB_WebService.h"

namespace {

// "p/a?x=1" gives "p/a", so the same page with other parameters still counts as the start page. A
// "#part" is kept and makes the address differ.
std::string beforeQuery(const std::string& url) {
    const auto q = url.find('?');
    return q == std::string::npos ? url : url.substr(0, q);
}

const accountui::Feel kFeel{1.2f, true, true};

}  // namespace

eng::Scene* LB_WebViewLayer::createScene() {
    eng::Scene* scene = eng::Scene::create();
    if (LB_WebViewLayer* layer = create()) scene->addChild(layer);
    return scene;
}

LB_WebViewLayer::~LB_WebViewLayer() {
    if (keys_) {
        // keys_ is null if the layer goes before the delayed setup in init() has run, and the
        // director is only peeked at so that teardown does not create a new one.
        if (eng::Director* d = eng::Director::peekInstance())
            d->getEventDispatcher()->removeEventListener(keys_);
        keys_->release();
    }
}

bool LB_WebViewLayer::init() {
    if (!eng::Layer::init()) return false;
    root_ = dialog::loadLayout(kLayout);
    // Callers have to expect no layer when the layout is missing; tapPicture() in the notice layer
    // checks for that before it pushes a scene.
    if (!root_) return false;
    addChild(root_);
    close_ = dialog::find<eng::ui::Widget>(root_, "CloseButton");
    back_ = dialog::find<eng::ui::Widget>(root_, "BackButton");
    accountui::bindButton(
        close_, [this] { closeAction(); }, kFeel);
    if (close_) close_->setVisible(false);
    accountui::bindButton(
        back_, [this] { back(); }, kFeel);
    if (back_) back_->setVisible(false);
    scheduleOnce(
        [this](float) {
            keys_ = eng::EventListenerKeyboard::create();
            // Retained because closeAction() and the destructor use the listener later to
            // unregister it.
            keys_->retain();
            // The key code is not looked at: any key released closes the page.
            keys_->onKeyReleased = [this](eng::KeyCode, eng::Event*) { closeAction(); };
            eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys_,
                                                                                                       this);
            if (back_) back_->setVisible(true);
        },
        kBackKeyDelay, "backKey");
    return true;
}

void LB_WebViewLayer::setTittleImage(int kind) {
    if (kind != 3) return;
    eng::Node* bg = root_ ? root_->seekByName("ImageBG") : nullptr;
    if (auto* title = dialog::find<eng::ui::ImageView>(bg, "LoadImage")) title->loadTexture(kActivityTitle);
}

// Looked up by name on each call, since loadWebView() replaces the view and closeAction() removes
// it; null means there is no page.
eng::ui::WebView* LB_WebViewLayer::getWebView() const {
    eng::Node* panel = root_ ? root_->seekByName("WebPanel") : nullptr;
    return panel ? dynamic_cast<eng::ui::WebView*>(panel->getChildByName(kWebViewName)) : nullptr;
}

void LB_WebViewLayer::loadWebView(const std::string& url) {
    firstShown_ = false;
    ENG_LOG("weburl : %s url", url.c_str());
    startAddress_ = beforeQuery(url);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    eng::ui::WebView* view = eng::ui::WebView::create();
    view->setAnchorPoint(eng::Vec2(0, 0));
    view->setPosition(0, 0);
    // Placed from the bottom left corner, the view leaves the top strip free for the title bar: a
    // share of 0.1 in a window 720 high would give 648.
    view->setContentSize(eng::Size(win.width, win.height * (1 - kTitleBarShare)));
    view->setScalesPageToFit(false);
    view->setName(kWebViewName);
    // The callbacks go on before the first load so that it is seen too.
    view->setOnShouldStartLoading(
        [this](eng::ui::WebView* v, const std::string& u) { return onShouldStartLoading(v, u); });
    view->setOnDidFinishLoading([this](eng::ui::WebView* v, const std::string& u) { displayImage(v, u); });
    view->setOnDidFailLoading([this](eng::ui::WebView* v, const std::string& u) { displayImage(v, u); });
    eng::Node* bg = root_ ? root_->seekByName("ImageBG") : nullptr;
    if (eng::Node* panel = bg ? bg->seekByName("WebPanel") : nullptr) {
        if (eng::Node* old = panel->getChildByName(kWebViewName)) panel->removeChild(old, true);
        panel->addChild(view);
    }
    view->loadURL(url);
    addOverlay();
}

bool LB_WebViewLayer::onShouldStartLoading(eng::ui::WebView* view, const std::string&) {
    // Hidden until the first load ends; after that the view stays visible while further pages
    // load. The result is true for every address, so no load is blocked.
    if (!firstShown_ && view) view->setVisible(false);
    return true;
}

// Bound to failed loads as well as finished ones, so the overlay also goes away, and back keeps
// working, when a page cannot be opened.
void LB_WebViewLayer::displayImage(eng::ui::WebView* view, const std::string& url) {
    removeOverlay();
    if (startAddress_ != beforeQuery(url)) {
        // The player followed a link: back walks the page history.
        if (close_) close_->setVisible(true);
        backGoesBack_ = true;
    } else {
        if (back_) back_->setVisible(true);
        if (close_) close_->setVisible(false);
        // Coming back to the start page makes the back button close the page again.
        backGoesBack_ = false;
    }
    firstShown_ = true;
    if (view) view->setVisible(true);
}

void LB_WebViewLayer::back() {
    if (backGoesBack_) {
        if (eng::ui::WebView* view = getWebView()) view->goBack();
        return;
    }
    closeAction();
}

void LB_WebViewLayer::closeAction() {
    // A key and a button can both ask to close; a second popScene() would take away the scene
    // below as well.
    if (closed_) return;
    closed_ = true;
    if (eng::ui::WebView* view = getWebView()) view->removeFromParentAndCleanup(true);
    LB_WebService::getInstance()->requestUserInfo();
    if (keys_) eng::Director::getInstance()->getEventDispatcher()->removeEventListener(keys_);
    removeOverlay();
    eng::Director::getInstance()->popScene();
}

// The overlay goes onto this page's own scene: while the page scene fades in, the running
// scene is still the one below, which would keep it after the page is closed.
void LB_WebViewLayer::addOverlay() {
    eng::Scene* scene = getScene();
    if (!scene) {
        CommonMethod::addWaitingLayer(0);
        return;
    }
    // Loading again while the overlay is still up does not add a second one.
    if (scene->getChildByName(WaitingLayer::kName)) return;
    if (WaitingLayer* layer = WaitingLayer::create(0)) scene->addChild(layer, WaitingLayer::kZOrder);
    eng::UserDefault::getInstance()->setBoolForKey(CommonMethod::kWaitingKey, true);
}

// Clears both places an overlay can be in: this page's scene, and wherever CommonMethod put it
// when addOverlay() found no scene.
void LB_WebViewLayer::removeOverlay() {
    if (eng::Scene* scene = getScene())
        if (eng::Node* layer = scene->getChildByName(WaitingLayer::kName)) scene->removeChild(layer, true);
    CommonMethod::removeWaitingLayer();
}
