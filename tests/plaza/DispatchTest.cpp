// The plaza dispatcher: what each answer does to the user, the lists, the session and the
// connection. Packets go straight to the dispatcher of a conversation with a loopback peer, so
// that a disconnect shows as the peer seeing the end of the stream.

#include <gtest/gtest.h>

#include "app/startup/MWCallBack.h"
#include "plaza/records/GameServerInfo.h"
#include "plaza/records/GameServerKind.h"
#include "session/BQT_AppData.h"
#include "session/WeChatBQT_GameControl.h"
#include "tests/plaza/PlazaFixture.h"

using namespace plazatest;

namespace {

// Builds a server record whose other values follow from the id, so a test can predict them: id 1
// gives port 7601 and the name 房间1. The limit of 400 is what getMaxUserCount must return.
w::GameServerRecord serverRecord(uint16_t id, uint16_t kind, const std::string& host, uint32_t online = 0) {
    w::GameServerRecord r;
    r.serverId = id;
    r.kindId = kind;
    r.port = static_cast<uint16_t>(7600 + id);
    r.onlineCount = online;
    r.values[w::kUserLimitValue] = 400;
    room::wire::setText(r.domain, host);
    // Names travel as GBK, while the tests compare the UTF-8 text that the client makes of them.
    room::wire::setText(r.name, gbk("房间" + std::to_string(id)));
    return r;
}

w::GameKindRecord kindRecord(uint16_t kind, const std::string& name) {
    w::GameKindRecord k;
    k.kindId = kind;
    room::wire::setText(k.name, gbk(name));
    return k;
}

}  // namespace

class PlazaDispatch : public PlazaTest {
  protected:
    // Opens a real loopback conversation, so that a disconnect can be seen from the peer's side. A
    // fatal failure here makes the test framework skip the test body, so tests may use peer and
    // response without checking them.
    void SetUp() override {
        PlazaTest::SetUp();
        openPlaza(listener.port());
        peer = listener.accept();
        ASSERT_TRUE(peer);
        response = LB_PlazaClientRequest::getInstance()->getResponse();
    }
    // Bypasses the socket and the pump: the result is the dispatcher's own answer, false for a
    // main command it does not know. Nothing here acts on that answer, so a close seen by the peer
    // was made by the handler itself.
    bool deliver(uint16_t m, uint16_t s, const Bytes& body = {}) {
        Bytes copy(body);  // exact size: a read past the end shows under ASan
        return response->OnEventTCPSocketReadWithCommand(
            _CMD_Command{m, s}, copy.empty() ? nullptr : copy.data(), static_cast<uint16_t>(copy.size()));
    }
    // Whether the client closed its end (the peer reads the end of the stream).
    bool clientClosed(double realSeconds = 2.0) {
        // poll() turns false at the end of the stream. The limit counts real seconds, because
        // socket traffic does not follow the test clock.
        return waitFrozen([&] { return !peer->poll(); }, realSeconds);
    }
    // For a close that must not happen: it would be there at once.
    bool stillOpen() { return !clientClosed(0.3); }
    // Keeps the array's order, so a test can tell a record replaced in place from one removed and
    // added again.
    std::vector<uint16_t> serverIds() const {
        std::vector<uint16_t> ids;
        for (eng::Ref* r : response->getServerInfo()->items())
            ids.push_back(static_cast<GameServerInfo*>(r)->serverId);
        return ids;
    }

    nettest::RawListener listener;
    std::unique_ptr<nettest::RawPeer> peer;
    // Borrowed from the request singleton; the fixture does not own it.
    LB_PlazaClientResponse* response = nullptr;
};

TEST_F(PlazaDispatch, GuestLogonSuccessFillsTheUser) {
    w::LogonSuccess s;
    s.userId = 5001;
    s.gameId = 700001;
    s.faceId = 3;
    s.memberLevel = 2;
    // A negative amount shows that gold is read as a signed number.
    s.gold = -5;
    s.insureGold = 40;
    s.shell = 7;
    room::wire::setText(s.password, "0123456789abcdef0123456789abcdef");
    room::wire::setText(s.nickname, gbk("游客5001"));
    s.siteId = "9";
    const Bytes body = w::encode(s);
    // One byte short of the minimum. The answer is still true: a bad body under a known command is
    // ignored, not treated as an unknown command.
    EXPECT_TRUE(deliver(1, 100, Bytes(body.begin(), body.begin() + 92)));
    EXPECT_TRUE(posted.empty()) << "a body shorter than 93 bytes changes nothing";

    EXPECT_TRUE(deliver(1, 100, body));
    LB_User* u = LB_User::getInstance();
    EXPECT_EQ(u->getUserID(), 5001u);
    EXPECT_EQ(u->getGameId(), 700001u);
    EXPECT_EQ(u->getFaceId(), 3);
    EXPECT_EQ(u->getMemeberLv(), 2);
    EXPECT_EQ(u->getGameGold(), -5);
    EXPECT_EQ(u->getInsureGold(), 40);
    EXPECT_EQ(u->getGameShell(), 7);
    EXPECT_EQ(u->getPassword(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(u->getAccountName(), "游客5001");
    EXPECT_EQ(u->getSiteID(), "9");
    // This logon marks the user as a guest, though no field set above says so.
    EXPECT_EQ(u->getVisitor(), 1);
    EXPECT_EQ(u->getChairId(), 0xFFFF);
    EXPECT_EQ(u->getTableId(), 0xFFFF);
    EXPECT_EQ(BQT_AppData::getInstance()->gameKind, 106);
    // Comparing the whole list also proves that the short body and the good one together posted a
    // single event.
    EXPECT_EQ(posted, (std::vector<Posted>{{"EVENT_SERVER_SUCCESS", "LB_User"}}));
}

TEST_F(PlazaDispatch, WeChatLogonSuccessTakesTheStoredSecret) {
    // The answer set up below carries no password, so the user's password has to come from the
    // secure store, and it must be there before the answer arrives.
    eng::SecureStore::getInstance()->setString("WECHAT_LOGIN_PASSWORD", "login-secret");
    // Set beforehand so that the check below can see it cleared; it is a different flag from
    // getIsWeChatLogin, which ends up true.
    LB_User::getInstance()->setisWeiLogin(true);
    w::WeChatLogonSuccess s;
    s.userId = 42;
    s.gameId = 600042;
    s.gender = 2;
    s.roomCards = 11;
    room::wire::setText(s.nickname, gbk("微信用户"));
    EXPECT_TRUE(deliver(1, 110, w::encode(s)));
    LB_User* u = LB_User::getInstance();
    EXPECT_EQ(u->getUserID(), 42u);
    EXPECT_EQ(u->getGender(), 2);
    EXPECT_EQ(u->getRoomCardCount(), 11);
    EXPECT_EQ(u->getAccountName(), "微信用户");
    EXPECT_EQ(u->getPassword(), "login-secret");
    EXPECT_TRUE(u->getIsWeChatLogin());
    EXPECT_FALSE(u->getisWeiLogin());
    EXPECT_EQ(BQT_AppData::getInstance()->gameKind, 106);
    EXPECT_EQ(posted, (std::vector<Posted>{{"EVENT_SERVER_SUCCESS", "LB_User"}}));
}

// One logon failure body with the events it must post and whether the client must then close the
// connection.
struct FailureCase {
    const char* name;
    Bytes body;
    std::vector<Posted> posted;
    bool disconnects;
};
// The test framework finds this by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class PlazaLogonFailure : public PlazaDispatch, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PlazaLogonFailure, PostsTheTextAndDisconnects) {
    const FailureCase& c = GetParam();
    EXPECT_TRUE(deliver(1, 101, c.body));
    EXPECT_EQ(posted, c.posted);
    // A case that disconnects waits up to two seconds for the close. The other reads !stillOpen(),
    // which is false when no close comes within 0.3 seconds, and so matches disconnects == false.
    EXPECT_EQ(c.disconnects ? clientClosed() : !stillOpen(), c.disconnects);
}

// The body is a four-byte little-endian code followed by text. Under four bytes nothing happens
// and the connection stays; with the code alone it closes without an event. With text, code 100
// posts "wechat" and the other codes tried, 0 and 1, post "auto". In NoTerminator the final c
// gives way to the terminator, which leaves "ab".
INSTANTIATE_TEST_SUITE_P(
    Bodies, PlazaLogonFailure,
    ::testing::Values(FailureCase{"ShorterThanFour", {100, 0, 0}, {}, false},
                      FailureCase{"BareCode", {100, 0, 0, 0}, {}, true},
                      FailureCase{"WeChatCode",
                                  w::encode(w::LogonFailure{100, gbk("登录失败")}),
                                  {{"EVENT_SERVER_ERROR", "登录失败"}, {"request_login_fail", "wechat"}},
                                  true},
                      FailureCase{"OtherCode",
                                  w::encode(w::LogonFailure{0, gbk("帐号或密码错误")}),
                                  {{"EVENT_SERVER_ERROR", "帐号或密码错误"}, {"request_login_fail", "auto"}},
                                  true},
                      // The last byte is taken as the terminator, whatever it is.
                      FailureCase{"NoTerminator",
                                  {1, 0, 0, 0, 'a', 'b', 'c'},
                                  {{"EVENT_SERVER_ERROR", "ab"}, {"request_login_fail", "auto"}},
                                  true}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

TEST_F(PlazaDispatch, SwitchesAndNotices) {
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    // Cleared first, so that only the 116 answer can explain the true value below.
    gc->secondServerSwitch = false;
    EXPECT_TRUE(deliver(1, 106));
    EXPECT_TRUE(eng::UserDefault::getInstance()->getBoolForKey("LOBBY_IS_HIDE_Pay"));
    EXPECT_TRUE(deliver(1, 116));
    EXPECT_TRUE(gc->secondServerSwitch);
    // Voice is still off after 116 and comes on with 117, so the two switches are separate.
    EXPECT_FALSE(gc->voicePermission);
    EXPECT_TRUE(deliver(1, 117));
    EXPECT_TRUE(gc->voicePermission);
    // The number ends at the first zero byte, so the trailing x must not reach the event: "139".
    EXPECT_TRUE(deliver(1, 107, {'1', '3', '9', 0, 'x'}));
    EXPECT_TRUE(LB_User::getInstance()->getIsPhoneVerification());
    EXPECT_TRUE(deliver(1, 109));
    EXPECT_TRUE(deliver(1, 111));
    EXPECT_TRUE(deliver(4, 109));
    // Under main command 1 an unknown sub command is accepted and posts nothing, unlike an unknown
    // main command.
    for (uint16_t sub : {0, 99, 103, 118, 300}) EXPECT_TRUE(deliver(1, sub)) << sub;
    EXPECT_TRUE(deliver(3, 1, {1, 2, 3})) << "system messages are taken and ignored";
    // The switches 106, 116 and 117 post nothing. The anti-addiction event appears twice because
    // 109 raises it under main command 1 and under 4.
    EXPECT_EQ(posted, (std::vector<Posted>{{"LB_EVENT_GET_PHONE_NUM", "139"},
                                           {"LB_DISPLAY_ANTI_ADDICTION", ""},
                                           {"WECHAT_LOGIN_FAIL", ""},
                                           {"LB_DISPLAY_ANTI_ADDICTION", ""}}));
    // False only tells the caller to drop the connection; since the test is the caller here, the
    // conversation stays open.
    for (uint16_t main : {0, 5, 100, 0xFFFF}) EXPECT_FALSE(deliver(main, 1)) << main;
    EXPECT_TRUE(stillOpen()) << "none of these closes the conversation";
}

// One record per server id: a later record takes the earlier one's place.
TEST_F(PlazaDispatch, ServerListsMergeByServerId) {
    w::GameServerList first{{serverRecord(1, 106, "a"), serverRecord(2, 106, "b")}};
    // Server 1 comes again with a new host and 9 players online, after the new server 3, so both
    // replacing and appending are tried in one message.
    w::GameServerList second{{serverRecord(3, 106, "c"), serverRecord(1, 106, "a2", 9)}};
    EXPECT_TRUE(deliver(2, 103, w::encode(first)));
    EXPECT_TRUE(deliver(2, 103, w::encode(second)));
    Bytes odd = w::encode(first);
    // Two records and one byte make 417 bytes. The body still holds the old server 1, so reading
    // it would bring back host "a" and fail the check below.
    odd.push_back(0);
    EXPECT_TRUE(deliver(2, 103, odd)) << "not a multiple of 208: ignored";
    EXPECT_EQ(serverIds(), (std::vector<uint16_t>{1, 2, 3}));
    // Index 0 is still server 1: the newer record took over the old position instead of going to
    // the end.
    auto* s1 = static_cast<GameServerInfo*>(response->getServerInfo()->at(0));
    EXPECT_EQ(s1->domain, "a2");
    EXPECT_EQ(s1->getOnlineCount(), 9u);
    EXPECT_EQ(s1->serverName, "房间1");
    EXPECT_EQ(s1->port, 7601);
    EXPECT_EQ(s1->getMaxUserCount(), 400u);
}

// Each kinds message replaces the array; within one message a repeated id keeps one entry.
TEST_F(PlazaDispatch, KindsReplaceTheWholeArray) {
    EXPECT_TRUE(deliver(2, 101, w::encode(w::GameKindList{{kindRecord(106, "私人房"), kindRecord(7, "x")}})));
    EXPECT_EQ(response->getServerKinds()->size(), 2u);
    // Kinds 106 and 7 from the first message are gone, and of the two entries with id 8 the later
    // one, "b", is kept.
    EXPECT_TRUE(deliver(2, 101, w::encode(w::GameKindList{{kindRecord(8, "a"), kindRecord(8, "b")}})));
    ASSERT_EQ(response->getServerKinds()->size(), 1u);
    auto* k = static_cast<GameServerKind*>(response->getServerKinds()->at(0));
    EXPECT_EQ(k->kindId, 8);
    EXPECT_EQ(k->kindName, "b");
    // One byte short of a record. The size has to be checked before the old array is dropped, or
    // the list would end up empty.
    EXPECT_TRUE(deliver(2, 101, Bytes(83, 1)));
    EXPECT_EQ(response->getServerKinds()->size(), 1u) << "not a multiple of 84: ignored";
}

TEST_F(PlazaDispatch, ListEndHandsTheListsToTheUserAndCloses) {
    EXPECT_TRUE(deliver(2, 103, w::encode(w::GameServerList{{serverRecord(1, 106, "127.0.0.1")}})));
    EXPECT_TRUE(deliver(2, 104));
    EXPECT_EQ(LB_User::getInstance()->getRoomListDic(), response->getDictionary());
    EXPECT_EQ(posted, (std::vector<Posted>{{"LB_EVENT_LIST_FINISH", ""}}));
    EXPECT_TRUE(clientClosed());
    // Well past the two seconds within which a lost connection is otherwise reported.
    clock().advance(5.0);
    EXPECT_EQ(posted.size(), 1u) << "a close the client asked for is never reported";
}

TEST_F(PlazaDispatch, VerificationResultsComeInWholeBlocks) {
    // The block is 128 bytes: 100 is too short and 129 is one too many. Both are accepted without
    // an event or a disconnect.
    EXPECT_TRUE(deliver(4, 117, Bytes(100, 'x')));
    EXPECT_TRUE(deliver(4, 118, Bytes(129, 0)));
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(stillOpen());
    // Set first, so that the clearing done by the 118 answer can be seen.
    LB_User::getInstance()->setIsPhoneVerification(true);
    EXPECT_TRUE(deliver(4, 118, Bytes(128, 0)));
    EXPECT_FALSE(LB_User::getInstance()->getIsPhoneVerification());
    // 118 reports success through the list-finish event with "true", while 117 carries the reason
    // for a failure as GBK text.
    EXPECT_TRUE(deliver(4, 117, w::encode(w::VerificationText{gbk("验证码错误")})));
    EXPECT_EQ(posted, (std::vector<Posted>{{"LB_EVENT_LIST_FINISH", "true"},
                                           {"LB_EVENT_VERIFICATION_FAIL", "验证码错误"}}));
    // Checked after both answers, so it does not tell which of them closed the connection.
    EXPECT_TRUE(clientClosed());
}

// A player who still holds a seat goes back to his room through the game control; on the first
// sign-in of a run the control learns the kind-106 servers from this conversation.
TEST_F(PlazaDispatch, ReturnToRoomRejoinsThroughTheGameControl) {
    std::vector<std::pair<uint16_t, int>> opened;
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    // Replaces the opening of the scene with a recorder. It captures a local by reference, so it
    // may run only while this test body does.
    gc->setSceneLoaderOpener([&](GameServerInfo* s, int mode) { opened.push_back({s->serverId, mode}); });
    EXPECT_TRUE(
        deliver(2, 103, w::encode(w::GameServerList{{serverRecord(1, 7, "x"), serverRecord(2, 106, "y")}})));

    EXPECT_TRUE(deliver(1, 112));
    // Of the two servers only number 2 is of kind 106, so it alone reaches the control.
    ASSERT_EQ(gc->getServerList().size(), 1u);
    EXPECT_EQ(gc->getServerList()[0]->serverId, 2);
    // Server 2 is opened once, with mode 6.
    EXPECT_EQ(opened, (std::vector<std::pair<uint16_t, int>>{{2, 6}}));
    BQT_AppData* app = BQT_AppData::getInstance();
    EXPECT_EQ(app->gameKind, 106);
    EXPECT_EQ(app->privateRoom, 1);
    EXPECT_EQ(app->reconnect, 1) << "the room connection logs on directly";
    EXPECT_TRUE(dialogs.alerts.empty());
}

TEST_F(PlazaDispatch, ReturnToRoomWithoutServersOrWithALinkPending) {
    std::vector<int> opened;
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    gc->setSceneLoaderOpener([&](GameServerInfo*, int mode) { opened.push_back(mode); });
    // The only server is of kind 7, so the control finds none to return to and shows the alert
    // instead of opening a scene.
    EXPECT_TRUE(deliver(2, 103, w::encode(w::GameServerList{{serverRecord(1, 7, "x")}})));
    EXPECT_TRUE(deliver(1, 112));
    EXPECT_EQ(dialogs.alertTexts(), std::vector<std::string>{"房间暂未开启，请稍后再试"});
    EXPECT_TRUE(opened.empty());

    // Stores a room link that is still waiting to be handled. The same answer then neither opens a
    // scene nor adds an alert: the one counted below is from the first try.
    MWCallBack::getInstance()->SetCallBack("123456");
    EXPECT_TRUE(deliver(1, 112));
    EXPECT_EQ(dialogs.alerts.size(), 1u) << "a pending room link wins";
    EXPECT_TRUE(opened.empty());
}
