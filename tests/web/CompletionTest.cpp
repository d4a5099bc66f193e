// What a completion does for every tag: the overlay, the 404 rule, the -1 rule, the failure
// notifications, the time-out alert and the dispatch of a successful answer. First by handing
// the client responses directly, then through the real HTTP client against a loopback server.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "SoapTestServer.h"
#include "WebFixture.h"
#include "app/ui/CommonMethod.h"

namespace {

// Runs completions through the client and watches three outcomes: notifications, alerts and the
// waiting overlay. The first half builds response objects by hand, so each tag can be combined
// with statuses and error texts that a server could hardly produce on demand. The second half
// repeats the main cases over a loopback connection, where settle() has to run before results are
// checked. This list drives the sweeps over the tags, and its last entry stands for a tag that no
// handler knows.
const std::vector<std::string> kAllTags = {
    webnames::kWechatLogin,     webnames::kUserInfo,
    webnames::kLoginNotice,     webnames::kSendUserPhoneInfo,
    webnames::kShareInfo,       webnames::kShareInfo2,
    webnames::kRoomGameList,    webnames::kRoomGameInfo,
    webnames::kReplay,          webnames::kOthersReplay,
    webnames::kReplayShareInfo, webnames::kBindMode,
    webnames::kBindInfo,        webnames::kBindReward1,
    webnames::kBindReward2,     webnames::kBindShare,
    webnames::kRechargeInfo,    webnames::kRechargeText,
    webnames::kWeChatRecharge,  "noSuchTag",
};

// The failure notification of each tag for a transport failure other than a time-out.
const std::map<std::string, std::string> kFailureNotifications = {
    {webnames::kRechargeInfo, webnames::kRechargeFail},
    {webnames::kWeChatRecharge, webnames::kRechargeFail},
    {webnames::kBindInfo, webnames::kBindInfoFail},
    {webnames::kBindReward1, webnames::kBindReward1Fail},
    {webnames::kBindReward2, webnames::kBindReward2Fail},
    {webnames::kShareInfo, webnames::kShareInfoFail},
    {webnames::kBindShare, webnames::kBindShareFail},
    {webnames::kRoomGameList, webnames::kRoomGameListFail},
    {webnames::kReplay, webnames::kReplayFail},
    {webnames::kOthersReplay, webnames::kOthersReplayFail},
    {webnames::kRoomGameInfo, webnames::kRoomGameInfoFail},
    {webnames::kReplayShareInfo, webnames::kReplayShareInfoFail},
};

// Adds complete(), which calls the completion method synchronously, so results can be checked on
// the next line without settling.
class CompletionTest : public WebTest {
  protected:
    // Hands the client a response as the HTTP client would deliver it.
    void complete(const std::string& tag, long status, bool succeeded, const std::string& body = "",
                  const std::string& error = "") {
        // The helper keeps its own references to the request and the response and releases them
        // after the client has returned, so both stay valid during the whole call.
        auto* request = new eng::HttpRequest;
        request->setTag(tag);
        auto* response = new eng::HttpResponse(request);
        response->setResponseCode(status);
        response->setSucceed(succeeded);
        response->setErrorBuffer(error);
        // The body is stored as raw bytes with an explicit length rather than as a terminated
        // string.
        response->getResponseData()->assign(body.begin(), body.end());
        ws()->onHttpRequestCompleted(eng::HttpClient::getInstance(), response);
        response->release();
        request->release();
    }
    // Clears posts and alerts between loop rounds. The overlay is not touched; the test that needs
    // it handles it itself.
    void reset() {
        recorder_->posted.clear();
        dialogs_->alerts.clear();
    }
};

}  // namespace

TEST_F(CompletionTest, EveryCompletionButTheDeviceRegistrationRemovesTheOverlay) {
    for (const std::string& tag : kAllTags) {
        // Covers a success, the two special statuses and an ordinary failure, because the overlay
        // must go in each of these branches.
        for (long status : {200L, 404L, -1L, 500L}) {
            CommonMethod::addWaitingLayer(0);
            ASSERT_NE(overlay(), nullptr);
            complete(tag, status, status == 200, status == 200 ? soapAnswer("M", "") : "", "HTTP status 500");
            EXPECT_EQ(overlay() != nullptr, tag == webnames::kSendUserPhoneInfo) << tag << " " << status;
            // After the device registration the overlay is still up by design, so it is taken down
            // here to start the next round without one.
            CommonMethod::removeWaitingLayer();
        }
    }
}

// A 404 comes before the failure notifications: even tags that have one, such as the product list,
// post nothing. The login alone shows an alert.
TEST_F(CompletionTest, A404AlertsOnlyForTheWeChatLogin) {
    for (const std::string& tag : kAllTags) {
        reset();
        complete(tag, 404, false, "not found", "HTTP status 404");
        EXPECT_TRUE(recorder_->posted.empty()) << tag;
        if (tag == webnames::kWechatLogin)
            EXPECT_EQ(alerts(), std::vector<std::string>{"网络异常，登陆失败"});
        else
            EXPECT_TRUE(alerts().empty()) << tag;
    }
}

// Status -1 means that no HTTP status was received, as with a refused connection. It is checked
// before the error text, so even the time-out wording stays silent.
TEST_F(CompletionTest, ANoStatusFailureDoesNothingForAnyTag) {
    for (const std::string& tag : kAllTags) {
        reset();
        complete(tag, -1, false, "", "Couldn't connect to server");
        EXPECT_TRUE(recorder_->posted.empty()) << tag;
        EXPECT_TRUE(alerts().empty()) << tag;
        // Even a time-out text gives nothing without a status.
        complete(tag, -1, false, "", eng::HttpClient::kTimeoutText);
        EXPECT_TRUE(alerts().empty()) << tag;
    }
}

TEST_F(CompletionTest, OtherFailuresPostTheFailureNotificationOfTheirTag) {
    for (const std::string& tag : kAllTags) {
        // Status 0 is an ordinary failure here because the error text is not the time-out text.
        // With that text the same status leads to the alert instead.
        for (long status : {0L, 500L, 503L}) {
            reset();
            complete(tag, status, false, "<soap:Fault/>", "HTTP status " + std::to_string(status));
            auto it = kFailureNotifications.find(tag);
            // Tags without an entry, such as the WeChat login or user info, fail silently: no
            // notification and no alert.
            if (it == kFailureNotifications.end()) {
                EXPECT_TRUE(recorder_->posted.empty()) << tag;
            } else {
                ASSERT_EQ(recorder_->posted.size(), 1u) << tag;
                EXPECT_EQ(recorder_->posted[0].name, it->second);
                EXPECT_EQ(recorder_->posted[0].kind, Posted::Kind::None);
            }
            EXPECT_TRUE(alerts().empty()) << tag;
        }
    }
}

// The time-out takes the place of the failure notification, so a listener waiting for
// kRechargeFail, for example, hears nothing and the player sees the alert.
TEST_F(CompletionTest, ATimeOutAlertsForEveryTagAndPostsNothing) {
    for (const std::string& tag : kAllTags) {
        reset();
        complete(tag, 0, false, "", eng::HttpClient::kTimeoutText);
        EXPECT_EQ(alerts(), std::vector<std::string>{"网络连接超时"}) << tag;
        EXPECT_TRUE(recorder_->posted.empty()) << tag;
    }
    // The wording must be exact.
    reset();
    // The same status with other wording falls back to an ordinary failure, which posts the
    // product list's failure notification and shows no alert.
    complete(webnames::kRechargeInfo, 0, false, "", "The request timed out");
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(recorder_->count(webnames::kRechargeFail), 1u);
}

TEST_F(CompletionTest, ASuccessfulAnswerReachesItsHandlerWithEntitiesDecoded) {
    // Any status is accepted once the response succeeded.
    complete(webnames::kWeChatRecharge, 201, true,
             soapAnswer("Weinxinpay", "{&quot;Prepay_id&quot;:&quot;wx&lt;1&gt;&amp;2&quot;}"));
    const Posted* p = last(webnames::kWeChatRecharge);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, Posted::Kind::String);
    EXPECT_EQ(p->text, "wx<1>&2");
}

// An empty or missing result is passed on as empty text instead of being dropped, so the handler
// can post its notification without an object and listeners still learn that the request ended.
TEST_F(CompletionTest, AnEmptyResultStillReachesTheHandler) {
    complete(webnames::kShareInfo, 200, true, soapAnswer("GetShareInfo", ""));
    const Posted* p = last(webnames::kShareInfo);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, Posted::Kind::None);
    // Broken XML too.
    complete(webnames::kBindReward2, 200, true, "<soap:Envelope><soap:Body>");
    ASSERT_NE(last(webnames::kBindReward2), nullptr);
    EXPECT_EQ(last(webnames::kBindReward2)->kind, Posted::Kind::None);
}

TEST_F(CompletionTest, AReplyWhoseTagMatchesNothingChangesNothing) {
    LB_User::getInstance()->setRoomCardCount(7);
    complete("requestSomethingElse", 200, true, soapAnswer("UserLoginWithId", "{&quot;Retcode&quot;:1}"));
    // Tags are compared exactly. This one selects no handler, so the text that would set the cards
    // to 3 leaves them at 7.
    ws()->messageResponseDistribution("{\"Retcode\":1,\"Content\":{\"RoomCardNum\":3}}", "requestUserinfo");
    EXPECT_TRUE(recorder_->posted.empty());
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 7);
    EXPECT_TRUE(alerts().empty());
}

// Both tags share one handler, and the flag decides under which name it posts. The content is the
// same, so listeners tell the two requests apart by the name.
TEST_F(CompletionTest, BothShareTagsReachTheShareHandlerWithTheirFlag) {
    const std::string text = R"({"Retcode":1,"title":"T","detail":"D","img":"I","url":"U"})";
    ws()->messageResponseDistribution(text, webnames::kShareInfo);
    ws()->messageResponseDistribution(text, webnames::kShareInfo2);
    ASSERT_EQ(recorder_->posted.size(), 2u);
    EXPECT_EQ(recorder_->posted[0].name, webnames::kShareInfo);
    EXPECT_EQ(recorder_->posted[1].name, webnames::kShareInfo2);
    EXPECT_EQ(recorder_->posted[1].map.at("title").asString(), "T");
}

// The answer holds a readable Retcode, so the silence comes from the tag and not from a parse
// failure.
TEST_F(CompletionTest, TheDeviceRegistrationAnswerIsIgnored) {
    complete(webnames::kSendUserPhoneInfo, 200, true, soapAnswer("AddMobileReg", "{&quot;Retcode&quot;:1}"));
    EXPECT_TRUE(recorder_->posted.empty());
}

// ---- Through the real HTTP client -------------------------------------------------------------

class LoopbackCompletionTest : public CompletionTest {
  protected:
    // The base fixture goes first because the address and the user are set on top of it. A failed
    // ready() check is fatal, and gtest then skips the test body.
    void SetUp() override {
        CompletionTest::SetUp();
        ASSERT_TRUE(server_.ready());
        setServiceUrl(server_.url());
        signIn(1001, "pw");
    }
    // As a fixture member the server exists before SetUp() and is destroyed after TearDown(), so
    // it outlives the requests of its test.
    SoapTestServer server_;
};

TEST_F(LoopbackCompletionTest, A404FromTheServiceAlertsForTheWeChatLogin) {
    server_.answer("UserLoginWithWX", 404, "no such page");
    ws()->requestWechatLogin("code", false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(alerts(), std::vector<std::string>{"网络异常，登陆失败"});
    EXPECT_TRUE(recorder_->posted.empty());
}

TEST_F(LoopbackCompletionTest, ARefusedConnectionDoesNothing) {
    // A port nobody listens on: bound, never listening.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address was zeroed, so the port is 0 and the system picks a free one; getsockname() then
    // tells which.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // The port is in network byte order and has to be converted before it is printed. The socket
    // stays open until the requests have settled, so no other process can take the port meanwhile.
    setServiceUrl("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/MahjongService.asmx");
    ws()->requestWechatLogin("code", false);
    ws()->requestRechargeInfo();
    ASSERT_TRUE(settle());
    ::close(fd);
    EXPECT_TRUE(alerts().empty());
    EXPECT_TRUE(recorder_->posted.empty());
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(LoopbackCompletionTest, ASoapFaultPostsTheFailureNotification) {
    server_.answer("GetRecordVRRoomGameList", 500,
                   "<soap:Envelope><soap:Body><soap:Fault/></soap:Body></soap:Envelope>");
    ws()->requestGetRecordBqtRoomGameList();
    ASSERT_TRUE(settle());
    ASSERT_EQ(recorder_->posted.size(), 1u);
    EXPECT_EQ(recorder_->posted[0].name, webnames::kRoomGameListFail);
}

TEST_F(LoopbackCompletionTest, ATimeOutShowsTheTimeOutAlert) {
    // The read limit is one second, while settle() below may wait up to 20, so the client's
    // time-out comes first.
    eng::HttpClient::getInstance()->setTimeoutForRead(1);
    server_.hold();
    ws()->requestRechargeInfo();
    ASSERT_TRUE(settle(20.0));
    // The server is let go after the time-out has been delivered; earlier, the answer could have
    // arrived in time.
    server_.release();
    EXPECT_EQ(alerts(), std::vector<std::string>{"网络连接超时"});
    EXPECT_TRUE(recorder_->posted.empty());
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(LoopbackCompletionTest, TheDeviceRegistrationLeavesAnotherRequestsOverlay) {
    // The overlay of the product list stays up while the registration completes first.
    server_.hold();
    ws()->requestRechargeInfo();
    // Both real requests are held by the server, so the completion made by hand below is certain
    // to come before the product list's.
    ws()->requestSendUserPhoneInfo("p", "v", "m");
    ASSERT_NE(overlay(), nullptr);
    // The registration's own answer arrives first.
    complete(webnames::kSendUserPhoneInfo, 200, true, soapAnswer("AddMobileReg", ""));
    EXPECT_NE(overlay(), nullptr);
    // The waiting state is also kept as a flag in the settings, and it must stay set along with
    // the overlay.
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(CommonMethod::kWaitingKey));
    server_.release();
    ASSERT_TRUE(settle());
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(LoopbackCompletionTest, TheLoginSecretIsNeverLogged) {
    const std::string log = captureLog();
    server_.answer("UserLoginWithWX", 200,
                   soapAnswer("UserLoginWithWX",
                              "{&quot;Retcode&quot;:1,&quot;UserID&quot;:1001,&quot;Password&quot;:&quot;"
                              "Zx9-login-secret&quot;,&quot;Messagee&quot;:&quot;&quot;}"));
    ws()->requestWechatLogin("code", false);
    ASSERT_TRUE(settle());
    ASSERT_NE(last(webnames::kWechatLogin), nullptr);
    const std::string text = readFile(log);
    // The log has to show the completion, or else the missing secret could simply mean that
    // nothing was written.
    EXPECT_NE(text.find("requestWechatLogin completed"), std::string::npos);
    EXPECT_EQ(text.find("Zx9-login-secret"), std::string::npos);
}
