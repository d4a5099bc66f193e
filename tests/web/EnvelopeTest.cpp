// The request bytes on the wire: one fixed expected envelope per operation, the three HTTP
// headers, the escaping of parameter values and the credentials from the settings.

#include <tinyxml2.h>

#include <functional>
#include <set>

#include "SoapTestServer.h"
#include "WebFixture.h"
#include "engine/UserDefault.h"

namespace {

// Everything before the body block, written out once by hand.
const std::string kEnvelopeHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<soap:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\n"
    "<soap:Header>\n"
    "<CustomSOAPHeader xmlns=\"http://tempuri.org/\">\n"
    "<name>mjcoreuser</name>\n"
    "<password>LocalDevPass!42</password>\n"
    "</CustomSOAPHeader>\n"
    "</soap:Header>\n";

// One row per request the client can send. The test passes the client to call, waits for the
// loopback server to receive the request, and compares the bytes with the common head plus body.
// The method also gives the SOAPAction header, and the last test over the table checks that the
// rows cover the wire table.
struct EnvelopeCase {
    // Appears in the trace of a failure. Two rows can share a method, so the method would not
    // identify the row.
    const char* name;
    // Takes the client as an argument because the table is built before any test runs, while the
    // client is fetched anew for each row.
    std::function<void(LB_WebService*)> call;
    const char* method;
    const char* body;  // the body block and the closing tag, exactly
    bool waiting;      // the overlay is shown (always style 0)
};

// The bodies are written out in full instead of being assembled by the code under test, since a
// shared mistake would otherwise cancel itself out. The id and password in them are those that
// SetUp() signs in with. ShareInfo and ShareInfo2 expect the same bytes, as their flag does not
// travel to the service. The WeChat payment sends kindid 1061 where the other rows with that
// element have 106.
const EnvelopeCase kCases[] = {
    {"WechatLogin", [](LB_WebService* s) { s->requestWechatLogin("wx-code-9", false); }, "UserLoginWithWX",
     "<soap:Body>\n<UserLoginWithWX "
     "xmlns=\"http://tempuri.org/\">\n<code>wx-code-9</code>\n<siteid>0</siteid>\n"
     "<kindid>106</kindid>\n</UserLoginWithWX>\n</soap:Body>\n</soap:Envelope>",
     false},
    {"UserInfo", [](LB_WebService* s) { s->requestUserInfo(); }, "UserLoginWithId",
     "<soap:Body>\n<UserLoginWithId "
     "xmlns=\"http://tempuri.org/\">\n<userId>1001</userId>\n<pwd>s3cret</pwd>\n"
     "</UserLoginWithId>\n</soap:Body>\n</soap:Envelope>",
     true},
    {"LoginNotice", [](LB_WebService* s) { s->requestLoginNotice(true); }, "new_GetLoginNotice",
     "<soap:Body>\n<new_GetLoginNotice "
     "xmlns=\"http://tempuri.org/\">\n<typeid>0</typeid>\n<kindid>106</kindid>\n"
     "</new_GetLoginNotice>\n</soap:Body>\n</soap:Envelope>",
     false},
    {"PhoneInfo", [](LB_WebService* s) { s->requestSendUserPhoneInfo("Pixel", "Android 14", "dev-77"); },
     "AddMobileReg",
     "<soap:Body>\n<AddMobileReg "
     "xmlns=\"http://tempuri.org/\">\n<userid>1001</userid>\n<kindid>106</kindid>\n"
     "<kindversion>2.3.4</kindversion>\n<phone>Pixel</phone>\n<placeid>1</placeid>\n"
     "<phoneversion>Android "
     "14</phoneversion>\n<machine>dev-77</machine>\n<isIOS>0</isIOS>\n<IsReg>1</IsReg>\n"
     "</AddMobileReg>\n</soap:Body>\n</soap:Envelope>",
     false},
    {"ShareInfo", [](LB_WebService* s) { s->WeChatBQTrequestShareMessage(false); }, "GetShareInfo",
     "<soap:Body>\n<GetShareInfo xmlns=\"http://tempuri.org/\">\n<kindid>106</kindid>\n</GetShareInfo>\n"
     "</soap:Body>\n</soap:Envelope>",
     true},
    {"ShareInfo2", [](LB_WebService* s) { s->WeChatBQTrequestShareMessage(true); }, "GetShareInfo",
     "<soap:Body>\n<GetShareInfo xmlns=\"http://tempuri.org/\">\n<kindid>106</kindid>\n</GetShareInfo>\n"
     "</soap:Body>\n</soap:Envelope>",
     true},
    {"RoomGameList", [](LB_WebService* s) { s->requestGetRecordBqtRoomGameList(); },
     "GetRecordVRRoomGameList",
     "<soap:Body>\n<GetRecordVRRoomGameList xmlns=\"http://tempuri.org/\">\n<UserID>1001</UserID>\n"
     "<PWD>s3cret</PWD>\n</GetRecordVRRoomGameList>\n</soap:Body>\n</soap:Envelope>",
     false},
    {"RoomGameInfo", [](LB_WebService* s) { s->requestGetRecordBqtRoomGameInfo("G-20240101-7", "123456"); },
     "GetRecordVRRoomGameInfo",
     "<soap:Body>\n<GetRecordVRRoomGameInfo xmlns=\"http://tempuri.org/\">\n<UserID>1001</UserID>\n"
     "<PWD>s3cret</PWD>\n<GameNum>G-20240101-7</GameNum>\n<RoomNum>123456</RoomNum>\n"
     "</GetRecordVRRoomGameInfo>\n</soap:Body>\n</soap:Envelope>",
     false},
    {"Replay", [](LB_WebService* s) { s->requestReplay("G7", "123456", "3"); }, "GetRecordVRRoomOutDate",
     "<soap:Body>\n<GetRecordVRRoomOutDate xmlns=\"http://tempuri.org/\">\n<UserID>1001</UserID>\n"
     "<PWD>s3cret</PWD>\n<GameNum>G7</GameNum>\n<RoomNum>123456</RoomNum>\n<PlayNum>3</PlayNum>\n"
     "</GetRecordVRRoomOutDate>\n</soap:Body>\n</soap:Envelope>",
     false},
    {"OthersReplay", [](LB_WebService* s) { s->requestOthersReplay("000123456789"); },
     "GetRecordVRRoomOutDateByShareCode",
     "<soap:Body>\n<GetRecordVRRoomOutDateByShareCode xmlns=\"http://tempuri.org/\">\n<UserID>1001</UserID>\n"
     "<PWD>s3cret</PWD>\n<ShareCode>000123456789</ShareCode>\n</GetRecordVRRoomOutDateByShareCode>\n"
     "</soap:Body>\n</soap:Envelope>",
     false},
    {"ReplayShareInfo",
     [](LB_WebService* s) { s->requestGetRecordBqtRoomOutDateShareInfo("G7", "123456", "2"); },
     "GetRecordVRRoomOutDateShareInfo",
     "<soap:Body>\n<GetRecordVRRoomOutDateShareInfo xmlns=\"http://tempuri.org/\">\n<UserID>1001</UserID>\n"
     "<PWD>s3cret</PWD>\n<GameNum>G7</GameNum>\n<RoomNum>123456</RoomNum>\n<PlayNum>2</PlayNum>\n"
     "</GetRecordVRRoomOutDateShareInfo>\n</soap:Body>\n</soap:Envelope>",
     true},
    {"BindMode", [](LB_WebService* s) { s->requestGetBindMode(); }, "GetBindMode",
     "<soap:Body>\n<GetBindMode "
     "xmlns=\"http://tempuri.org/\">\n</GetBindMode>\n</soap:Body>\n</soap:Envelope>",
     false},
    {"BindInfo", [](LB_WebService* s) { s->requestGetBindInfo(); }, "GetBindProgress",
     "<soap:Body>\n<GetBindProgress "
     "xmlns=\"http://tempuri.org/\">\n<userid>1001</userid>\n</GetBindProgress>\n"
     "</soap:Body>\n</soap:Envelope>",
     false},
    {"BindReward1", [](LB_WebService* s) { s->requestGetBindReward1("A1B2"); }, "GetBindReward1",
     "<soap:Body>\n<GetBindReward1 "
     "xmlns=\"http://tempuri.org/\">\n<userid>1001</userid>\n<codeid>A1B2</codeid>\n"
     "</GetBindReward1>\n</soap:Body>\n</soap:Envelope>",
     false},
    {"BindReward2", [](LB_WebService* s) { s->requestGetBindReward2(); }, "GetBindReward2",
     "<soap:Body>\n<GetBindReward2 xmlns=\"http://tempuri.org/\">\n<userid>1001</userid>\n</GetBindReward2>\n"
     "</soap:Body>\n</soap:Envelope>",
     false},
    {"BindShare", [](LB_WebService* s) { s->requestBindShareMessage(); }, "GetBindShare",
     "<soap:Body>\n<GetBindShare xmlns=\"http://tempuri.org/\">\n<userid>1001</userid>\n"
     "<userName>玩家&amp;&lt;1&gt;</userName>\n</GetBindShare>\n</soap:Body>\n</soap:Envelope>",
     true},
    {"RechargeInfo", [](LB_WebService* s) { s->requestRechargeInfo(); }, "new_RequestProducts",
     "<soap:Body>\n<new_RequestProducts xmlns=\"http://tempuri.org/\">\n<typeid>106</typeid>\n"
     "<release>2</release>\n</new_RequestProducts>\n</soap:Body>\n</soap:Envelope>",
     true},
    {"RechargeText", [](LB_WebService* s) { s->requestRechatgeText(); }, "new_GetLinkInfo2",
     "<soap:Body>\n<new_GetLinkInfo2 xmlns=\"http://tempuri.org/\">\n</new_GetLinkInfo2>\n</soap:Body>\n"
     "</soap:Envelope>",
     true},
    {"WeChatRecharge", [](LB_WebService* s) { s->requestWeChatRecharge("18", "6"); }, "Weinxinpay",
     "<soap:Body>\n<Weinxinpay xmlns=\"http://tempuri.org/\">\n<price>18</price>\n<cardnum>6</cardnum>\n"
     "<userid>1001</userid>\n<kindid>1061</kindid>\n</Weinxinpay>\n</soap:Body>\n</soap:Envelope>",
     true},
};

// Runs the client against a loopback server with a signed-in user, so the tests see the request as
// it was received and not as it was built.
class EnvelopeTest : public WebTest {
  protected:
    // The rows of the table depend on these values: changing the id, the password or the display
    // name here means changing the expected bodies too.
    void SetUp() override {
        WebTest::SetUp();
        ASSERT_TRUE(server_.ready());
        setServiceUrl(server_.url());
        signIn(1001, "s3cret");
        // The bind share sends the display name; this one needs escaping.
        LB_User::getInstance()->setUserName("玩家&<1>");
    }
    SoapTestServer server_;
};

}  // namespace

TEST_F(EnvelopeTest, EveryOperationSendsItsFixedEnvelopeAndHeaders) {
    for (const EnvelopeCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // The server keeps the requests of all earlier rows, so the row is judged by the growth of
        // the list: one more than before, no matter how many came earlier.
        const size_t before = server_.requests().size();
        c.call(ws());
        // The overlay is up from the send until the completion, always in style 0.
        WaitingLayer* layer = overlay();
        // This has to be read before settle(), because the completion takes the overlay down
        // again. Rows with waiting false must show none at all.
        EXPECT_EQ(layer != nullptr, c.waiting);
        if (layer) EXPECT_EQ(layer->getAnimationName(), WaitingLayer::animationForStyle(0));
        ASSERT_TRUE(settle());
        EXPECT_EQ(overlay(), nullptr);
        const auto requests = server_.requests();
        // A request sent twice, or not at all, fails here, and the fatal check keeps back() from
        // being read on an empty list.
        ASSERT_EQ(requests.size(), before + 1);
        const SoapTestServer::Request& r = requests.back();
        EXPECT_EQ(r.httpMethod, "POST");
        EXPECT_EQ(r.path, "/MahjongService.asmx");
        // The comparison is byte for byte, so line breaks, element order and escaping are all part
        // of the expectation.
        EXPECT_EQ(r.body, kEnvelopeHead + c.body);
        EXPECT_EQ(r.header("Content-Type"), "text/xml; charset=utf-8");
        // The length counts bytes, not characters. The display name in the BindShare row is 16
        // characters once escaped but 20 bytes, because its two Chinese characters take three
        // bytes each in UTF-8.
        EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
        // An HTTP library can add this header itself, so a second one set by hand would show up as
        // a count of 2.
        EXPECT_EQ(r.headerCount("Content-Length"), 1u);
        // The action is the namespace directly followed by the method, with no separator added, so
        // the namespace has to bring its own final slash.
        EXPECT_EQ(r.header("SOAPAction"), std::string("http://tempuri.org/") + c.method);
    }
}

TEST_F(EnvelopeTest, TheSecondDeviceRegistrationSendsIsRegZero) {
    // The flag starts out false, so its name should not be read as "this is the first time": it
    // becomes true once a registration has been sent.
    EXPECT_FALSE(eng::UserDefault::getInstance()->getBoolForKey(webnames::kIsRegFirst));
    ws()->requestSendUserPhoneInfo("p", "v", "m");
    // Sent before the first one has settled. Were the flag set on completion, both requests would
    // carry IsReg 1 and the count below would be 2.
    ws()->requestSendUserPhoneInfo("p", "v", "m");
    ASSERT_TRUE(settle());
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 2u);
    int firsts = 0;
    // Each comparison adds 0 or 1. Counting avoids relying on the order in which the two requests
    // reach the server.
    for (const auto& r : requests) firsts += r.body.find("<IsReg>1</IsReg>") != std::string::npos;
    EXPECT_EQ(firsts, 1);
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey(webnames::kIsRegFirst));
    // Also after a restart of the program.
    eng::UserDefault::destroyInstance();
    // Dropping both singletons leaves the settings file as the source of the flag, as after a real
    // start.
    LB_WebService::destroyInstance();
    ws()->requestSendUserPhoneInfo("p", "v", "m");
    ASSERT_TRUE(settle());
    EXPECT_NE(server_.requests().back().body.find("<IsReg>0</IsReg>"), std::string::npos);
}

TEST_F(EnvelopeTest, EscapedValuesArriveAsTheSameCharacters) {
    // The value already contains an entity. It must be escaped once more, so that the service
    // reads back the five characters typed and not a lone ampersand.
    const std::string code = "a<b&c>d\"e'f &amp; 中文";
    ws()->requestWechatLogin(code, false);
    ASSERT_TRUE(settle());
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    // The two kinds of quotes stay as they are, because XML requires their escaping only inside
    // attribute values.
    EXPECT_NE(requests[0].body.find("<code>a&lt;b&amp;c&gt;d\"e'f &amp;amp; 中文</code>"), std::string::npos);
    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse(requests[0].body.c_str()), tinyxml2::XML_SUCCESS);
    // The parser does not resolve namespaces, so the prefix is part of the element name and has to
    // be written out.
    const tinyxml2::XMLElement* e = doc.RootElement()
                                        ->FirstChildElement("soap:Body")
                                        ->FirstChildElement("UserLoginWithWX")
                                        ->FirstChildElement("code");
    ASSERT_NE(e, nullptr);
    // Parsing must undo the escaping exactly, which proves the round trip and not just the
    // expected spelling.
    EXPECT_EQ(std::string(e->GetText()), code);
}

// Replaces the settings after the fixture has filled them, so values built into the client would
// be noticed. The password has characters that need escaping, since the header block must treat
// its values like the body does.
TEST_F(EnvelopeTest, TheHeaderCredentialsAndNamespaceComeFromTheSettings) {
    platform::KitSettings::getInstance()->set(webnames::kServiceUserSetting, "otheruser1");
    platform::KitSettings::getInstance()->set(webnames::kServicePasswordSetting, "Pa55word<&>xyz!");
    setServiceUrl(server_.url(), "urn:mj-test/");
    ws()->requestGetBindMode();
    ASSERT_TRUE(settle());
    const auto r = server_.requests().at(0);
    EXPECT_NE(r.body.find("<CustomSOAPHeader xmlns=\"urn:mj-test/\">\n<name>otheruser1</name>\n"
                          "<password>Pa55word&lt;&amp;&gt;xyz!</password>\n</CustomSOAPHeader>"),
              std::string::npos);
    EXPECT_NE(r.body.find("<GetBindMode xmlns=\"urn:mj-test/\">"), std::string::npos);
    // The new namespace has to reach the header block, the method element and this HTTP header
    // alike.
    EXPECT_EQ(r.header("SOAPAction"), "urn:mj-test/GetBindMode");
}

TEST_F(EnvelopeTest, TheShippedKitSettingsCarryTheDevelopmentCredentials) {
    // The fixture may have put its own values into the instance, so it is dropped and the settings
    // are read again with no extra search paths.
    platform::KitSettings::destroyInstance();
    eng::FileUtils::getInstance()->setSearchPaths({});
    ASSERT_TRUE(platform::KitSettings::getInstance()->reload());
    // The block ends without a line break; the message builder adds the one that separates it from
    // the body.
    EXPECT_EQ(ws()->getSoapHead(),
              "<soap:Header>\n<CustomSOAPHeader xmlns=\"http://tempuri.org/\">\n<name>mjcoreuser</name>\n"
              "<password>LocalDevPass!42</password>\n</CustomSOAPHeader>\n</soap:Header>");
}

TEST_F(EnvelopeTest, NeitherTheEnvelopeNorTheCredentialsAreLogged) {
    const std::string log = captureLog();
    // The two requests both carry the user's password in their bodies, and the log is captured
    // before they are sent.
    ws()->requestUserInfo();
    ws()->requestReplay("G7", "123456", "3");
    ASSERT_TRUE(settle());
    const std::string text = readFile(log);
    // Proves that the log was active and recorded the request, without which the searches below
    // would pass on an empty file.
    EXPECT_NE(text.find("requestUserInfo completed"), std::string::npos);
    // The last entry is the start of an envelope, so logging any whole request would be caught
    // even if it held none of the other texts.
    for (const char* secret : {kTestPassword, kTestUser, "s3cret", "<soap:Envelope xmlns:xsi"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST_F(EnvelopeTest, UserInfoIsNotSentWithoutAUserOrPassword) {
    // Each half is tested alone: first a missing id with a password, then an id with an empty
    // password. Either is enough to hold the request back.
    signIn(0, "s3cret");
    ws()->requestUserInfo();
    signIn(1001, "");
    ws()->requestUserInfo();
    ASSERT_TRUE(settle());
    EXPECT_TRUE(server_.requests().empty());
    // The request normally raises the overlay. When nothing is sent no completion would come to
    // remove it, so it must not appear.
    EXPECT_EQ(overlay(), nullptr);
}

// Calls the builder functions directly, without server or fixture, and so pins down where each
// block ends: the parameter block closes with a line break when it is not empty, while the header
// and body blocks do not.
TEST(EnvelopeBlocks, TheBlocksAreExact) {
    using P = LB_WebServiceHelp::ParamList;
    // The parameters are a list of maps with one pair each. That keeps the order of the calls, b
    // before a, where a single map would sort them. The second value also needs escaping.
    const P params = {LB_WebService::generateParamDic("b", "2"), LB_WebService::generateParamDic("a", "1<")};
    EXPECT_EQ(LB_WebServiceHelp::wrapParam(params), "<b>2</b>\n<a>1&lt;</a>\n");
    EXPECT_EQ(LB_WebServiceHelp::wrapParam({}), "");
    EXPECT_EQ(
        LB_WebServiceHelp::customSoapHead(params, "urn:x"),
        "<soap:Header>\n<CustomSOAPHeader xmlns=\"urn:x\">\n<b>2</b>\n<a>1&lt;</a>\n</CustomSOAPHeader>\n"
        "</soap:Header>");
    EXPECT_EQ(LB_WebServiceHelp::soapBody(params, "M", "urn:x"),
              "<soap:Body>\n<M xmlns=\"urn:x\">\n<b>2</b>\n<a>1&lt;</a>\n</M>\n</soap:Body>");
    // The head is inserted as it is given, followed by a line break, so a placeholder text is
    // enough. Without parameters the method element is still written, opened and closed on
    // separate lines.
    EXPECT_EQ(
        LB_WebServiceHelp::soapMessage("HEAD", {}, "M", "urn:x"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<soap:Envelope "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">\nHEAD\n<soap:Body>\n<M xmlns=\"urn:x\">\n"
        "</M>\n</soap:Body>\n</soap:Envelope>");
    // One map with several pairs is written in ascending key order.
    EXPECT_EQ(LB_WebServiceHelp::wrapParam({{{"z", "1"}, {"m", "2"}}}), "<m>2</m>\n<z>1</z>\n");
    const auto dic = LB_WebService::generateParamDic("k", "v");
    EXPECT_EQ(dic.size(), 1u);
}

// An empty namespace argument means "use the one from the configuration", and the fallback has to
// work in all three builders.
TEST(EnvelopeBlocks, AnEmptyNamespaceTakesTheConfiguredOne) {
    LB_GameCfg::getInstance()->readCfgText("<c><DefaultNamespace>urn:cfg/</DefaultNamespace></c>");
    EXPECT_EQ(LB_WebServiceHelp::soapBody({}, "M", ""),
              "<soap:Body>\n<M xmlns=\"urn:cfg/\">\n</M>\n</soap:Body>");
    EXPECT_NE(LB_WebServiceHelp::customSoapHead({}, "").find("xmlns=\"urn:cfg/\""), std::string::npos);
    EXPECT_NE(LB_WebServiceHelp::soapMessage("", {}, "M", "").find("<M xmlns=\"urn:cfg/\">"),
              std::string::npos);
    // This test has no fixture to clean up after it, so the configured namespace must be removed
    // here or it would carry over into later tests.
    LB_GameCfg::destroyInstance();
}

TEST(EnvelopeBlocks, EveryOperationOfTheTableHasAnExpectedEnvelope) {
    // The wire table and the expectations above cover the same methods.
    std::set<std::string> tested;
    // Using a set merges the two share rows, so the 19 rows give 18 methods to compare.
    for (const EnvelopeCase& c : kCases) tested.insert(c.method);
    std::set<std::string> table;
    for (const webwire::Operation* op : webwire::kAllOperations) table.insert(std::string(op->method));
    // Works in both directions: an operation added to the wire table without a row fails, and so
    // does a row for a method the table lacks.
    EXPECT_EQ(tested, table);
    // The lookup must return the very entry of the table, as pointers are compared, and null for a
    // name that is not in it.
    for (const webwire::Operation* op : webwire::kAllOperations)
        EXPECT_EQ(webwire::findOperation(op->method), op);
    EXPECT_EQ(webwire::findOperation("NoSuchMethod"), nullptr);
}

// The login code is repeated text of 20000 bytes, far above the other requests, so a fixed buffer
// or a partial write on the way would cut it.
TEST_F(EnvelopeTest, ALargeEnvelopeArrivesWhole) {
    const std::string code(20000, 'x');
    ws()->requestWechatLogin(code, false);
    ASSERT_TRUE(settle());
    const auto requests = server_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("<code>" + code + "</code>"), std::string::npos);
    // The announced length must match what arrived, or the receiver would stop early or wait for
    // more.
    EXPECT_EQ(requests[0].header("Content-Length"), std::to_string(requests[0].body.size()));
}
