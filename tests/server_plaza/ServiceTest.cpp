// The plaza service's logic: what each logon is answered with and in which order, the refusals,
// the guest accounts, and the limits on bad or greedy clients.

#include <gtest/gtest.h>

#include "room/wire/WireText.h"
#include "tests/server_plaza/ServiceFixture.h"

using namespace server::plaza;
using namespace server::plaza::test;

namespace {
using Cmds = std::vector<std::pair<std::uint16_t, std::uint16_t>>;
// Must equal the secret the fixture stores for user 42, or the logons meant to succeed are
// rejected.
const std::string kSecret = "0123456789abcdef0123456789abcdef";
}  // namespace

// The whole answer to a WeChat logon, in the order the client needs it.
TEST_F(ServiceTest, WeChatLogonIsAnsweredWithTheUserSwitchesKindsServersAndListEnd) {
    // The voice switch yields 1/117 and the pay switch 1/106. They are given as "1" and "true"
    // because both spellings count as on.
    store.settings[kVoiceSetting] = "1";
    store.settings[kPaySetting] = "true";
    const ConnId c = open();
    wechat(c, 42, kSecret);
    EXPECT_EQ(commands(c), (Cmds{{1, 110}, {1, 106}, {1, 117}, {2, 101}, {2, 103}, {2, 104}}));
    const auto sent = to(c);

    w::WeChatLogonSuccess ok;
    ASSERT_TRUE(w::decode(sent[0].body, ok));
    EXPECT_EQ(ok.userId, 42u);
    EXPECT_EQ(ok.gameId, 600042u);
    EXPECT_EQ(ok.gender, 2);
    EXPECT_EQ(ok.roomCards, 9);
    EXPECT_EQ(::room::wire::gbkToUtf8(::room::wire::getText(ok.nickname)), "微信用户");

    w::GameKindList kinds;
    ASSERT_TRUE(w::decode(sent[3].body, kinds));
    ASSERT_EQ(kinds.kinds.size(), 1u);
    EXPECT_EQ(kinds.kinds[0].kindId, 106);
    // The sum over the kind's two servers, 12 + 3.
    EXPECT_EQ(kinds.kinds[0].onlineCount, 15u);
    EXPECT_EQ(kinds.kinds[0].serverCount, 2u);

    w::GameServerList servers;
    ASSERT_TRUE(w::decode(sent[4].body, servers));
    ASSERT_EQ(servers.servers.size(), 2u);
    const w::GameServerRecord& s1 = servers.servers[0];
    EXPECT_EQ(s1.serverId, 1);
    EXPECT_EQ(s1.kindId, 106);
    EXPECT_EQ(s1.port, 7610);
    EXPECT_EQ(s1.serverAddr, w::addressOfIPv4("127.0.0.1"));
    EXPECT_EQ(::room::wire::getText(s1.domain), "127.0.0.1");
    EXPECT_EQ(s1.onlineCount, 12u);
    EXPECT_EQ(s1.values[w::kUserLimitValue], 1000u);
    EXPECT_EQ(::room::wire::gbkToUtf8(::room::wire::getText(s1.name)), "一号房间");
    EXPECT_EQ(servers.servers[1].serverAddr, 0u) << "a host name has no numeric address";

    EXPECT_FALSE(closed(c)) << "the client closes on the list end";
    // Checks both sides of the limit: 9999 ms after the answer the connection stays open, at 10000
    // ms the tick closes it.
    now += 9999;
    service->tick();
    EXPECT_FALSE(closed(c));
    now += 1;
    service->tick();
    EXPECT_TRUE(closed(c)) << "unless it lingers";
}

TEST_F(ServiceTest, ASeatedUserIsSentBackBeforeTheListEnd) {
    // Adds 1/112 after the servers and before 2/104. The client closes on 2/104, so anything sent
    // later could be lost.
    store.seated.insert(42);
    const ConnId c = open();
    wechat(c, 42, kSecret);
    EXPECT_EQ(commands(c), (Cmds{{1, 110}, {2, 101}, {2, 103}, {1, 112}, {2, 104}}));
}

TEST_F(ServiceTest, MoreServersThanOnePacketHoldsGoInSeveralMessages) {
    // Replaces the fixture's two servers, so the total counts just the 45 added here.
    store.servers.clear();
    for (std::uint16_t id = 1; id <= 45; ++id)
        store.servers.push_back(store::GameServerRecord{id, 106, id, "s", "127.0.0.1", 7600, 0, 0});
    const ConnId c = open();
    wechat(c, 42, kSecret);
    size_t total = 0, messages = 0;
    for (const Sent& s : to(c))
        if (s.is(2, 103)) {
            w::GameServerList l;
            ASSERT_TRUE(w::decode(s.body, l));
            total += l.servers.size();
            ++messages;
        }
    EXPECT_EQ(total, 45u);
    // Together with the total this shows the list was split without dropping or repeating entries
    // in the sum; a single message cannot hold 45.
    EXPECT_EQ(messages, 2u);
}

// A secret the store does not take asks the client for a new WeChat authorisation, then closes
// the conversation quietly (logon finished).
TEST_F(ServiceTest, RejectedSecrets) {
    struct Case {
        std::uint32_t user;
        std::string secret;
    };
    // A wrong secret for a known user and a good secret under another user id get the same answer,
    // so the reply does not tell which part was wrong.
    for (const Case& k :
         {Case{42, "ffffffffffffffffffffffffffffffff"}, Case{43, kSecret}, Case{0, kSecret}, Case{42, ""}}) {
        const ConnId c = open();
        wechat(c, k.user, k.secret);
        EXPECT_EQ(commands(c), (Cmds{{1, 111}, {1, 102}})) << k.user << " " << k.secret;
    }
}

TEST_F(ServiceTest, AFailingStoreAsksToTryAgain) {
    // Failure of the store is kept apart from a rejected secret: there is no 1/111, so the client
    // is not sent off for a new authorisation. The text is the same on both paths, but the code is
    // 100 for WeChat and 0 for a guest.
    store.failing = true;
    const ConnId a = open(), b = open();
    wechat(a, 42, kSecret);
    guest(b, "游客1", kSecret);
    EXPECT_EQ(commands(a), (Cmds{{1, 101}}));
    EXPECT_EQ(refusal(a), (std::pair<std::uint32_t, std::string>{100, "登录失败，请稍后再试"}));
    EXPECT_EQ(refusal(b), (std::pair<std::uint32_t, std::string>{0, "登录失败，请稍后再试"}));
}

// A new guest gets an account and a password (32 hex digits) his client keeps and proves at the
// next logon; the room server accepts the same password.
TEST_F(ServiceTest, GuestRegistrationThenLogon) {
    const ConnId c = open();
    // The body must be the single byte 1; BadInputDropsTheConnection shows that a 0 there ends the
    // connection.
    request(c, 1, 5, {1});
    ASSERT_EQ(commands(c), (Cmds{{1, 100}, {2, 101}, {2, 103}, {2, 104}}));
    w::LogonSuccess ok;
    ASSERT_TRUE(w::decode(to(c)[0].body, ok));
    const std::string account = ::room::wire::gbkToUtf8(::room::wire::getText(ok.nickname));
    const std::string password = ::room::wire::getText(ok.password);
    EXPECT_EQ(account.rfind("游客", 0), 0u) << account;
    EXPECT_EQ(password.size(), 32u);
    ASSERT_EQ(store.guests.count(account), 1u);
    // The client sends the password back unchanged as its digest, so the stored value has to be
    // the very text it was given.
    EXPECT_EQ(store.guests[account].digest, password);
    EXPECT_EQ(ok.userId, store.guests[account].userId);

    const ConnId again = open();
    guest(again, account, password);
    ASSERT_EQ(commands(again), (Cmds{{1, 100}, {2, 101}, {2, 103}, {2, 104}}));
    w::LogonSuccess ok2;
    ASSERT_TRUE(w::decode(to(again)[0].body, ok2));
    EXPECT_EQ(ok2.userId, ok.userId);
    EXPECT_EQ(::room::wire::getText(ok2.password), password);

    struct Bad {
        std::string account, digest;
    };
    // Covers a wrong digest, an unknown account, and digests of the wrong length or with a letter
    // outside the hex digits. Malformed values are answered like wrong ones and do not count as a
    // protocol error.
    for (const Bad& b : {Bad{account, std::string(32, 'a')}, Bad{"游客0", password}, Bad{account, "short"},
                         Bad{account, std::string(32, 'G')}, Bad{"", password}}) {
        const ConnId x = open();
        guest(x, b.account, b.digest);
        EXPECT_EQ(refusal(x), (std::pair<std::uint32_t, std::string>{0, "帐号或密码错误，请重新登录"}))
            << b.account << " " << b.digest;
    }
}

TEST_F(ServiceTest, ATakenGuestNameIsRetriedWithAnotherNumber) {
    store.guests["游客10000007"] = MemoryPlazaGateway::Guest{1, kSecret};
    // The first two tries give the taken name 游客10000007, so the service has to ask a third time
    // and gets 8. The list must hold as many numbers as the service will ask for.
    std::vector<std::uint32_t> numbers = {7, 7, 8};
    PlazaOptions o;
    o.clockMs = [this] { return now; };
    // Refers to the local list, so registrations must happen inside this test body.
    o.newGuestNumber = [&] {
        const std::uint32_t n = numbers.front();
        numbers.erase(numbers.begin());
        return n;
    };
    // Options are handed over at construction, so the fixture's service is replaced, before any
    // connection has been opened on it.
    service = std::make_unique<PlazaService>(std::move(o), net, store);
    const ConnId c = open();
    request(c, 1, 5, {1});
    EXPECT_EQ(commands(c).front(), (std::pair<std::uint16_t, std::uint16_t>{1, 100}));
    EXPECT_EQ(store.guests.count("游客10000008"), 1u);
}

// Registrations are limited per peer address: a burst, then one a minute.
TEST_F(ServiceTest, GuestRegistrationsPerAddressAreLimited) {
    // Opens a new connection for each attempt, because a connection may make only one logon. True
    // means the first packet back was the success 1/100.
    auto registerFrom = [&](const std::string& peer) {
        const ConnId c = open(peer);
        request(c, 1, 5, {1});
        return to(c).front().is(1, 100);
    };
    // The ports differ on purpose: 4000 to 4004 still count as one address, and the five attempts
    // use up its burst.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(registerFrom("10.0.0.9:" + std::to_string(4000 + i))) << i;
    const ConnId refused = open("10.0.0.9:5000");
    request(refused, 1, 5, {1});
    EXPECT_EQ(refusal(refused).second, "注册过于频繁，请稍后再试");
    EXPECT_TRUE(registerFrom("10.0.0.10:4000")) << "another address is not affected";
    // One minute gives back a single registration, so the next attempt passes and the one right
    // after it is refused.
    now += 60000;
    EXPECT_TRUE(registerFrom("10.0.0.9:5001"));
    EXPECT_FALSE(registerFrom("10.0.0.9:5002"));
}

// Same fixture with guests switched off; SetUp still adds the clock to these options.
class NoGuestsTest : public ServiceTest {
    PlazaOptions options() override {
        PlazaOptions o;
        o.guests = false;
        return o;
    }
};

TEST_F(NoGuestsTest, GuestsAreRefused) {
    const ConnId a = open(), b = open();
    // Registration and guest logon are separate requests, and both have to be refused.
    request(a, 1, 5, {1});
    guest(b, "游客1", kSecret);
    EXPECT_EQ(refusal(a).second, "游客登录暂未开放");
    EXPECT_EQ(refusal(b).second, "游客登录暂未开放");
    // The refusal comes before an account is created.
    EXPECT_TRUE(store.guests.empty());
}

TEST_F(ServiceTest, PhoneVerificationIsNotOffered) {
    const ConnId c = open();
    // Sent on a fresh connection: the answer does not depend on a logon.
    request(c, 4, 1);
    ASSERT_EQ(commands(c), (Cmds{{4, 117}}));
    w::VerificationText t;
    ASSERT_TRUE(w::decode(to(c)[0].body, t));
    EXPECT_EQ(::room::wire::gbkToUtf8(t.text), "本服务器不支持手机验证");
    // The body is filled up to whole blocks of 128 bytes.
    EXPECT_EQ(to(c)[0].body.size() % 128, 0u);
}

// Input that breaks the protocol drops the connection without an answer.
TEST_F(ServiceTest, BadInputDropsTheConnection) {
    struct Case {
        const char* name;
        std::vector<Sent> packets;
    };
    // Encodes to 40 bytes. The cases below send 39 and 41, so a body one byte off in either
    // direction is refused.
    const Bytes logon = w::encode(w::makeWeChatLogon(42, kSecret));
    const std::vector<Case> cases = {
        {"UnknownMain", {Sent{0, 9, 1, {}}}},
        {"UnknownSub", {Sent{0, 1, 2, {}}}},
        {"ShortLogon", {Sent{0, 1, 6, Bytes(logon.begin(), logon.end() - 1)}}},
        {"LongLogon", {Sent{0, 1, 6, Bytes(41, 1)}}},
        {"KeepAliveWithABody", {Sent{0, 0, 1, {1}}}},
        {"RegisterWithoutItsValue", {Sent{0, 1, 5, {0}}}},
        {"SecondLogon", {Sent{0, 1, 6, logon}, Sent{0, 1, 6, logon}}},
        {"Flood", std::vector<Sent>(21, Sent{0, 0, 1, {}})},
    };
    for (const Case& k : cases) {
        const ConnId c = open();
        const size_t before = to(c).size();
        // The transport only notes a close, so the rest of a case's packets still reach the
        // service. Flood sends its 21 packets at one clock reading, where no allowance can grow
        // back.
        for (const Sent& p : k.packets) request(c, p.mainCmd, p.subCmd, p.body);
        EXPECT_TRUE(closed(c)) << k.name;
        // The first logon of this case is valid and gets its normal answer; only the second breaks
        // the protocol.
        if (std::string(k.name) != "SecondLogon") {
            EXPECT_EQ(to(c).size(), before) << k.name << ": dropped without an answer";
        }
    }
}

TEST_F(ServiceTest, ALogonMustComeInTime) {
    const ConnId c = open();
    // Five rounds of 5000 ms bring the connection to 25 seconds, with a keep-alive in each. The
    // sixth step reaches 30 seconds and closes it, so the time runs from the opening and not from
    // the last packet.
    for (int i = 0; i < 5; ++i) {
        now += 5000;
        request(c, 0, 1);
        service->tick();
    }
    EXPECT_FALSE(closed(c));
    now += 5000;
    service->tick();
    EXPECT_TRUE(closed(c)) << "keep-alives do not buy time for a logon";
    // The keep-alives are not answered, and the timeout closes without a message.
    EXPECT_TRUE(net.sent.empty());
}

// An answer from the store for a connection that is gone goes nowhere.
TEST_F(ServiceTest, AnAnswerAfterTheCloseIsDropped) {
    const ConnId c = open();
    // Goes around request(), which would run the store's work at once; here the answer must still
    // be queued when the connection closes. The encoded bytes are a temporary that lives only
    // until this call returns.
    service->onPacket(c, 1, 6, w::encode(w::makeWeChatLogon(42, kSecret)).data(), 40);
    service->onClose(c);
    // The late answer arrives now and must find no session to go to.
    store.runPending();
    EXPECT_TRUE(net.sent.empty());
    EXPECT_EQ(service->sessionCount(), 0u);
}
