// Invitations and the shop over the wire: progress, binding, claims, share texts, products,
// payment orders and their confirmation by the payment stand-in, exactly once.

#include <gtest/gtest.h>

#include <thread>

#include "server/web/Crypto.h"
#include "server/web/Json.h"
#include "server/web/Texts.h"
#include "server/web/WebService.h"
#include "tests/server_web/WebFixture.h"

namespace server::web::test {
namespace {

using WebInvites = WebFixture;
using WebShop = WebFixture;

// Upper case and without leading zeros, the form in which the server sends useridx16 and reads
// codeid. For example 2001 becomes "7D1". Eight digits are the most a 32-bit value needs, so 16
// bytes hold it with its terminator.
std::string hex(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

// The client is taken by value, so the tests can pass the temporary that client() returns. The
// document comes back by value too, and a reference into it is good only as long as the caller
// keeps the document.
rapidjson::Document bindProgress(WebFixture&, SoapTestClient c, std::uint32_t user) {
    return c.call("GetBindProgress", {{"userid", std::to_string(user)}});
}

TEST_F(WebInvites, TheModeTheProgressAndTheRewardConfiguration) {
    EXPECT_TRUE(flagOf(client().call("GetBindMode", {}), "Content"));
    // Written straight to the store while the server runs. The next GetBindMode must already
    // answer false, so a changed setting needs no restart.
    ASSERT_EQ(openStore()->setSetting("bind.mode", "0"), store::StoreResult::Ok);
    EXPECT_FALSE(flagOf(client().call("GetBindMode", {}), "Content"));

    // Rewards 1..4 of 10, 20, 30, 40 and at most 50 friends.
    auto db = openStore();
    // Each reward gets a value of its own, so two settings swapped on their way to
    // reward1..reward4 would show up below.
    ASSERT_EQ(db->setSetting("invite.bind_bonus", "10"), store::StoreResult::Ok);
    ASSERT_EQ(db->setSetting("invite.first_to_inviter", "20"), store::StoreResult::Ok);
    ASSERT_EQ(db->setSetting("invite.first_to_invitee", "30"), store::StoreResult::Ok);
    ASSERT_EQ(db->setSetting("invite.regular_to_inviter", "40"), store::StoreResult::Ok);
    ASSERT_EQ(db->setSetting("invite.max_rewarded", "50"), store::StoreResult::Ok);
    auto d = bindProgress(*this, client(), kAlice);
    ASSERT_EQ(intOf(d, "Retcode"), 1);
    // A reference into d, not a copy, so d has to stay alive for all the checks that follow.
    const auto& info = d["userinfo"];
    EXPECT_EQ(intOf(info, "userid"), static_cast<int>(kAlice));
    EXPECT_EQ(textOf(info, "useridx16"), hex(kAlice));
    // Nobody has bound this user yet, so the client may still offer the binding. The counters and
    // the friend list start at zero for the same reason.
    EXPECT_TRUE(flagOf(info, "showbind"));
    EXPECT_FALSE(flagOf(info, "played"));
    EXPECT_EQ(intOf(info, "codeid"), 0);
    EXPECT_EQ(intOf(info, "cardnum"), 0);
    EXPECT_EQ(intOf(info, "overnum"), 0);
    EXPECT_EQ(textOf(info, "regdateStr").size(), 10u);
    EXPECT_EQ(info["friList"].Size(), 0u);
    const auto& config = info["config"];
    EXPECT_EQ(intOf(config, "reward1"), 10);
    EXPECT_EQ(intOf(config, "reward2"), 20);
    EXPECT_EQ(intOf(config, "reward3"), 30);
    EXPECT_EQ(intOf(config, "reward4"), 40);
    EXPECT_EQ(intOf(config, "max"), 50);

    // 77 is a well-formed number without a user and gets the message for that. For 0 only the
    // refusal is checked, not its wording.
    EXPECT_EQ(textOf(bindProgress(*this, client(), 77), "Messagee"), text::kNoSuchUser);
    EXPECT_EQ(intOf(bindProgress(*this, client(), 0), "Retcode"), 0);
}

// The steps build on each other: the binding pays the invitee at once, a stored match makes the
// inviter's reward due, and the inviter's claim pays it out. Both users start with 5 cards and end
// with 7.
TEST_F(WebInvites, BindingOnceThenPlayEarnsRewardsClaimedOnce) {
    const std::uint32_t inviter = kAlice, invitee = kAlice + 1;
    auto bound =
        client().call("GetBindReward1", {{"userid", std::to_string(invitee)}, {"codeid", hex(inviter)}});
    ASSERT_EQ(intOf(bound, "Retcode"), 1) << textOf(bound, "Messagee");
    // cardnum is what this call added, not the balance; the balance is checked on the next line.
    EXPECT_EQ(intOf(bound, "cardnum"), 2);
    EXPECT_EQ(cardsOf(invitee), 5 + 2);

    struct Case {
        const char* name;
        std::uint32_t user;
        std::string code;
        const char* message;
    };
    // The first and the third case depend on the binding made above. The others use a user who is
    // still unbound, so only the code itself can be the reason for the refusal. "7FFFFFFF" is a
    // readable number that no user has, while "123456789" has nine digits, one more than a 32-bit
    // number can need; both get the same answer as text that is no number at all.
    const Case cases[] = {
        {"a second inviter", invitee, hex(kAlice + 2), text::kAlreadyBound},
        {"one's own code", kAlice + 3, hex(kAlice + 3), text::kOwnCode},
        {"one's own invitee", inviter, hex(invitee), text::kOwnInvitee},
        {"a code nobody has", kAlice + 3, "7FFFFFFF", text::kNoSuchInviter},
        {"Chinese", kAlice + 3, "邀请码", text::kNoSuchInviter},
        {"SQL", kAlice + 3, "1' OR '1'='1", text::kNoSuchInviter},
        {"too long", kAlice + 3, "123456789", text::kNoSuchInviter},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto d = client().call("GetBindReward1", {{"userid", std::to_string(k.user)}, {"codeid", k.code}});
        EXPECT_EQ(intOf(d, "Retcode"), 0);
        EXPECT_EQ(textOf(d, "Messagee"), k.message);
    }
    // A lower-case code is the same code.
    EXPECT_EQ(
        intOf(client().call("GetBindReward1", {{"userid", std::to_string(kAlice + 4)}, {"codeid", "7d1"}}),
              "Retcode"),
        1);

    // Two friends are bound by now, kAlice + 1 and kAlice + 4, but neither has played, and a
    // binding alone gives the inviter nothing to claim.
    auto nothing = client().call("GetBindReward2", {{"userid", std::to_string(inviter)}});
    EXPECT_EQ(textOf(nothing, "Messagee"), text::kNothingToClaim);
    // Only the first friend sits at this table. kAlice + 4 stays away, so the progress must tell a
    // friend who played from one who did not, and the inviter need not take part himself.
    storeMatch({invitee, kAlice + 2, kAlice + 3, kAlice + 5}, {{1, -1, 0, 0}});
    auto progress = bindProgress(*this, client(), inviter);
    const auto& info = progress["userinfo"];
    // The cards waiting to be claimed, all earned by the one friend who played; the claim below
    // pays exactly these 2.
    EXPECT_EQ(intOf(info, "overnum"), 2);
    ASSERT_EQ(info["friList"].Size(), 2u);
    EXPECT_TRUE(flagOf(info["friList"][0], "played"));
    EXPECT_FALSE(flagOf(info["friList"][1], "played"));
    // Names in the friend list travel as base64, unlike the plain names in the record lists.
    EXPECT_EQ(textOf(info["friList"][0], "name"), base64(nicknameOf(invitee)));
    EXPECT_FALSE(textOf(info["friList"][0], "addtimeStr").empty());
    // The temporary document lives until the end of the full expression, so indexing into it
    // inside the macro's argument is fine; keeping a reference for a later statement would not be.
    EXPECT_FALSE(flagOf(bindProgress(*this, client(), invitee)["userinfo"], "showbind"));
    // The code was entered in hexadecimal, but the answer carries the inviter's user number as a
    // plain integer.
    EXPECT_EQ(intOf(bindProgress(*this, client(), invitee)["userinfo"], "codeid"), static_cast<int>(inviter));

    auto claim = client().call("GetBindReward2", {{"userid", std::to_string(inviter)}});
    ASSERT_EQ(intOf(claim, "Retcode"), 1);
    EXPECT_EQ(intOf(claim, "cardnum"), 2);
    EXPECT_EQ(cardsOf(inviter), 5 + 2);
    // The first claim used up the reward. A repeated one must be refused and must leave the
    // balance at 7, which the next line checks.
    EXPECT_EQ(textOf(client().call("GetBindReward2", {{"userid", std::to_string(inviter)}}), "Messagee"),
              text::kNothingToClaim);
    EXPECT_EQ(cardsOf(inviter), 5 + 2);
    // After the claim the progress reports the 2 cards as received; before any claim this field
    // was 0.
    EXPECT_EQ(intOf(bindProgress(*this, client(), inviter)["userinfo"], "cardnum"), 2);
}

TEST_F(WebInvites, TheInvitationShareTextCarriesTheStoredNameAndTheCode) {
    // The userName parameter is sent with markup in it to show that it never reaches the title,
    // which takes the nickname from the store instead.
    auto d = client().call("GetBindShare", {{"userid", std::to_string(kAlice)}, {"userName", "<script>"}});
    ASSERT_EQ(intOf(d, "Retcode"), 1);
    EXPECT_NE(textOf(d, "title").find(nicknameOf(kAlice)), std::string::npos);
    EXPECT_EQ(textOf(d, "title").find("<script>"), std::string::npos);
    EXPECT_NE(textOf(d, "detail").find(hex(kAlice)), std::string::npos);
    EXPECT_TRUE(d.HasMember("img"));
    EXPECT_FALSE(textOf(d, "url").empty());
    EXPECT_EQ(intOf(client().call("GetBindShare", {{"userid", "1"}, {"userName", "x"}}), "Retcode"), 0);
}

TEST_F(WebShop, ProductsAndHelpTexts) {
    auto d = client().call("new_RequestProducts", {{"typeid", "106"}, {"release", "2"}});
    ASSERT_EQ(intOf(d, "Retcode"), 1);
    // Goldstore and Stagestore are present even when they hold nothing, so the client can read
    // their size without asking first.
    const auto& store = d["Content"]["Goldstore"];
    ASSERT_EQ(store.Size(), 3u);
    EXPECT_EQ(intOf(store[0], "Bid"), 69);
    // Gold is the price and Subject the number of cards, as text: 6 buys 2 cards, the same pair
    // that the order cases below send as price and cardnum.
    EXPECT_EQ(intOf(store[0], "Gold"), 6);
    EXPECT_EQ(textOf(store[0], "Subject"), "2");
    EXPECT_EQ(textOf(store[2], "Type"), "com.mahjong.Bqt.four");
    EXPECT_EQ(d["Content"]["Stagestore"].Size(), 0u);
    // An unknown typeid is not a fault; it gives an empty list.
    auto other = client().call("new_RequestProducts", {{"typeid", "7"}, {"release", "2"}});
    EXPECT_EQ(other["Content"]["Goldstore"].Size(), 0u);
    auto help = client().call("new_GetLinkInfo2", {});
    EXPECT_EQ(intOf(help, "Retcode"), 1);
    EXPECT_FALSE(textOf(help, "weixin").empty());
    EXPECT_FALSE(textOf(help, "tel").empty());
}

// A rapidjson document can be moved but not copied, and so can this struct; confirm() hands it out
// by value.
struct Confirmation {
    int status;
    rapidjson::Document body;
};

// Takes the signature from the caller instead of computing it, so a test can send one that does
// not match. The fee is in hundredths of the order's price: 18 becomes 1800.
Confirmation confirm(std::uint16_t port, const std::string& prepayId, std::int64_t fee,
                     const std::string& sign) {
    JsonWriter j;
    j.beginObject().field("prepay_id", prepayId).field("total_fee", fee).field("sign", sign).endObject();
    const RawAnswer a =
        httpRequest(port, "POST", "/pay/notify", {{"Content-Type", "application/json"}}, j.text());
    Confirmation c{a.status, rapidjson::Document()};
    c.body.Parse(a.body.c_str());
    // A refusal may come with a body that is not JSON. An empty object stands in for it, because
    // HasMember may only be called on an object.
    if (c.body.HasParseError()) c.body.SetObject();
    return c;
}

TEST_F(WebShop, AnOrderIsPaidOnceWhateverComesAfter) {
    auto order = client().call(
        "Weinxinpay",
        {{"price", "18"}, {"cardnum", "6"}, {"userid", std::to_string(kAlice)}, {"kindid", "1061"}});
    ASSERT_EQ(intOf(order, "Retcode"), 1) << textOf(order, "Messagee");
    // The order's only link to its payment: every confirmation names the order by this id.
    const std::string id = textOf(order, "Prepay_id");
    EXPECT_EQ(cardsOf(kAlice), 5);  // ordering adds nothing

    const std::string key = settings_.paymentKey;
    // Id and fee are right and only the key is wrong, so the 403 can come from nothing but the
    // signature.
    auto forged = confirm(server_->port(), id, 1800, paymentSignature("guessed key", id, 1800));
    EXPECT_EQ(forged.status, 403);
    // Correctly signed but for the wrong amount. A good signature is not enough; the fee must
    // equal the order's price exactly, and one hundredth too much, 1801, is refused as well.
    auto cheap = confirm(server_->port(), id, 100, paymentSignature(key, id, 100));
    EXPECT_EQ(cheap.status, 400);
    auto odd = confirm(server_->port(), id, 1801, paymentSignature(key, id, 1801));
    EXPECT_EQ(odd.status, 400);
    auto unknown = confirm(server_->port(), "wx00000000000000000000000000000000", 1800,
                           paymentSignature(key, "wx00000000000000000000000000000000", 1800));
    EXPECT_EQ(unknown.status, 404);
    // None of the four refusals changed the balance, nor did they spoil the order, which is still
    // payable in the next step.
    EXPECT_EQ(cardsOf(kAlice), 5);

    auto paid = confirm(server_->port(), id, 1800, paymentSignature(key, id, 1800));
    ASSERT_EQ(paid.status, 200);
    EXPECT_TRUE(flagOf(paid.body, "credited"));
    // The balance after the credit: 5 cards plus the 6 ordered.
    EXPECT_EQ(intOf(paid.body, "room_cards"), 11);
    // A repeated confirmation is answered with 200 as well, so a sender that retries can stop;
    // credited tells that nothing was added this time.
    auto again = confirm(server_->port(), id, 1800, paymentSignature(key, id, 1800));
    EXPECT_EQ(again.status, 200);
    EXPECT_FALSE(flagOf(again.body, "credited"));
    EXPECT_EQ(cardsOf(kAlice), 11);

    const RawAnswer junk = httpRequest(server_->port(), "POST", "/pay/notify", {}, "prepay_id=x");
    EXPECT_EQ(junk.status, 400);
}

TEST_F(WebShop, OrdersOnlyForAProductThatExists) {
    struct Case {
        const char* name;
        std::vector<Param> params;
        const char* message;
    };
    const std::string alice = std::to_string(kAlice);
    // Price and cards must belong to one product: 6 and 23 both occur in the shop, but 23 cards
    // cost 68. The kind for orders is 1061, not the 106 under which the products are listed.
    const Case cases[] = {
        {"a price without product",
         {{"price", "17"}, {"cardnum", "6"}, {"userid", alice}, {"kindid", "1061"}},
         text::kNoSuchProduct},
        {"more cards for the price",
         {{"price", "6"}, {"cardnum", "23"}, {"userid", alice}, {"kindid", "1061"}},
         text::kNoSuchProduct},
        {"the game's kind",
         {{"price", "6"}, {"cardnum", "2"}, {"userid", alice}, {"kindid", "106"}},
         text::kWrongKind},
        {"nobody",
         {{"price", "6"}, {"cardnum", "2"}, {"userid", "12"}, {"kindid", "1061"}},
         text::kNoSuchUser},
        {"a price in words",
         {{"price", "six"}, {"cardnum", "2"}, {"userid", alice}, {"kindid", "1061"}},
         nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto d = client().call("Weinxinpay", k.params);
        EXPECT_EQ(intOf(d, "Retcode"), 0);
        EXPECT_FALSE(d.HasMember("Prepay_id"));
        // A null message means that only the refusal counts, not its words.
        if (k.message) {
            EXPECT_EQ(textOf(d, "Messagee"), k.message);
        }
    }
}

TEST_F(WebShop, ConfirmationsRacingEachOtherAddTheCardsOnce) {
    auto order = client().call(
        "Weinxinpay",
        {{"price", "68"}, {"cardnum", "23"}, {"userid", std::to_string(kAlice)}, {"kindid", "1061"}});
    const std::string id = textOf(order, "Prepay_id");
    // Signed once before the threads start; all of them send the identical confirmation.
    const std::string sign = paymentSignature(settings_.paymentKey, id, 6800);
    constexpr int kRacers = 16;
    std::vector<int> statuses(kRacers);
    std::vector<bool> credited(kRacers);
    std::vector<std::thread> threads;
    // i is captured by value, since the loop changes it while earlier threads are still running.
    for (int i = 0; i < kRacers; ++i)
        threads.emplace_back([&, i] {
            auto c = confirm(server_->port(), id, 6800, sign);
            statuses[static_cast<size_t>(i)] = c.status;
            credited[static_cast<size_t>(i)] = c.body.HasMember("credited") && c.body["credited"].GetBool();
        });
    // Every thread has to be finished before the results are read.
    for (auto& t : threads) t.join();
    int credits = 0;
    for (int i = 0; i < kRacers; ++i) {
        // The losers of the race get 200 too, like any later repetition; only the credited flag
        // tells them apart from the winner.
        EXPECT_EQ(statuses[static_cast<size_t>(i)], 200);
        credits += credited[static_cast<size_t>(i)];
    }
    EXPECT_EQ(credits, 1);
    // 28 cards. A second credit would give 51.
    EXPECT_EQ(cardsOf(kAlice), 5 + 23);
}

}  // namespace
}  // namespace server::web::test
