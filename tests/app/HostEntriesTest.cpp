/*
 * Calls the entry functions through which the phone's host reports to the game, and checks what
 * reaches the managers, the user and the hooks. An entry's work is queued for the main thread, so
 * a test calls it, steps the clock by a frame and only then reads the result. The fixture installs
 * the native listener and a desktop host whose settings a test may change to choose the host's
 * answers. Hooks are shared by the whole process, so they are put back to their defaults after
 * each test.
 */
#include <thread>

#include "AppFixture.h"
#include "app/host/HostEntries.h"
#include "platform/DesktopHost.h"
#include "platform/HostCalls.h"
#include "platform/RecordFile.h"

using namespace platform::native;

class HostEntriesTest : public AppTest {
  protected:
    // The raw pointer is taken before the host is moved into Kits, which owns it from then on.
    // Tests use it only to change the host's settings.
    void SetUp() override {
        AppTest::SetUp();
        runScene();
        AppNativeListener::install();
        auto host = std::make_unique<platform::DesktopHost>(platform::DesktopHostConfig{});
        host_ = host.get();
        platform::Kits::setHost(std::move(host));
    }
    void TearDown() override {
        // Hooks set by a test capture its local variables by reference, and those are gone once
        // the test body returns. Clearing the hooks before the base teardown keeps anything that
        // runs there from calling into them.
        hostHooks() = LB_HostHooks{};
        AppTest::TearDown();
    }
    platform::DesktopHost* host_ = nullptr;
};

TEST_F(HostEntriesTest, EntriesFromTheHostThreadTakeEffectOnTheMainThread) {
    std::thread hostThread([] { AppActivity_SetConfigInfo("1"); });
    // After the join the entry has certainly returned, so a flag that is still off shows that the
    // call was queued and not applied on the host's thread.
    hostThread.join();
    EXPECT_FALSE(LB_AndroidManager::getInstance()->getWeChatInstalled()) << "not before the next frame";
    clock().step();
    EXPECT_TRUE(LB_AndroidManager::getInstance()->getWeChatInstalled());
}

TEST_F(HostEntriesTest, InstalledFlagsAreOnOnlyForTheTextOne) {
    LB_AndroidManager* m = LB_AndroidManager::getInstance();
    const struct {
        void (*entry)(const char*);
        bool (LB_AndroidManager::*get)() const;
    } entries[] = {{AppActivity_SetConfigInfo, &LB_AndroidManager::getWeChatInstalled},
                   {AppActivity_SetDingTalkInstall, &LB_AndroidManager::getDingTalkInstalled},
                   {AppActivity_SetDingTalkSupport, &LB_AndroidManager::getDingTalkSupported},
                   {AppActivity_SetZFBaoInstall, &LB_AndroidManager::getAlipayInstalled},
                   {AppActivity_SetZFBaoSupport, &LB_AndroidManager::getAlipaySupported}};
    for (const auto& e : entries) {
        for (const char* text : std::initializer_list<const char*>{"1", "0", "true", nullptr}) {
            // The flag is switched on before each text is tried. Without this, "0", "true" and
            // null would pass merely because the flag was off already.
            e.entry("1");
            clock().step();
            e.entry(text);
            clock().step();
            // The null test comes first because building a std::string from a null pointer is
            // undefined behaviour.
            EXPECT_EQ((m->*e.get)(), text && std::string(text) == "1") << (text ? text : "null");
        }
    }
}

TEST_F(HostEntriesTest, PaymentsAddTheBoughtCardsAndWeChatMarksTheRecharge) {
    // The number of cards comes from this stored key and not from the entries' arguments: two
    // payments of 10 give 20, although the second one passes 1, 2 and 3. Only the WeChat entry
    // sets the recharge flag, which is why it is checked as unset after the first payment.
    eng::UserDefault::getInstance()->setIntegerForKey("RECHARGE_GOLD_CALL_BACK", 10);
    LB_User* user = LB_User::getInstance();
    AppActivity_AddGold(0, 0);
    clock().step();
    EXPECT_EQ(user->getRoomCardCount(), 10) << "an unknown count counts as none";
    EXPECT_FALSE(user->getisRechargeSuc());
    WXPayEntryActivity_AddWechatGold(1, 2, 3);
    clock().step();
    EXPECT_EQ(user->getRoomCardCount(), 20);
    EXPECT_TRUE(user->getisRechargeSuc());
}

TEST_F(HostEntriesTest, APaymentIsReportedToAnalyticsOnlyWithAChannel) {
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    ud->setIntegerForKey("RECHARGE_GOLD_CALL_BACK", 3);
    ud->setIntegerForKey("RECHARGE_RMB", 6);
    ud->setIntegerForKey("RECHARGE_TYPE", 21);
    // "nothing" is the channel value that stands for no channel. The same payment is made twice,
    // and only the one after a real channel is set leaves records.
    LB_GameCfg::getInstance()->setUmengID("nothing");
    AppActivity_AddGold(0, 0);
    clock().step();
    EXPECT_TRUE(platform::readRecords(platform::FileAnalytics::kRecordFile).empty());
    LB_GameCfg::getInstance()->setUmengID("shop");
    AppActivity_AddGold(0, 0);
    clock().step();
    const auto recs = platform::readRecords(platform::FileAnalytics::kRecordFile);
    // One payment writes two records, the event first and then the payment. Cash 6, source 21 and
    // coin 3 are the values stored above, not the zeros passed to the entry. The size is asserted
    // because the lines below index the list.
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].at("op").asString(), "event");
    EXPECT_EQ(recs[0].at("name").asString(), "buysuc");
    EXPECT_EQ(recs[1].at("op").asString(), "pay");
    EXPECT_EQ(recs[1].at("cash").asDouble(), 6);
    EXPECT_EQ(recs[1].at("source").asInt(), 21);
    EXPECT_EQ(recs[1].at("coin").asDouble(), 3);
}

TEST_F(HostEntriesTest, AFailedUpdateCheckSwitchesToTheReserveUrl) {
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    cfg->readCfgText(
        "<c><UpdateUrl>http://main</UpdateUrl><AndroidReserve_UpdateUrl>http://reserve</"
        "AndroidReserve_UpdateUrl></c>");
    // A result of 200 leaves the main address in use, while 404 makes the getter return the
    // reserve one. The listener keeps the latest code in both cases.
    UpdateManager_checkupdateAndroidResult(200);
    clock().step();
    EXPECT_EQ(UpdateManager_getAndroidUrl(), "http://main");
    EXPECT_EQ(AppNativeListener::getUpdateResultCode(), 200);
    UpdateManager_checkupdateAndroidResult(404);
    clock().step();
    EXPECT_EQ(UpdateManager_getAndroidUrl(), "http://reserve");
    EXPECT_EQ(AppNativeListener::getUpdateResultCode(), 404);
}

TEST_F(HostEntriesTest, TheDeepLinkEntryFeedsTheCallBackAndIgnoresNull) {
    AppActivity_SetMwSDKParame("246810");
    clock().step();
    EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 246810);
    // The null call comes after a valid room number, so the unchanged value proves that null
    // neither clears nor replaces it.
    AppActivity_SetMwSDKParame(nullptr);
    clock().step();
    EXPECT_EQ(MWCallBack::getInstance()->getRoomNumber(), 246810);
}

TEST_F(HostEntriesTest, WeChatSignInReadsTheCodeFromTheHost) {
    host_->config().weChatCode = "code-from-settings";
    std::string got;
    hostHooks().weChatCode = [&got](const std::string& code) { got = code; };
    // Although the host approves within this call, the hook must still be empty right after it:
    // the code is delivered with the next frame, like a reply from another thread.
    platform::hostcalls::loginWX();  // the desktop host approves at once
    EXPECT_EQ(got, "");
    clock().step();
    EXPECT_EQ(got, "code-from-settings");
}

TEST_F(HostEntriesTest, TheDeviceInformationRequestComesBackAsPhoneInfo) {
    // The hook receives three of the five values: the third as phone, the second as version and
    // the fifth as machine. All five differ, so a mix-up in their order would show.
    host_->config().phoneInfo = {"a", "os 1", "555", "model", "machine"};
    std::string phone, version, machine;
    hostHooks().sendPhoneInfo = [&](const std::string& p, const std::string& v, const std::string& m) {
        phone = p, version = v, machine = m;
    };
    // The request travels through the pay call, and the host's answer arrives at the sendPhoneInfo
    // hook one frame later.
    ASSERT_TRUE(platform::hostcalls::pay({"30", "0.01", "1"}));
    clock().step();
    EXPECT_EQ(phone, "555");
    EXPECT_EQ(version, "os 1");
    EXPECT_EQ(machine, "machine");
}

TEST_F(HostEntriesTest, TheMissingWeChatNoticeGoesToTheAlert) {
    std::string alert;
    hostHooks().showAlert = [&alert](const std::string& t) { alert = t; };
    AppActivity_InstallWechat();
    clock().step();
    EXPECT_EQ(alert, "请您先安装微信！");
}
