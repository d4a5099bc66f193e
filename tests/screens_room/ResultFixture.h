/*
 * Lets the result and vote screens run without a real game. `FakeResultTable` answers the screens'
 * questions from plain public fields that a test fills in, and notes the three outgoing requests
 * in `calls` instead of acting on them. `ResultTest` installs one such table per test, so a test
 * sets the fields first and then creates the screen, which reads them through
 * `WeChatBQT_ResultTable`. Records go from the fixture to the table as raw pointers while the
 * fixture keeps them alive.
 */
#pragma once
// The result and vote screens at a stand-in table: seats mapped from a chosen own chair, players,
// a room record, the tiles of each seat, and a log of what the screens ask of the table. Records
// are built from their wire structures.

#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/host/LB_AndroidManager.h"
#include "app/host/LoadWXImg.h"
#include "app/share/SundryShare.h"
#include "engine/Ref.h"
#include "engine/ui/Layer.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "app/ui/DialogKit.h"
#include "screens/room/WeChatBQT_ResultTable.h"
#include "tests/screens_room/DialogFixture.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/XmlParser.h"

class FakeResultTable : public WeChatBQT_ResultTable {
  public:
    eng::Node* table = nullptr;
    eng::Node* holder = nullptr;
    int ownChair = 0;
    bool matchOver = false;
    std::array<std::string, 4> names{};
    std::array<Player, 4> players{};
    WeChatBQT_GameTableUserInfo* record = nullptr;  // not owned
    std::map<int, SeatTiles> tiles;                 // by view seat
    std::vector<std::string> calls;

    eng::Node* tableNode() override { return table; }
    eng::Node* matchResultHolder() override { return holder; }
    // Seats count from the own chair, which lands on view seat 1; adding 4 keeps the remainder
    // from going negative. With `ownChair` 2, chair 1 gives (1 - 2 + 4) % 4 + 1 = 4.
    int viewSeatOf(uint16_t chair) override { return chair < 4 ? (chair - ownChair + 4) % 4 + 1 : -1; }
    bool isMatchOver() override { return matchOver; }
    std::string nameOf(uint16_t chair) override { return chair < 4 ? names[chair] : ""; }
    Player playerAt(uint16_t chair) override { return chair < 4 ? players[chair] : Player{}; }
    WeChatBQT_GameTableUserInfo* tableRecord() override { return record; }
    // `operator[]` adds a default entry for a seat the test left out, so no seat has to be filled
    // in.
    SeatTiles tilesAt(int viewSeat) override { return tiles[viewSeat]; }
    void readyForNextHand() override { calls.push_back("ready"); }
    void leaveMatch() override { calls.push_back("leave"); }
    void sendVote(bool agree) override { calls.push_back(agree ? "vote agree" : "vote refuse"); }
};

class ResultTest : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        XmlParser::getInstance()->LoadXml();
        // Static, so a value set by an earlier test would otherwise carry over.
        BQT_CardSprite::m_iColrIndex = 0;
        table_.table = eng::Layer::create();
        scene_->addChild(table_.table);
        table_.holder = table_.table;
        WeChatBQT_ResultTable::install(&table_);
    }

    void TearDown() override {
        records_.clear();
        DialogTest::TearDown();
    }

    // Records stay alive until the test ends.
    BQT_GameEndInfo* endRecord(const room::wire::GameEnd& wire) {
        return keep(BQT_GameEndInfo::createWithNoAutoRelease(wire));
    }
    WeChatBQT_GameTableUserInfo* tableRecord(const room::wire::TableUserInfo& wire) {
        return keep(WeChatBQT_GameTableUserInfo::createWithNoAutoRelease(wire));
    }
    WeChatBQT_DismissGameInfo* voteStatus(std::array<uint16_t, 4> states, uint32_t seconds,
                                          uint16_t kind = 0) {
        room::wire::DismissGameInfo w;
        w.voteState = states;
        w.secondsLeft = seconds;
        w.kind = kind;
        return keep(WeChatBQT_DismissGameInfo::createWithNoAutoRelease(w));
    }

    // Writes a file into the avatar cache of `userId`.
    void cacheAvatar(uint32_t userId, const std::string& bytes) {
        std::ofstream(LoadWXImg::cachedAvatarPath(userId), std::ios::binary) << bytes;
    }

    FakeResultTable table_;

  private:
    // Stores the reference and hands back the raw pointer, so callers pass records on without
    // owning them.
    template <class R>
    R* keep(R* record) {
        records_.push_back(eng::RefPtr<eng::Ref>::adopt(record));
        return record;
    }
    std::vector<eng::RefPtr<eng::Ref>> records_;
};
