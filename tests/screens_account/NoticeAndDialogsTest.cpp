// The login notice (text and picture, downloaded from a loopback server and cached), the web
// page layer on the engine's web view stand-in, the account screens' message dialog and the
// agreement.

#include <fstream>

#include "account/LB_User.h"
#include "app/ui/CommonMethod.h"
#include "app/ui/WaitingLayer.h"
#include "engine/HttpClient.h"
#include "engine/image/Image.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/web/WebView.h"
#include "screens/account/LB_AgreementLayer.h"
#include "screens/account/LB_NoticeLayer.h"
#include "screens/account/LB_WebViewLayer.h"
#include "tests/app/LoopbackServer.h"
#include "tests/screens_account/AccountFixture.h"

namespace {

// Makes the bytes of a one-colour PNG for the server to hand out. The picture goes through a
// temporary file, which each call overwrites, and is read back in binary mode so that no byte is
// changed on the way.
std::string pngBytes(int w, int h) {
    eng::Image* image = eng::Image::create();
    image->initWithPixels(w, h, std::vector<uint32_t>(size_t(w * h), eng::Image::pack(30, 90, 200, 255)));
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + "tmp-picture.png";
    image->saveToFile(path);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class NoticeTest : public AccountTest {
  protected:
    // Shows a notice in a scene of its own. Text and type are set before the layer enters the
    // scene; for a picture the text is its address. The returned pointer owns nothing: a test that
    // looks at the layer after it was closed has to hold a RefPtr.
    LB_NoticeLayer* openNotice(int type, const std::string& text) {
        LB_NoticeLayer* n = LB_NoticeLayer::create();
        n->setStrText(text);
        n->setdisplayType(type);
        eng::Scene* s = eng::Scene::create();
        s->addChild(n);
        eng::Director::getInstance()->replaceScene(s);
        clock().step();
        return n;
    }
    // Frames until the HTTP client's answers have landed.
    bool settle(const std::function<bool()>& done) { return clock().runUntil(done, 5.0); }
    static eng::Node* board(LB_NoticeLayer* n) { return n->seekByName("NoticeImage"); }
    // Gives null when the node is missing or is no widget; the callers use the result unchecked.
    static eng::ui::Widget* panel(LB_NoticeLayer* n) {
        return dynamic_cast<eng::ui::Widget*>(board(n)->seekByName("NoticePanel"));
    }
    static eng::Node* pictureNode(LB_NoticeLayer* n) { return board(n)->seekByName("NoticeNode"); }
    // The node comes with the layout and exists in a text notice too, only hidden, so being there
    // proves nothing. A picture counts as shown when the node is visible and has received a child.
    static bool showsPicture(LB_NoticeLayer* n) {
        eng::Node* node = pictureNode(n);
        return node && node->isVisible() && !node->getChildren().empty();
    }

    // Serves what a test has put under a path; a path that was never put makes the download fail.
    LoopbackServer server_;
};

// Tests both sides of the limit, which counts bytes and not characters. One 'a' is one byte, but a
// Chinese character takes three in UTF-8, so 216 of them (648 bytes) stay still and 217 (651
// bytes) scroll.
TEST_F(NoticeTest, ATextNoticeScrollsOnlyWhenItIsLongerThan650Bytes) {
    for (size_t bytes : {size_t(650), size_t(651)}) {
        LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kText, std::string(bytes, 'a'));
        auto* text = dynamic_cast<eng::ui::Text*>(panel(n)->seekByName("NoticeText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString().size(), bytes);
        EXPECT_TRUE(board(n)->isVisible());
        EXPECT_FALSE(pictureNode(n)->isVisible());
        // An enabled panel is what lets the text scroll.
        EXPECT_EQ(panel(n)->isEnabled(), bytes > 650) << bytes;
        // The extra 1 allows for rounding in the measured width.
        EXPECT_LE(text->getContentSize().width, panel(n)->getContentSize().width + 1) << "wrapped";
        // The default is true, so this fails unless opening the notice really wrote false.
        EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(LB_NoticeLayer::kClosedKey, true));
    }
}

TEST_F(NoticeTest, ALongTextScrollsInsideThePanel) {
    std::string text;
    // Each round adds 61 or 62 bytes, 3710 in all, which is far beyond the 650 byte limit.
    for (int i = 0; i < 60; ++i) text += "第" + std::to_string(i) + "条：今晚十点停机维护，请提前结束对局。";
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kText, text);
    auto* scroll = dynamic_cast<eng::ui::ScrollView*>(panel(n));
    ASSERT_NE(scroll, nullptr);
    // There is only something to scroll when the inner container is higher than the visible part.
    EXPECT_GT(scroll->getInnerContainerSize().height, scroll->getContentSize().height);
    EXPECT_TRUE(scroll->isEnabled());
}

// First start: the circle turns until the download lands, then the file is cached under the
// picture's own name and that name is remembered. Second start: the remembered file is used.
TEST_F(NoticeTest, APictureIsDownloadedCachedAndShown) {
    server_.put("/notice/summer.png", pngBytes(400, 200));
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kPicture, server_.url("/notice/summer.png"));
    EXPECT_TRUE(n->getLoadingCircle()->isVisible()) << "while it downloads";
    ASSERT_TRUE(settle([&] { return showsPicture(n); }));
    EXPECT_FALSE(n->getLoadingCircle()->isVisible());
    EXPECT_TRUE(n->isPictureLoaded());
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(LB_NoticeLayer::cachedPath("summer.png")));
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(LB_NoticeLayer::kImageKey), "summer.png");
    EXPECT_EQ(LB_NoticeLayer::cachedPath("summer.png"),
              eng::FileUtils::getInstance()->getWritablePath() + "notice/summer.png");

    // The next start: shown at once from the cache, no request, no circle.
    n->removeThisLayer();
    // The server now returns something that is no picture, so a second download could not pass
    // unnoticed. The checks below also do without waiting, because the cached picture has to be
    // there at once.
    server_.put("/notice/summer.png", "gone");
    LB_NoticeLayer* again = openNotice(LB_NoticeLayer::kPicture, server_.url("/notice/summer.png"));
    EXPECT_TRUE(showsPicture(again));
    EXPECT_FALSE(again->getLoadingCircle()->isVisible());
}

TEST_F(NoticeTest, ANewPictureReplacesTheCachedOne) {
    server_.put("/a.png", pngBytes(10, 10));
    server_.put("/b.png", pngBytes(12, 12));
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kPicture, server_.url("/a.png"));
    ASSERT_TRUE(settle([&] { return showsPicture(n); }));
    n->removeThisLayer();
    LB_NoticeLayer* b = openNotice(LB_NoticeLayer::kPicture, server_.url("/b.png"));
    // Checked before waiting for the second picture: the old file has to be gone once the new
    // notice is open, not only when its replacement arrives.
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(LB_NoticeLayer::cachedPath("a.png")))
        << "only one notice picture stays";
    ASSERT_TRUE(settle([&] { return showsPicture(b); }));
}

// Here the download itself succeeds and only the content is wrong. The file must not stay in the
// cache, or the next start would take it for the finished picture.
TEST_F(NoticeTest, AnUnusableDownloadClosesTheNoticeDeletesTheFileAndSaysSo) {
    server_.put("/broken.png", "<html>not a picture</html>");
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kPicture, server_.url("/broken.png"));
    // The notice removes itself, so this reference keeps it alive for the parent check in the
    // wait.
    eng::RefPtr<LB_NoticeLayer> keep(n);
    ASSERT_TRUE(settle([&] { return n->getParent() == nullptr; }));
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(LB_NoticeLayer::cachedPath("broken.png")));
    EXPECT_EQ(LB_AlertLayer::getInstance()->getText(), "图片下载失败 请重试");
    EXPECT_TRUE(LB_AlertLayer::getInstance()->isShowing());
}

// Differs from a broken picture: when the request itself fails, the circle stops but the notice
// stays open and no dialog comes up.
TEST_F(NoticeTest, AFailedDownloadLeavesTheNoticeOpenWithoutAPicture) {
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kPicture, server_.url("/missing.png"));
    ASSERT_TRUE(settle([&] { return !n->getLoadingCircle()->isVisible(); }));
    // A few more frames, so that a late closing or dialog would still be caught.
    clock().step(3);
    EXPECT_NE(n->getParent(), nullptr);
    EXPECT_FALSE(showsPicture(n));
    EXPECT_FALSE(LB_AlertLayer::getInstance()->isShowing()) << "only a time-out is told";
}

// The notice is closed while its request is under way. Closing marks it as closed, and the answer
// that comes in afterwards must not write a file.
TEST_F(NoticeTest, AnAnswerAfterTheNoticeClosedIsDropped) {
    server_.put("/late.png", pngBytes(10, 10));
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kPicture, server_.url("/late.png"));
    n->removeThisLayer();
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(LB_NoticeLayer::kClosedKey));
    // The condition is never met, so this simply lets the full half second pass for the answer to
    // arrive.
    clock().runUntil([] { return false; }, 0.5);
    EXPECT_FALSE(eng::FileUtils::getInstance()->isFileExist(LB_NoticeLayer::cachedPath("late.png")));
}

// The last part of the address becomes a file name in the cache folder, so an empty name, two
// dots, a leading dot or a blank gives an empty result. Letters, digits, underscore, hyphen and an
// extension are kept.
TEST_F(NoticeTest, AnAddressWithoutAPlainFileNameIsNotFetched) {
    for (const char* url : {"http://x/", "http://x/..", "http://x/.hidden", "http://x/a b.png"})
        EXPECT_EQ(LB_NoticeLayer::pictureNameOf(url), "") << url;
    EXPECT_EQ(LB_NoticeLayer::pictureNameOf("http://x/dir/n_1-2.jpg"), "n_1-2.jpg");
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kPicture, server_.url("/"));
    // Without a usable name no download begins, and so the circle never shows.
    EXPECT_FALSE(n->getLoadingCircle()->isVisible());
}

// The tap is tried three times on the same notice: with the phone verification flag set, with the
// circle visible, and with neither. Only the last may push a scene, seen in the count going from 1
// to 2.
TEST_F(NoticeTest, TappingThePictureOpensTheActivityPageUnlessItIsStillLoading) {
    server_.put("/p.png", pngBytes(200, 100));
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kPicture, server_.url("/p.png"));
    eng::RefPtr<LB_NoticeLayer> keep(n);
    ASSERT_TRUE(settle([&] { return showsPicture(n); }));
    LB_User::getInstance()->setIsPhoneVerification(true);
    touch(panel(n));
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u) << "not while the phone is being verified";
    LB_User::getInstance()->setIsPhoneVerification(false);
    // The download is long finished, so the loading state is brought back by hand.
    n->getLoadingCircle()->setVisible(true);
    touch(panel(n));
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u) << "not while the circle turns";
    n->getLoadingCircle()->setVisible(false);
    touch(panel(n));
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 2u);
    EXPECT_EQ(n->getParent(), nullptr) << "the notice goes";
    // Gives the pushed scene time to become the running one before its layer is fetched.
    clock().advance(0.5);
    auto* web = dynamic_cast<LB_WebViewLayer*>(running()->getChildren().front());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->getStartAddress(), CommonMethod::GetActivityUrl());
    EXPECT_EQ(web->getStartAddress(), "http://127.0.0.1:9/MahjongService.asmx/Mobile/newslist.html");
}

TEST_F(NoticeTest, TheCloseButtonAndTheBackgroundCloseTheNotice) {
    LB_NoticeLayer* n = openNotice(LB_NoticeLayer::kText, "短公告");
    eng::RefPtr<LB_NoticeLayer> keep(n);
    touch(n->seekByName("CloseButton"));
    EXPECT_EQ(n->getParent(), nullptr);
    n = openNotice(LB_NoticeLayer::kText, "短公告");
    // Lets go of the first notice and holds the second, which is about to be closed as well.
    keep = eng::RefPtr<LB_NoticeLayer>(n);
    touchAt(eng::Vec2(20, 20));  // the dark background around the board
    EXPECT_EQ(n->getParent(), nullptr);
}

class WebPageTest : public AccountTest {
  protected:
    // Pushes the page over the scene already there, so a scene count of 1 later means that the
    // page has closed. The title picture and the address are set only after a frame has run with
    // the layer on stage.
    LB_WebViewLayer* openPage(const std::string& url) {
        eng::Scene* s = LB_WebViewLayer::createScene();
        web_ = dynamic_cast<LB_WebViewLayer*>(s->getChildren().front());
        eng::Director::getInstance()->pushScene(s);
        clock().step();
        web_->setTittleImage(3);
        web_->loadWebView(url);
        return web_;
    }
    LoopbackServer server_;
    // Not owned: it is the first child of the pushed scene and must not be used after that scene
    // is popped.
    LB_WebViewLayer* web_ = nullptr;
};

// The back button has two meanings. On the start page it closes the layer; after a link was
// followed it returns to the start page, and only then does the separate close button show.
TEST_F(WebPageTest, TheStartPageClosesAFollowedLinkGoesBack) {
    server_.put("/start.html", "<p>活动</p>");
    server_.put("/other.html", "<p>详情</p>");
    openPage(server_.url("/start.html?from=notice"));
    // The part from the question mark on is cut from the kept address. The page loaded with it
    // must still count as the start page, or back would never close the layer.
    EXPECT_EQ(web_->getStartAddress(), server_.url("/start.html"));
    EXPECT_NE(running()->getChildByName(WaitingLayer::kName), nullptr);
    eng::ui::WebView* view = web_->getWebView();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isVisible()) << "hidden until the first page is there";
    ASSERT_TRUE(clock().runUntil([&] { return web_->isFirstPageShown(); }, 5.0));
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(running()->getChildByName(WaitingLayer::kName), nullptr);
    EXPECT_FALSE(web_->backGoesBack());
    EXPECT_FALSE(web_->seekByName("CloseButton")->isVisible());
    // The view leaves 0.09375 of the height to the bar: 720 less 67.5 is 652.5. These values are
    // exact in binary, so comparing for equality works.
    EXPECT_EQ(view->getContentSize().height, 720 * (1 - 0.09375f));

    // Followed inside the view and not through loadWebView, so the start address stays as it was.
    view->followLink(server_.url("/other.html"));
    ASSERT_TRUE(clock().runUntil([&] { return web_->backGoesBack(); }, 5.0));
    EXPECT_TRUE(web_->seekByName("CloseButton")->isVisible());
    touch(web_->seekByName("BackButton"));
    ASSERT_TRUE(clock().runUntil([&] { return !web_->backGoesBack(); }, 5.0));
    EXPECT_EQ(view->getUrl(), server_.url("/start.html?from=notice"));
    EXPECT_FALSE(web_->seekByName("CloseButton")->isVisible());

    // The same button again, now on the start page, so this time it closes.
    touch(web_->seekByName("BackButton"));
    clock().step(2);
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u) << "closed";
}

// A failed load also counts as the first page being shown. Otherwise the waiting overlay would
// stay up and the player could not leave.
TEST_F(WebPageTest, APageThatFailsCanStillBeClosedAndTheBackKeyCloses) {
    openPage(server_.url("/nothing-here.html"));
    ASSERT_TRUE(clock().runUntil([&] { return web_->isFirstPageShown(); }, 5.0));
    EXPECT_EQ(running()->getChildByName(WaitingLayer::kName), nullptr);
    EXPECT_TRUE(web_->seekByName("BackButton")->isVisible());
    clock().advance(0.6);
    eng::Director::getInstance()->getEventDispatcher()->keyReleased(eng::KeyCode::KEY_BACK);
    clock().step(2);
    EXPECT_EQ(eng::Director::getInstance()->getSceneCount(), 1u);
}

class AccountDialogTest : public AccountTest {};

// The dialog is one shared layer, so a second message changes its text and adds no second dialog.
// Showing a message also removes a waiting overlay that is still up.
TEST_F(AccountDialogTest, ASecondMessageReplacesTheFirstAndTheOverlayGoes) {
    CommonMethod::addWaitingLayer(0);
    LB_AlertLayer* a = LB_AlertLayer::getInstance();
    a->initText("第一条", false);
    EXPECT_EQ(running()->getChildByName(WaitingLayer::kName), nullptr);
    a->initText("第二条", false);
    EXPECT_EQ(running()->getChildByName(LB_AlertLayer::kName), a);
    EXPECT_EQ(a->getText(), "第二条");
    auto* tips = dynamic_cast<eng::ui::Text*>(a->seekByName("TipsText"));
    EXPECT_EQ(tips->getString(), "第二条");
    int alerts = 0;
    // Counted by hand because a lookup by name returns a single node and would hide a duplicate.
    for (eng::Node* c : running()->getChildren()) alerts += c->getName() == LB_AlertLayer::kName ? 1 : 0;
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(a->seekByName(LB_AlertLayer::kRootName)->getOpacity(), 0) << "it fades in";
    // The fade takes the root from opacity 0 to 255 within these 0.3 seconds.
    clock().advance(0.3);
    EXPECT_EQ(a->seekByName(LB_AlertLayer::kRootName)->getOpacity(), 255);
}

// Closing has two stages: isShowing turns false with the tap, while the layer leaves the scene
// only after its closing animation. Hence the second wait before the lookup.
TEST_F(AccountDialogTest, TheBackgroundClosesLikeTheButton) {
    for (const char* closer : {"SureButton", "TipsPanel"}) {
        LB_AlertLayer* a = LB_AlertLayer::getInstance();
        a->initText("消息", false);
        clock().advance(0.3);
        touch(a->seekByName(closer));
        EXPECT_FALSE(a->isShowing()) << closer;
        clock().advance(0.3);
        EXPECT_EQ(running()->getChildByName(LB_AlertLayer::kName), nullptr) << closer;
    }
    // With no dialog left there is nothing to remove, which the call reports as false.
    EXPECT_FALSE(LB_AlertLayer::getInstance()->removeAlertLayer());
}

// With the flag set, the dialog does not take itself down after closing; it posts an event and
// leaves the removal to whoever listens. The observer here only counts, so the layer is still in
// the scene until the test removes it.
TEST_F(AccountDialogTest, WithThePopFlagTheCloseAsksForThePop) {
    int pops = 0;
    eng::NotificationCenter::getInstance()->addObserver(
        this, [&pops](eng::Ref*) { ++pops; }, LB_AlertLayer::kPopSceneEvent);
    LB_AlertLayer::getInstance()->initText("离开", true);
    clock().advance(0.3);
    touch(LB_AlertLayer::getInstance()->seekByName("SureButton"));
    clock().advance(0.3);
    EXPECT_EQ(pops, 1);
    EXPECT_NE(running()->getChildByName(LB_AlertLayer::kName), nullptr) << "its observer removes it";
    EXPECT_TRUE(LB_AlertLayer::getInstance()->removeAlertLayer());
    // The observer refers to the local counter and is registered under this test, so it has to go
    // before either of them does.
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
}

}  // namespace
