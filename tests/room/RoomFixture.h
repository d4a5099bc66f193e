/*
 * Drives the room layer with raw message bodies and reads back what it did as one line of text. A
 * test hands a body to dispatch() or a wire record to dispatchRecord(); the response singleton
 * handles it, and the resulting calls on the table, the delegate and the event listeners append to
 * the shared log. takeLog() then returns and empties that log, so a test compares one step at a
 * time. Records passed along the way are kept by the fakes, so their fields can be checked after
 * the dispatch has returned. SetUp() must have linked the singletons before the first dispatch.
 */
#pragma once
// An engine on the virtual clock with the room request linked to the dispatcher, a recording table
// controller, a recording request delegate and a recorder of the posted events. Every observation
// goes into one log, in the order it happened.

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "account/GlobalUserData.h"
#include "account/LB_Token.h"
#include "account/LB_User.h"
#include "app/startup/MWCallBack.h"
#include "app/text/CodeConverter.h"
#include "engine/EventDispatcher.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/BQT_RoomClientResponse.h"
#include "room/BQT_TableMessageRoutes.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/BQT_SceneRecords.h"
#include "room/records/BQT_ServerRecords.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "room/wire/RoomMessages.h"
#include "session/BQT_AppData.h"
#include "session/WeChatBQT_GameControl.h"
#include "tests/engine/EngineFixture.h"
#include "tests/support/RecordingDialogs.h"
#include "tests/support/Singletons.h"

namespace roomtest {

using Bytes = std::vector<uint8_t>;

// Test sources hold UTF-8 literals, so expected or sent GBK bytes are produced through the
// client's own converter.
inline std::string gbk(const std::string& utf8) {
    return CodeConverter::UTF8ToGBK(utf8);
}

// Every event the dispatcher posts, and the ones the request listens to.
inline const std::vector<std::string> kPostedEvents = {
    "EVENT_LOGON_ERROR",
    "EVENT_LOGON_INFO",
    "EVENT_WECHAT_CONNECT_NEW_ROOM",
    "EVENT_SIT_FAILED",
    "EVENT_TABLE_STATUS",
    "EVENT_ROOM_SYSTEM_MESSAGE",
    "EVENT_TABLE_SYSTEM_MESSAGE",
    "EVENT_SERVER_ONLINECOUNT",
    "EVENT_WECHAT_UPDATE_ROOM_INFO",
    "EVENT_USER_CHAT",
};

// The table controller's routes, logged by name (and event name); records are kept, with the one
// reference they came with.
class FakeTable : public BQT_TableMessageRoutes {
  public:
    // Keeps a reference, not a copy, so the vector must outlive this object.
    explicit FakeTable(std::vector<std::string>& log) : log_(log) {}

    void gameSceneOfStatusFree(eng::EventCustom* e) override {
        take<BQT_GameStatusFree>("gameSceneOfStatusFree", e);
    }
    void gamePlayUnderUserOffLine(eng::EventCustom* e) override {
        take<BQT_GameStatusPlay>("gamePlayUnderUserOffLine", e);
    }
    void WeChatGameEndScene(const eng::RefPtr<WeChatBQT_GameStatusEnd>& r) override {
        keep("WeChatGameEndScene", r.get());
    }
    void gameStartEvent(eng::EventCustom* e) override { take<BQT_GameStartInfo>("gameStartEvent", e); }
    void outCardEvent(eng::EventCustom* e) override { take<BQT_GameOutCard>("outCardEvent", e); }
    void sendCardEvent(eng::EventCustom* e) override { take<BQT_GameSendCard>("sendCardEvent", e); }
    void operateNofifyEvent(eng::EventCustom* e) override {
        take<BQT_GameOperateNotify>("operateNofifyEvent", e);
    }
    void operateResultEvent(eng::EventCustom* e) override {
        take<BQT_GameOperateResult>("operateResultEvent", e);
    }
    void gameEndEvent(eng::EventCustom* e) override { take<BQT_GameEndInfo>("gameEndEvent", e); }
    // The record is kept twice: in the list of arrivals, and as the table record that
    // getTableUserInfo() hands back from then on. keep() runs first so that the noted count does
    // not include the reference in tableRecord.
    void WeChatGameTagUserInfo(const eng::RefPtr<WeChatBQT_GameTableUserInfo>& r) override {
        keep("WeChatGameTagUserInfo", r.get());
        tableRecord = r;
    }
    void WeChatGameTimeUpdate() override { log_.push_back("WeChatGameTimeUpdate"); }
    void WeChatOnUserReqDismiss(const eng::RefPtr<WeChatBQT_DismissGameInfo>& r) override {
        keep("WeChatOnUserReqDismiss", r.get());
    }
    void WeChatGameUpDataUserRoomCard(const eng::RefPtr<WeChatBQT_GameUserProps>& r) override {
        keep("WeChatGameUpDataUserRoomCard", r.get());
    }
    void displayUserReady(int chair, bool ready) override {
        // std::to_string turns the bool into 0 or 1, so chair 2 becoming ready logs
        // "displayUserReady(2,1)".
        log_.push_back("displayUserReady(" + std::to_string(chair) + "," + std::to_string(ready) + ")");
    }
    // The flag comes before the chair here, the reverse of displayUserReady: chair 2 going offline
    // logs "displayUserOffline(1,2)".
    void displayUserOffline(bool offline, int chair) override {
        log_.push_back("displayUserOffline(" + std::to_string(offline) + "," + std::to_string(chair) + ")");
    }
    void displayBaoCiStart() override { log_.push_back("displayBaoCiStart"); }
    void setGameBegun(bool begun) override {
        log_.push_back(std::string("setGameBegun(") + (begun ? "1" : "0") + ")");
    }
    void onUserVoiceChat(uint16_t chair, const std::string& address) override {
        // The address stays out of the log line; a test reads it from voiceAddress, which holds
        // the latest one.
        log_.push_back("onUserVoiceChat(" + std::to_string(chair) + ")");
        voiceAddress = address;
    }
    // Null until a user info record has arrived or a test has set tableRecord; the pointer is
    // borrowed from that reference.
    WeChatBQT_GameTableUserInfo* getTableUserInfo() override { return tableRecord.get(); }
    // The range check must come first, because it keeps a chair such as 65535 from indexing the
    // four-element array.
    bool hasPlayerRecord(uint16_t chair) const override { return chair < 4 && seated[chair]; }
    void setPlayerIdentity(uint16_t chair, uint32_t userId, uint32_t gameId,
                           const std::string& nickname) override {
        log_.push_back("setPlayerIdentity(" + std::to_string(chair) + ")");
        // A second call for the same chair replaces the first identity, though both calls show in
        // the log.
        identities[chair] = Identity{userId, gameId, nickname};
    }
    void serverReConnectSuccese() override { log_.push_back("serverReConnectSuccese"); }

    // The last record a route received, of the expected class.
    template <class R>
    R* last() const {
        // Null when nothing has arrived or when the newest record is of another class. The pointer
        // is borrowed from records, so it must not be used after that list is cleared.
        return records.empty() ? nullptr : dynamic_cast<R*>(records.back().get());
    }

    struct Identity {
        uint32_t userId = 0;
        uint32_t gameId = 0;
        std::string nickname;
    };
    // Records in order of arrival; entry i belongs to entry i of countsOnArrival, as hold()
    // appends to both. Null records add to neither.
    std::vector<eng::RefPtr<eng::Ref>> records;
    // Reference counts of the records as they arrived (1: the receiver holds the only one).
    std::vector<unsigned> countsOnArrival;
    eng::RefPtr<WeChatBQT_GameTableUserInfo> tableRecord;
    // The four chairs start out taken; a test clears an entry to make hasPlayerRecord() deny that
    // chair.
    std::array<bool, 4> seated{true, true, true, true};
    std::map<uint16_t, Identity> identities;
    std::string voiceAddress;

  private:
    template <class R>
    void take(const char* route, eng::EventCustom* e) {
        // The line is the route and the event name joined by a colon, with ":none" added for an
        // event without user data and ":wrong record" for one whose record is not an R. A
        // misrouted record therefore shows up as a log difference instead of a crash.
        std::string line = std::string(route) + ":" + e->getEventName();
        // This cast is unchecked and relies on the sender having stored an eng::Ref pointer; the
        // class of the record is tested separately below.
        eng::Ref* raw = static_cast<eng::Ref*>(e->getUserData());
        if (!raw)
            line += ":none";
        else if (!BQT_recordOf<R>(e))
            line += ":wrong record";
        log_.push_back(line);
        // A record of the wrong class is held too, so a test can still look at it through last()
        // with another type.
        if (raw) hold(raw);
    }
    void keep(const char* route, eng::Ref* r) {
        log_.push_back(route);
        if (r) hold(r);
    }
    // Records arrive held by the dispatcher alone; the table keeps its own reference.
    void hold(eng::Ref* r) {
        // The count must be read before makeRef adds the table's own reference; afterwards a
        // record held by the dispatcher alone would read 2 instead of 1.
        countsOnArrival.push_back(r->getReferenceCount());
        records.push_back(eng::makeRef(r));
    }
    std::vector<std::string>& log_;
};

// The room request's delegate; user records are kept with the reference they came with.
class FakeDelegate : public BQT_RoomClientRequestDelegate {
  public:
    explicit FakeDelegate(std::vector<std::string>& log) : log_(log) {}
    void roomServerConnectionSuccess() override { log_.push_back("delegate.roomServerConnectionSuccess"); }
    void roomServerDisconnection() override { log_.push_back("delegate.roomServerDisconnection"); }
    void clientDisconnectWithError() override { log_.push_back("delegate.clientDisconnectWithError"); }
    void logonRoomError(const std::string&) override { log_.push_back("delegate.logonRoomError"); }
    void getTableListInfo(const BQT_TableStatusList& t) override {
        log_.push_back("delegate.getTableListInfo");
        // Copies the list, so it stays readable after the dispatch; a later list replaces it.
        tables = t;
    }
    void updateTableLock(uint8_t lock, uint8_t status, uint16_t table) override {
        log_.push_back("delegate.updateTableLock(" + std::to_string(lock) + "," + std::to_string(status) +
                       "," + std::to_string(table) + ")");
    }
    void userComeToRoom(const eng::RefPtr<GlobalUserData>& u) override {
        log_.push_back("delegate.userComeToRoom");
        // updateUserScore() appends to the same list, so the order of the log entries tells which
        // call brought which user.
        users.push_back(u);
    }
    void updateUserStatusByID(uint32_t user, uint16_t table, uint16_t chair, uint8_t status) override {
        log_.push_back("delegate.updateUserStatusByID(" + std::to_string(user) + "," + std::to_string(table) +
                       "," + std::to_string(chair) + "," + std::to_string(status) + ")");
    }
    void userSitFailed(const eng::RefPtr<BQT_GameSitFailed>& r) override {
        log_.push_back("delegate.userSitFailed");
        sitFailed = r;
    }
    void updateUserScore(const eng::RefPtr<GlobalUserData>& u) override {
        log_.push_back("delegate.updateUserScore");
        users.push_back(u);
    }

    BQT_TableStatusList tables;
    std::vector<eng::RefPtr<GlobalUserData>> users;
    eng::RefPtr<BQT_GameSitFailed> sitFailed;

  private:
    std::vector<std::string>& log_;
};

// Base for tests of the room messages. The request and response are singletons shared by the whole
// process, so they are linked to this test's fakes in SetUp() and reset in TearDown().
class RoomTest : public EngineTest {
  protected:
    // What the room layer asked the dialogs to show.
    mjtest::RecordingDialogs dialogs;

    void SetUp() override {
        // The base goes first because the listeners below are added to the engine's dispatcher;
        // TearDown() runs in the opposite order.
        EngineTest::SetUp();
        request = BQT_RoomClientRequest::GetInstance();
        response = BQT_RoomClientResponse::GetInstance();
        response->setRequest(request);
        request->setRoomClientRequestDelegate(&delegate);
        BQT_TableMessageRoutes::setCurrent(&table);
        BQT_AppData::getInstance()->gameKind = room::wire::GAME_KIND_PRIVATE;
        for (const std::string& name : kPostedEvents)
            eng::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
                name, [this, name](eng::EventCustom* e) {
                    // Logged before the hook runs, so anything onPost() logs follows the event's
                    // own entry.
                    log.push_back("post:" + name);
                    onPost(name, e);
                });
    }
    void TearDown() override {
        // The reset happens while the table and delegate, whose addresses were given out in
        // SetUp(), still exist, and before the engine is taken down.
        mjtest::resetClient();
        EngineTest::TearDown();
    }

    // A listener's look at a posted event while it is being posted (its user data lives only that long).
    virtual void onPost(const std::string&, eng::EventCustom*) {}

    // Returns the response's own verdict on the message. An empty body goes in as a null pointer
    // with length 0. The length is narrowed to 16 bits, so a body must stay below 65536 bytes: one
    // of exactly that size would be announced as 0.
    bool dispatch(uint16_t mainCmd, uint16_t subCmd, Bytes body) {
        // A body in an allocation of exactly its length, so a read past it shows under ASan.
        return response->OnEventTCPSocketReadWithCommand(_CMD_Command{mainCmd, subCmd},
                                                         body.empty() ? nullptr : body.data(),
                                                         static_cast<uint16_t>(body.size()));
    }
    template <class W>
    bool dispatchRecord(uint16_t mainCmd, uint16_t subCmd, const W& record) {
        return dispatch(mainCmd, subCmd, room::wire::encode(record));
    }
    // The log since the last call, consecutive repeats folded as "name*N".
    std::string takeLog() {
        std::string out;
        // Each pass covers one run of equal entries, from i up to j. The entries a, a, b give "a*2
        // b", while a, b, a stays "a b a" because only neighbours are folded.
        for (size_t i = 0; i < log.size();) {
            size_t j = i;
            while (j < log.size() && log[j] == log[i]) ++j;
            if (!out.empty()) out += " ";
            out += log[i];
            if (j - i > 1) out += "*" + std::to_string(j - i);
            i = j;
        }
        log.clear();
        return out;
    }
    // Sends a two-byte body with the status first. A failed ASSERT leaves only this helper: the
    // test is marked as failed but its next line still runs.
    void sceneStatus(uint8_t status) { ASSERT_TRUE(dispatch(101, 100, Bytes{status, 0})); }

    // Must stay declared above table and delegate: both bind a reference to it while being
    // constructed, and members are destroyed in reverse order, so the log also outlives them.
    std::vector<std::string> log;
    FakeTable table{log};
    FakeDelegate delegate{log};
    // Borrowed from the singletons in SetUp(), not owned by the fixture.
    BQT_RoomClientRequest* request = nullptr;
    BQT_RoomClientResponse* response = nullptr;
};

}  // namespace roomtest
