// A store that fails (a disk error, another server's long write) is told to the player as "try
// again", never as a wrong password or a missing room, and the server goes on once the store does.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/room/GbkText.h"
#include "server/room/Texts.h"
#include "tests/server_room/RoomFixture.h"
#include "tests/server_store/FaultyVfs.h"

namespace server::room::test {
namespace {

class ServerRoomStoreFault : public RoomFixture {
  protected:
    void SetUp() override {
        storeOptions_.vfs = store::test::faultyVfsName();
        storeOptions_.busyTimeoutMs = 0;  // a busy store fails at once instead of waiting
        RoomFixture::SetUp();
    }
    void TearDown() override {
        store::test::setIoFault(false);
        RoomFixture::TearDown();
    }

    static void expectTryAgain(const std::string& gbk) {
        EXPECT_TRUE(gbkHas(gbk, text::kStoreBusy)) << gbkToUtf8(gbk);
        EXPECT_FALSE(gbkHas(gbk, "密码")) << gbkToUtf8(gbk);
    }
};

TEST_F(ServerRoomStoreFault, LogonWhileTheStoreFailsIsTryAgainNotAWrongPassword) {
    {
        TestClient c(server_->port());
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{kFirstUser, 0});
        c.expect(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
        store::test::IoFault fault;
        c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                     wire::makeLogon(kFirstUser, passwordOf(kFirstUser)));
        const auto err = c.expectRecord<wire::LogonError>(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_ERROR);
        expectTryAgain(err.text);
        EXPECT_GT(store::test::faultsInjected(), 0);
    }
    // The same logon goes through once the store reads again.
    auto c = logon(kFirstUser);
    EXPECT_EQ(lastHead_.userId, kFirstUser);
}

// Get-room is answered without the store (it comes before the logon); where the user's room
// lives is looked up after the logon, and a store that cannot tell sends him nowhere else.
TEST_F(ServerRoomStoreFault, WhereTheRoomLivesWhileTheStoreFailsSendsNobodyElsewhere) {
    auto owner = logon(kFirstUser);
    createRoom(*owner, kFirstUser);
    auto second = startServer(2);
    ASSERT_TRUE(second);
    TestClient c(second->port());
    c.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{kFirstUser + 1, 0});
    {
        store::test::IoFault fault;
        EXPECT_EQ(c.expectRecord<wire::RoomLogonSuccess>(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS)
                      .serverId,
                  2);
    }
    // The owner comes through the second server while its store fails after the logon check.
    TestClient o(second->port());
    o.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_WECHAT_GET_ROOM, wire::GetRoomRequest{kFirstUser, 0});
    o.expect(wire::MDM_GR_LOGON, wire::SUB_GR_ROOM_LOGON_SUCCESS);
    o.sendRecord(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_USERID,
                 wire::makeLogon(kFirstUser, passwordOf(kFirstUser)));
    const auto err = [&] {
        store::test::IoFault fault;
        return o.expectRecord<wire::LogonError>(wire::MDM_GR_LOGON, wire::SUB_GR_LOGON_ERROR);
    }();
    expectTryAgain(err.text);
    second->stop();
}

TEST_F(ServerRoomStoreFault, JoinWhileTheStoreFailsIsTryAgainNotANumberThatDoesNotExist) {
    auto owner = logon(kFirstUser);
    const std::uint32_t number = createRoom(*owner, kFirstUser);
    // The room lives on another server: only the store knows it.
    auto second = startServer(2);
    ASSERT_TRUE(second);
    auto guest = logon(kFirstUser + 1, 0, second.get());
    {
        store::test::IoFault fault;
        guest->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME,
                          wire::JoinGameRequest{number});
        const auto failed = guest->expectRecord<wire::SitFailed>(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED);
        expectTryAgain(wire::getText(failed.text));
    }
    // A refused seat ends the connection: the player comes back on a new one.
    guest = logon(kFirstUser + 1, 0, second.get());
    guest->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_JOIN_GAME, wire::JoinGameRequest{number});
    const auto failed = guest->expectRecord<wire::SitFailed>(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED);
    EXPECT_TRUE(gbkHas(wire::getText(failed.text), text::kRoomOnOtherServer))
        << gbkToUtf8(wire::getText(failed.text));
    second->stop();
}

TEST_F(ServerRoomStoreFault, CreateWhileAnotherConnectionHoldsTheWriteLockIsTryAgain) {
    auto c = logon(kFirstUser);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
    c->sendRecord(wire::MDM_GR_WECHAT_ROOM, wire::SUB_GR_WECHAT_CREATE_ROOM,
                  wire::CreateRoomRequest{defaultRule()});
    const auto failed = c->expectRecord<wire::SitFailed>(wire::MDM_GR_USER, wire::SUB_GR_SIT_FAILED);
    expectTryAgain(wire::getText(failed.text));
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards);
    // Free again, the same request (on a new connection) opens the room.
    c = logon(kFirstUser);
    EXPECT_GE(createRoom(*c, kFirstUser), 100000u);
    EXPECT_EQ(cardsOf(kFirstUser), kStartCards - 1);
}

}  // namespace
}  // namespace server::room::test
