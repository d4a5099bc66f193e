// A store that fails is "try again" to the player, never a wrong password or a missing record,
// and a payment it could not confirm adds nothing and can be sent again.

#include <gtest/gtest.h>

#include "server/web/Texts.h"
#include "server/web/WebService.h"
#include "tests/server_store/FaultyVfs.h"
#include "tests/server_web/WebFixture.h"

namespace server::web::test {
namespace {

class WebStoreFault : public WebFixture {
  protected:
    void SetUp() override {
        settings_.storeVfs = store::test::faultyVfsName();
        WebFixture::SetUp();
    }
    void TearDown() override {
        store::test::setIoFault(false);
        WebFixture::TearDown();
    }
};

TEST_F(WebStoreFault, EveryOperationAnswersTryAgainWhileTheStoreFails) {
    const std::string alice = std::to_string(kAlice), pw = passwordOf(kAlice);
    struct Case {
        const char* method;
        std::vector<Param> params;
        int retcode;
    };
    const Case cases[] = {
        {"UserLoginWithId",
         {{"userId", alice}, {"pwd", pw}},
         0},  // the client reads any other code as success
        {"GetRecordVRRoomGameList", {{"UserID", alice}, {"PWD", pw}}, -1},
        {"new_GetLoginNotice", {{"typeid", "0"}, {"kindid", "106"}}, -1},
        {"GetShareInfo", {{"kindid", "106"}}, -1},
        {"GetBindMode", {}, -1},
        {"GetBindProgress", {{"userid", alice}}, -1},
        {"GetBindReward2", {{"userid", alice}}, -1},
        {"new_RequestProducts", {{"typeid", "106"}, {"release", "2"}}, -1},
        {"Weinxinpay", {{"price", "6"}, {"cardnum", "2"}, {"userid", alice}, {"kindid", "1061"}}, -1},
    };
    {
        store::test::IoFault fault;
        for (const Case& k : cases) {
            SCOPED_TRACE(k.method);
            auto d = client().call(k.method, k.params);
            EXPECT_EQ(intOf(d, "Retcode"), k.retcode);
            EXPECT_EQ(textOf(d, "Messagee"), text::kTryAgain);
        }
        EXPECT_GT(store::test::faultsInjected(), 0);
    }
    // The same calls go through once the store reads again.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.method);
        auto d = client().call(k.method, k.params);
        if (std::string(k.method) == "GetBindReward2") continue;  // nothing to claim: a refusal
        EXPECT_EQ(intOf(d, "Retcode"), 1);
    }
}

TEST_F(WebStoreFault, APaymentTheStoreCouldNotTakeIsConfirmedOnTheNextTry) {
    auto order = client().call(
        "Weinxinpay",
        {{"price", "6"}, {"cardnum", "2"}, {"userid", std::to_string(kAlice)}, {"kindid", "1061"}});
    const std::string id = textOf(order, "Prepay_id");
    const std::string body = "{\"prepay_id\":\"" + id + "\",\"total_fee\":600,\"sign\":\"" +
                             paymentSignature(settings_.paymentKey, id, 600) + "\"}";
    {
        store::test::IoFault fault;
        EXPECT_EQ(
            httpRequest(server_->port(), "POST", "/pay/notify", {{"Content-Type", "application/json"}}, body)
                .status,
            503);
    }
    EXPECT_EQ(cardsOf(kAlice), 5);
    EXPECT_EQ(
        httpRequest(server_->port(), "POST", "/pay/notify", {{"Content-Type", "application/json"}}, body)
            .status,
        200);
    EXPECT_EQ(cardsOf(kAlice), 7);
}

}  // namespace
}  // namespace server::web::test
