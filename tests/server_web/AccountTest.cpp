// Sign-in and account operations: WeChat login with a development authorisation code, the
// user's data with the login secret it gave, the login notice, devices and the share texts.

#include <gtest/gtest.h>

#include "server/web/DevWeChat.h"
#include "server/web/Texts.h"
#include "tests/server_web/WebFixture.h"

namespace server::web::test {
namespace {

using WebAccount = WebFixture;

// Called without an argument this gives the same openId each time, which is how a second code can
// stand for the same WeChat identity. A test passes its own openId, such as an empty one, to get a
// code that is signed correctly but names nobody acceptable.
store::WeChatProfile profile(const std::string& openId = "o-test-1") {
    store::WeChatProfile p;
    p.openId = openId;
    p.nickname = "微信玩家";
    p.gender = 2;
    p.avatarUrl = "http://127.0.0.1:7680/avatar/0/1-96.jpg";
    return p;
}

// Follows one secret through its life: issued by the login, used as the pwd of UserLoginWithId,
// still good after a second login, refused once its time is up. The numbers are compared with
// settings_, so a changed start balance or lifetime needs no change here.
TEST_F(WebAccount, AWeChatLoginMakesTheUserAndASecretThatSignsHimIn) {
    const std::string code = makeDevCode(profile(), now(), "nonce-0001", settings_.wechatDevKey);
    auto d = client().call("UserLoginWithWX", {{"code", code}, {"siteid", "0"}, {"kindid", "106"}});
    // ASSERT rather than EXPECT, because the rest of the test reads its user id and secret from
    // this answer. On failure the server's own message is printed.
    ASSERT_EQ(intOf(d, "Retcode"), 1) << textOf(d, "Messagee");
    const auto userId = static_cast<std::uint32_t>(intOf(d, "UserID"));
    const std::string secret = textOf(d, "Password");
    EXPECT_EQ(secret.size(), 32u);
    // npos means that no character falls outside the set, so the secret is 32 lower-case
    // hexadecimal digits; an upper-case digit would fail here.
    EXPECT_EQ(secret.find_first_not_of("0123456789abcdef"), std::string::npos);

    // The secret is the password of the account operations (and of the room and plaza logons).
    auto info = client().call("UserLoginWithId", {{"userId", std::to_string(userId)}, {"pwd", secret}});
    ASSERT_EQ(intOf(info, "Retcode"), 1);
    const auto& content = info["Content"];
    EXPECT_EQ(intOf(content, "RoomCardNum"), settings_.startCards);
    EXPECT_EQ(intOf(content, "CbGender"), 2);
    ASSERT_TRUE(content.HasMember("UserScoreInfo"));
    EXPECT_EQ(intOf(content["UserScoreInfo"], "LWinCount"), 0);
    // Reads the user from the store itself, so the check covers what the login saved and not only
    // what the service answered.
    auto stored = openStore()->findUser(userId);
    EXPECT_EQ(stored->nickname, "微信玩家");
    EXPECT_EQ(openStore()->checkLoginSecret(userId, secret), store::StoreResult::Ok);

    // The same identity later: the same user, a new secret; the old one still works.
    const std::string again = makeDevCode(profile(), now(), "nonce-0002", settings_.wechatDevKey);
    // The second code needs its own nonce: a code that has already signed someone in is refused,
    // even while it is fresh.
    auto d2 = client().call("UserLoginWithWX", {{"code", again}, {"siteid", "0"}, {"kindid", "106"}});
    ASSERT_EQ(intOf(d2, "Retcode"), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(intOf(d2, "UserID")), userId);
    EXPECT_NE(textOf(d2, "Password"), secret);
    EXPECT_EQ(intOf(client().call("UserLoginWithId", {{"userId", std::to_string(userId)}, {"pwd", secret}}),
                    "Retcode"),
              1);
    // Once the secret's time is up it opens nothing.
    advance(settings_.loginSecretSeconds);
    // The same user and secret succeeded just before the time was moved on, so the lifetime alone
    // explains the refusal.
    EXPECT_EQ(intOf(client().call("UserLoginWithId", {{"userId", std::to_string(userId)}, {"pwd", secret}}),
                    "Retcode"),
              0);
}

// Tries the refused codes first and the good one after them. The good code must still work then,
// which shows that presenting its altered copy did not use it up. Only after that success is the
// same code sent again and expected to count as used.
TEST_F(WebAccount, OnlyAFreshUnusedSignedCodeSignsIn) {
    const std::string key = settings_.wechatDevKey;
    const std::string good = makeDevCode(profile(), now(), "nonce-good", key);
    std::string tampered = good;
    // Swaps one character for one that surely differs: an 'A' becomes 'B' and anything else
    // becomes 'A'. Writing a fixed 'A' would leave the code intact whenever an 'A' already stood
    // there.
    tampered[10] = tampered[10] == 'A' ? 'B' : 'A';
    struct Case {
        const char* name;
        std::string code;
        const char* message;
    };
    // Apart from the one signed with another key, the cases built by makeDevCode carry a valid
    // signature, so they are refused for their content: the age is one second over the limit, the
    // time lies 3600 seconds ahead, the open id is empty or has characters that are not accepted,
    // or the nonce is too short. All of them share one message, so the caller does not learn which
    // rule failed.
    const Case cases[] = {
        {"signed with another key", makeDevCode(profile(), now(), "nonce-k", "another key"),
         text::kWeChatCodeInvalid},
        {"payload changed", tampered, text::kWeChatCodeInvalid},
        {"too old", makeDevCode(profile(), now() - settings_.wechatCodeMaxAgeSeconds - 1, "nonce-old", key),
         text::kWeChatCodeInvalid},
        {"from the future", makeDevCode(profile(), now() + 3600, "nonce-future", key),
         text::kWeChatCodeInvalid},
        {"no open id", makeDevCode(profile(""), now(), "nonce-noid", key), text::kWeChatCodeInvalid},
        {"an open id shaped like SQL", makeDevCode(profile("x' OR '1'='1"), now(), "nonce-sql", key),
         text::kWeChatCodeInvalid},
        {"a short nonce", makeDevCode(profile(), now(), "n1", key), text::kWeChatCodeInvalid},
        {"a plain text", "dev:o-test-1", text::kWeChatCodeInvalid},
        {"empty", "", text::kWeChatCodeInvalid},
        {"a long text", std::string(3000, 'w'), text::kWeChatCodeInvalid},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto d = client().call("UserLoginWithWX", {{"code", k.code}, {"siteid", "0"}, {"kindid", "106"}});
        EXPECT_EQ(intOf(d, "Retcode"), 0);
        EXPECT_EQ(textOf(d, "Messagee"), k.message);
        // A refusal must not carry a secret, whatever its code and message say.
        EXPECT_FALSE(d.HasMember("Password"));
    }
    EXPECT_EQ(intOf(client().call("UserLoginWithWX", {{"code", good}, {"siteid", "0"}, {"kindid", "106"}}),
                    "Retcode"),
              1);
    // Exactly the same text as the call that just succeeded. It gets its own message, so a used
    // code can be told from an invalid one.
    auto replay = client().call("UserLoginWithWX", {{"code", good}, {"siteid", "0"}, {"kindid", "106"}});
    EXPECT_EQ(intOf(replay, "Retcode"), 0);
    EXPECT_EQ(textOf(replay, "Messagee"), text::kWeChatCodeUsed);
    // The code is already used by now, yet the answer names the wrong kind: the kind is checked
    // before the code is looked at.
    auto kind = client().call("UserLoginWithWX", {{"code", good}, {"siteid", "0"}, {"kindid", "107"}});
    EXPECT_EQ(textOf(kind, "Messagee"), text::kWrongKind);
    auto site = client().call("UserLoginWithWX", {{"code", good}, {"siteid", "zero"}, {"kindid", "106"}});
    EXPECT_EQ(intOf(site, "Retcode"), 0);
}

// One correct call first proves that the id and password work together; each case then spoils one
// of the two and must fail in the same way.
TEST_F(WebAccount, UserDataNeedsTheRightPasswordAndFailsWithZero) {
    auto ok =
        client().call("UserLoginWithId", {{"userId", std::to_string(kAlice)}, {"pwd", passwordOf(kAlice)}});
    ASSERT_EQ(intOf(ok, "Retcode"), 1);
    EXPECT_EQ(intOf(ok["Content"], "RoomCardNum"), 5);
    struct Case {
        const char* name;
        std::string user, pwd;
    };
    // The cases with a bad id carry Alice's right password, so nothing but the id can stop them. A
    // reader that stopped at the first character that is no digit would take "2001 OR 1=1" for
    // 2001, and 4294967296 is 2^32, which would wrap to 0 in 32 bits. Both must be refused and not
    // converted.
    const Case cases[] = {
        {"wrong password", std::to_string(kAlice), "pw-2002"},
        {"unknown user", "999", passwordOf(kAlice)},
        {"no password", std::to_string(kAlice), ""},
        {"a user id that is no number", "2001 OR 1=1", passwordOf(kAlice)},
        {"a password shaped like SQL", std::to_string(kAlice), "' OR '1'='1' --"},
        {"a negative id", "-2001", passwordOf(kAlice)},
        {"an id beyond 32 bits", "4294967296", passwordOf(kAlice)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto d = client().call("UserLoginWithId", {{"userId", k.user}, {"pwd", k.pwd}});
        // The client takes any other code for success and would read the content.
        EXPECT_EQ(intOf(d, "Retcode"), 0);
        // A wrong password and an unknown user get the same text, so the answer does not tell
        // which ids exist.
        EXPECT_EQ(textOf(d, "Messagee"), text::kBadCredentials);
        EXPECT_FALSE(d.HasMember("Content"));
    }
}

// Alice sits in a different place in each match and the scores stay the same, so the counts come
// out right only if each score is matched to the player at the same position.
TEST_F(WebAccount, TheWinsAndLossesAreThoseOfFinishedMatches) {
    // Alice is first and has 5, a win. In the next match she is second with -5, a loss, and in the
    // third she has the third place and 0, a draw. Hence one of each below.
    storeMatch({kAlice, kAlice + 1, kAlice + 2, kAlice + 3}, {{5, -5, 0, 0}});
    storeMatch({kAlice + 1, kAlice, kAlice + 2, kAlice + 3}, {{5, -5, 0, 0}});
    storeMatch({kAlice + 1, kAlice + 2, kAlice, kAlice + 3}, {{5, -5, 0, 0}});
    auto d =
        client().call("UserLoginWithId", {{"userId", std::to_string(kAlice)}, {"pwd", passwordOf(kAlice)}});
    const auto& score = d["Content"]["UserScoreInfo"];
    EXPECT_EQ(intOf(score, "LWinCount"), 1);
    EXPECT_EQ(intOf(score, "LLostCount"), 1);
    EXPECT_EQ(intOf(score, "LDrawCount"), 1);
}

TEST_F(WebAccount, TheLoginNoticeIsWhatTheOperatorSet) {
    auto none = client().call("new_GetLoginNotice", {{"typeid", "0"}, {"kindid", "106"}});
    // Having no notice is still a success: Retcode is 1 and Isshow is 0. Retcode 0 is kept for
    // requests that are refused, as in the last two calls of this test.
    EXPECT_EQ(intOf(none, "Retcode"), 1);
    EXPECT_EQ(intOf(none, "Isshow"), 0);
    // The first two values, 0 and 106, are the typeid and kindid that the request below asks for.
    // The 2 comes back as Isshow, and the empty text and the address come back as Notice and Url.
    ASSERT_EQ(openStore()->setLoginNotice({0, 106, 2, "", "http://127.0.0.1:7680/notice.png"}),
              store::StoreResult::Ok);
    auto picture = client().call("new_GetLoginNotice", {{"typeid", "0"}, {"kindid", "106"}});
    EXPECT_EQ(intOf(picture, "Isshow"), 2);
    EXPECT_EQ(textOf(picture, "Url"), "http://127.0.0.1:7680/notice.png");
    EXPECT_EQ(textOf(picture, "Notice"), "");
    EXPECT_EQ(intOf(client().call("new_GetLoginNotice", {{"typeid", "x"}, {"kindid", "106"}}), "Retcode"), 0);
    EXPECT_EQ(intOf(client().call("new_GetLoginNotice", {{"typeid", "0"}, {"kindid", "1"}}), "Retcode"), 0);
}

TEST_F(WebAccount, DevicesAreRememberedAndTheirFieldsChecked) {
    // The order of the entries matters: the code below changes them by position, so an entry added
    // in the middle would shift the indexes used there.
    std::vector<Param> reg = {{"userid", std::to_string(kAlice)},
                              {"kindid", "106"},
                              {"kindversion", "1.0.3"},
                              {"phone", "Pixel"},
                              {"placeid", "1"},
                              {"phoneversion", "14"},
                              {"machine", "abc-123"},
                              {"isIOS", "0"},
                              {"IsReg", "1"}};
    EXPECT_EQ(intOf(client().call("AddMobileReg", reg), "Retcode"), 1);
    reg[8].second = "0";  // the second registration says so
    EXPECT_EQ(intOf(client().call("AddMobileReg", reg), "Retcode"), 1);
    auto devices = openStore()->devicesOf(kAlice);
    // Two registrations with the same user and machine leave one device, so repeating the call
    // does not pile up entries.
    ASSERT_EQ(devices->size(), 1u);
    EXPECT_EQ((*devices)[0].appVersion, "1.0.3");
    // Each entry names a position in reg and the value to put there: {4, "-1"} gives a negative
    // placeid, and {3, "line\nbreak"} puts a line feed into phone.
    const struct {
        int index;
        const char* value;
    } bad[] = {{0, "x"}, {1, "107"}, {4, "-1"}, {6, ""}, {7, "2"}, {8, "yes"}, {3, "line\nbreak"}};
    for (const auto& b : bad) {
        SCOPED_TRACE(reg[static_cast<size_t>(b.index)].first);
        // A fresh copy each time keeps the other fields valid. The unchanged list was accepted
        // above, so the one replaced value is what causes the refusal.
        auto copy = reg;
        copy[static_cast<size_t>(b.index)].second = b.value;
        EXPECT_EQ(intOf(client().call("AddMobileReg", copy), "Retcode"), 0);
    }
}

TEST_F(WebAccount, TheGameShareTextsComeFromTheStore) {
    auto d = client().call("GetShareInfo", {{"kindid", "106"}});
    EXPECT_EQ(intOf(d, "Retcode"), 1);
    // The title and the detail must have text; for img and url it is enough that the fields are
    // there, so they may be empty.
    EXPECT_FALSE(textOf(d, "title").empty());
    EXPECT_FALSE(textOf(d, "detail").empty());
    EXPECT_TRUE(d.HasMember("img"));
    EXPECT_TRUE(d.HasMember("url"));
    EXPECT_EQ(intOf(client().call("GetShareInfo", {{"kindid", "5"}}), "Retcode"), 0);
}

}  // namespace
}  // namespace server::web::test
