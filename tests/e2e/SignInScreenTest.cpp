// Signing in on the first-login screen, end to end: the WeChat button with the desktop host's
// authorisation and with a stored secret, a secret the plaza refuses, a refused authorisation,
// guests, the login notice with its picture and page, and a plaza that drops the conversation.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "account/LB_AccoutManager.h"
#include "engine/image/Image.h"
#include "plaza/records/GameServerInfo.h"
#include "screens/account/LB_NoticeLayer.h"
#include "screens/account/LB_WebViewLayer.h"
#include "server/web/Texts.h"
#include "session/WeChatBQT_GameControl.h"
#include "tests/app/LoopbackServer.h"
#include "tests/e2e/ScreensFixture.h"

namespace {

// Signs in on the first-login screen against the fixture's web service, plaza and room server,
// then checks what the screens show and what stays in the stored settings. The sign-in tests open
// the screen, press a button through tapSignIn (true for WeChat, false for a guest) and look at
// the lobby, the alert or the LB_User singleton. That singleton and the settings are shared state:
// a restart is played by destroying LB_User and opening the screen again while the settings stay.
// Where an authorisation is expected, installHost has to come before the tap.
class SignInScreenTest : public ScreensTest {};

TEST_F(SignInScreenTest, AFreshPlayerIsAuthorisedLogsOnAndLandsInTheLobbyWithTheRoomServer) {
    installHost("fresh-1", "新玩家");
    openFirstLogin();
    tapSignIn(true);
    ASSERT_TRUE(inLobby()) << "signed in and in the lobby";
    EXPECT_EQ(hostCalls("LoginWX"), 1);
    LB_User* me = LB_User::getInstance();
    EXPECT_TRUE(me->getIsWeChatLogin());
    EXPECT_EQ(me->getAccountName(), "新玩家");
    // The secret the web service handed out is kept for the next start.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(accountkeys::kWeChatLoginUserId),
              static_cast<int>(me->getUserID()));
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(accountkeys::kWeChatLoginPassword).size(), 32u);
    const auto& servers = WeChatBQT_GameControl::getInstance()->getServerList();
    // Stops the test unless there is exactly one server, because servers[0] is read next.
    ASSERT_EQ(servers.size(), 1u) << "the kind-106 room server";
    EXPECT_EQ(servers[0]->port, room_->port());
    EXPECT_EQ(lobbyText("RoomCardText"), "10") << "a new WeChat player's cards, from the web service";
    EXPECT_EQ(lobbyText("UserNameText"), "新玩家");
    EXPECT_EQ(lobbyText("UserIDText"), "ID:" + std::to_string(me->getGameId()));
    // The default passed is true, so a key that was never written fails here; the sign-in must
    // have stored false.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey("LOBBY_IS_HIDE_Pay", true));
}

TEST_F(SignInScreenTest, TheNextStartSignsInWithTheStoredSecretWithoutANewAuthorisation) {
    installHost("again-1");
    openFirstLogin();
    tapSignIn(true);
    ASSERT_TRUE(inLobby());
    // Copied out now, because the object it comes from is destroyed before the second start.
    const uint32_t userId = LB_User::getInstance()->getUserID();
    // A new start: a new user object and a new first-login screen, the same stored settings.
    LB_User::destroyInstance();
    openFirstLogin();
    EXPECT_TRUE(loginNode("SelectImage")->isVisible()) << "accepted with the first sign-in";
    tapSignIn(true);
    ASSERT_TRUE(inLobby());
    EXPECT_EQ(LB_User::getInstance()->getUserID(), userId);
    // The host is installed once and its count runs over both starts, so 1 means the first sign-in
    // asked and the second did not.
    EXPECT_EQ(hostCalls("LoginWX"), 1) << "no second authorisation";
}

TEST_F(SignInScreenTest, ASecretThePlazaRefusesStartsANewAuthorisation) {
    installHost("refused-1", "老玩家");
    openFirstLogin();
    tapSignIn(true);
    ASSERT_TRUE(inLobby());
    const uint32_t userId = LB_User::getInstance()->getUserID();
    // As long as a real secret, 32 characters, so it differs from one in value only. The user id
    // stays right, which leaves the secret as the reason for the refusal.
    storeWeChatSecret(userId, std::string(32, '0'));  // expired, or from another device
    LB_User::destroyInstance();
    openFirstLogin();
    tapSignIn(true);
    ASSERT_TRUE(inLobby());
    // One call from the first sign-in and one after the refusal make 2.
    EXPECT_EQ(hostCalls("LoginWX"), 2) << "asked WeChat again";
    EXPECT_EQ(LB_User::getInstance()->getUserID(), userId) << "the same WeChat identity, the same player";
    // The refused secret must have been replaced by the new authorisation, or the next start would
    // be refused again.
    EXPECT_NE(eng::SecureStore::getInstance()->getString(accountkeys::kWeChatLoginPassword),
              std::string(32, '0'));
}

TEST_F(SignInScreenTest, ARefusedAuthorisationShowsTheServiceMessageAndForgetsTheStoredSecret) {
    std::string secret;
    const uint32_t userId = makeUser(4001, 3, "玩家", &secret);
    // The stored secret has to fail first: only then does the client turn to the host, whose code
    // is refused in its turn.
    storeWeChatSecret(userId, "an-old-secret-the-plaza-refuses");
    installHost("unused", "x", "wxdev1.not-a-valid-code");
    openFirstLogin();
    tapSignIn(true);
    WeChatBQT_AlertLayer* alert = alertShowing();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getText(), server::web::text::kWeChatCodeInvalid);
    // The defaults -1 here and "x" below differ from the expected values, so a key that is merely
    // missing does not pass: forgetting means overwriting both entries.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(accountkeys::kWeChatLoginUserId, -1), 0);
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(accountkeys::kWeChatLoginPassword, "x"), "");
    EXPECT_EQ(lobby(), nullptr);
    alert->pressConfirm();
    clock().advance(0.5);
    EXPECT_TRUE(loginNode("RegisteredBtn")->isVisible()) << "he can try again";
}

TEST_F(SignInScreenTest, AGuestSignsInAgainstTheDevelopmentPlazaAndComesBackAsTheSameGuest) {
    // No host is installed, as a guest signs in without any authorisation.
    openFirstLogin();
    EXPECT_TRUE(loginNode("TouristBtn")->isVisible());
    tapSignIn(false);
    ASSERT_TRUE(inLobby());
    LB_User* me = LB_User::getInstance();
    const uint32_t guest = me->getUserID();
    EXPECT_EQ(me->getVisitor(), 1);
    // rfind with position 0 can match only at the start, so this tests the prefix of the name.
    EXPECT_EQ(me->getAccountName().rfind("游客", 0), 0u);
    EXPECT_EQ(eng::UserDefault::getInstance()->getStringForKey(accountkeys::kVisitorAccount),
              me->getAccountName());
    EXPECT_EQ(WeChatBQT_GameControl::getInstance()->getServerList().size(), 1u);

    LB_User::destroyInstance();
    openFirstLogin();
    tapSignIn(false);
    ASSERT_TRUE(inLobby());
    EXPECT_EQ(LB_User::getInstance()->getUserID(), guest) << "the remembered guest account";
}

// Makes a PNG of one colour by saving an image to the writable folder and reading the file back as
// raw bytes. Each call overwrites the same file.
std::string pngBytes(int w, int h) {
    eng::Image* image = eng::Image::create();
    image->initWithPixels(w, h, std::vector<uint32_t>(size_t(w * h), eng::Image::pack(200, 60, 40, 255)));
    const std::string path = eng::FileUtils::getInstance()->getWritablePath() + "notice-source.png";
    image->saveToFile(path);
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(SignInScreenTest, TheLoginNoticeShowsAsTextOrAsAPictureWhoseTapOpensTheActivityPage) {
    store::NoticeRecord text;
    // Mode 1 shows the record's text; mode 2, further down, shows the picture at its url.
    text.showMode = 1;
    text.text = "今晚十点停机维护一小时";
    ASSERT_TRUE(db_->setLoginNotice(text));
    // The notice is asked for on the first entering after a start.
    eng::UserDefault::getInstance()->setBoolForKey("SystemUpdateFirst", true);
    openFirstLogin();
    ASSERT_TRUE(
        runUntil([&] { return firstLogin()->getChildByName("NoticeLayer") != nullptr; }, 10.0));
    auto* notice = dynamic_cast<LB_NoticeLayer*>(firstLogin()->getChildByName("NoticeLayer"));
    // The layer puts eight spaces before the stored text as an indent.
    EXPECT_EQ(notice->getStrText(), "        今晚十点停机维护一小时");
    EXPECT_EQ(notice->getdisplayType(), LB_NoticeLayer::kText);
    notice->removeThisLayer();

    LoopbackServer pictures;
    pictures.put("/notice/spring.png", pngBytes(300, 160));
    store::NoticeRecord picture;
    picture.showMode = 2;
    picture.url = pictures.url("/notice/spring.png");
    ASSERT_TRUE(db_->setLoginNotice(picture));
    // Set again for the second opening, since the notice is asked for only on a first entering.
    eng::UserDefault::getInstance()->setBoolForKey("SystemUpdateFirst", true);
    openFirstLogin();
    // Waits for a child of NoticeNode and not just for the layer, because the picture has to be
    // fetched before it can be put there. The layer is looked up anew on each pass and may still
    // be null.
    ASSERT_TRUE(runUntil(
        [&] {
            auto* n = dynamic_cast<LB_NoticeLayer*>(firstLogin()->getChildByName("NoticeLayer"));
            eng::Node* node = n ? n->seekByName("NoticeNode") : nullptr;
            return node && !node->getChildren().empty();
        },
        10.0));
    notice = dynamic_cast<LB_NoticeLayer*>(firstLogin()->getChildByName("NoticeLayer"));
    EXPECT_TRUE(eng::FileUtils::getInstance()->isFileExist(LB_NoticeLayer::cachedPath("spring.png")));
    // An open panel is hidden first, so that the tap reaches the notice.
    if (loginNode("MianZePanel")->isVisible()) loginNode("MianZePanel")->setVisible(false);
    tap(notice->seekByName("NoticePanel"));
    // Two scenes mean the page lies on top of the login scene, which is why closing it leads back
    // there.
    ASSERT_TRUE(runUntil([] { return eng::Director::getInstance()->getSceneCount() == 2; }, 5.0));
    clock().advance(0.5);
    auto* page = dynamic_cast<LB_WebViewLayer*>(running()->getChildren().front());
    ASSERT_NE(page, nullptr) << "the web page layer";
    // The page comes from the fixture's web service, not from the picture server named in the
    // notice.
    EXPECT_EQ(page->getStartAddress(), "http://127.0.0.1:" + std::to_string(web_->port()) +
                                           "/MahjongService.asmx/Mobile/newslist.html");
    ASSERT_TRUE(runUntil([&] { return page->isFirstPageShown(); }, 10.0));
    page->closeAction();
    clock().step(2);
    EXPECT_NE(firstLogin(), nullptr) << "back on the first-login screen";
}

// A plaza that takes the connection and drops it without a word.
class DroppingPlaza {
  public:
    // The zeroed address leaves the port at 0, so the system picks a free one and getsockname
    // reads it back. The socket listens before the constructor returns, so a client can connect at
    // once.
    DroppingPlaza() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                const int c = accept(fd_, nullptr, nullptr);
                // A failed accept ends the thread; the destructor's shutdown brings this about.
                if (c < 0) return;
                char buf[512];
                (void)!read(c, buf, sizeof buf);  // the logon arrives, then the line goes dead
                close(c);
            }
        });
    }
    // The shutdown wakes a thread blocked in accept; without it the join could wait forever. The
    // join is needed because destroying a joinable std::thread ends the program.
    ~DroppingPlaza() {
        stop_ = true;
        shutdown(fd_, SHUT_RDWR);
        close(fd_);
        thread_.join();
    }
    uint16_t port() const { return port_; }

  private:
    int fd_ = -1;
    uint16_t port_ = 0;
    // Atomic because the destructor sets it while the accepting thread reads it.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

TEST_F(SignInScreenTest, APlazaThatDropsTheLogonIsReportedAndTheButtonsComeBack) {
    DroppingPlaza dropping;
    // The port is set on the class, not on one request, so it must be changed before the tap and
    // set back before the retry.
    LB_PlazaClientRequest::setPlazaPort(dropping.port());
    std::string secret;
    storeWeChatSecret(makeUser(4002, 1, "玩家", &secret), secret);
    openFirstLogin();
    tapSignIn(true);
    WeChatBQT_AlertLayer* alert = alertShowing();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getText(), "服务器连接失败，请检查网络连接是否正常");
    EXPECT_EQ(running()->getChildByName(WaitingLayer::kName), nullptr);
    EXPECT_TRUE(dynamic_cast<eng::ui::Widget*>(loginNode("RegisteredBtn"))->isEnabled());
    EXPECT_FALSE(firstLogin()->isSignedIn());

    // The plaza is back: the next tap signs in.
    alert->pressConfirm();
    LB_PlazaClientRequest::setPlazaPort(plaza_->port());
    clock().advance(0.5);
    // No host is installed in this test, so this sign-in rests on the stored secret alone.
    tap(loginNode("RegisteredBtn"));
    EXPECT_TRUE(inLobby());
}

}  // namespace
