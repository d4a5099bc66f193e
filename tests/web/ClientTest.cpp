// The rest of the client's surface: the app version from the host, the plain GET of the notice
// picture, the host's device information reaching the device registration, and the singleton's
// life.

#include "SoapTestServer.h"
#include "WebFixture.h"
#include "app/host/HostEntries.h"
#include "platform/HostActivity.h"
#include "platform/NativeEntries.h"

namespace {

class ClientTest : public WebTest {
  protected:
    void SetUp() override {
        WebTest::SetUp();
        ASSERT_TRUE(server_.ready());
        setServiceUrl(server_.url());
        signIn(1001, "pw");
    }
    void TearDown() override {
        hostHooks() = LB_HostHooks{};
        WebTest::TearDown();
    }
    SoapTestServer server_;
};

}  // namespace

TEST_F(ClientTest, TheAppVersionIsAskedOnceFromTheHost) {
    EXPECT_EQ(ws()->getAppVersion(), "2.3.4");
    // A host without the method leaves it empty.
    LB_WebService::destroyInstance();
    auto host = std::make_unique<platform::DesktopHost>();
    host->removeMethod(platform::javamethods::kGetAppVersion);
    platform::Kits::setHost(std::move(host));
    EXPECT_EQ(ws()->getAppVersion(), "");
}

TEST_F(ClientTest, TheNoticePictureIsAPlainGetWithItsOwnCallback) {
    std::string tag, body;
    long status = 0;
    bool called = false;
    // The loopback server serves a text for GETs of "/ready".
    const std::string url = server_.url().substr(0, server_.url().rfind('/')) + "/ready";
    ws()->doHttpRequestLineImage(url.c_str(), "", webnames::kLineImage,
                                 [&](eng::HttpClient*, eng::HttpResponse* r) {
                                     called = true;
                                     tag = r->getHttpRequest()->getTag();
                                     status = r->getResponseCode();
                                     body = r->getResponseDataString();
                                 });
    ASSERT_TRUE(settle());
    EXPECT_TRUE(called);
    EXPECT_EQ(tag, "GET_LINE_IMAGE");
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, "ok");
    // It is no SOAP request: nothing was posted to the service and nothing dispatched.
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_TRUE(recorder_->posted.empty());
}

TEST_F(ClientTest, TheHostsDeviceInformationIsRegistered) {
    AppNativeListener::install();
    LB_WebService::installHostHook();
    platform::native::AppActivity_GetPhoneInfo("s1", "Android 13", "Pixel 7", "s4", "machine-42");
    ASSERT_TRUE(driver_->runUntil([this] { return !server_.requests().empty(); }, 10.0));
    ASSERT_TRUE(settle());
    const std::string body = server_.requests().at(0).body;
    EXPECT_NE(
        body.find("<phone>Pixel 7</phone>\n<placeid>1</placeid>\n<phoneversion>Android 13</phoneversion>\n"
                  "<machine>machine-42</machine>"),
        std::string::npos);
    platform::setNativeListener(nullptr);
}

TEST_F(ClientTest, AnAnswerAfterTheClientWasDestroyedIsDropped) {
    server_.hold();
    ws()->requestGetBindReward2();
    LB_WebService::destroyInstance();
    server_.release();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(recorder_->posted.empty());
    // The next client is a new one.
    EXPECT_EQ(LB_WebService::peekInstance(), nullptr);
    EXPECT_NE(ws(), nullptr);
}
