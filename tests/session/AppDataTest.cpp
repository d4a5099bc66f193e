/*
 * Checks the client's settings, text cutting, replay cache, room search and share data through two
 * singletons, BQT_AppData and WeChatBQT_GameControl. Because singletons outlive a test body, each
 * test gets a fresh writable directory and the client is reset afterwards. Outside effects are
 * observed through callbacks and through dialogs that record their alerts instead of needing a
 * user.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/NotificationCenter.h"
#include "engine/UserDefault.h"
#include "app/share/ShareControl.h"
#include "session/WeChatBQT_GameControl.h"
#include "session/BQT_AppData.h"
#include "tests/app/Utf8Cases.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/Singletons.h"

namespace {

class AppDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/mj-appdata-XXXXXX";
        dir_ = mkdtemp(tmpl);
        // Set before the driver and dialogs are built, so neither starts with the directory of an
        // earlier test.
        eng::FileUtils::getInstance()->setWritablePath(dir_);
        driver_ = std::make_unique<eng::FrameDriver>();
        dialogs_ = std::make_unique<mjtest::RecordingDialogs>();
    }
    void TearDown() override {
        // The driver stays alive until the client has been reset, and the directory goes last,
        // when nothing built by the test is left to use it.
        dialogs_.reset();
        mjtest::resetClient();
        driver_.reset();
        std::filesystem::remove_all(dir_);
    }
    // Fills in only the id and the kind, the two values by which the room search test tells
    // servers apart.
    GameServerInfo* server(uint16_t id, uint16_t kind) {
        auto* s = GameServerInfo::create();
        s->serverId = id;
        s->kindId = kind;
        return s;
    }

    std::string dir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    std::unique_ptr<mjtest::RecordingDialogs> dialogs_;
};

TEST_F(AppDataTest, PhrasesFollowTheVoiceLanguage) {
    auto* a = BQT_AppData::getInstance();
    ASSERT_EQ(a->getChatMessageList().size(), 9u);
    EXPECT_EQ(a->getChatMessageList()[0], "怎么那么慢啊？");  // "SiteID" absent: Mandarin
    a->setSiteID(0);
    a->saveSetting();
    EXPECT_EQ(a->getChatMessageList()[0], "你在干什么玩意呢");
    // With both objects destroyed the next instance cannot answer from memory, so the value must
    // come from what saveSetting stored.
    BQT_AppData::destroyInstance();
    eng::UserDefault::destroyInstance();
    EXPECT_EQ(BQT_AppData::getInstance()->getSiteID(), 0);  // stored
}

TEST_F(AppDataTest, SoundSwitchesSetVolumesAndPersist) {
    auto* a = BQT_AppData::getInstance();
    // Volumes change at once, before anything is saved.
    a->setCloseMusic(true);
    a->setCloseEffect(true);
    EXPECT_EQ(eng::AudioEngine::getInstance()->getBackgroundMusicVolume(), 0.0f);
    EXPECT_EQ(eng::AudioEngine::getInstance()->getEffectsVolume(), 0.0f);
    // Music is switched back on while effects stay off, so after the reload the two switches must
    // differ; mixing them up would show.
    a->setCloseMusic(false);
    EXPECT_EQ(eng::AudioEngine::getInstance()->getBackgroundMusicVolume(), 1.0f);
    a->saveSetting();
    BQT_AppData::destroyInstance();
    eng::UserDefault::destroyInstance();
    EXPECT_FALSE(BQT_AppData::getInstance()->getCloseMusic());
    EXPECT_TRUE(BQT_AppData::getInstance()->getCloseEffect());
}

struct ValidityCase {
    uint16_t honour;
    uint8_t tile;
    bool valid;
};

TEST_F(AppDataTest, TileValidityFollowsTheHonourRule) {
    // Honour 0 accepts 0x29 but not 0x31, honour 1 reaches up to 0x37, and honour 2 accepts 0x38
    // and even 0xFF. Tile 0 is refused in both rows that try it.
    const ValidityCase cases[] = {
        {0, 0x00, false}, {0, 0x01, true}, {0, 0x29, true}, {0, 0x31, false}, {1, 0x31, true},
        {1, 0x37, true},  {1, 0x38, false}, {2, 0x38, true}, {2, 0xFF, true},  {2, 0x00, false},
    };
    auto* gc = WeChatBQT_GameControl::getInstance();
    for (const auto& c : cases) {
        // The rule is set on the game control but takes effect in BQT_AppData, so it must be set
        // anew for each row before the check.
        gc->setCreateTableRule(0, 4, c.honour, 1, 1, 1);
        EXPECT_EQ(BQT_AppData::getInstance()->isValidValue(c.tile), c.valid)
            << "honour " << c.honour << " tile " << int(c.tile);
    }
    EXPECT_EQ(BQT_AppData::getInstance()->gameKind, 106);
}

TEST_F(AppDataTest, Utf8CharactersAndPrefixes) {
    // Eight bytes become four entries, as each Chinese character takes three bytes.
    auto chars = BQT_AppData::parseTextStringUTF8("a小明b");
    ASSERT_EQ(chars.size(), 4u);
    EXPECT_EQ(chars[1], "小");
    // The limit counts characters, not bytes: 4 of 7 characters here are 12 of 21 bytes. A shorter
    // text comes back whole.
    EXPECT_EQ(BQT_AppData::subTextStringForLenUTF8("东南西北中发白", 4), "东南西北");
    EXPECT_EQ(BQT_AppData::subTextStringForLenUTF8("ab", 4), "ab");
    // The same characters as the text helpers, cut and broken sequences included.
    for (const auto& c : utf8cases::all()) EXPECT_EQ(BQT_AppData::parseTextStringUTF8(c.text), c.chars) << c.name;
    // The two bytes begin a three-byte character that never ends; together they count as the third
    // character, so "c" falls outside the limit. The literal is split because "c" would otherwise
    // be read as part of the hex escape.
    EXPECT_EQ(BQT_AppData::subTextStringForLenUTF8("ab\xE4\xB8" "c", 3), "ab\xE4\xB8");
}

TEST_F(AppDataTest, ReplayCacheHitOpensACopy) {
    auto* a = BQT_AppData::getInstance();
    int opened = 0;
    // The opener runs inside isReplayExist on a hit, so that query has a side effect. The miss on
    // round 3 must not call it, which leaves the count at 1.
    a->setReplayOpener([&](const BQT_ReplayCacheEntry& e) {
        ++opened;
        EXPECT_EQ(e.round, 2);
    });
    a->addReplay({"G1", 2, {}});
    EXPECT_FALSE(a->isReplayExist("G1", 3));
    EXPECT_TRUE(a->isReplayExist("G1", 2));
    EXPECT_EQ(opened, 1);
}

TEST_F(AppDataTest, SearchRoomPicksOnlyPrivateRoomServers) {
    auto* gc = WeChatBQT_GameControl::getInstance();
    BQT_AppData::getInstance()->gameKind = 106;
    std::vector<std::pair<uint16_t, int>> opened;
    gc->setSceneLoaderOpener([&](GameServerInfo* s, int mode) { opened.push_back({s->serverId, mode}); });
    // No server list has been set yet, so the search ends in an alert and opens nothing.
    gc->searchRoom(5);
    EXPECT_EQ(dialogs_->alertTexts(), std::vector<std::string>{"找不到房间！"});
    gc->setServerList({server(1, 200), server(2, 106), server(3, 200)});
    // Only server 2 matches gameKind. Repeating the search guards against one lucky pick, and the
    // argument 6 must come back as the mode.
    for (int i = 0; i < 20; ++i) gc->searchRoom(6);
    ASSERT_EQ(opened.size(), 20u);
    for (auto& o : opened) {
        EXPECT_EQ(o.first, 2);
        EXPECT_EQ(o.second, 6);
    }
}

TEST_F(AppDataTest, ShareTextsFillOnceAndFailuresAlert) {
    auto* gc = WeChatBQT_GameControl::getInstance();
    gc->initGame();
    // Leaves out img and url, which is enough for the first share set but not for the award set
    // below.
    auto answer = [](int code) {
        auto* d = eng::Dictionary::create();
        d->set("Retcode", code);
        d->set("title", "T");
        d->set("detail", "D");
        return d;
    };
    auto* nc = eng::NotificationCenter::getInstance();
    nc->postNotification("requestWeChatVRSharInfo", answer(1));
    EXPECT_TRUE(gc->shareSetOne().filled);
    EXPECT_EQ(gc->shareSetOne().title, "T");
    auto* second = answer(1);
    second->set("title", "other");
    nc->postNotification("requestWeChatVRSharInfo", second);
    EXPECT_EQ(gc->shareSetOne().title, "T");  // filled once
    // Three different failures follow: a refusing code, missing fields and a lost connection. Each
    // must raise one alert, giving 3.
    nc->postNotification("requestWeChatVRSharInfo2", answer(0));
    nc->postNotification("requestBindShareInfoMsg", answer(1));  // lacks img and url
    nc->postNotification("WECHAT_SHARE_RUQUEST_FAIL_DISCONNET");
    EXPECT_EQ(dialogs_->alerts.size(), 3u);
    EXPECT_FALSE(gc->shareSetTwo().filled);
    EXPECT_FALSE(gc->awardShareSet().filled);
    gc->unInitialize();
    // The same notification raised an alert before; after unInitialize it must not, so the count
    // stays at 3.
    nc->postNotification("WECHAT_SHARE_RUQUEST_FAIL_DISCONNET");
    EXPECT_EQ(dialogs_->alerts.size(), 3u);
}

TEST_F(AppDataTest, TheControlAnswersTheShareFunctionsOnceInitialised) {
    auto* gc = WeChatBQT_GameControl::getInstance();
    // The share interface exists only between initGame and unInitialize, so callers must fetch it
    // anew and be ready for null.
    EXPECT_EQ(BQT_ShareControl::get(), nullptr);
    gc->initGame();
    BQT_ShareControl* share = BQT_ShareControl::get();
    ASSERT_NE(share, nullptr);
    // State set on the control is read through the interface, and further down the other way
    // round, showing that both sides work on the same data.
    gc->setShareType(SHARE_TYPE_ALIPAY);
    EXPECT_EQ(share->getShareType(), BQT_ShareControl::kAlipay);
    share->setScreenShareRunning(true);
    EXPECT_TRUE(gc->screenshotShare);
    share->showSysPromptLayer(1209);
    EXPECT_EQ(dialogs_->alertTexts(), std::vector<std::string>{"屏幕截取失败"});
    gc->unInitialize();
    EXPECT_EQ(BQT_ShareControl::get(), nullptr);
}

}  // namespace
