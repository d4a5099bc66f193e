/*
 * Builds replay records and opens them in a real scene over an empty base scene, with time moving
 * only when a test advances the frame driver. A test fills a record with replayInfo, hands it to
 * open, steps the returned player and compares snapshots taken by state. Snapshots hold plain
 * values rather than card objects, so two of them are equal when the tables look the same, even if
 * the cards were rebuilt in between. SetUp must run before a replay is opened, because it provides
 * the resource paths, the driver, the base scene and the local user.
 */
#pragma once
// A running scene on a virtual clock with the shipped resources, and helpers that build a replay
// record from its texts. Every singleton is dropped afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "account/LB_User.h"
#include "app/startup/AppDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/Scene.h"
#include "replay/BQT_Replay.h"
#include "tests/support/Singletons.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_SparrowCardLayer.h"

// The starting hands of the player tests, chair by chair.
inline const char* const kHands =
    "0,01,01,01,02,03,04,05,06,07,08,09,31,32,"
    "1,32,32,11,12,13,14,15,16,17,18,19,33,34,"
    "2,21,21,21,22,23,24,25,26,27,28,29,35,36,"
    "3,24,24,24,11,12,13,14,15,16,17,18,37,37,";

// Fills the four chairs with user ids 1001 to 1004 and scores -15, -5, 5 and 15. No player is
// marked as current, so a test that needs another seat has to set that itself.
inline BQT_ReplayInfo replayInfo(const std::string& record, const std::string& hands = kHands) {
    BQT_ReplayInfo info;
    const char* names[4] = {"东家一号玩家", "南", "西", "北"};
    for (int c = 0; c < 4; ++c) {
        info.players[size_t(c)].userId = 1001 + c;
        info.players[size_t(c)].nickname = names[c];
        info.players[size_t(c)].winScore = c * 10 - 15;
        info.players[size_t(c)].chairId = c;
    }
    info.gameNumber = "G1";
    info.roomNumber = 123456;
    info.roundNumber = 1;
    info.handText = hands;
    info.playRecord = record;
    info.playType = 1;
    info.gangBase = 2;
    info.ciBase = 10;
    info.selfDraw = 3;
    info.ciCard = 0x05;
    return info;
}

// Everything a step may change, to compare the table before and after.
struct TableState {
    // One direction's cards and counters. The order of discards and melds counts in a comparison,
    // so a tile put back at the wrong place shows up as a difference.
    struct Seat {
        std::vector<std::pair<int, int>> hand;  // (value, slot) by slot
        std::vector<int> discards;
        std::vector<std::tuple<int, int, int>> melds;  // value, kind, group
        float capacity = 0;
        int pengCount = 0;
        bool operator==(const Seat&) const = default;
    };
    std::array<Seat, 4> seats;
    int least = 0, lastGiver = 0, turn = -1;
    bool baoCi = false;
    bool operator==(const TableState&) const = default;
};

// Lets a failed comparison print both tables. Tiles appear in hex, as in the record texts, and
// directions count from 1.
inline std::ostream& operator<<(std::ostream& os, const TableState& t) {
    os << "least " << t.least << " giver " << t.lastGiver << " turn " << t.turn << " baoci " << t.baoCi;
    for (size_t d = 0; d < 4; ++d) {
        os << "\n  dir " << d + 1 << " cap " << t.seats[d].capacity << " pengs " << t.seats[d].pengCount
           << " hand";
        for (auto [v, s] : t.seats[d].hand) os << ' ' << std::hex << v << std::dec << '@' << s;
        os << " discards";
        for (int v : t.seats[d].discards) os << ' ' << std::hex << v << std::dec;
        os << " melds";
        for (auto [v, k, g] : t.seats[d].melds)
            os << ' ' << std::hex << v << std::dec << ':' << k << '/' << g;
    }
    return os;
}

// Gives each test its own temporary writable folder, a fresh driver and a base scene that is
// running before the test body starts.
class ReplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/mj-replay-XXXXXX";
        dir_ = mkdtemp(tmpl);
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setWritablePath(dir_);
        const char* src = std::getenv("MJ_SOURCE_DIR");
        fu->setDefaultResourceRootPath(src ? src : std::filesystem::current_path().string());
        fu->setSearchPaths(AppDelegate::resourceSearchPaths());
        driver_ = std::make_unique<eng::FrameDriver>();
        base_ = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(base_);
        driver_->step();
        // This is the id of chair 0 in replayInfo, which makes chair 0 the own seat unless a
        // player is marked as current.
        LB_User::getInstance()->setUserID(1001);
    }
    void TearDown() override {
        mjtest::resetClient();
        driver_.reset();
        // The error code overload keeps a failed clean-up from throwing out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Opens the replay of `record` in its own scene; null when it was refused.
    BQT_Replay* open(const BQT_ReplayInfo& info) {
        if (!BQT_Replay::openReplay(info)) return nullptr;
        // The new scene is looked up as the running one, so a frame has to pass after opening.
        driver_->step();
        eng::Scene* s = eng::Director::getInstance()->getRunningScene();
        return s ? dynamic_cast<BQT_Replay*>(s->getChildByName(BQT_Replay::kName)) : nullptr;
    }

    // Copies the table by direction: direction d goes to seats[d - 1]. Directions are relative to
    // the own seat, so index 0 is always the player at the bottom, not chair 0.
    static TableState state(BQT_Replay* r) {
        TableState t;
        for (int d = 1; d <= 4; ++d) {
            BQT_SparrowCardControl* c = r->getCardLayer()->getSparrowCardControl(d);
            TableState::Seat& s = t.seats[size_t(d - 1)];
            for (const auto& card : c->getHandCards())
                s.hand.emplace_back(card->getCardValue(), card->getSlot());
            // Sorting by slot makes the comparison independent of the order in which the control
            // keeps its hand cards.
            std::sort(s.hand.begin(), s.hand.end(), [](auto& a, auto& b) { return a.second < b.second; });
            for (const auto& card : c->getDiscardCards()) s.discards.push_back(card->getCardValue());
            for (const auto& card : c->getPengCards())
                s.melds.emplace_back(card->getCardValue(), card->getCardType(), card->getGroup());
            s.capacity = c->getHandCapacity();
            s.pengCount = c->getPengCount();
        }
        t.least = r->getLeastCard();
        t.lastGiver = r->getLastGiver();
        t.turn = r->view().turnChair;
        t.baoCi = r->isBaoCiShown();
        return t;
    }

    eng::FrameDriver& clock() { return *driver_; }
    eng::Scene* running() const { return eng::Director::getInstance()->getRunningScene(); }

    std::string dir_;
    std::unique_ptr<eng::FrameDriver> driver_;
    eng::Scene* base_ = nullptr;
};
