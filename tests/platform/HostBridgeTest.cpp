/*
 * Tests both directions of the bridge between the native client and its Java host. Outgoing calls
 * run against a scripted host that logs lookups and calls in one list, so a test can check their
 * order and see where a call was skipped. Incoming entries are called from a second thread and
 * must reach the listener only when the test steps a frame; the update URL is the exception and is
 * answered at once. Both fixtures install their host or listener after the base setup has started
 * the engine.
 */
#include <map>
#include <set>
#include <thread>

#include "PlatformFixture.h"
#include "platform/DesktopHost.h"
#include "platform/HostCalls.h"

using platform::JavaMethod;
namespace jm = platform::javamethods;

namespace {

// A host with a chosen set of methods that writes down every lookup and call.
class ScriptedHost : public platform::HostActivity {
  public:
    std::set<JavaMethod> present;
    // Mutable because the lookup is const and still has to be logged in sequence with the calls.
    mutable std::vector<std::string> log;
    std::map<std::string, std::string> answers;

    bool hasStaticMethod(const JavaMethod& m) const override {
        log.push_back("lookup " + m.name);
        return present.count(m) != 0;
    }
    std::string callStaticStringMethod(const JavaMethod& m) override {
        log.push_back("call " + m.name);
        // operator[] adds an empty entry for a name without a scripted answer, so such a call
        // returns an empty string.
        return answers[m.name];
    }
    void callStaticVoidMethod(const JavaMethod& m) override { log.push_back("call " + m.name); }
    void callStaticVoidMethod(const JavaMethod& m, const std::vector<std::string>& args) override {
        std::string s = "call " + m.name;
        for (const auto& a : args) s += " " + a;
        log.push_back(s);
    }
};

}  // namespace

class HostBridgeTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        auto h = std::make_unique<ScriptedHost>();
        // The raw pointer is taken before the move, which leaves h null. Ownership goes to Kits,
        // so host_ may be used only while this host stays installed.
        host_ = h.get();
        platform::Kits::setHost(std::move(h));
    }
    ScriptedHost* host_ = nullptr;
};

TEST_F(HostBridgeTest, TheJavaMethodsHaveTheirClassesAndSignatures) {
    const struct {
        const JavaMethod& m;
        const char* cls;
        const char* name;
        const char* sig;
    } cases[] = {
        {jm::kGetAppVersion, "org/mjcore/client/AppActivity", "getAppVersion", "()Ljava/lang/String;"},
        {jm::kLoginWX, "org/mjcore/client/AppActivity", "LoginWX", "()V"},
        {jm::kCheckAppUpdate, "org/mjcore/client/AppActivity", "checkAppUpdate", "()V"},
        {jm::kGetSDCardPath, "org/mjcore/client/AppActivity", "getSDCardPath", "()Ljava/lang/String;"},
        {jm::kGetCode, "com/tandemsoft/mirelle/wxapi/WXEntryActivity", "getCode", "()Ljava/lang/String;"},
        {jm::kShareToDingTalk, "org/mjcore/client/JniSysHelper", "ShareToDingTalk", "([Ljava/lang/String;)V"},
        {jm::kShareLinkToDingTalk, "org/mjcore/client/JniSysHelper", "ShareLinkToDingTalk",
         "([Ljava/lang/String;)V"},
        {jm::kPay, "org/mjcore/client/JniPayHelper", "Pay", "([Ljava/lang/String;)V"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.m, (JavaMethod{c.cls, c.name, c.sig}));
    // The count catches a method added to the table without a row here, which the loop alone would
    // miss.
    EXPECT_EQ(jm::all().size(), std::size(cases));
}

TEST_F(HostBridgeTest, MissingMethodsAreLookedUpAndSilentlySkipped) {
    EXPECT_EQ(platform::hostcalls::getAppVersion(), "");
    EXPECT_EQ(platform::hostcalls::getSDCardPath(), "");
    platform::hostcalls::loginWX();
    EXPECT_FALSE(platform::hostcalls::pay({"1"}));
    // No "call" line appears, so a failed lookup stops each request: the string getters give an
    // empty text and pay gives false.
    EXPECT_EQ(host_->log, (std::vector<std::string>{"lookup getAppVersion", "lookup getSDCardPath",
                                                    "lookup LoginWX", "lookup Pay"}));
}

TEST_F(HostBridgeTest, EveryCallLooksItsMethodUpFirst) {
    host_->present = {jm::kGetAppVersion, jm::kShareToDingTalk};
    host_->answers["getAppVersion"] = "2.1.0";
    EXPECT_EQ(platform::hostcalls::getAppVersion(), "2.1.0");
    platform::hostcalls::shareToDingTalk({"106", "1", "/p.jpg"});
    host_->present.clear();  // the host lost the method
    // The same arguments now end at the lookup, so the earlier hit was not remembered.
    platform::hostcalls::shareToDingTalk({"106", "1", "/p.jpg"});
    EXPECT_EQ(host_->log, (std::vector<std::string>{
                              "lookup getAppVersion", "call getAppVersion", "lookup ShareToDingTalk",
                              "call ShareToDingTalk 106 1 /p.jpg", "lookup ShareToDingTalk"}));
}

TEST_F(HostBridgeTest, WithNothingInstalledTheDesktopHostStandsIn) {
    platform::Kits::setHost(nullptr);
    // The cast gives null for a null host as well as for another type, so either would fail here.
    EXPECT_NE(dynamic_cast<platform::DesktopHost*>(platform::Kits::host()), nullptr);
}

TEST_F(HostBridgeTest, JniExportNames) {
    EXPECT_EQ(platform::jniExportName("org/mjcore/client/AppActivity", "GetPhoneInfo"),
              "Java_org_mjcore_client_AppActivity_GetPhoneInfo");
    EXPECT_EQ(platform::jniExportName("com/tandemsoft/mirelle/wxapi/WXEntryActivity", "WXLoginSuc"),
              "Java_com_tandemsoft_mirelle_wxapi_WXEntryActivity_WXLoginSuc");
    // Slashes become underscores, so a real underscore is written _1 to stay distinct: my_pkg
    // turns into my_1pkg.
    EXPECT_EQ(platform::jniExportName("a/my_pkg/C", "do_it"), "Java_a_my_1pkg_C_do_1it");
}

class NativeEntryTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // The listener is a fixture member, so it outlives both the test body and TearDown.
        platform::setNativeListener(&listener_);
    }
    RecordingListener listener_;
};

TEST_F(NativeEntryTest, EntriesCalledOnAnotherThreadArriveOnTheNextFrameInOrder) {
    using namespace platform::native;
    std::thread host([] {
        AppActivity_SetConfigInfo("1");
        AppActivity_SetDingTalkInstall("0");
        AppActivity_SetDingTalkSupport("1");
        // A text such as "yes" counts as off and arrives as "alipay 0".
        AppActivity_SetZFBaoInstall("yes");
        AppActivity_SetZFBaoSupport("1");
        AppActivity_GetPhoneInfo("a", nullptr, "c", "d", "e");
        AppActivity_InstallWechatText();
        AppActivity_AddGold(1, 2);
        WXPayEntryActivity_AddWechatGold(1, 2, 3);
        WXEntryActivity_WXLoginSuc();
        UpdateManager_checkupdateAndroidResult(500);
        AppActivity_SetMwSDKParame("123456");
        // A null text makes no event, so thirteen calls give twelve events; the null phone field
        // above arrives as an empty one instead.
        AppActivity_SetMwSDKParame(nullptr);
    });
    // After the join every entry has been made, so an empty list proves that none was delivered on
    // the calling thread.
    host.join();
    EXPECT_TRUE(listener_.events.empty());
    driver_->step();
    EXPECT_EQ(listener_.events,
              (std::vector<std::string>{"wechat 1", "dingtalk 0", "dingtalkOk 1", "alipay 0", "alipayOk 1",
                                        "phone a||c|d|e", "installWechat", "addGold", "addWechatGold",
                                        "wxLogin", "update 500", "deepLink 123456"}));
}

TEST_F(NativeEntryTest, TheUpdateUrlIsAnsweredOnTheCallersThread) {
    std::string got;
    // No frame is stepped here: the caller needs the text as a return value, so it cannot wait for
    // the queue.
    std::thread host([&got] { got = platform::native::UpdateManager_getAndroidUrl(); });
    host.join();
    EXPECT_EQ(got, "http://update");
    platform::setNativeListener(nullptr);
    EXPECT_EQ(platform::native::UpdateManager_getAndroidUrl(), "");
}

TEST_F(NativeEntryTest, EntriesBeforeTheEngineRunsAreDropped) {
    driver_.reset();
    eng::Director::destroyInstance();
    platform::native::AppActivity_AddGold(0, 0);  // must not create a director from the host thread
    // peekInstance looks without creating a director, so the check does not disturb what it tests.
    EXPECT_EQ(eng::Director::peekInstance(), nullptr);
    driver_ = std::make_unique<eng::FrameDriver>();
    // A frame of the new driver delivers nothing, so the early entry was not kept for later.
    driver_->step();
    EXPECT_TRUE(listener_.events.empty());
}
