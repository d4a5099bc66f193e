// The answers of the invitation, product and payment operations.

#include "WebFixture.h"
#include "app/text/SundryText.h"

namespace {

// Passes service answers to the invitation and payment handlers and compares what they post: a
// dictionary, an array, a string or no object at all. The handlers rename keys, reorder values and
// differ in how they report failure, so the tests compare whole maps where they can. The recorder
// keeps adding notifications until it is cleared, which is why loops and later checks in a test
// clear it first.
class BindRechargeHandlerTest : public WebTest {
  protected:
    // Returns the latest notification of a name after checking that it was posted once since the
    // recorder was last cleared. A wrong count is reported without stopping, because the fatal
    // gtest macros cannot be used in a function that returns a value. The result can therefore be
    // null, and a second post of the same name needs last() instead.
    const Posted* only(const std::string& name) {
        EXPECT_EQ(recorder_->count(name), 1u) << name;
        return last(name);
    }
};

// The built-in product list of the shop, in the service's form.
const char* kBuiltInProducts = R"({"Retcode":1,"Messagee":"","Content":{"Stagestore":[],"Goldstore":[
  {"Bid":69,"IconId":1,"Name":"2W金币","Subject":"2","Gold":6,"Type":"com.mahjong.bqt.one","Icon":""},
  {"Bid":71,"IconId":2,"Name":"20W金币","Subject":"6","Gold":18,"Type":"com.mahjong.Bqt.three","Icon":""},
  {"Bid":72,"IconId":3,"Name":"60W金币","Subject":"23","Gold":68,"Type":"com.mahjong.Bqt.four","Icon":""},
  {"Bid":73,"IconId":4,"Name":"200W金币","Subject":"2000000","Gold":100,"Type":"com.mahjong.Bqt.five","Icon":""},
  {"Bid":212,"IconId":5,"Name":"1000W金币","Subject":"10000000","Gold":500,"Type":"com.mahjong.Bqt.six","Icon":""}]}})";

}  // namespace

TEST_F(BindRechargeHandlerTest, BindMode) {
    struct Case {
        const char* text;
        int posted;  // -1 nothing, else the Content posted
    };
    // A missing Retcode is accepted here, but 0 or the text "1" suppresses the notification.
    // Content must be a JSON true to give true; the number 1 and the text "true" are posted as
    // false.
    const Case cases[] = {
        {R"({"Content":true})", 1},
        {R"({"Retcode":1,"Content":true})", 1},
        {R"({"Retcode":1,"Content":false})", 0},
        {R"({"Retcode":1,"Content":1})", 0},
        {R"({"Retcode":1,"Content":"true"})", 0},
        {R"({"Retcode":0,"Content":true})", -1},
        {R"({"Retcode":"1","Content":true})", -1},
        {R"({"Retcode":1})", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        recorder_->posted.clear();
        ws()->responseGetBindMode(c.text);
        if (c.posted < 0) {
            EXPECT_TRUE(recorder_->posted.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(recorder_->posted.size(), 1u) << c.text;
        // The table holds 1 or 0, and the comparison turns that into the bool that the handler
        // posts.
        EXPECT_EQ(recorder_->posted[0].map, (eng::ValueMap{{"Content", c.posted == 1}})) << c.text;
    }
}

TEST_F(BindRechargeHandlerTest, BindProgressOrdersTheRewardsAndDecodesTheNames) {
    // The raw string is closed and reopened around each friend name so that the names can be
    // encoded in place; the answer carries them in base64.
    const std::string answer = R"({"Retcode":1,"Messagee":"ok","userinfo":{"userid":1001,"played":true,
      "showbind":true,"codeid":0,"cardnum":6,"overnum":2,"regdateStr":"2024-01-01","useridx16":"3E9",
      "config":{"reward1":10,"reward2":20,"reward3":30,"reward4":40,"max":50},
      "friList":[{"played":true,"addtimeStr":"01-02","name":")" +
                               Sundry::base64_encode("小明") + R"("},
                 {"played":1,"addtimeStr":"01-03","name":")" +
                               Sundry::base64_encode("alice") + R"("},
                 {"addtimeStr":"01-04"}]}})";
    ws()->responseGetBindInfo(answer);
    const Posted* p = only(webnames::kBindInfo);
    ASSERT_NE(p, nullptr);
    // The rewards are posted in swapped pairs: config0 is reward2 (20), config1 is reward1 (10),
    // config2 is reward4 (40), config3 is reward3 (30), and max (50) comes last. Friend keys take
    // the list index as suffix. Played is true just for a JSON true, so the 1 of the second friend
    // gives false, and the third friend, with neither flag nor name, gets no Played2 or name2.
    const eng::ValueMap expected = {
        {"Retcode", 1},
        {"Messagee", "ok"},
        {"cellCount", 3},
        {"Played0", true},
        {"addtimeStr0", "01-02"},
        {"name0", "小明"},
        {"Played1", false},
        {"addtimeStr1", "01-03"},
        {"name1", "alice"},
        {"addtimeStr2", "01-04"},
        {"configCount", 5},
        {"config0", 20},
        {"config1", 10},
        {"config2", 40},
        {"config3", 30},
        {"config4", 50},
        {"userid", 1001},
        {"played", true},
        {"showbind", true},
        {"codeid", 0},
        {"cardnum", 6},
        {"overnum", 2},
        {"regdateStr", "2024-01-01"},
        {"useridx16", "3E9"},
    };
    EXPECT_EQ(p->map, expected);
}

TEST_F(BindRechargeHandlerTest, AFailedProgressPostsNoObject) {
    // The last text has no Retcode, and that counts as a failure here, whereas the bind mode
    // handler accepts it.
    for (const char* text : {"", R"({"Retcode":0,"Messagee":"x"})", R"({"userinfo":{}})"}) {
        recorder_->posted.clear();
        ws()->responseGetBindInfo(text);
        ASSERT_EQ(recorder_->posted.size(), 1u) << text;
        EXPECT_EQ(recorder_->posted[0].kind, Posted::Kind::None) << text;
    }
    ws()->responseGetBindInfo(R"({"Retcode":1})");
    // Success without userinfo posts a dictionary with the Retcode alone; cellCount and
    // configCount are left out rather than set to 0.
    EXPECT_EQ(last(webnames::kBindInfo)->map, (eng::ValueMap{{"Retcode", 1}}));
}

TEST_F(BindRechargeHandlerTest, BothClaims) {
    ws()->responseGetBindReward1(R"({"Retcode":1,"Messagee":"绑定成功","cardnum":3})");
    EXPECT_EQ(only(webnames::kBindReward1)->map,
              (eng::ValueMap{{"Retcode", 1}, {"Messagee", "绑定成功"}, {"cardnum", 3}}));
    ws()->responseGetBindReward2(R"({"Retcode":0,"Messagee":"没有可领取的奖励"})");
    // Members that the answer lacks are left out, so a refused claim has no cardnum key and a
    // listener must check for it.
    EXPECT_EQ(only(webnames::kBindReward2)->map,
              (eng::ValueMap{{"Retcode", 0}, {"Messagee", "没有可领取的奖励"}}));
    ws()->responseGetBindReward2("x");
    // This is the second notification of that name, so only() would report a count of 2.
    EXPECT_EQ(last(webnames::kBindReward2)->kind, Posted::Kind::None);
}

TEST_F(BindRechargeHandlerTest, BindShare) {
    ws()->responseBindShareInfo(R"({"Retcode":1,"title":"邀请","detail":"d","img":"i","url":"u"})");
    EXPECT_EQ(
        only(webnames::kBindShare)->map,
        (eng::ValueMap{{"Retcode", 1}, {"title", "邀请"}, {"detail", "d"}, {"img", "i"}, {"url", "u"}}));
    // Retcode 2 counts as a failure for the share texts even though a title is there.
    ws()->responseBindShareInfo(R"({"Retcode":2,"title":"x"})");
    EXPECT_EQ(last(webnames::kBindShare)->kind, Posted::Kind::None);
}

TEST_F(BindRechargeHandlerTest, TheBuiltInProductList) {
    ws()->responseRechargeInfo(kBuiltInProducts);
    const Posted* p = only(webnames::kRechargeInfo);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->kind, Posted::Kind::Array);
    ASSERT_EQ(p->items.size(), 5u);
    // Each product becomes a map with renamed keys, for example Bid 69 as RechargeID 69. The Icon
    // text is not passed on.
    EXPECT_EQ(p->items[0], (eng::ValueMap{{"RechargeID", 69},
                                          {"RechargeIconID", 1},
                                          {"RechargeGold", 6},
                                          {"RechargeName", "2W金币"},
                                          {"RechargeSubject", "2"},
                                          {"RechargeType", "com.mahjong.bqt.one"}}));
    // The third product has Gold 68 and Subject "23", so a mix-up of the two members would show
    // here.
    EXPECT_EQ(p->items[2].at("RechargeGold").asInt(), 68);
    EXPECT_EQ(p->items[2].at("RechargeSubject").asString(), "23");
}

// A successful answer with no products posts an empty array, which listeners can tell from a
// failure: Retcode 0 or an unreadable text posts nothing, even when the refused answer lists a
// product.
TEST_F(BindRechargeHandlerTest, ProductListsWithoutProducts) {
    for (const char* text : {R"({"Retcode":1,"Content":{"Goldstore":[]}})", R"({"Retcode":1,"Content":{}})",
                             R"({"Retcode":1})"}) {
        recorder_->posted.clear();
        ws()->responseRechargeInfo(text);
        ASSERT_EQ(recorder_->posted.size(), 1u) << text;
        EXPECT_EQ(recorder_->posted[0].kind, Posted::Kind::Array) << text;
        EXPECT_TRUE(recorder_->posted[0].items.empty()) << text;
    }
    recorder_->posted.clear();
    ws()->responseRechargeInfo(R"({"Retcode":0,"Content":{"Goldstore":[{"Bid":1}]}})");
    ws()->responseRechargeInfo("");
    EXPECT_TRUE(recorder_->posted.empty());
}

TEST_F(BindRechargeHandlerTest, PaymentHelpTexts) {
    ws()->responseRechargeText(R"({"Retcode":1,"weixin":"wx-agent","tel":"400-000"})");
    EXPECT_EQ(only(webnames::kRechargeText)->map,
              (eng::ValueMap{{"WeiXininfor", "wx-agent"}, {"Telinfor", "400-000"}}));
    recorder_->posted.clear();
    ws()->responseRechargeText(R"({"Retcode":0,"weixin":"x"})");
    ws()->responseRechargeText("x");
    EXPECT_TRUE(recorder_->posted.empty());
}

TEST_F(BindRechargeHandlerTest, AWeChatPaymentOrderPostsItsPrepayId) {
    ws()->responseWeChatRecharge(R"({"Retcode":1,"Prepay_id":"wx2017"})");
    const Posted* p = only(webnames::kWeChatRecharge);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, Posted::Kind::String);
    EXPECT_EQ(p->text, "wx2017");
    recorder_->posted.clear();
    ws()->responseWeChatRecharge(R"({"Retcode":1})");
    // The id has to be text; the number 12 is not converted and nothing is posted.
    ws()->responseWeChatRecharge(R"({"Prepay_id":12})");
    ws()->responseWeChatRecharge("");
    EXPECT_TRUE(recorder_->posted.empty());
}
