// The tile work of a real table, done by the tile layer.

#include "engine/Ref.h"
#include "room/records/BQT_GameRecords.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "tiles/BQT_OperateNofifyControl.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_SparrowCardLayer.h"
#include "tiles/TileTypes.h"

namespace {

// Adapts BQT_SparrowCardLayer to the table's tile interface. Most calls pass straight through; the
// rest balance record references, read or hide the prompt, or spread one colour over the seats.
class SparrowCardLayerTiles : public BQT_TableTiles {
  public:
    // The creation reference passes to layer_, which gives it back when the adapter is destroyed.
    SparrowCardLayerTiles()
        : layer_(eng::RefPtr<BQT_SparrowCardLayer>::adopt(BQT_SparrowCardLayer::createWithNoAutoRelease())) {}

    // The pointer is borrowed: layer_ goes on owning the node.
    eng::Node* node() override { return layer_.get(); }

    void gameStartByInfo(BQT_GameStartInfo* r) override { layer_->gameStartByInfo(r); }
    // The layer releases these three records; it gets a reference of its own.
    void gameSendCard(BQT_GameSendCard* r) override {
        // The interface promises not to use up the caller's reference. A record held once goes to
        // two here and back to one when the layer releases it; without this the caller's own
        // reference would be spent.
        r->retain();
        layer_->gameSendCard(r);
    }
    void gameOutCard(BQT_GameOutCard* r) override {
        r->retain();
        layer_->gameOutCard(r);
    }
    void gameOperateNotify(BQT_GameOperateNotify* r) override {
        r->retain();
        layer_->gameOperateNotify(r);
    }
    void gameOperateResult(BQT_GameOperateResult* r) override { layer_->gameOperateResult(r); }
    void updateOutCardList(uint8_t tile) override { layer_->updateOutCardList(tile); }
    void showUserCardAfterGameEnd(BQT_GameEndInfo* r) override { layer_->showUserCardAfterGameEnd(r); }
    void onWeChatGameEndScene(WeChatBQT_GameStatusEnd* r) override { layer_->onWeChatGameEndScene(r); }
    void recoverySceneUnderUserOffLine(BQT_GameStatusPlay* r) override {
        layer_->recoverySceneUnderUserOffLine(r);
    }
    void gamePlayOffLineTestGangCard(uint16_t mask, uint8_t tile, uint8_t gangCi,
                                     uint32_t extraFlags) override {
        layer_->gamePlayOffLineTestGangCard(mask, tile, gangCi, extraFlags);
    }
    void clearCardLayer(bool keep) override { layer_->clearCardLayer(keep); }
    void onUserForceQuite() override { layer_->onUserForceQuite(); }
    void setUnderTouch(bool mayPlay) override { layer_->setUnderTouch(mayPlay); }

    // A prompt that does not exist counts as not showing, just like a hidden one.
    bool isPromptShowing() const override {
        const BQT_OperateNofifyControl* prompt = layer_->getOperateNofifyControl();
        return prompt && !prompt->isHidden();
    }
    void hidePrompt() override {
        if (BQT_OperateNofifyControl* prompt = layer_->getOperateNofifyControl()) prompt->setHidden(true, 0);
    }

    void changeCardColor(int colorIndex) override {
        // The loop relies on the direction values running without gaps from south to west. Seats
        // without a control are skipped.
        for (int d = USER_DIRECTION_SOUTH; d <= USER_DIRECTION_WEST; ++d)
            if (BQT_SparrowCardControl* control = layer_->getSparrowCardControl(d))
                control->changeCardCorlor(colorIndex);
    }

  private:
    eng::RefPtr<BQT_SparrowCardLayer> layer_;
};

}  // namespace

// Each call builds a new adapter with its own layer, owned by the caller.
std::unique_ptr<BQT_TableTiles> makeSparrowCardLayerTiles() {
    return std::make_unique<SparrowCardLayerTiles>();
}
