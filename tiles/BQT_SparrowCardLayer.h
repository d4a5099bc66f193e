#pragma once
// The layer of the table that shows all tiles. It owns the four hand controls (local player,
// left, right, opposite), the discard pointer and the operation prompt, turns the room server's game
// records into tile movements (the animated deal, draws, plays, claims, the end of a hand, the
// rebuild after a reconnect) and handles the local player's touches on his hand.
//
// Calls into the table controller go through BQT_TileLayerHost::current(); requests go through
// BQT_TileRequests. Handlers marked "released" release the record they are given.

#include <cstdint>
#include <vector>

#include "engine/Event.h"
#include "engine/ui/Layer.h"

class BQT_CardSprite;
class BQT_GameEndInfo;
class BQT_GameOperateNotify;
class BQT_GameOperateResult;
class BQT_GameOutCard;
class BQT_GameSendCard;
class BQT_GameStartInfo;
class BQT_GameStatusPlay;
class BQT_OperateNofifyControl;
class BQT_SparrowCardControl;
class WeChatBQT_GameStatusEnd;
namespace eng {
class Sprite;
}

class BQT_SparrowCardLayer : public eng::Layer {
  public:
    static constexpr int kHolderTag = 101;
    static constexpr int kPromptZOrder = 99;
    static constexpr int kPointerZOrder = 80;
    static constexpr uint8_t kNoDirection = 255;
    // Deal timing (seconds).
    static constexpr float kDealStart = 1.0f;
    static constexpr float kDealStep = 0.3f;
    static constexpr float kOffLinePromptDelay = 0.01f;
    // While a tile is dragged, leaving this rectangle cancels the choice.
    static constexpr float kPlayAreaLeft = 50, kPlayAreaRight = 1240, kPlayAreaBottom = 90,
                           kPlayAreaTop = 620;

    static BQT_SparrowCardLayer* create();
    static BQT_SparrowCardLayer* createWithNoAutoRelease();
    bool init() override;
    ~BQT_SparrowCardLayer() override;

    // --- Server records ---
    void gameStartByInfo(BQT_GameStartInfo* info);
    void gameSendCard(BQT_GameSendCard* info);            // released
    void gameOutCard(BQT_GameOutCard* info);              // released
    void gameOperateNotify(BQT_GameOperateNotify* info);  // released
    void gameOperateResult(BQT_GameOperateResult* info);
    void showUserCardAfterGameEnd(BQT_GameEndInfo* info);
    void onWeChatGameEndScene(WeChatBQT_GameStatusEnd* info);
    void recoverySceneUnderUserOffLine(BQT_GameStatusPlay* info);
    void gamePlayOffLineTestGangCard(uint16_t mask, uint8_t cardValue, uint8_t needGangCi,
                                     uint32_t extraFlags);

    // --- Table state ---
    void setUnderTouch(bool mayPlay);
    // End of the deal: touches work, held messages flow; `showCi` reveals and marks the ci tile.
    void setWashEventFinish(bool showCi);
    bool isWashEventFinish() const { return m_bWashFinish; }
    void clearCardLayer(bool keep);
    void CleareBlack();
    void updateOutCardList(uint8_t cardValue);
    void setHaveOutCardSpriteByValue(uint8_t cardValue);
    void clearOutCardSprite();
    void showHuCardActionWithUser(uint16_t chair, uint16_t operateCode, uint32_t hu = 0, uint32_t huEx = 0);
    // Stops the deal and any delayed prompt.
    void onUserForceQuite();
    void delaySparrowControlFun(BQT_SparrowCardControl* control, uint8_t cardValue);

    // --- Replays (directions outside 1..4 do nothing) ---
    void setReplayCiCard(uint8_t ciCard) { m_cbCiCard = ciCard; }
    void displayReplayHandCard(int direction, const uint8_t cards[13]);
    void displayReplaySendCard(int direction, uint8_t cardValue, uint8_t lastSendCard, bool add, bool sound);
    void displayReplayOutCard(int direction, uint8_t cardValue, bool add);
    void displayReplayOperateCard(int direction, int whoGive, uint8_t cardValue, uint8_t lastSendCard,
                                  int operation, bool forward, bool plain);

    // --- Verdict tests (the server decides; they answer 0) ---
    int VerdictOutCard(uint8_t cardValue, uint8_t currentSendCard);
    int verdictOutCard(uint8_t cardValue);
    uint8_t verdictHuKouCard(uint8_t cardValue);

    // --- Touches on the local hand ---
    bool onTouchBegan(eng::Touch* touch, eng::Event* event);
    void onTouchMoved(eng::Touch* touch, eng::Event* event);
    void onTouchEnded(eng::Touch* touch, eng::Event* event);

    // --- State ---
    BQT_SparrowCardControl* getSparrowCardControl(int direction) const;
    BQT_OperateNofifyControl* getOperateNofifyControl() const { return m_pOperateControl; }
    eng::Sprite* getDiscardPointer() const { return m_pDiscardPointer; }
    eng::Node* getDealHolder() const { return m_pDealHolder; }
    eng::Node* getPromptHolder() const { return m_pPromptHolder; }
    uint8_t getCurrentDirection() const { return m_cbCurrentDirection; }
    uint8_t getBankerChair() const { return m_cbBankerChair; }
    uint8_t getCiCard() const { return m_cbCiCard; }
    const std::vector<uint8_t>& getOutCardList() const { return m_outCardList; }
    int getSelectedSlot() const { return m_iSelectedSlot; }

  private:
    BQT_SparrowCardLayer() = default;
    int directionOf(uint16_t chair) const;
    void scheduleDeal(BQT_SparrowCardControl* control, uint8_t cardValue, float delay);
    // A prompt record run later on the prompt holder (or on the layer when `holder` is null).
    void schedulePrompt(BQT_GameOperateNotify* notify, float delay, eng::Node* holder);
    void shadeAllMelds();
    void rebuildOutCardList(const uint8_t counts[4], const uint8_t (*discards)[55]);
    BQT_CardSprite* handCardAt(const eng::Vec2& p, BQT_CardSprite* skip) const;
    void chooseCard(BQT_CardSprite* card);
    void playLocalCard(BQT_CardSprite* card);
    void hidePromptIfShown();
    void resetHandChoice(bool keepSelected);

    BQT_SparrowCardControl* m_pControls[4] = {};  // by direction - 1
    BQT_OperateNofifyControl* m_pOperateControl = nullptr;
    eng::Sprite* m_pDiscardPointer = nullptr;
    eng::Node* m_pDealHolder = nullptr;
    eng::Node* m_pPromptHolder = nullptr;
    eng::EventListenerTouchOneByOne* m_pTouchListener = nullptr;
    uint8_t m_cbCurrentDirection = kNoDirection;
    uint8_t m_cbBankerChair = 0;
    uint8_t m_cbCiCard = 0;
    std::vector<uint8_t> m_outCardList;
    int m_iSelectedSlot = -1;
    bool m_bWashFinish = false;
};
