// The table controller as the result screens' table.

#include "screens/room/WeChatBQT_ResultTable.h"

#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_SparrowCardLayer.h"

namespace {

// Not owned: install() stores the pointer as given, and current() prefers it while it is set.
WeChatBQT_ResultTable* g_installed = nullptr;

// Forwards each question to the table controller, which is looked up again on every call instead
// of being kept as a pointer. With no controller the answers are null, -1, false or empty values,
// and the requests do nothing.
class ControllerTable : public WeChatBQT_ResultTable {
  public:
    eng::Node* tableNode() override { return table(); }

    eng::Node* matchResultHolder() override {
        BQT_NetwrokProcessCenter* t = table();
        if (!t) return nullptr;
        // The controller node itself is the parent when its desk has no totalEnd node.
        return t->desk().totalEnd ? t->desk().totalEnd : t;
    }

    int viewSeatOf(uint16_t chair) override {
        BQT_NetwrokProcessCenter* t = table();
        return t ? t->convertUserChirdId(chair) : -1;
    }

    bool isMatchOver() override {
        BQT_NetwrokProcessCenter* t = table();
        return t && t->isMatchOver();
    }

    std::string nameOf(uint16_t chair) override {
        BQT_NetwrokProcessCenter* t = table();
        if (!t || chair >= t->getPlayerNames().size()) return {};
        return t->getPlayerNames()[chair];
    }

    Player playerAt(uint16_t chair) override {
        BQT_NetwrokProcessCenter* t = table();
        if (!t) return {};
        const BQT_TablePlayerRecord& r = t->getPlayerRecord(chair);
        return Player{r.present, r.userId, r.gameId, r.nickname};
    }

    WeChatBQT_GameTableUserInfo* tableRecord() override {
        BQT_NetwrokProcessCenter* t = table();
        return t ? t->getTableUserInfo() : nullptr;
    }

    SeatTiles tilesAt(int viewSeat) override {
        SeatTiles out;
        BQT_NetwrokProcessCenter* t = table();
        auto* layer =
            t && t->getTiles() ? dynamic_cast<BQT_SparrowCardLayer*>(t->getTiles()->node()) : nullptr;
        // Null when the tile view is of another class or the lookup finds no control; the result
        // then stays empty.
        BQT_SparrowCardControl* control = layer ? layer->getSparrowCardControl(viewSeat) : nullptr;
        if (!control) return out;
        for (const auto& c : control->getPengCards())
            out.melds.push_back({c->getCardValue(), c->getCardType(), c->getSlot(), c->getGroup()});
        // Hand tiles go in before the end tiles because result_tiles::place() works by count and
        // position: 10 in hand plus 1 beside it make 11, and 11 % 3 = 2, so the last one is set
        // apart. With 10 alone, 10 % 3 = 1 and the winning tile is added separately.
        for (const auto& c : control->getHandCards()) out.hand.push_back(c->getCardValue());
        // The tile layer lays the winning tile (or a fourteenth tile) beside the hand.
        for (const auto& c : control->getEndCards()) out.hand.push_back(c->getCardValue());
        return out;
    }

    void readyForNextHand() override {
        if (BQT_NetwrokProcessCenter* t = table()) t->WeChatRequestSingleBureauReady();
    }
    void leaveMatch() override {
        if (BQT_NetwrokProcessCenter* t = table()) t->backGame();
    }
    void sendVote(bool agree) override {
        if (BQT_NetwrokProcessCenter* t = table()) t->WeChatOnUserComfirm(agree);
    }

  private:
    static BQT_NetwrokProcessCenter* table() { return BQT_NetwrokProcessCenter::GetInstance(); }
};

}  // namespace

WeChatBQT_ResultTable* WeChatBQT_ResultTable::current() {
    // Built on the first call and kept for the life of the program, so the pointer handed out
    // stays valid; it holds no state of its own.
    static ControllerTable controller;
    if (g_installed) return g_installed;
    return BQT_NetwrokProcessCenter::GetInstance() ? &controller : nullptr;
}

void WeChatBQT_ResultTable::install(WeChatBQT_ResultTable* table) {
    g_installed = table;
}
