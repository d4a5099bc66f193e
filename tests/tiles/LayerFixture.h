/*
 * Holds one tile layer per test and drives it the way incoming game records would. Each helper
 * fills a wire structure, turns it into a record and hands that to the layer, so tests then read
 * the outcome from control() and prompt(). SetUp must have run first, since the helpers use layer_
 * unchecked.
 */
#pragma once
// A tile layer in the running scene, fed with records built from wire structures.

#include "engine/ui/Menu.h"
#include "engine/ui/Sprite.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/BQT_SceneRecords.h"
#include "tiles/BQT_OperateNofifyControl.h"
#include "tests/tiles/TileFixture.h"
#include "tiles/BQT_SparrowCardLayer.h"

class LayerTest : public TileTest {
  protected:
    void SetUp() override {
        TileTest::SetUp();
        layer_ = BQT_SparrowCardLayer::create();
        ASSERT_NE(layer_, nullptr);
        scene_->addChild(layer_);
    }
    BQT_SparrowCardControl* control(int direction) const { return layer_->getSparrowCardControl(direction); }
    BQT_OperateNofifyControl* prompt() const { return layer_->getOperateNofifyControl(); }

    // The tile list is padded with zeros or cut to fourteen entries before the copy, so a test may
    // pass a short hand.
    void start(uint16_t banker, std::vector<uint8_t> tiles, uint8_t mask = 0, uint8_t startCard = 0) {
        room::wire::GameStart w;
        w.bankerUser = banker;
        w.actionMask = mask;
        w.startCard = startCard;
        w.ciCard = 0x27;
        tiles.resize(14);
        std::copy(tiles.begin(), tiles.end(), w.cardData.begin());
        BQT_GameStartInfo* info = BQT_GameStartInfo::createWithNoAutoRelease(w);
        layer_->gameStartByInfo(info);
        info->release();
    }
    // Steps the clock by 2 after the record, which outCard does not do, so a test that plays a
    // tile moves time on itself.
    void draw(uint16_t chair, uint8_t tile, uint16_t mask = 0) {
        room::wire::SendCard w;
        w.currentUser = chair;
        w.cardData = tile;
        w.actionMask = mask;
        layer_->gameSendCard(BQT_GameSendCard::createWithNoAutoRelease(w));
        clock().step(2);
    }
    void outCard(uint16_t chair, uint8_t tile) {
        room::wire::OutCard w;
        w.outCardUser = chair;
        w.outCardData = tile;
        layer_->gameOutCard(BQT_GameOutCard::createWithNoAutoRelease(w));
    }
    void result(uint16_t user, uint16_t provider, uint16_t code, uint8_t tile) {
        room::wire::OperateResult w;
        w.operateUser = user;
        w.provideUser = provider;
        w.operateCode = code;
        w.operateCard = tile;
        BQT_GameOperateResult* r = BQT_GameOperateResult::createWithNoAutoRelease(w);
        layer_->gameOperateResult(r);
        r->release();
    }
    // The local player holds `hand` (13 tiles) and has just drawn `drawn`; touches work.
    void localTurn(const std::vector<uint8_t>& hand, uint8_t drawn) {
        control(1)->displayHandCard(hand.data(), int(hand.size()), 0, false, false);
        // The thirteen hand tiles fill slots 0 to 12, so the tile drawn next belongs in slot 13.
        // This must be set before draw().
        control(1)->setSendSlot(13);
        draw(0, drawn);
        layer_->setWashEventFinish(false);
    }
    eng::Vec2 centre(int slot) const { return control(1)->getHandCardBySlot(slot)->getPosition(); }
    void tap(const eng::Vec2& p) {
        events()->touchBegan(0, p);
        events()->touchEnded(0, p);
    }

    // A plain pointer that takes no reference of its own; the scene holds the layer as its child.
    BQT_SparrowCardLayer* layer_ = nullptr;
};
