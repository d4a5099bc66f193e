#pragma once
// The tile work the table controller hands on: deal, draws, plays, prompts, claims, the end of a
// hand and the rebuilds after a reconnect. At a real table it goes to the tile layer
// (BQT_SparrowCardLayer); tests install their own through the factory.
//
// No operation takes the caller's reference to a record.

#include <cstdint>
#include <functional>
#include <memory>

namespace eng {
class Node;
}
class BQT_GameStartInfo;
class BQT_GameSendCard;
class BQT_GameOutCard;
class BQT_GameOperateNotify;
class BQT_GameOperateResult;
class BQT_GameEndInfo;
class BQT_GameStatusPlay;
class WeChatBQT_GameStatusEnd;

class BQT_TableTiles {
  public:
    using Factory = std::function<std::unique_ptr<BQT_TableTiles>()>;

    virtual ~BQT_TableTiles() = default;

    // The tile layer unless a factory was installed (null restores it).
    static std::unique_ptr<BQT_TableTiles> create();
    static void setFactory(Factory factory);

    // The node the desk holds under "CardNode" (may be null).
    virtual eng::Node* node() = 0;

    virtual void gameStartByInfo(BQT_GameStartInfo* record) = 0;
    virtual void gameSendCard(BQT_GameSendCard* record) = 0;
    virtual void gameOutCard(BQT_GameOutCard* record) = 0;
    virtual void gameOperateNotify(BQT_GameOperateNotify* record) = 0;
    virtual void gameOperateResult(BQT_GameOperateResult* record) = 0;
    // Drops the last played tile when it is `tile` (it was claimed).
    virtual void updateOutCardList(uint8_t tile) = 0;
    virtual void showUserCardAfterGameEnd(BQT_GameEndInfo* record) = 0;
    virtual void onWeChatGameEndScene(WeChatBQT_GameStatusEnd* record) = 0;
    virtual void recoverySceneUnderUserOffLine(BQT_GameStatusPlay* record) = 0;
    virtual void gamePlayOffLineTestGangCard(uint16_t mask, uint8_t tile, uint8_t gangCi,
                                             uint32_t extraFlags) = 0;
    // Empties every seat; unless `keep`, the wall counter goes to 0.
    virtual void clearCardLayer(bool keep) = 0;
    // Stops the deal and any delayed prompt.
    virtual void onUserForceQuite() = 0;
    virtual void setUnderTouch(bool mayPlay) = 0;

    // The operation prompt.
    virtual bool isPromptShowing() const = 0;
    virtual void hidePrompt() = 0;

    // Recolours the tile backs of the four seats.
    virtual void changeCardColor(int colorIndex) = 0;
};
