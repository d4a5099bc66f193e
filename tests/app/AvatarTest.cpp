/*
 * Runs the avatar loader against a loopback server. The fixture puts the server's address into the
 * game configuration, from which the loader builds its URLs, and counts the finished
 * notifications. A test requests an icon, settle() runs frames until no request is pending, and
 * then the cached file, the count or the log is checked.
 */
#include "AppFixture.h"
#include "LoopbackServer.h"
#include "app/host/LoadWXImg.h"

class AvatarTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_TRUE(server_.running());
        LB_GameCfg::getInstance()->readCfgText("<c><WeChatHeadUrl>" + server_.url("/avatar/") +
                                               "</WeChatHeadUrl></c>");
        eng::NotificationCenter::getInstance()->addObserver(
            this, [this](eng::Ref*) { ++finished_; }, LoadWXImg::kFinished);
    }
    void TearDown() override {
        // The observer's callback captures this fixture, so it is removed before the rest is taken
        // apart.
        eng::NotificationCenter::getInstance()->removeAllObservers(this);
        LoadWXImg::destroyInstance();
        AppTest::TearDown();
    }
    bool settle() {
        return clock().runUntil([] { return eng::HttpClient::getInstance()->pendingCount() == 0; }, 10.0);
    }

    LoopbackServer server_;
    int finished_ = 0;
};

TEST_F(AvatarTest, TheUrlSplitsTheIdByTenThousand) {
    // The folder is the id divided by 10000 without the remainder: 1234567 gives 123, and 42 gives
    // 0.
    EXPECT_EQ(LoadWXImg::avatarUrl("http://h/avatar/", "1234567", 96), "http://h/avatar/123/1234567-96.jpg");
    EXPECT_EQ(LoadWXImg::avatarUrl("http://h/", "42", 64), "http://h/0/42-64.jpg");
    eng::FileUtils::getInstance()->setWritablePath("/data/w/");
    // No size is passed, yet the name ends in 96: the cache path is fixed to that size. The
    // trailing slash of the directory is not doubled.
    EXPECT_EQ(LoadWXImg::cachedAvatarPath(42), "/data/w/42-96.jpg");
    eng::FileUtils::getInstance()->setWritablePath(dir_);
}

TEST_F(AvatarTest, ADownloadedAvatarIsCachedAndAnnounced) {
    server_.put("/avatar/12/123456-96.jpg", "JPEGDATA");
    ASSERT_TRUE(LoadWXImg::getInstance()->LoadWXIcon("123456", 96));
    ASSERT_TRUE(settle());
    EXPECT_EQ(readFile(LoadWXImg::cachedAvatarPath(123456)), "JPEGDATA");
    EXPECT_EQ(finished_, 1);
}

TEST_F(AvatarTest, AFailedDownloadIsLoggedAndWritesNothing) {
    const std::string log = captureLog();
    // Nothing was put on the server for this id. The call still returns true, because the result
    // only says that the request was started; the failure appears later, in the log.
    ASSERT_TRUE(LoadWXImg::getInstance()->LoadWXIcon("777", 96));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(std::filesystem::exists(LoadWXImg::cachedAvatarPath(777)));
    EXPECT_EQ(finished_, 0);
    EXPECT_NE(readFile(log).find("error buffer: "), std::string::npos);
}

TEST_F(AvatarTest, IdsThatAreNotNumbersAreRefused) {
    // The id becomes part of a URL and of a file name, so only plain digits pass. The last one is
    // all digits but lies above 4294967295, the largest 32-bit value.
    for (const char* id : {"../../etc/passwd", "12a", "", "-5", "12345678901"})
        EXPECT_FALSE(LoadWXImg::getInstance()->LoadWXIcon(id, 96)) << id;
    // No request is pending, so the refusal came before anything was sent.
    EXPECT_EQ(eng::HttpClient::getInstance()->pendingCount(), 0);
}
