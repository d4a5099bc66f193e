/*
 * Shows a login notice either as wrapped, scrollable text or as a picture that is downloaded once
 * and then read from a cache folder. The text and display type have to be set before the layer
 * enters the stage, because onEnter() builds the view and picks the branch from them. A picture
 * that is not cached is requested over HTTP; the static callback finds the layer through
 * g_onStage, writes the file and posts a notification that makes the layer load it. Leaving the
 * stage sets a stored flag and clears g_onStage, so that an answer arriving later is dropped.
 */
#include "screens/account/LB_NoticeLayer.h"

#include <algorithm>
#include <cctype>

#include "account/LB_User.h"
#include "app/sound/PlaySound.h"
#include "app/ui/CommonMethod.h"
#include "app/ui/DialogKit.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/image/TextureCache.h"
#include "engine/layout/Armature.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "screens/account/AccountButton.h"
#include "screens/account/LB_AlertLayer.h"
#include "screens/account/LB_WebViewLayer.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

namespace {

// The notice layer on stage, where a download's answer goes.
LB_NoticeLayer* g_onStage = nullptr;

constexpr const char* kDownloadFailed = "图片下载失败 请重试";
constexpr size_t kMaxNameBytes = 128;
constexpr float kPushFadeSeconds = 0.25f;

// The name becomes part of a path that is written and deleted, so a slash is refused, and the
// leading-dot test also rules out "." and "..". "n_1.png" passes; "", ".png" and "a b.png" fail.
bool isPlainName(const std::string& s) {
    if (s.empty() || s.size() > kMaxNameBytes || s[0] == '.') return false;
    // Read as unsigned char because std::isalnum is undefined for negative values, which the bytes
    // of UTF-8 text can give where char is signed.
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

eng::UserDefault* settings() {
    return eng::UserDefault::getInstance();
}

}  // namespace

LB_NoticeLayer::~LB_NoticeLayer() {
    // Another layer may have taken the pointer in its own onEnter(), so it is cleared by its
    // current holder only.
    if (g_onStage == this) g_onStage = nullptr;
}

bool LB_NoticeLayer::init() {
    if (!eng::Layer::init()) return false;
    setName(kName);
    return true;
}

// "x/y/n1.png" gives "n1.png". "x/y/" gives "" because nothing follows the slash, and
// "x/y/n1.png?v=2" gives "" because of the '?' and '='.
std::string LB_NoticeLayer::pictureNameOf(const std::string& url) {
    const auto slash = url.rfind('/');
    const std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
    return isPlainName(name) ? name : std::string();
}

std::string LB_NoticeLayer::cachedPath(const std::string& name) {
    return eng::FileUtils::getInstance()->getWritablePath() + kCacheDir + "/" + name;
}

void LB_NoticeLayer::onEnter() {
    eng::Layer::onEnter();
    if (!root_) buildView();
    g_onStage = this;
    // Both observers are in place before a picture is asked for, since the download's callback
    // reaches the layer through these notifications.
    auto* nc = eng::NotificationCenter::getInstance();
    nc->addObserver(
        this, [this](eng::Ref*) { loadingSuccess(); }, kLoadedNotice);
    nc->addObserver(
        this, [this](eng::Ref*) { loadNotifyImage(); }, kImageNotice);
    if (displayType_ == kText)
        showText();
    else if (displayType_ == kPicture)
        showPicture();
    // onHttpRequestImageCompleted() drops every answer while this flag is true, so it has to be
    // false for as long as the notice is open.
    settings()->setBoolForKey(kClosedKey, false);
}

void LB_NoticeLayer::onExit() {
    settings()->setBoolForKey(kClosedKey, true);
    CommonMethod::removeWaitingLayer();
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
    if (g_onStage == this) g_onStage = nullptr;
    // root_ must become null together with the removal of its node: onEnter() loads the layout
    // again only when it is null.
    if (root_) {
        removeChildByName(kRootName, true);
        root_ = nullptr;
    }
    eng::Layer::onExit();
}

void LB_NoticeLayer::buildView() {
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return;
    root_->setName(kRootName);
    addChild(root_);
    if (auto* text = dialog::find<eng::ui::Text>(root_, "NoticeText")) text->setString("");

    circle_ = dialog::loadLayout(kCircleLayout);
    if (circle_) {
        if (auto* anima = dynamic_cast<eng::Armature*>(circle_->seekByName("CircleAnima"));
            anima && anima->getArmatureData())
            anima->getAnimation()->play("BQT_Lording", -1, 1);
        // The circle is a child of the layer, not of root_, and is added after it, so it is drawn
        // over the board.
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        circle_->setPosition(win.width / 2, win.height / 2);
        circle_->setName(kCircleName);
        circle_->setVisible(false);
        addChild(circle_);
    }

    eng::Node* board = root_->seekByName("NoticeImage");
    auto close = [this] { removeThisLayer(); };
    // The dark background closes without the press feel; the close button has it.
    accountui::bindButton(dialog::find<eng::ui::Widget>(root_, "NotePanel"), close,
                          accountui::Feel{1.0f, false, false});
    accountui::bindButton(dialog::find<eng::ui::Widget>(board, "CloseButton"), close);
}

void LB_NoticeLayer::showText() {
    eng::Node* board = root_ ? root_->seekByName("NoticeImage") : nullptr;
    auto* panel = dialog::find<eng::ui::Widget>(board, "NoticePanel");
    auto* text = dialog::find<eng::ui::Text>(panel, "NoticeText");
    if (!board || !panel || !text) return;
    board->setVisible(false);
    panel->setVisible(true);
    if (eng::Node* node = board->seekByName("NoticeNode")) node->setVisible(false);
    text->setVisible(true);
    ENG_LOG("gonggaozishu=%lu", static_cast<unsigned long>(text_.size()));
    // The limit counts bytes, not characters: 216 Chinese characters of three UTF-8 bytes make 648
    // and disable the panel, 217 make 651 and leave it enabled.
    if (text_.size() < kScrollFromBytes) panel->setEnabled(false);
    // The text wraps at the panel's width; a long one scrolls inside it.
    const eng::Size view = panel->getContentSize();
    // The width is set before the string because the content height read below depends on where
    // the lines wrap.
    if (eng::Label* label = text->getVirtualRenderer()) label->setMaxLineWidth(view.width);
    text->setString(text_);
    if (auto* scroll = dynamic_cast<eng::ui::ScrollView*>(panel)) {
        // The inner container is never lower than the view, so a short text still starts at the
        // top. In a view 300 high, a text of 120 gives 300 and one of 900 gives 900; the text's
        // top left corner is put at that height.
        const float height = std::max(view.height, text->getContentSize().height);
        scroll->setInnerContainerSize(eng::Size(view.width, height));
        text->setAnchorPoint(eng::Vec2(0, 1));
        text->setPosition(0, height);
    }
    board->setVisible(true);
}

void LB_NoticeLayer::showPicture() {
    ENG_LOG("webstr:%s", text_.c_str());
    pictureName_ = pictureNameOf(text_);
    if (pictureName_.empty()) {
        ENG_LOGW("notice picture: the address does not end in a plain file name");
        return;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // The file name alone decides whether to download: a changed picture has to come under a new
    // name to be fetched.
    if (files->isFileExist(cachedPath(pictureName_))) {
        loadNotifyImage();
        return;
    }
    // Only one notice picture stays on the device.
    const std::string old = settings()->getStringForKey(kImageKey);
    // The stored name is checked again because it goes into a path to delete; an empty one fails
    // the check too. The old file goes before the new one arrives, so a failed download leaves
    // neither.
    if (isPlainName(old) && files->isFileExist(cachedPath(old))) files->removeFile(cachedPath(old));
    if (circle_) circle_->setVisible(true);
    LB_WebService::getInstance()->doHttpRequestLineImage(text_.c_str(), "", webnames::kLineImage,
                                                         &LB_NoticeLayer::onHttpRequestImageCompleted);
}

void LB_NoticeLayer::onHttpRequestImageCompleted(eng::HttpClient*, eng::HttpResponse* response) {
    // A late answer for a notice that closed meanwhile.
    if (settings()->getBoolForKey(kClosedKey, true) || !g_onStage) return;
    LB_NoticeLayer* layer = g_onStage;
    if (layer->circle_) layer->circle_->setVisible(false);
    CommonMethod::removeWaitingLayer();
    if (!response) return;
    // Runs loadingSuccess() on the layer. The test below relies on pictureLoaded_ being set by the
    // time this call returns, and also stops if an observer took the layer off the stage.
    eng::NotificationCenter::getInstance()->postNotification(kLoadedNotice);
    ENG_LOG("图片下载完成");
    if (g_onStage != layer || !layer->pictureLoaded_) return;
    ENG_LOG("图片下载完成,加载图片");
    const eng::HttpRequest* request = response->getHttpRequest();
    if (request && !request->getTag().empty()) ENG_LOG("%s completed", request->getTag().c_str());
    if (!response->isSucceed()) {
        const std::string error = response->getErrorBuffer();
        ENG_LOG("error buffer: %s", error.c_str());
        // Of the failures, a timeout is the one the player is told about; the others are just
        // logged.
        if (error == eng::HttpClient::kTimeoutText)
            LB_AlertLayer::getInstance()->initText(webnames::kTimedOut, false);
        return;
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->createDirectory(files->getWritablePath() + kCacheDir);
    const std::string path = cachedPath(layer->pictureName_);
    const std::vector<char>* body = response->getResponseData();
    if (!files->writeDataToFile(std::vector<uint8_t>(body->begin(), body->end()), path)) {
        ENG_LOGW("notice picture: cannot write %s", path.c_str());
        return;
    }
    ENG_LOG("path: %s", path.c_str());
    // Stored after the write has succeeded, so that showPicture() can find and delete this file
    // when a notice with another picture comes.
    settings()->setStringForKey(kImageKey, layer->pictureName_);
    // loadNotifyImage() removes the layer when the file cannot be shown, so the layer must not be
    // touched after this call.
    eng::NotificationCenter::getInstance()->postNotification(kImageNotice);
    ENG_LOG("下载好公告图片");
}

// Records that an answer came, not that it was good: the notification is posted before the
// response's status is looked at.
void LB_NoticeLayer::loadingSuccess() {
    pictureLoaded_ = true;
}

// Called directly by showPicture() for a cached file and through kImageNotice after a download;
// both paths need pictureName_ to be set first.
void LB_NoticeLayer::loadNotifyImage() {
    eng::FileUtils* files = eng::FileUtils::getInstance();
    const std::string path = cachedPath(pictureName_);
    if (pictureName_.empty() || !files->isFileExist(path)) return;
    ENG_LOG("加载公告图片");
    // A file of the same name may have been written since a texture was made of it.
    eng::TextureCache::getInstance()->removeTextureForKey(path);
    eng::Sprite* picture = eng::Sprite::create(path);
    eng::Node* board = root_ ? root_->seekByName("NoticeImage") : nullptr;
    auto* panel = dialog::find<eng::ui::Widget>(board, "NoticePanel");
    eng::Node* node = board ? board->seekByName("NoticeNode") : nullptr;
    if (!picture || !panel || !node) {
        // Keep nothing that cannot be shown: the next start downloads it again.
        files->removeFile(path);
        // This may destroy the object, so the lines after it use no members.
        removeThisLayer();
        LB_AlertLayer::getInstance()->initText(kDownloadFailed, false);
        return;
    }
    picture->setAnchorPoint(eng::Vec2(0, 0));
    picture->setPosition(0, 0);
    accountui::bindButton(
        panel, [this] { tapPicture(); }, accountui::Feel{1.0f, false, false});
    panel->setEnabled(true);
    panel->setVisible(true);
    if (eng::Node* text = panel->seekByName("NoticeText")) text->setVisible(false);
    node->setVisible(true);
    // A repeated load replaces the earlier picture instead of stacking a second one on it.
    node->removeAllChildren();
    node->addChild(picture);
}

void LB_NoticeLayer::tapPicture() {
    // Taps are ignored while the loading circle is visible.
    if (circle_ && circle_->isVisible()) return;
    if (LB_User::getInstance()->getIsPhoneVerification()) return;
    eng::Scene* scene = eng::Scene::create();
    LB_WebViewLayer* web = LB_WebViewLayer::create();
    if (!web) return;
    scene->addChild(web);
    web->setTittleImage(3);
    web->loadWebView(CommonMethod::GetActivityUrl());
    eng::Director::getInstance()->pushScene(eng::TransitionFade::create(kPushFadeSeconds, scene));
    removeThisLayer();
}

void LB_NoticeLayer::removeThisLayer() {
    // Without a parent there is nothing to remove, so a second call does nothing while the object
    // still lives.
    if (getParent()) removeFromParentAndCleanup(true);
}
