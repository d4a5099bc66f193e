// Alipay notifications: the order is made from the product of the amount and the subject under the
// provider's trade number and credited exactly once; forged, cheap, unknown and malformed
// notifications add nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/web/Json.h"
#include "server/web/WebService.h"
#include "tests/server_web/WebFixture.h"

namespace server::web::test {
namespace {

using WebAlipay = WebFixture;

// Keeps the HTTP status beside the parsed body, because the tests tell the refusals apart by
// status and read the body only after a success. A rapidjson document can be moved but not copied,
// and so can this struct.
struct Notified {
    int status;
    rapidjson::Document body;
};

// Takes the signature ready made instead of computing it, so a test can send one that belongs to
// other values or to another key.
Notified notify(std::uint16_t port, const std::string& trade, std::int64_t amount, std::uint32_t user,
                const std::string& subject, const std::string& sign) {
    JsonWriter j;
    j.beginObject()
        .field("out_trade_no", trade)
        .field("total_amount", amount)
        .field("user_id", user)
        .field("subject", subject)
        .field("sign", sign)
        .endObject();
    const RawAnswer a =
        httpRequest(port, "POST", kAlipayNotifyPath, {{"Content-Type", "application/json"}}, j.text());
    Notified n{a.status, rapidjson::Document()};
    n.body.Parse(a.body.c_str());
    // An answer that is not JSON becomes an empty object, so the body has the same type whatever
    // the server sent.
    if (n.body.HasParseError()) n.body.SetObject();
    return n;
}

// Sends the refused notifications first and checks that the balance has not moved, then pays once,
// repeats the payment and tries it for another user. Alice starts with 5 cards and the product of
// 18 holds 6, so 11 is the only right balance from the payment on.
TEST_F(WebAlipay, APaymentIsCreditedOnceUnderItsTradeNumber) {
    const std::string key = settings_.paymentKey;
    const std::string subject = "购买6 张";
    // Signs with the right key. Where the same values are sent as signed, the signature is valid,
    // and a 400 or 404 must come from a later check than the 403.
    auto sign = [&](const std::string& trade, std::int64_t amount, std::uint32_t user, const std::string& s) {
        return alipaySignature(key, trade, amount, user, s);
    };
    EXPECT_EQ(notify(server_->port(), "trade-0001", 18, kAlice, subject, sign("trade-0001", 18, kAlice, "x"))
                  .status,
              403);  // signed for another subject
    EXPECT_EQ(notify(server_->port(), "trade-0001", 18, kAlice, subject,
                     alipaySignature("guess", "trade-0001", 18, kAlice, subject))
                  .status,
              403);
    EXPECT_EQ(
        notify(server_->port(), "trade-0002", 17, kAlice, subject, sign("trade-0002", 17, kAlice, subject))
            .status,
        400);  // no product of that price
    // The price fits a product but the subject is not that product's full text. Both have to
    // match.
    EXPECT_EQ(notify(server_->port(), "trade-0003", 18, kAlice, "6张", sign("trade-0003", 18, kAlice, "6张"))
                  .status,
              400);
    // The signature covers this trade number too, so it is refused for its form: it has a quote, a
    // semicolon and a space.
    EXPECT_EQ(notify(server_->port(), "t'; DROP", 18, kAlice, subject, sign("t'; DROP", 18, kAlice, subject))
                  .status,
              400);
    EXPECT_EQ(
        notify(server_->port(), "trade-0004", 18, 424242, subject, sign("trade-0004", 18, 424242, subject))
            .status,
        404);  // no such user
    EXPECT_EQ(cardsOf(kAlice), 5);

    auto paid =
        notify(server_->port(), "trade-0005", 18, kAlice, subject, sign("trade-0005", 18, kAlice, subject));
    ASSERT_EQ(paid.status, 200);
    EXPECT_TRUE(paid.body["credited"].GetBool());
    EXPECT_EQ(cardsOf(kAlice), 11);
    // A repeat is answered with 200 like the first time; only the credited field tells that no
    // cards were added.
    auto again =
        notify(server_->port(), "trade-0005", 18, kAlice, subject, sign("trade-0005", 18, kAlice, subject));
    EXPECT_EQ(again.status, 200);
    EXPECT_FALSE(again.body["credited"].GetBool());
    // The same trade number named for another payer is refused.
    EXPECT_EQ(notify(server_->port(), "trade-0005", 18, kAlice + 1, subject,
                     sign("trade-0005", 18, kAlice + 1, subject))
                  .status,
              400);
    EXPECT_EQ(cardsOf(kAlice), 11);
    EXPECT_EQ(cardsOf(kAlice + 1), 5);
    // A body that is not JSON is refused as malformed before any signature can be read from it.
    EXPECT_EQ(httpRequest(server_->port(), "POST", kAlipayNotifyPath, {}, "out_trade_no=x").status, 400);
}

// Eight threads send the same valid notification. One of them may credit it, so the balance goes
// from 5 to 7 and not to 21.
TEST_F(WebAlipay, RacingNotificationsCreditOnce) {
    const std::string subject = "购买2 张";
    const std::string s = alipaySignature(settings_.paymentKey, "race-trade-1", 6, kAlice, subject);
    std::vector<std::thread> threads;
    std::atomic<int> credited{0};
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            auto n = notify(server_->port(), "race-trade-1", 6, kAlice, subject, s);
            // The status is tested first, since only an answer with 200 is expected to have the
            // credited field.
            if (n.status == 200 && n.body["credited"].GetBool()) ++credited;
        });
    // The threads use the locals of this test by reference, so they must end before those go away.
    // Joining also makes the counter final before it is read.
    for (auto& t : threads) t.join();
    EXPECT_EQ(credited.load(), 1);
    EXPECT_EQ(cardsOf(kAlice), 7);
}

}  // namespace
}  // namespace server::web::test
