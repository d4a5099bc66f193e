// The real client core against the real reference web service: every operation goes out through
// the engine's HTTP client to server/web on loopback (started in the process over a fresh
// store), and its answer comes back through the completion, the result extraction and the
// operation's handler as the notification the screens read.

#include <atomic>
#include <filesystem>

#include "WebFixture.h"
#include "account/AccountKeys.h"
#include "app/text/SundryText.h"
#include "server/store/Store.h"
#include "server/web/DevWeChat.h"
#include "server/web/WebServer.h"

namespace {

constexpr uint32_t kFirst = 2001;  // players 2001..2006, 2006 registers last
// Used both when SetUp creates the players and when a test signs one in, so the two agree without
// a table: 2001 has "pw-2001".
std::string passwordOf(uint32_t user) {
    return "pw-" + std::to_string(user);
}
// Counts from kFirst, so 2001 gets the first name and 2006 the sixth. The six players have
// different names, which lets a test tell by the name whose data came back.
std::string nicknameOf(uint32_t user) {
    static const char* const kNames[] = {"东风", "南风", "西风", "北风", "红中", "发财"};
    return kNames[(user - kFirst) % 6];
}

// Runs the server and the test on one store file and one clock. A test prepares data through
// openStore(), sends requests with call(), and can open the store again to see what the server
// wrote.
class RoundTripTest : public WebTest {
  protected:
    void SetUp() override {
        WebTest::SetUp();
        storePath_ = dir_ + "/web-store.sqlite";
        settings_.host = "127.0.0.1";
        // Port 0 lets the system pick a free port, so runs side by side do not collide. The real
        // address is known once the server has started, which is why serviceUrl() is read after
        // that.
        settings_.port = 0;
        settings_.storePath = storePath_;
        settings_.threads = 4;
        settings_.storeConnections = 2;
        // The lambda holds its own share of the clock, so the clock lives as long as any copy of
        // the settings. openStore() passes on the same function, which keeps the times of the test
        // and of the server in step.
        settings_.now = [clock = clock_] { return clock->load(); };
        // Players and texts are written before the server starts, so its first request already
        // finds them.
        auto db = openStore();
        ASSERT_TRUE(db);
        for (uint32_t id = kFirst; id < kFirst + 6; ++id) {
            store::UserRecord u;
            u.userId = id;
            u.gameId = 300000 + id;
            u.nickname = nicknameOf(id);
            u.roomCards = 5;
            ASSERT_EQ(db->createUser(u, passwordOf(id), 10), store::StoreResult::Ok);
        }
        ASSERT_EQ(db->setShareText({106, "game", "来打麻将", "三缺一", "http://img/g.png", "http://u/g"}),
                  store::StoreResult::Ok);
        // {name} and {code} are placeholders. The invitation test at the end of its run expects
        // the inviter's nickname and code in their place.
        ASSERT_EQ(
            db->setShareText({106, "bind", "{name}邀请你", "邀请码{code}", "http://img/b.png", "http://u/b"}),
            store::StoreResult::Ok);
        std::string error;
        server_ = server::web::WebServer::start(settings_, &error);
        // A fatal failure here skips the test body, but gtest still calls TearDown().
        ASSERT_TRUE(server_) << error;
        setServiceUrl(server_->serviceUrl());
    }
    void TearDown() override {
        // The client's kept-alive connections go first, so the server need not wait them out.
        eng::HttpClient::destroyInstance();
        // The server is null when SetUp() stopped before starting it.
        if (server_) server_->stop();
        server_.reset();
        WebTest::TearDown();
    }

    // Opens a further connection to the file the server uses and hands it to the caller. A failure
    // is recorded but does not stop the test, and the result is then null.
    std::unique_ptr<store::Store> openStore() {
        store::OpenOptions o;
        o.now = settings_.now;
        std::string error;
        auto db = store::Store::open(storePath_, o, &error);
        EXPECT_TRUE(db) << error;
        return db;
    }
    // Moves the time for the server and for open stores at once, without waiting. The clock is
    // atomic because the server's threads may read it meanwhile.
    void advance(int64_t seconds) { *clock_ += seconds; }

    // Runs a request to its completion; the last notification of `name` (null when none came).
    const Posted* call(const std::function<void()>& request, const std::string& name) {
        // Counting before the request keeps an earlier notification of the same name from passing
        // as this one's answer. Exactly one more must come. When none does, the result is null
        // even if an older one is recorded.
        const size_t before = recorder_->count(name);
        request();
        EXPECT_TRUE(settle());
        EXPECT_EQ(recorder_->count(name), before + 1) << name;
        return recorder_->count(name) > before ? last(name) : nullptr;
    }
    // Accepts the null that call() may return: the failure is recorded and a static empty map
    // stands in, so that the test does not read through a null pointer.
    const eng::ValueMap& mapOf(const Posted* p) {
        static const eng::ValueMap kEmpty;
        EXPECT_NE(p, nullptr);
        if (!p) return kEmpty;
        EXPECT_EQ(p->kind, Posted::Kind::Dictionary) << p->name;
        return p->map;
    }

    // A finished match of four with one round per score row (chair order), as the room server
    // stores it; its game number.
    std::string storeMatch(const std::array<uint32_t, 4>& players,
                           const std::vector<std::array<int, 4>>& rounds) {
        auto db = openStore();
        // Counted up before the room is created, since the lambda below builds the room number
        // from it: the first match gets 400001, the second 400002.
        ++matches_;
        // The number of rounds goes into the rule, so the match below, which plays each score row,
        // ends with all its hands played.
        const store::RoomRule rule{static_cast<uint16_t>(rounds.size()), 1, 0, 2, 3, 5};
        auto room = db->createRoom(players[0], 1, rule, 0, [this] { return 400000u + uint32_t(matches_); });
        EXPECT_EQ(room, store::StoreResult::Ok);
        store::MatchRecord m;
        m.roomId = room->roomId;
        m.roomNumber = room->number;
        // The room number and the room's id joined by a dash. Tests pass this text back as the
        // game number of their requests.
        m.gameNumber = std::to_string(room->number) + "-" + std::to_string(room->roomId);
        m.ownerId = players[0];
        m.rule = rule;
        // The empty braces start the counters at zero, which the running sum below relies on.
        for (size_t c = 0; c < 4; ++c) m.players[c] = {players[c], nicknameOf(players[c]), {}};
        // The match has to begin before its rounds are saved, because each round carries the
        // matchId given out here.
        m.matchId = db->beginMatch(m).value();
        int no = 0;
        for (const auto& scores : rounds) {
            store::RoundRecord r;
            r.matchId = m.matchId;
            // Rounds count from 1, so the second score row is the round a test asks for as "2".
            r.roundNo = ++no;
            r.winner = 1;
            r.ciTile = 0x25;
            r.handText = kHandText;
            r.playRecord = "0,S21,0,O21,1,S22,1,H22,";
            for (size_t c = 0; c < 4; ++c) {
                r.players[c].userId = players[c];
                r.players[c].score = scores[c];
                // Adds up the match total per chair. For the rows {3, -1, -1, -1} and {-2, 4, -1,
                // -1}, chair 1 ends at -1 + 4 = 3.
                m.players[c].counters[1] += scores[c];
            }
            EXPECT_EQ(db->saveRound(r), store::StoreResult::Ok);
            // Puts a minute between rounds, so their times differ. The clock stays advanced for
            // the rest of the test.
            advance(60);
        }
        m.handsPlayed = no;
        m.endReason = store::kAllHandsPlayed;
        EXPECT_EQ(db->finishMatch(m), store::StoreResult::Ok);
        return m.gameNumber;
    }

    // Four hands in one text: a chair number from 0 to 3, then thirteen two-digit tiles, each item
    // followed by a comma. Replays must give it back unchanged.
    static constexpr const char* kHandText =
        "0,01,02,03,04,05,06,07,08,09,11,12,13,14,1,15,16,17,18,19,21,22,23,24,25,26,27,28,"
        "2,29,31,32,33,34,35,36,37,01,02,03,04,05,3,06,07,08,09,11,12,13,14,15,16,17,18,19,";

    std::string storePath_;
    server::web::WebSettings settings_;
    std::shared_ptr<std::atomic<int64_t>> clock_ = std::make_shared<std::atomic<int64_t>>(1750000000);
    std::unique_ptr<server::web::WebServer> server_;
    int matches_ = 0;
};

}  // namespace

TEST_F(RoundTripTest, WeChatLoginThenUserInfo) {
    store::WeChatProfile profile;
    profile.openId = "dev-open-id-1";
    profile.nickname = "微信玩家";
    profile.gender = 2;
    // The code is made with the server's own key and the current time of the shared clock, so the
    // server can accept it without reaching WeChat.
    const std::string code =
        server::web::makeDevCode(profile, clock_->load(), "nonce-0001", settings_.wechatDevKey);

    const eng::ValueMap& login =
        mapOf(call([&] { ws()->requestWechatLogin(code, false); }, webnames::kWechatLogin));
    ASSERT_EQ(login.at("Retcode").asInt(), 1);
    const int userId = login.at("UserID").asInt();
    const std::string secret = login.at("Password").asString();
    EXPECT_GT(userId, 0);
    EXPECT_FALSE(secret.empty());
    // The login handler has to keep the account by itself: the id goes to the plain settings and
    // the secret to the secure store, both equal to what the notification carried.
    EXPECT_EQ(eng::UserDefault::getInstance()->getIntegerForKey(accountkeys::kWeChatLoginUserId), userId);
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(accountkeys::kWeChatLoginPassword), secret);

    // The secret signs the user in for his data.
    signIn(static_cast<uint32_t>(userId), secret);
    const eng::ValueMap& info = mapOf(call([&] { ws()->requestUserInfo(); }, webnames::kUserInfo));
    EXPECT_EQ(info.at("Retcode").asInt(), 1);
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), settings_.startCards);
    EXPECT_EQ(LB_User::getInstance()->getGender(), 2);
    EXPECT_EQ(overlay(), nullptr);

    // A code is good once: the second login is refused and the stored secret stays.
    const eng::ValueMap& again =
        mapOf(call([&] { ws()->requestWechatLogin(code, false); }, webnames::kWechatLogin));
    EXPECT_NE(again.at("Retcode").asInt(), 1);
    EXPECT_FALSE(again.at("Messagee").asString().empty());
    // A refused login must not overwrite the stored secret, or the player would lose a login that
    // still works.
    EXPECT_EQ(eng::SecureStore::getInstance()->getString(accountkeys::kWeChatLoginPassword), secret);
}

TEST_F(RoundTripTest, AWrongPasswordGetsRetcodeZeroForTheUserInfo) {
    signIn(kFirst, "not-the-password");
    // Starts from 3 so that the 0 expected below can come just from the refused answer and not
    // from an untouched field.
    LB_User::getInstance()->setRoomCardCount(3);
    const eng::ValueMap& info = mapOf(call([&] { ws()->requestUserInfo(); }, webnames::kUserInfo));
    EXPECT_EQ(info.at("Retcode").asInt(), 0);
    EXPECT_TRUE(info.count("UserMessage"));
    EXPECT_EQ(LB_User::getInstance()->getRoomCardCount(), 0);
}

TEST_F(RoundTripTest, LoginNoticeAndDeviceRegistration) {
    // Written while the server is running: the notice is read from the store when it is asked for.
    ASSERT_EQ(openStore()->setLoginNotice({0, 106, 1, "今晚维护", ""}), store::StoreResult::Ok);
    const eng::ValueMap& notice =
        mapOf(call([&] { ws()->requestLoginNotice(true); }, webnames::kLoginNotice));
    EXPECT_EQ(notice, (eng::ValueMap{{"Notice", "今晚维护"}, {"WebUrl", ""}, {"Isshow", 1}}));

    signIn(kFirst, passwordOf(kFirst));
    // Followed by settle() and not wrapped in call(), as the result is checked in the store and no
    // notification is expected here.
    ws()->requestSendUserPhoneInfo("Pixel 7", "Android 14", "machine-0042");
    ASSERT_TRUE(settle());
    auto devices = openStore()->devicesOf(kFirst);
    ASSERT_TRUE(devices);
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ((*devices)[0].phone, "Pixel 7");
    EXPECT_EQ((*devices)[0].phoneVersion, "Android 14");
    EXPECT_EQ((*devices)[0].machine, "machine-0042");
    // The request above passes no version, so this value comes from the client's own settings.
    EXPECT_EQ((*devices)[0].appVersion, "2.3.4");
}

TEST_F(RoundTripTest, BothShareTextVariants) {
    for (bool second : {false, true}) {
        const std::string name = second ? webnames::kShareInfo2 : webnames::kShareInfo;
        const eng::ValueMap& share = mapOf(call([&] { ws()->WeChatBQTrequestShareMessage(second); }, name));
        // Both variants bring the "game" text stored by SetUp(). The flag changes the
        // notification's name and not the content.
        EXPECT_EQ(share, (eng::ValueMap{{"Retcode", 1},
                                        {"title", "来打麻将"},
                                        {"detail", "三缺一"},
                                        {"img", "http://img/g.png"},
                                        {"url", "http://u/g"}}));
    }
}

TEST_F(RoundTripTest, MatchListRoundListReplaysAndPlaybackCodes) {
    // Player 2001 sits in chair 1 and not in chair 0, so that an answer ordered by chair can be
    // told from one that puts the asking player first.
    const std::string game = storeMatch({2002, 2001, 2003, 2004}, {{3, -1, -1, -1}, {-2, 4, -1, -1}});
    signIn(kFirst, passwordOf(kFirst));

    const eng::ValueMap& list =
        mapOf(call([&] { ws()->requestGetRecordBqtRoomGameList(); }, webnames::kRoomGameList));
    ASSERT_EQ(list.at("Retcode").asInt(), 1);
    ASSERT_EQ(list.at("cellCount").asInt(), 1);
    // Copied, so that the row does not depend on the recorder while further requests add
    // notifications.
    const eng::ValueMap row = list.at("scoreList_0").asValueMap();
    EXPECT_EQ(row.at("GameNum").asString(), game);
    // Slot 1 is the player himself.
    EXPECT_EQ(row.at("UserID_1").asInt(), int(kFirst));
    EXPECT_EQ(row.at("UserName_1").asString(), nicknameOf(kFirst));
    // His total over both rounds: -1 + 4 = 3.
    EXPECT_EQ(row.at("UserScore_1").asInt(), 3);
    EXPECT_EQ(row.at("PlayCount").asInt(), 2);
    const std::string room = std::to_string(row.at("RoomNum").asInt());

    const eng::ValueMap& rounds =
        mapOf(call([&] { ws()->requestGetRecordBqtRoomGameInfo(game, room); }, webnames::kRoomGameInfo));
    ASSERT_EQ(rounds.at("Retcode").asInt(), 1);
    EXPECT_EQ(rounds.at("userList").asValueMap().at("UserName_1").asString(), nicknameOf(kFirst));
    ASSERT_EQ(rounds.at("infoListCount").asInt(), 2);
    EXPECT_EQ(rounds.at("infoList_1").asValueMap().at("PlayNum").asInt(), 2);
    // infoList_ counts from 0, so index 1 is round 2. Its slot 1 is again the asking player, who
    // won 4 there, although his chair comes second in the stored row.
    EXPECT_EQ(rounds.at("infoList_1").asValueMap().at("UserScore_1").asInt(), 4);

    const eng::ValueMap& replay =
        mapOf(call([&] { ws()->requestReplay(game, room, "2"); }, webnames::kReplay));
    ASSERT_EQ(replay.size(), 7u);
    const eng::ValueMap data = replay.at("dataList").asValueMap();
    EXPECT_EQ(data.at("GameNum").asString(), game);
    EXPECT_EQ(data.at("RoomNum").asString(), room);
    EXPECT_EQ(data.at("PlayNum").asString(), "2");
    EXPECT_EQ(data.at("HandCard").asString(), kHandText);
    // The tile is stored as a number and sent in decimal: 0x25 becomes "37".
    EXPECT_EQ(data.at("CiCard").asString(), std::to_string(0x25));
    EXPECT_EQ(data.at("PlayType").asString(), "0");
    // A replay lists the players by chair, unlike the match list: 2001 is userList_1 and marked as
    // current, while userList_0 is 2002 with his -2 from round 2.
    EXPECT_EQ(replay.at("userList_1").asValueMap().at("isCurrent").asString(), "1");
    EXPECT_EQ(replay.at("userList_0").asValueMap().at("WinScore").asString(), "-2");

    const eng::ValueMap& share = mapOf(call(
        [&] { ws()->requestGetRecordBqtRoomOutDateShareInfo(game, room, "2"); }, webnames::kReplayShareInfo));
    ASSERT_EQ(share.at("Retcode").asInt(), 1);
    const std::string code = share.at("Content").asString();
    ASSERT_EQ(code.size(), 12u);

    // Somebody who did not play opens the round by its code, seen from the sharer's seat.
    signIn(2005, passwordOf(2005));
    const eng::ValueMap& other =
        mapOf(call([&] { ws()->requestOthersReplay(code); }, webnames::kOthersReplay));
    ASSERT_EQ(other.size(), 7u);
    EXPECT_EQ(other.at("dataList").asValueMap().at("HandCard").asString(), kHandText);
    // The mark stays on chair 1, the sharer's, although player 2005 is signed in and has no seat
    // in this match.
    EXPECT_EQ(other.at("userList_1").asValueMap().at("isCurrent").asString(), "1");

    // A round of a match he did not play is refused; the replay posts no object.
    const Posted* refused = call([&] { ws()->requestReplay(game, room, "1"); }, webnames::kReplay);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->kind, Posted::Kind::None);
    const eng::ValueMap& none =
        mapOf(call([&] { ws()->requestGetRecordBqtRoomGameList(); }, webnames::kRoomGameList));
    // The same player has an empty list of his own, which is a normal answer with a count of 0 and
    // no failure.
    EXPECT_EQ(none.at("cellCount").asInt(), 0);
}

TEST_F(RoundTripTest, InvitationsFromBindingToTheClaim) {
    // The stored text "1" comes back to the client as the boolean true.
    ASSERT_EQ(openStore()->setSetting("bind.mode", "1"), store::StoreResult::Ok);
    const eng::ValueMap& mode = mapOf(call([&] { ws()->requestGetBindMode(); }, webnames::kBindMode));
    EXPECT_EQ(mode, (eng::ValueMap{{"Content", true}}));

    // The inviter's own code.
    signIn(kFirst, passwordOf(kFirst));
    const eng::ValueMap& mine = mapOf(call([&] { ws()->requestGetBindInfo(); }, webnames::kBindInfo));
    ASSERT_EQ(mine.at("Retcode").asInt(), 1);
    const std::string inviterCode = mine.at("useridx16").asString();
    EXPECT_FALSE(inviterCode.empty());
    EXPECT_EQ(mine.at("configCount").asInt(), 5);

    // A new player binds it and gets his bonus at once.
    signIn(2006, passwordOf(2006));
    const eng::ValueMap& bound =
        mapOf(call([&] { ws()->requestGetBindReward1(inviterCode); }, webnames::kBindReward1));
    ASSERT_EQ(bound.at("Retcode").asInt(), 1);
    EXPECT_EQ(bound.at("cardnum").asInt(), 2);
    // A second binding by the same player is refused with a message, even though the code itself
    // is valid.
    const eng::ValueMap& twice =
        mapOf(call([&] { ws()->requestGetBindReward1(inviterCode); }, webnames::kBindReward1));
    EXPECT_NE(twice.at("Retcode").asInt(), 1);
    EXPECT_FALSE(twice.at("Messagee").asString().empty());

    // His first full match earns the inviter his reward.
    advance(60);
    // The inviter is not among these four, so the progress he sees next comes from the invited
    // player's match and not from one he played. One round is enough, because the rule made by
    // storeMatch() asks for one.
    storeMatch({2006, 2002, 2003, 2004}, {{1, -1, 0, 0}});
    signIn(kFirst, passwordOf(kFirst));
    const eng::ValueMap& progress = mapOf(call([&] { ws()->requestGetBindInfo(); }, webnames::kBindInfo));
    EXPECT_EQ(progress.at("cellCount").asInt(), 1);
    EXPECT_EQ(progress.at("name0").asString(), nicknameOf(2006));
    EXPECT_EQ(progress.at("Played0").asBool(), true);
    // Two cards are waiting, the same number the claim pays out below.
    EXPECT_EQ(progress.at("overnum").asInt(), 2);

    // Read from the store right before the claim, so the difference afterwards is the claim's own
    // effect.
    const int before = openStore()->findUser(kFirst)->roomCards;
    const eng::ValueMap& claim = mapOf(call([&] { ws()->requestGetBindReward2(); }, webnames::kBindReward2));
    ASSERT_EQ(claim.at("Retcode").asInt(), 1);
    EXPECT_EQ(claim.at("cardnum").asInt(), 2);
    EXPECT_EQ(openStore()->findUser(kFirst)->roomCards, before + 2);
    const eng::ValueMap& nothing =
        mapOf(call([&] { ws()->requestGetBindReward2(); }, webnames::kBindReward2));
    EXPECT_NE(nothing.at("Retcode").asInt(), 1);
    // Claiming again is refused and adds nothing: the balance stays at before + 2 and does not
    // reach before + 4.
    EXPECT_EQ(openStore()->findUser(kFirst)->roomCards, before + 2);

    // The invitation's share texts carry the inviter's name and code.
    LB_User::getInstance()->setUserName(nicknameOf(kFirst));
    const eng::ValueMap& share = mapOf(call([&] { ws()->requestBindShareMessage(); }, webnames::kBindShare));
    EXPECT_EQ(share.at("Retcode").asInt(), 1);
    // {name} in the stored title has become the nickname, and {code} in the detail the code that
    // requestGetBindInfo() gave.
    EXPECT_EQ(share.at("title").asString(), nicknameOf(kFirst) + "邀请你");
    EXPECT_EQ(share.at("detail").asString(), "邀请码" + inviterCode);
    EXPECT_EQ(share.at("img").asString(), "http://img/b.png");
}

TEST_F(RoundTripTest, ProductsHelpTextsAndAWeChatOrder) {
    // This setting is what the help text must return as WeiXininfor further down.
    ASSERT_EQ(openStore()->setSetting("link.weixin", "mj-agent"), store::StoreResult::Ok);
    const Posted* products = call([&] { ws()->requestRechargeInfo(); }, webnames::kRechargeInfo);
    ASSERT_NE(products, nullptr);
    ASSERT_EQ(products->kind, Posted::Kind::Array);
    // Asserted because the next line takes the first item. That item is copied, as its price is
    // needed after two more requests.
    ASSERT_FALSE(products->items.empty());
    const eng::ValueMap first = products->items[0];
    for (const char* key :
         {"RechargeID", "RechargeIconID", "RechargeGold", "RechargeName", "RechargeSubject", "RechargeType"})
        EXPECT_TRUE(first.count(key)) << key;

    const eng::ValueMap& help = mapOf(call([&] { ws()->requestRechatgeText(); }, webnames::kRechargeText));
    EXPECT_EQ(help.at("WeiXininfor").asString(), "mj-agent");
    EXPECT_TRUE(help.count("Telinfor"));

    signIn(kFirst, passwordOf(kFirst));
    // The order repeats the price and subject of a product the service has just offered, so the
    // test does not depend on a fixed price list.
    const std::string price = std::to_string(first.at("RechargeGold").asInt());
    const std::string cards = first.at("RechargeSubject").asString();
    const Posted* order = call([&] { ws()->requestWeChatRecharge(price, cards); }, webnames::kWeChatRecharge);
    ASSERT_NE(order, nullptr);
    ASSERT_EQ(order->kind, Posted::Kind::String);
    // The notification's text is the order number, and the server's stored order is found by it.
    auto stored = openStore()->findOrder(order->text);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->userId, kFirst);
    EXPECT_EQ(std::to_string(stored->price), price);
    // Asking for an order must not count as payment.
    EXPECT_FALSE(stored->paid);
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(RoundTripTest, ABrokenRequestGetsAFaultAndTheFailureNotification) {
    // Credentials the service does not take: every operation is refused with a SOAP fault.
    platform::KitSettings::getInstance()->set(webnames::kServicePasswordSetting, "WrongPassword!1");
    signIn(kFirst, passwordOf(kFirst));
    // Both requests are sent before settle(), so two failures are handled together and each has to
    // reach its own name. call() would not fit, since it waits for a single name.
    ws()->requestGetRecordBqtRoomGameList();
    ws()->requestGetBindInfo();
    ASSERT_TRUE(settle());
    EXPECT_EQ(recorder_->count(webnames::kRoomGameListFail), 1u);
    EXPECT_EQ(recorder_->count(webnames::kBindInfoFail), 1u);
    // A fault posts the failure name in place of the normal one, so a screen does not get both for
    // one request.
    EXPECT_EQ(recorder_->count(webnames::kRoomGameList), 0u);
}
