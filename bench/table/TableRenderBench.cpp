// Software rendering of the live table at 1280 x 720, built the way the client builds it: the
// table controller with its desk layout, the real tile layer and the private-room data, restored
// from a scene record in the middle of a hand (the own hand of eleven tiles and a drawn one,
// 8 to 11 discards per seat, pengs and gangs laid down at every seat, the ci tile, the wall
// counter, four seated players). BM_TableFrame is a whole frame drawn; BM_TableTreeOnly the same
// frame without drawing. Times per frame in milliseconds. MJ_BENCH_CAPTURE=file.png writes the
// table once to look at.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "account/GlobalUserData.h"
#include "account/LB_User.h"
#include "app/startup/AppDelegate.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/render/Capture.h"
#include "engine/render/SoftwareRenderer.h"
#include "room/records/BQT_SceneRecords.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "session/BQT_AppData.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterRequests.h"
#include "table/BQT_TableViewLayer.h"

namespace {

namespace w = room::wire;
constexpr uint32_t kOwnUser = 5001;

w::PrivateUserHead head(uint16_t chair, uint32_t userId, const std::string& nickname) {
    w::PrivateUserHead h;
    h.userId = userId;
    h.gameId = 700000 + userId;
    h.chairId = chair;
    h.tableId = 3;
    h.userStatus = 5;  // playing
    h.gender = chair % 2 ? 2 : 1;
    h.address = {10, 0, 0, uint8_t(chair + 2)};
    for (size_t i = 0; i < nickname.size() && i < h.account.size() - 1; ++i)
        h.account[i] = uint8_t(nickname[i]);
    return h;
}

// The middle of a hand: 40 tiles left, chair 0 (the local player) has drawn and is to play.
w::StatusPlay midHand() {
    w::StatusPlay s;
    s.bankerUser = 2;
    s.currentUser = 0;
    s.leftCardCount = 41;  // shown as 40
    s.ciCard = 0x15;
    s.outCardUser = 3;
    s.outCardData = 0x26;
    const uint8_t own[] = {0x01, 0x02, 0x03, 0x05, 0x05, 0x12, 0x13, 0x14, 0x21, 0x22, 0x23};
    for (size_t i = 0; i < 11; ++i) s.cardData[0][i] = own[i];
    s.cardData[0][11] = 0x29;
    s.sendCardData = 0x29;
    const uint8_t deck[] = {0x11, 0x24, 0x07, 0x33, 0x18, 0x26, 0x09,
                            0x35, 0x16, 0x04, 0x28, 0x32, 0x19, 0x06};
    const uint8_t discards[4] = {9, 10, 8, 11};
    for (size_t c = 0; c < 4; ++c) {
        s.discardCount[c] = discards[c];
        for (size_t k = 0; k < discards[c]; ++k) s.discardCard[c][k] = deck[(k + 3 * c) % 14];
    }
    // Melds: own peng of 7z; chair 1 a peng and an exposed gang; chair 2 a concealed gang; chair 3
    // two pengs.
    s.weaveCount = {1, 2, 1, 2};
    s.weaveItems[0][0] = w::WeaveItem{0x08, 0x37, 1, 2, 0};
    s.weaveItems[1][0] = w::WeaveItem{0x08, 0x17, 1, 3, 0};
    s.weaveItems[1][1] = w::WeaveItem{0x10, 0x08, 1, 0, 0};
    s.weaveItems[2][0] = w::WeaveItem{0x10, 0x31, 0, 2, 0};
    s.weaveItems[3][0] = w::WeaveItem{0x08, 0x25, 1, 1, 0};
    s.weaveItems[3][1] = w::WeaveItem{0x08, 0x34, 1, 0, 0};
    s.cardCount = {12, 7, 10, 7};
    return s;
}

// The table scene with its singletons, torn down at the end.
class LiveTable {
  public:
    LiveTable() {
        eng::Log::setConsole(false);  // the table logs every step; the figures are what matters
        char tmpl[] = "/tmp/mj-bench-table-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setWritablePath(dir_);
        fu->setDefaultResourceRootPath(MJ_SOURCE_ROOT);
        fu->setSearchPaths(AppDelegate::resourceSearchPaths());
        eng::Director* d = eng::Director::getInstance();
        d->setClock(&clock_);
        d->runWithScene(eng::Scene::create());
        frame();
        BQT_AppData::getInstance()->privateRoom = 1;
        LB_User::getInstance()->setUserID(kOwnUser);
        LB_User::getInstance()->setChairId(0);
        view_ = BQT_TableViewLayer::createWithNoAutoRelease();
        const char* names[] = {"Alexander", "Bo", "Cleo", "Dmitri"};
        for (uint16_t c = 0; c < 4; ++c) {
            GlobalUserData* user = GlobalUserData::createWithNoAutoRelease(head(c, kOwnUser + c, names[c]));
            view_->userEnterTableWithUser(user);
            user->release();
        }
        eng::Scene* scene = BQT_NetwrokProcessCenter::processWithRequests(
            BQT_TableRequests::forRoomRequest(nullptr), nullptr, view_);
        d->pushScene(scene);
        frame();
        BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance();
        w::TableUserInfo info;
        info.roomNumber = 123456;
        info.ownerUserId = kOwnUser;
        info.handsPlayed = 3;
        info.rule = w::RoomRule{8, 0, 1, 2, 7, 4};
        for (int c = 0; c < 4; ++c) info.counters[size_t(c)][1] = uint32_t(c * 7 - 10);
        table->WeChatGameTagUserInfo(eng::adoptRef(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(info)));
        const auto status = eng::adoptRef(BQT_GameStatusPlay::createWithNoAutoRelease(midHand()));
        eng::EventCustom event("scene");
        event.setUserData(static_cast<eng::Ref*>(status.get()));
        table->gamePlayUnderUserOffLine(&event);
        for (int i = 0; i < 120; ++i) frame();  // the restore's own steps and slides settle
    }
    ~LiveTable() {
        eng::Director::destroyInstance();
        eng::HttpClient::destroyInstance();
        if (view_) view_->release();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    void frame() {
        clock_.advance(1.0 / 60);
        eng::Director::getInstance()->mainLoop(1.0f / 60);
    }

  private:
    eng::VirtualClock clock_;
    std::string dir_;
    BQT_TableViewLayer* view_ = nullptr;
};

void BM_TableFrame(benchmark::State& state) {
    LiveTable table;
    eng::SoftwareRenderer r(1280, 720);
    eng::Director::getInstance()->setRenderer(&r);
    for (int i = 0; i < 3; ++i) table.frame();  // label pictures, caches
    if (const char* shot = getenv("MJ_BENCH_CAPTURE")) eng::captureScreen(shot);
    for (auto _ : state) table.frame();
    state.counters["draws_per_frame"] = r.drawCount();
    eng::Director::getInstance()->setRenderer(nullptr);
}

void BM_TableTreeOnly(benchmark::State& state) {
    LiveTable table;
    for (auto _ : state) table.frame();
}

}  // namespace

BENCHMARK(BM_TableFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableTreeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
