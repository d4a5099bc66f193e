/*
 * Builds a game table that runs without a server and writes down what the table asks of its
 * surroundings. SetUp prepares the resource paths, the lobby scene and the seat view; a test then
 * seats players, calls build(), and feeds records in through route() or the helpers on top of it.
 * Calls that leave the table land as text in requestLog and tileLog, which tests compare with
 * expected entries. Time moves only through clock(). Much of the state lives in process-wide
 * singletons, so TearDown must undo it before the next test.
 */
#pragma once
// A table controller on a virtual clock, pushed over a stand-in lobby scene, with the shipped desk
// layout, a recording request sender, a recording tile layer and seated players built from
// private-room user heads. Records are built from their wire structures and delivered through the
// controller's routes the way the dispatcher does.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/GlobalUserData.h"
#include "account/LB_User.h"
#include "app/host/LoadWXImg.h"
#include "app/startup/AppDelegate.h"
#include "app/startup/MWCallBack.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/HttpClient.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/UserDefault.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/TextureCache.h"
#include "engine/layout/Armature.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Font.h"
#include "net/BQT_GameNotifytionCenter.h"
#include "net/BQT_SocketTimer.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/BQT_SceneRecords.h"
#include "room/records/BQT_ServerRecords.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "screens/room/TableScreens.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "screens/room/WeChatBQT_PromptLayer.h"
#include "session/BQT_AppData.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterHooks.h"
#include "table/BQT_NetwrokProcessCenterRequests.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "table/BQT_RoomViewLayer.h"
#include "table/BQT_TableViewLayer.h"
#include "tests/support/Singletons.h"
#include "tiles/XmlParser.h"
#include "voice/YVTool.h"

namespace table_test {

// Every request and connection operation, by name.
class RecordingRequests : public BQT_TableRequests {
  public:
    // The log is borrowed from the fixture, while the recorder itself is handed to the table. The
    // log must therefore outlive the table.
    explicit RecordingRequests(std::vector<std::string>* log) : log_(log) {}
    void SendEnterTableOk() override { log_->push_back("SendEnterTableOk"); }
    void SendUserReady() override { log_->push_back("SendUserReady"); }
    void sendStandupPacket() override { log_->push_back("sendStandupPacket"); }
    void WeChatSingleBureauReady() override { log_->push_back("WeChatSingleBureauReady"); }
    void WeChatDissolveTable() override { log_->push_back("WeChatDissolveTable"); }
    void WeChatUserLeaveGame() override { log_->push_back("WeChatUserLeaveGame"); }
    void WeChatReqDismissGame() override { log_->push_back("WeChatReqDismissGame"); }
    void WeChatUserDismissComfirm(bool agree) override {
        // The argument is part of the entry, since logged() compares whole strings and would
        // otherwise not tell agreeing from refusing.
        log_->push_back(agree ? "WeChatUserDismissComfirm(true)" : "WeChatUserDismissComfirm(false)");
    }
    void sendChatMessage(uint8_t code) override {
        // The code is a uint8_t and is written as a decimal number: code 5 gives "sendChatMessage
        // 5".
        log_->push_back("sendChatMessage " + std::to_string(code));
    }
    void sendChat(const std::string& text) override { log_->push_back("sendChat " + text); }
    void OnSendVoiceChat(const std::string& address) override {
        log_->push_back("OnSendVoiceChat " + address);
    }
    // A query, not a request, so it leaves no entry. The answer comes from the connected field,
    // which a test can clear through requests_ to play a lost connection.
    bool hasConnection() const override { return connected; }
    void disConnection() override { log_->push_back("disConnection"); }
    void socketReconnet() override { log_->push_back("socketReconnet"); }
    void socketReconnetTimeOut() override { log_->push_back("socketReconnetTimeOut"); }
    void closeRoomConnection() override { log_->push_back("closeRoomConnection"); }

    bool connected = true;

  private:
    std::vector<std::string>* log_;
};

// Tile work by name (with the tile or chair where it tells cases apart).
class RecordingTiles : public BQT_TableTiles {
  public:
    explicit RecordingTiles(std::vector<std::string>* log) : log_(log) {}
    // There is no layer behind this recorder, so the table gets a null node and has to run without
    // one.
    eng::Node* node() override { return nullptr; }
    void gameStartByInfo(BQT_GameStartInfo*) override { log_->push_back("gameStartByInfo"); }
    void gameSendCard(BQT_GameSendCard* r) override {
        log_->push_back("gameSendCard " + std::to_string(r->getCurrentUser()));
    }
    void gameOutCard(BQT_GameOutCard* r) override {
        log_->push_back("gameOutCard " + std::to_string(r->getOutCardUser()));
    }
    void gameOperateNotify(BQT_GameOperateNotify* r) override {
        // Mask, gang count and tile are written in decimal. Mask 0x08 with one gang of tile 0x15
        // reads "gameOperateNotify mask=8 gangs=1 card=21". Only the first gang tile is recorded,
        // even if the count is higher.
        log_->push_back("gameOperateNotify mask=" + std::to_string(r->getMask()) + " gangs=" +
                        std::to_string(r->getGangCount()) + " card=" + std::to_string(r->getGangCards()[0]));
    }
    void gameOperateResult(BQT_GameOperateResult* r) override {
        log_->push_back("gameOperateResult " + std::to_string(r->getUser()));
    }
    void updateOutCardList(uint8_t tile) override {
        log_->push_back("updateOutCardList " + std::to_string(tile));
    }
    void showUserCardAfterGameEnd(BQT_GameEndInfo*) override { log_->push_back("showUserCardAfterGameEnd"); }
    void onWeChatGameEndScene(WeChatBQT_GameStatusEnd*) override { log_->push_back("onWeChatGameEndScene"); }
    void recoverySceneUnderUserOffLine(BQT_GameStatusPlay*) override {
        log_->push_back("recoverySceneUnderUserOffLine");
    }
    void gamePlayOffLineTestGangCard(uint16_t mask, uint8_t tile, uint8_t, uint32_t) override {
        // Only the mask and the tile reach the log; the last two arguments are dropped, so a test
        // cannot check them here.
        log_->push_back("gamePlayOffLineTestGangCard mask=" + std::to_string(mask) +
                        " card=" + std::to_string(tile));
    }
    void clearCardLayer(bool keep) override {
        log_->push_back(keep ? "clearCardLayer(keep)" : "clearCardLayer");
    }
    void onUserForceQuite() override { log_->push_back("onUserForceQuite"); }
    // The entry does not say whether touch was switched on or off, only that the call was made.
    void setUnderTouch(bool) override { log_->push_back("setUnderTouch"); }
    bool isPromptShowing() const override { return promptShowing; }
    // Clears the flag as well as logging, so isPromptShowing() answers false from then on, as it
    // would after a real prompt had closed.
    void hidePrompt() override {
        promptShowing = false;
        log_->push_back("hidePrompt");
    }
    void changeCardColor(int c) override { log_->push_back("changeCardColor " + std::to_string(c)); }

    // Set by a test to make the table believe that a claim prompt is open.
    bool promptShowing = false;

  private:
    std::vector<std::string>* log_;
};

constexpr uint32_t kOwnUserId = 5001;

inline room::wire::PrivateUserHead head(uint16_t chair, uint32_t userId, const std::string& nickname,
                                        std::array<uint8_t, 4> address = {10, 0, 0, 1}) {
    room::wire::PrivateUserHead h;
    h.userId = userId;
    h.gameId = 700000 + userId;
    h.chairId = chair;
    h.tableId = 3;
    h.userStatus = 2;
    h.gender = chair % 2 ? 2 : 1;
    h.address = address;
    // Copies the name byte by byte and stops one short of the array's size, so a long name is cut
    // and the last element is never written.
    for (size_t i = 0; i < nickname.size() && i < h.account.size() - 1; ++i)
        h.account[i] = uint8_t(nickname[i]);
    return h;
}

// Gives each test the same room and rules, leaving open only the owner, the hands played and the
// hands per match. With 3 and 8 the room is in the middle of its match; with 0 played it has not
// begun.
inline room::wire::TableUserInfo tableInfo(uint32_t owner, uint16_t played, uint16_t perMatch) {
    room::wire::TableUserInfo w;
    w.roomNumber = 123456;
    w.ownerUserId = owner;
    w.handsPlayed = played;
    w.rule.handsPerMatch = perMatch;
    w.rule.ciRule = 0;
    w.rule.honourRule = 1;
    w.rule.gangBase = 2;
    w.rule.ciBase = 9;
    w.rule.selfDrawMultiplier = 1;
    return w;
}

class TableControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // not a pointer to a literal. Each test gets its own directory for the files it writes.
        char tmpl[] = "/tmp/mj-table-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setWritablePath(dir_);
        // Resources are taken from MJ_SOURCE_DIR if it is set, otherwise from the current
        // directory. The root is set before any screen or layout is loaded, because the desk comes
        // from the shipped files.
        const char* src = std::getenv("MJ_SOURCE_DIR");
        fu->setDefaultResourceRootPath(src ? src : std::filesystem::current_path().string());
        fu->setSearchPaths(AppDelegate::resourceSearchPaths());
        driver_ = std::make_unique<eng::FrameDriver>();
        installTableScreens();
        lobby_ = eng::Scene::create();
        // The lobby has to be running before build() pushes the table over it; the step gives the
        // director a frame to bring it up.
        eng::Director::getInstance()->runWithScene(lobby_);
        driver_->step();
        // This timer is a global that outlives the fixture, so it is reset here and again in
        // TearDown, keeping a value left by one test out of the next.
        g_fSocketTimer = 0;
        BQT_AppData::getInstance()->privateRoom = 1;
        LB_User::getInstance()->setUserID(kOwnUserId);
        // Created with a reference that the fixture owns. It exists before the table, which is why
        // seat() can be called ahead of build().
        tableView_ = BQT_TableViewLayer::createWithNoAutoRelease();
    }

    void TearDown() override {
        // The order matters. The borrowed table pointer is dropped first, then the director goes
        // with its scenes, and only then is the seat view released that the table was built on.
        // The client singletons and the frame driver follow.
        table_ = nullptr;
        eng::Director::destroyInstance();
        // SetUp may have stopped before the view was created, hence the null check.
        if (tableView_) tableView_->release();
        mjtest::resetClient();
        driver_.reset();
        g_fSocketTimer = 0;
        std::error_code ec;
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::filesystem::remove_all(dir_, ec);
    }

    // Seats a player before or after the table is built.
    void seat(uint16_t chair, uint32_t userId, const std::string& nickname,
              std::array<uint8_t, 4> address = {10, 0, 0, 1}) {
        GlobalUserData* user =
            GlobalUserData::createWithNoAutoRelease(head(chair, userId, nickname, address));
        tableView_->userEnterTableWithUser(user);
        // Gives up the creator's reference after the hand-over, so from here the player lives only
        // as long as the table view holds on to it.
        user->release();
    }

    // Builds the table for the local player at `ownChair` with recorders (or the real tile layer) and
    // pushes it over the lobby.
    BQT_NetwrokProcessCenter* build(uint16_t ownChair = 0, bool realTiles = false) {
        // The chair is stored before the controller is created, so the controller already finds it
        // while it is being set up.
        LB_User::getInstance()->setChairId(ownChair);
        // The factory has to be in place before the controller is created. Its recorder writes to
        // this fixture's tileLog through the captured this, so it must not be used once the
        // fixture is gone.
        if (!realTiles)
            BQT_TableTiles::setFactory([this] { return std::make_unique<RecordingTiles>(&tileLog); });
        auto requests = std::make_unique<RecordingRequests>(&requestLog);
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It
        // does not own the recorder and is valid only while the table keeps it.
        requests_ = requests.get();
        eng::Scene* scene =
            BQT_NetwrokProcessCenter::processWithRequests(std::move(requests), nullptr, tableView_);
        EXPECT_NE(scene, nullptr);
        tableScene_ = scene;
        eng::Director::getInstance()->pushScene(scene);
        // One frame runs between pushing the scene and reading the instance, so callers get a
        // table that has already had its first frame on screen.
        driver_->step();
        table_ = BQT_NetwrokProcessCenter::GetInstance();
        return table_;
    }

    // Delivers a new record (its creator's reference taken over) as the dispatcher does: held for the
    // call, borrowed by the handler.
    template <class R>
    void route(void (BQT_NetwrokProcessCenter::*handler)(eng::EventCustom*), R* record) {
        // The reference is dropped when this function returns. A handler that wants the record
        // later has to retain it during the call.
        const eng::RefPtr<R> held = eng::adoptRef(record);
        eng::EventCustom event("route");
        // The record is passed as its eng::Ref base whatever R is, so handlers have a single
        // pointer type to start from for every kind of record.
        event.setUserData(static_cast<eng::Ref*>(held.get()));
        (table_->*handler)(&event);
    }

    void giveTableInfo(uint32_t owner, uint16_t played, uint16_t perMatch, uint32_t countdown = 0) {
        room::wire::TableUserInfo w = tableInfo(owner, played, perMatch);
        w.countdown = countdown;
        // Table info bypasses route(), because this handler takes the record itself and not an
        // event.
        table_->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(w)));
    }

    void startGame(uint16_t banker = 0) {
        room::wire::GameStart w;
        w.bankerUser = banker;
        w.dice1 = 2;
        w.dice2 = 4;
        w.ciCard = 0x15;
        route(&BQT_NetwrokProcessCenter::gameStartEvent, BQT_GameStartInfo::createWithNoAutoRelease(w));
    }

    void endGame(uint16_t provider) {
        room::wire::GameEnd w;
        w.provideUser = provider;
        // The provider is also the one marked as winner, so a valid chair gives a hand won on the
        // player's own tile. INVALID_CHAIR leaves the whole array at its defaults and must not be
        // used as an index, which this test prevents.
        if (provider != room::wire::INVALID_CHAIR) w.chiHuKind[provider] = 0x4000;
        route(&BQT_NetwrokProcessCenter::gameEndEvent, BQT_GameEndInfo::createWithNoAutoRelease(w));
    }

    void pressBack() {
        // Goes through the event dispatcher as a key release, so whichever listener is active gets
        // it, be it the table or a layer on top.
        eng::Director::getInstance()->getEventDispatcher()->keyReleased(eng::KeyCode::KEY_BACK);
    }

    WeChatBQT_AlertLayer* alert() { return WeChatBQT_AlertLayer::getInstance(); }
    eng::Scene* running() const { return eng::Director::getInstance()->getRunningScene(); }
    eng::FrameDriver& clock() { return *driver_; }
    bool logged(const std::vector<std::string>& log, const std::string& entry) const {
        // Whole entries are compared: "clearCardLayer" does not match an entry
        // "clearCardLayer(keep)".
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    // Counts the effects started so far whose file name contains the given part. Other audio
    // operations are left out, and an empty part would count every effect.
    size_t effects(const std::string& part) const {
        size_t n = 0;
        for (const auto& c : eng::AudioEngine::getInstance()->calls())
            if (c.op == "playEffect" && c.file.find(part) != std::string::npos) ++n;
        return n;
    }

    std::string dir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    // The scene pointers are plain observers: the director runs the scenes, and TearDown ends them
    // by destroying it.
    eng::Scene* lobby_ = nullptr;
    eng::Scene* tableScene_ = nullptr;
    BQT_TableViewLayer* tableView_ = nullptr;
    BQT_NetwrokProcessCenter* table_ = nullptr;
    RecordingRequests* requests_ = nullptr;
    // Both logs are members, so they are still there when TearDown destroys the table and the
    // recorders make their last entries.
    std::vector<std::string> requestLog;
    std::vector<std::string> tileLog;
};

}  // namespace table_test
