// Guessing passwords: a few failed logons are free, then every attempt of the account (or of the
// address) must wait, longer after each, with a text that says so; a right logon starts the
// account afresh; other players log on as before.

#include <gtest/gtest.h>

#include "server/room/GbkText.h"
#include "server/room/LogonGuard.h"
#include "server/room/Texts.h"
#include "tests/server_room/RoomFixture.h"

namespace server::room::test {
namespace {

using namespace std::chrono_literals;

// --- The guard itself ---

using Verdict = LogonGuard::Verdict;

// An attempt let through and failed at once; the verdict it got.
Verdict guess(LogonGuard& g, std::uint32_t account, const std::string& address, game::Millis now) {
    const auto a = g.admit(account, address, now);
    if (a.verdict == Verdict::Go) g.failed(account, address, now);
    return a.verdict;
}

TEST(LogonGuard, FreeFailuresThenAWaitThatDoublesUpToItsLimit) {
    LogonLimits limits;
    limits.freePerAccount = 3;
    limits.freePerAddress = 100;
    limits.firstWait = 1s;
    limits.maxWait = 5s;
    LogonGuard g(limits);
    game::Millis now{0};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(guess(g, 7, "a", now), Verdict::Go) << "attempt " << i + 1;
    // Each further failure waits longer after it: 1 s, 2 s, 4 s, then the 5 s cap.
    for (game::Millis wait : {1000ms, 2000ms, 4000ms, 5000ms, 5000ms}) {
        const auto held = g.admit(7, "a", now);
        EXPECT_EQ(held.verdict, Verdict::Wait);
        EXPECT_EQ(held.wait, wait);
        EXPECT_EQ(g.admit(7, "a", now + wait - 1ms).wait, 1ms);
        now += wait;
        EXPECT_EQ(guess(g, 7, "a", now), Verdict::Go);
    }
    // Another account is not held back by this one.
    EXPECT_EQ(g.admit(8, "a", now).verdict, Verdict::Go);
}

// A burst of guesses sent at once is not all checked before the first failure counts; a burst
// of right logons from one address (players back together after a restart) goes through.
TEST(LogonGuard, ChecksUnderWayAreCappedWithoutCostingAnything) {
    LogonLimits limits;
    limits.checkingPerAccount = 2;
    limits.checkingPerAddress = 50;
    LogonGuard g(limits);
    const game::Millis now{0};
    EXPECT_EQ(g.admit(7, "a", now).verdict, Verdict::Go);
    EXPECT_EQ(g.admit(7, "a", now).verdict, Verdict::Go);
    EXPECT_EQ(g.admit(7, "a", now).verdict, Verdict::Busy);
    g.failed(7, "a", now);
    EXPECT_EQ(g.admit(7, "a", now).verdict, Verdict::Go);
    for (std::uint32_t user = 100; user < 148; ++user) EXPECT_EQ(g.admit(user, "a", now).verdict, Verdict::Go);
    EXPECT_EQ(g.admit(200, "a", now).verdict, Verdict::Busy);  // 50 under way for the address
    EXPECT_EQ(g.admit(200, "b", now).verdict, Verdict::Go);
    for (std::uint32_t user = 100; user < 148; ++user) g.succeeded(user, "a");
    EXPECT_EQ(g.admit(200, "a", now).verdict, Verdict::Go);
}

TEST(LogonGuard, ASuccessStartsTheAccountAfreshAndAStoreFailureCostsNothing) {
    LogonLimits limits;
    limits.freePerAccount = 2;
    LogonGuard g(limits);
    const game::Millis now{0};
    ASSERT_EQ(g.admit(7, "a", now).verdict, Verdict::Go);
    g.abandoned(7, "a");  // the store could not check it
    EXPECT_EQ(guess(g, 7, "a", now), Verdict::Go);
    EXPECT_EQ(guess(g, 7, "a", now), Verdict::Go);
    EXPECT_EQ(g.admit(7, "a", now).verdict, Verdict::Wait);
    // After the wait, the right password: the count starts again.
    ASSERT_EQ(g.admit(7, "a", now + 1s).verdict, Verdict::Go);
    g.succeeded(7, "a");
    EXPECT_EQ(guess(g, 7, "a", now + 1s), Verdict::Go);
    EXPECT_EQ(guess(g, 7, "a", now + 1s), Verdict::Go);
}

TEST(LogonGuard, AnAddressGuessingManyAccountsWaitsToo) {
    LogonLimits limits;
    limits.freePerAccount = 5;
    limits.freePerAddress = 4;
    LogonGuard g(limits);
    const game::Millis now{0};
    for (std::uint32_t user = 1; user <= 4; ++user) EXPECT_EQ(guess(g, user, "10.0.0.1", now), Verdict::Go);
    EXPECT_EQ(g.admit(5, "10.0.0.1", now).wait, 1000ms);
    EXPECT_EQ(g.admit(5, "10.0.0.2", now).verdict, Verdict::Go);
}

TEST(LogonGuard, QuietAccountsAreForgottenAndTheTablesStayBounded) {
    LogonLimits limits;
    limits.freePerAccount = 1;
    limits.forgetAfter = 10min;
    limits.maxEntries = 100;
    LogonGuard g(limits);
    game::Millis now{0};
    EXPECT_EQ(guess(g, 7, "a", now), Verdict::Go);
    EXPECT_EQ(g.admit(7, "a", now).verdict, Verdict::Wait);
    EXPECT_EQ(g.admit(7, "a", now + 10min).verdict, Verdict::Go);  // forgotten
    g.failed(7, "a", now + 10min);
    for (std::uint32_t user = 0; user < 1000; ++user) {
        now += 1ms;
        guess(g, 1000 + user, "b" + std::to_string(user), now);
        EXPECT_LE(g.entries(), 2 * limits.maxEntries);
    }
    g.sweep(now + 21min);
    EXPECT_EQ(g.entries(), 0u);
}

TEST(LogonGuard, PeerTextsGiveTheirAddress) {
    EXPECT_EQ(hostOfPeer("127.0.0.1:40000"), "127.0.0.1");
    EXPECT_EQ(hostOfPeer("::1:40000"), "::1");
    EXPECT_EQ(hostOfPeer("[::1]:40000"), "::1");
    EXPECT_EQ(hostOfPeer("?"), "?");
}

// --- Through the server ---

class ServerRoomGuessing : public RoomFixture {
  protected:
    // A logon on a fresh connection (get-room first, as the client does); the text of its
    // logon error, or "" when it was let in.
    std::string attempt(std::uint32_t user, const std::string& password, const char* from = nullptr) {
        TestClient c(server_->port(), from);
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{user, 0});
        c.expect(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID, wire::makeLogon(user, password));
        const auto p = c.next();
        if (!p) return "no answer";
        if (p->is(wire::MDM_GR_USER, wire::SUB_GR_USER_COME)) return "";
        if (!p->is(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_ERROR)) return "unexpected answer";
        return gbkToUtf8(decodeAs<wire::LogonError>(*p).text);
    }
};

TEST_F(ServerRoomGuessing, WrongPasswordsMakeTheAccountWaitWithAClearText) {
    const std::uint32_t victim = kFirstUser + 3;
    const int free = ServiceLimits{}.logon.freePerAccount;
    for (int i = 0; i < free; ++i)
        EXPECT_EQ(attempt(victim, "guess" + std::to_string(i)), text::kBadCredentials);
    // Held back before the password is even looked at: the right one waits as well.
    const std::string held = attempt(victim, passwordOf(victim));
    EXPECT_NE(held.find("登录失败次数过多"), std::string::npos) << held;
    EXPECT_NE(held.find("1秒"), std::string::npos) << held;
    EXPECT_EQ(attempt(victim, "guess"), held);
    // Another player from the same address is not held back.
    EXPECT_EQ(attempt(kFirstUser, passwordOf(kFirstUser)), "");
    // Once the wait is over the right password goes through, and the account starts afresh.
    clock_.advance(std::chrono::seconds(1));
    EXPECT_EQ(attempt(victim, passwordOf(victim)), "");
    EXPECT_EQ(attempt(victim, "guess"), text::kBadCredentials);
}

TEST_F(ServerRoomGuessing, AnAddressThatGuessesManyAccountsWaitsWhileOthersLogOn) {
    const int free = ServiceLimits{}.logon.freePerAddress;
    for (int i = 0; i < free; ++i) {
        const std::uint32_t user = kFirstUser + static_cast<std::uint32_t>(i % kUsers);
        // Unknown users count as much as wrong passwords.
        EXPECT_EQ(attempt(i % 2 ? user : 90000000u + i, "guess", "127.0.0.2"), text::kBadCredentials)
            << "attempt " << i + 1;
    }
    const std::string held = attempt(kFirstUser, passwordOf(kFirstUser), "127.0.0.2");
    EXPECT_NE(held.find("登录失败次数过多"), std::string::npos) << held;
    EXPECT_EQ(attempt(kFirstUser, passwordOf(kFirstUser), "127.0.0.1"), "");
}

}  // namespace
}  // namespace server::room::test
