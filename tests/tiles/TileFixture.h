/*
 * Gives tile tests a running engine in which the display's two ways out, the table host and the
 * player's requests, end in plain vectors and counters that a test can read. TileTest registers
 * both recorders globally before each test and clears them afterwards, so code under test reaches
 * them without being handed a pointer. makeControl adds what a single seat needs: the slot table,
 * loaded on first use, and one board and pointer shared by all controls of the test. Tests act on
 * a control or layer, move the clock, and then compare its card lists or the recorded calls.
 */
#pragma once
// The engine on a virtual clock with the repository's resources, a table controller stand-in that
// records what the tile display asks of it, and a request recorder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup/AppDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/EventDispatcher.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/TextureCache.h"
#include "engine/ui/Font.h"
#include "session/WeChatBQT_GameControl.h"
#include "session/BQT_AppData.h"
#include "tests/engine/EngineFixture.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_TileLayerHost.h"
#include "tiles/BQT_TileRequests.h"
#include "tiles/TileTypes.h"
#include "tiles/XmlParser.h"
#include "tests/support/Singletons.h"

class FakeHost : public BQT_TileLayerHost {
  public:
    int ownChair = 0;
    bool inPlay = true;
    // Indexed by direction, so entry 0 isn't a seat. Directions outside 1 to 4 get 255 without
    // touching the array.
    int genders[5] = {255, 1, 1, 1, 1};
    // Relative calls count it down from 0, so after 53 tiles have been dealt it stands at -53.
    int leastCard = 0;
    std::vector<std::pair<int, int>> animations;  // (animation, chair)
    std::vector<std::pair<int, bool>> whoOuts;
    std::vector<std::pair<bool, int>> ciShown;
    int quyuShown = 0;

    int convertUserChirdId(uint16_t chair) override {
        if (chair > 3) return -1;
        // Turns the chair into a direction seen from the own chair, which is always 1. With
        // ownChair 1, chair 0 gives (0 - 1 + 4) % 4 + 1 = 4. Adding 4 keeps the remainder from
        // going negative. Chairs above 3, such as 0xFFFF for nobody, were answered with -1 before
        // this.
        return (int(chair) - ownChair + 4) % 4 + 1;
    }
    bool isInPlay() const override { return inPlay; }
    int getGenderWithChildId(int direction) const override {
        return direction >= 1 && direction <= 4 ? genders[direction] : 255;
    }
    void displayLeastCard(int n, bool absolute) override { leastCard = absolute ? n : leastCard - n; }
    void displayAnima(int animation, uint16_t chair) override { animations.emplace_back(animation, chair); }
    // Adds 1 for a show and 0 for a hide, so it counts how often the button was shown, not whether
    // it is showing now.
    void displayQuyuBtn(bool show) override { quyuShown += show; }
    void displayWhoOuts(int chair, bool show) override { whoOuts.emplace_back(chair, show); }
    void displayStartCiPai(bool faceDown, uint8_t tile) override { ciShown.emplace_back(faceDown, tile); }
};

class RecordedRequests : public BQT_TileRequests {
  public:
    struct Operate {
        uint8_t tile;
        uint16_t code;
        bool fromWin;
        // Lets a test compare a whole recorded request at once.
        bool operator==(const Operate&) const = default;
    };
    std::vector<uint8_t> outCards;
    std::vector<Operate> operates;
    void OnOutCard(uint8_t tile) override { outCards.push_back(tile); }
    void OnCardOperate(uint8_t tile, uint16_t code, bool fromWin) override {
        operates.push_back({tile, code, fromWin});
    }
};

// Without MJ_SOURCE_DIR the tests have to be started from the repository's root, or the resources
// won't be found.
inline std::string sourceDir() {
    const char* src = std::getenv("MJ_SOURCE_DIR");
    return src ? src : std::filesystem::current_path().string();
}

class TileTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        eng::FileUtils* fu = eng::FileUtils::getInstance();
        fu->setDefaultResourceRootPath(sourceDir());
        fu->setSearchPaths(AppDelegate::resourceSearchPaths());
        BQT_TileLayerHost::setCurrent(&host_);
        BQT_TileRequests::set(&requests_);
        // This is static and would otherwise carry a colour chosen by one test over into the next.
        BQT_CardSprite::m_iColrIndex = 0;
    }
    void TearDown() override {
        // The recorders are members of this fixture and end with it, so the global pointers are
        // cleared before anything else. The extra frame below then runs without them.
        BQT_TileLayerHost::setCurrent(nullptr);
        BQT_TileRequests::set(nullptr);
        scene_->removeAllChildren();
        clock().step();
        mjtest::resetClient();
        EngineTest::TearDown();
    }

    // A control of `direction` drawing on a layer in the running scene.
    eng::RefPtr<BQT_SparrowCardControl> makeControl(int direction) {
        // Loading only when the table is empty matters because each load appends its rows: a
        // second control would otherwise double the table.
        if (!XmlParser::getInstance()->getCards().size()) XmlParser::getInstance()->LoadXml();
        // Made once per test and kept as plain pointers. The scene holds the board and the board
        // holds the pointer, until TearDown removes the scene's children.
        if (!board_) {
            board_ = eng::Node::create();
            pointer_ = eng::Node::create();
            board_->addChild(pointer_, 80);
            pointer_->setVisible(false);
            scene_->addChild(board_);
        }
        // The control is created with one reference owned by the caller. adopt takes that one over
        // without adding another, so the control goes away with the last RefPtr.
        auto c = eng::RefPtr<BQT_SparrowCardControl>::adopt(
            BQT_SparrowCardControl::createWithNoAutoRelease(direction));
        c->setCardLayer(board_, pointer_);
        return c;
    }

    static std::vector<uint8_t> values(const BQT_SparrowCardControl::CardList& cards) {
        std::vector<uint8_t> v;
        for (const auto& c : cards) v.push_back(c->getCardValue());
        return v;
    }
    static std::vector<int> slots(const BQT_SparrowCardControl::CardList& cards) {
        std::vector<int> v;
        for (const auto& c : cards) v.push_back(c->getSlot());
        return v;
    }
    static const Card* row(int direction, int kind, int slot, int group) {
        return XmlParser::getInstance()->findCard(direction, kind, slot, group);
    }
    eng::EventDispatcher* events() { return eng::Director::getInstance()->getEventDispatcher(); }
    bool hold() const { return BQT_AppData::getInstance()->getMessageHold(); }

    FakeHost host_;
    RecordedRequests requests_;
    eng::Node* board_ = nullptr;
    eng::Node* pointer_ = nullptr;
};
