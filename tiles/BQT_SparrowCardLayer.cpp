/*
 * Turns the server's events into changes on the table: it maps chairs to directions through the
 * host and passes the work to four seat controls, with SOUTH, the local player, at index 0. Deals
 * and most prompts run as delayed actions on two holder nodes, so a rebuild or a forced exit can
 * stop them without touching the layer's other actions. A hand starts in gameStartByInfo, which
 * queues the tiles and ends in setWashEventFinish; draws, plays and claims follow. The scene
 * methods instead rebuild every seat from a snapshot. The list of played tiles is shared by all
 * seats for shading.
 */
#include "tiles/BQT_SparrowCardLayer.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/image/SpriteFrame.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/ui/Sprite.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/BQT_SceneRecords.h"
#include "rules/LocalGameLogic.h"
#include "session/BQT_AppData.h"
#include "tiles/BQT_OperateNofifyControl.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_TileLayerHost.h"
#include "tiles/TileTypes.h"
#include "tiles/XmlParser.h"
#include "room/wire/RoomCommands.h"

namespace {

constexpr uint16_t kNoChair = room::wire::INVALID_CHAIR;
// The masks are tested bit by bit, since one message can offer several operations; the codes below
// are compared whole, since a result names a single operation.
constexpr uint16_t kMaskGang = room::wire::WIK_GANG, kMaskHu = room::wire::WIK_HU;
constexpr uint16_t kCodePeng = room::wire::WIK_PENG, kCodeGang = room::wire::WIK_GANG, kCodeCi = room::wire::WIK_CI,
                   kCodeHu = room::wire::WIK_HU;
// Tiles each seat gets before the banker's extra one: three rounds of 4 and one of 1.
constexpr int kLocalDeal = 13;

// Creation order of the controls.
constexpr int kControlOrder[4] = {USER_DIRECTION_SOUTH, USER_DIRECTION_WEST, USER_DIRECTION_EAST,
                                  USER_DIRECTION_NORTH};

}  // namespace

BQT_SparrowCardLayer* BQT_SparrowCardLayer::create() {
    BQT_SparrowCardLayer* l = createWithNoAutoRelease();
    if (l) l->autorelease();
    return l;
}

// Hands the caller a reference it must release itself; create() passes that reference to the
// autorelease pool instead.
BQT_SparrowCardLayer* BQT_SparrowCardLayer::createWithNoAutoRelease() {
    auto* l = new BQT_SparrowCardLayer();
    if (l->init()) return l;
    delete l;
    return nullptr;
}

bool BQT_SparrowCardLayer::init() {
    if (!Layer::init()) return false;
    XmlParser::getInstance()->LoadXml();
    // Lifts any hold on the room's messages left from earlier, so a new layer starts with them
    // flowing.
    BQT_AppData::getInstance()->setMessageHold(false);

    m_pTouchListener = eng::EventListenerTouchOneByOne::create();
    // The layer keeps its own reference because the destructor still uses the listener to
    // unregister it.
    m_pTouchListener->retain();
    // Touches also go on to other listeners, so the layer does not block what lies around the
    // tiles.
    m_pTouchListener->setSwallowTouches(false);
    m_pTouchListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    m_pTouchListener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    m_pTouchListener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        m_pTouchListener, this);

    // The discard pointer: six frames of "dsic_icon-hd.png", 0.2 s each, forever.
    eng::SpriteFrameCache* frames = eng::SpriteFrameCache::getInstance();
    const std::vector<std::string> names = frames->addSpriteFramesWithGrid(
        "dsic_icon-hd.png", "dsic_icon_", eng::Size(35, 33), eng::Vec2(36, 0), 6, 6);
    m_pDiscardPointer =
        names.empty() ? eng::Sprite::create() : eng::Sprite::createWithSpriteFrameName(names[0]);
    if (!m_pDiscardPointer) m_pDiscardPointer = eng::Sprite::create();
    // The pointer is animated only when all six frames are there; otherwise it stays a still or
    // empty sprite, but never null, because the seat controls are given it below.
    if (names.size() == 6) {
        std::vector<eng::Ref*> animation;
        for (const auto& n : names) animation.push_back(frames->getSpriteFrameByName(n));
        m_pDiscardPointer->runAction(
            eng::RepeatForever::create(eng::Animate::create(eng::Animation::create(animation, 0.2f))));
    }
    m_pDiscardPointer->setVisible(false);
    addChild(m_pDiscardPointer, kPointerZOrder);

    for (int direction : kControlOrder) {
        BQT_SparrowCardControl* c = BQT_SparrowCardControl::createWithNoAutoRelease(direction);
        c->setCardLayer(this, m_pDiscardPointer);
        // Directions run from 1 to 4 and the array from 0 to 3. The layer keeps the reference it
        // got from the create call and releases it in the destructor.
        m_pControls[direction - 1] = c;
    }

    // The deal and the prompts get a node each, so their pending actions can be stopped apart from
    // those of the layer.
    m_pDealHolder = eng::Node::create();
    m_pDealHolder->setTag(kHolderTag);
    addChild(m_pDealHolder);
    m_pPromptHolder = eng::Node::create();
    m_pPromptHolder->setTag(kHolderTag);
    addChild(m_pPromptHolder);
    return true;
}

// Actions are stopped first because their callbacks hold plain pointers to the layer and its
// controls, which must not run once the controls are released.
BQT_SparrowCardLayer::~BQT_SparrowCardLayer() {
    stopAllActions();
    if (m_pDealHolder) m_pDealHolder->stopAllActions();
    if (m_pPromptHolder) m_pPromptHolder->stopAllActions();
    if (m_pTouchListener) {
        // The director may already be gone at shutdown; peekInstance lets the code skip the
        // unregistering in that case.
        if (eng::Director* d = eng::Director::peekInstance())
            d->getEventDispatcher()->removeEventListener(m_pTouchListener);
        m_pTouchListener->release();
    }
    for (auto*& c : m_pControls) {
        if (c) c->release();
        c = nullptr;
    }
    if (m_pOperateControl) m_pOperateControl->release();
}

BQT_SparrowCardControl* BQT_SparrowCardLayer::getSparrowCardControl(int direction) const {
    return isSeatDirection(direction) ? m_pControls[direction - 1] : nullptr;
}

// Gives -1 when there is no host or the chair maps to no seat, so callers test the result before
// using it as an index.
int BQT_SparrowCardLayer::directionOf(uint16_t chair) const {
    BQT_TileLayerHost* host = BQT_TileLayerHost::current();
    const int d = host ? host->convertUserChirdId(chair) : -1;
    return isSeatDirection(d) ? d : -1;
}

// --- The deal ---------------------------------------------------------------------------------------

void BQT_SparrowCardLayer::scheduleDeal(BQT_SparrowCardControl* control, uint8_t cardValue, float delay) {
    // Queued on the deal holder, so a rebuild or a forced exit drops the tiles not yet dealt.
    m_pDealHolder->runAction(eng::Sequence::create(
        {eng::DelayTime::create(delay),
         eng::CallFunc::create([this, control, cardValue] { delaySparrowControlFun(control, cardValue); })}));
}

// Takes over the caller's reference: the record must not be used or released after the call. A
// delay of 0 still goes through an action instead of a direct call.
void BQT_SparrowCardLayer::schedulePrompt(BQT_GameOperateNotify* notify, float delay, eng::Node* holder) {
    // The action keeps the record until it runs; gameOperateNotify then releases its own reference.
    eng::RefPtr<BQT_GameOperateNotify> keep(notify);
    notify->release();
    auto show = eng::CallFunc::create([this, keep] {
        keep->retain();
        gameOperateNotify(keep.get());
    });
    eng::Node* target = holder ? holder : this;
    if (delay > 0)
        target->runAction(eng::Sequence::create({eng::DelayTime::create(delay), show}));
    else
        target->runAction(show);
}

void BQT_SparrowCardLayer::gameStartByInfo(BQT_GameStartInfo* info) {
    if (!info) return;
    const int banker = directionOf(info->getBankerUser());
    if (banker < 0) {
        ENG_LOGW("game start: banker chair %u is no seat", info->getBankerUser());
        return;
    }
    // The current player is kept as a direction but the banker as a chair, because displayWhoOuts
    // takes a chair.
    m_cbCurrentDirection = uint8_t(banker);
    m_cbBankerChair = uint8_t(info->getBankerUser());
    m_cbCiCard = info->getCiCard();
    m_outCardList.clear();
    // During the deal the local hand holds 0xFF in place of the ci; setWashEventFinish hands it
    // the real one through displayCiCard.
    m_pControls[0]->setCiCard(0xFF);

    // The local player's thirteen tiles in a random order.
    const std::array<uint8_t, 14>& dealt = info->getCardData();
    uint8_t remaining[kLocalDeal];
    std::copy_n(dealt.begin(), kLocalDeal, remaining);
    uint8_t shuffled[kLocalDeal];
    // Draws without repeats: the picked tile is replaced by the last one left and the range
    // shrinks by one. With 13 left and pick 4, tile 4 is taken, tile 12 moves to place 4 and the
    // next pick is among 12. GetRandom has to stay below its argument.
    for (int i = 0; i < kLocalDeal; ++i) {
        const unsigned left = unsigned(kLocalDeal - i);
        const unsigned pick = GetRandom(left);
        shuffled[i] = remaining[pick];
        remaining[pick] = remaining[left - 1];
    }

    // Each seat's turn in a round takes one step, and all tiles of that turn appear together. The
    // four rounds therefore use 16 steps.
    float t = kDealStart;
    int next = 0;
    for (int round = 0; round < 4; ++round) {
        const int tiles = round < 3 ? 4 : 1;
        for (int k = 1; k <= 4; ++k) {
            // With the banker at 2, k from 1 to 4 gives 3, 4, 1 and 2.
            const int direction =
                (banker + k - 1) % 4 + 1;  // the seat after the banker first, the banker last
            BQT_SparrowCardControl* control = m_pControls[direction - 1];
            for (int i = 0; i < tiles; ++i)
                scheduleDeal(control, direction == USER_DIRECTION_SOUTH ? shuffled[next++] : 0, t);
            t += kDealStep;
        }
    }
    const bool localBanker = banker == USER_DIRECTION_SOUTH;
    // The banker's fourteenth tile comes after all rounds and is not shuffled, so the local banker
    // sees the tile at index 13 last.
    scheduleDeal(m_pControls[banker - 1], localBanker ? dealt[13] : 0, t);
    if (localBanker) m_pControls[0]->setIsTurnOutCard(true);

    // Moves past the last tile, so the prompt and the end of the deal come after the whole hand is
    // on the table.
    t += kDealStep;
    if (localBanker && info->getActionMask() != 0) {
        BQT_GameOperateNotify* notify = BQT_GameOperateNotify::createWithNoAutoRelease();
        if (info->getActionMask() & kMaskGang) {
            uint8_t counts[rules::kCardKindCount] = {};
            // Counts all 14 dealt tiles from the record, because the hand control is still empty
            // at this point. Only four equal tiles make a gang here, as no melds exist yet.
            LocalGameLogic::switchToCardIndex(dealt.data(), 14, counts);
            int found = 0;
            uint8_t last = 0;
            for (uint8_t i = 0; i < rules::kCardKindCount && found < 4; ++i) {
                if (counts[i] != 4) continue;
                last = LocalGameLogic::switchToCardData(i);
                notify->setGangCard(size_t(found++), last);
            }
            // With several gangs the card shown is the last one found, while the full choice stays
            // in the gang list.
            notify->setOperateNotifyCard(last);
            notify->setGangCount(found);
            notify->setMutableGang(found > 1);
        }
        // Comes after the gang part on purpose of order: when both bits are set, the start card
        // replaces the gang card as the prompt's card.
        if (info->getActionMask() & kMaskHu) notify->setOperateNotifyCard(info->getStartCard());
        notify->setMask(info->getActionMask());
        notify->setSelfProvide(true);
        notify->setExtraFlags(info->getExtraFlags());
        notify->setNeedGangCi(info->getNeedGangCi());
        ENG_LOG("游戏开始显示操作%x", info->getNeedGangCi());
        schedulePrompt(notify, t, m_pPromptHolder);
    }
    // Runs on the layer and not on a holder, so stopping the holders does not cancel the end of
    // the deal.
    runAction(eng::Sequence::create(
        {eng::DelayTime::create(t), eng::CallFunc::create([this] { setWashEventFinish(true); })}));
    if (BQT_TileLayerHost* host = BQT_TileLayerHost::current()) host->displayLeastCard(0, false);
}

void BQT_SparrowCardLayer::delaySparrowControlFun(BQT_SparrowCardControl* control, uint8_t cardValue) {
    BQT_TileLayerHost* host = BQT_TileLayerHost::current();
    // A queued tile can come due after the hand is over, so the state is checked again here. Tiles
    // that come too late change neither the counter nor the hand.
    if (!host || !host->isInPlay() || !control) return;
    host->displayLeastCard(1, false);
    control->displayGameSendCard(cardValue);
}

// Ends the deal, or stands in for that end when a running hand is rebuilt. It lets held messages
// flow and shows the banker, so m_cbBankerChair must be set before the call. showCi is false on a
// rebuild, which skips showing the ci.
void BQT_SparrowCardLayer::setWashEventFinish(bool showCi) {
    m_bWashFinish = true;
    BQT_AppData::getInstance()->setMessageHold(false);
    BQT_TileLayerHost* host = BQT_TileLayerHost::current();
    if (host) {
        host->displayQuyuBtn(true);
        host->displayWhoOuts(m_cbBankerChair, true);
    }
    if (showCi) {
        if (host) host->displayStartCiPai(false, m_cbCiCard);
        m_pControls[0]->displayCiCard(m_cbCiCard);
    }
}

// --- Draws, plays, claims ---------------------------------------------------------------------------

void BQT_SparrowCardLayer::gameSendCard(BQT_GameSendCard* info) {
    if (!info) return;
    const int direction = directionOf(info->getCurrentUser());
    ENG_LOG("Recieve::FaPai:User=%u, Value=%02x, Mask=%x\n", info->getCurrentUser(), info->getValue(),
            info->getMask());
    if (direction < 0) {
        info->release();
        return;
    }
    m_cbCurrentDirection = uint8_t(direction);
    BQT_SparrowCardControl* control = m_pControls[direction - 1];
    const uint8_t value = info->getValue();
    // The draw was taken while the hand was in play; it shows even when the hand's end has
    // arrived before this step runs (both can come in one read), or the wall counter and the
    // drawer's hand would depend on how the bytes were cut.
    std::vector<eng::FiniteTimeAction*> steps{eng::CallFunc::create([control, value] {
        if (BQT_TileLayerHost* host = BQT_TileLayerHost::current()) host->displayLeastCard(1, false);
        control->displayGameSendCard(value);
    })};

    // Only the local player is asked, and only when the mask offers something.
    if (direction == USER_DIRECTION_SOUTH && info->getMask() != 0) {
        // Gang candidates are counted now, before the drawn tile joins the hand.
        BQT_GameOperateNotify* notify = BQT_GameOperateNotify::createWithNoAutoRelease();
        if (info->getMask() & kMaskHu) notify->setOperateNotifyCard(value);
        if (info->getMask() & kMaskGang) {
            uint8_t cards[4] = {};
            int count = 0;
            // Gets the drawn value as an argument because the tile is not in the hand yet.
            control->getGangCard(cards, count, value);
            notify->setMutableGang(count > 1);
            notify->setGangCount(count);
            for (int i = 0; i < count; ++i) notify->setGangCard(size_t(i), cards[i]);
        }
        notify->setMask(info->getMask());
        notify->setExtraFlags(info->getExtraFlags());
        notify->setNeedGangCi(info->getNeedGangCi());
        notify->setSelfProvide(true);
        ENG_LOG("摸牌后操作");
        eng::RefPtr<BQT_GameOperateNotify> keep(notify);
        notify->release();
        // Placed after the draw in the same sequence, so the buttons appear once the tile is in
        // the hand.
        steps.push_back(eng::CallFunc::create([this, keep] {
            keep->retain();
            gameOperateNotify(keep.get());
        }));
    }
    runAction(eng::Sequence::create(steps));
    info->release();
}

// Releases the record it is given on every path. A chair that maps to no seat leaves the table and
// the played list unchanged.
void BQT_SparrowCardLayer::gameOutCard(BQT_GameOutCard* info) {
    if (!info) return;
    ENG_LOG("Recieve::OutCard:User=%d, Value=%02x\n", info->getOutCardUser(), info->getOutCardData());
    const int direction = directionOf(info->getOutCardUser());
    if (direction < 0) {
        info->release();
        return;
    }
    // SOUTH is skipped because the local player's tile is shown when he plays it, through
    // displayCurrentOutCardWithCard; showing it here would play it twice.
    if (direction != USER_DIRECTION_SOUTH)
        m_pControls[direction - 1]->displayOutCardWithCard(info->getOutCardData());
    m_outCardList.push_back(info->getOutCardData());
    shadeAllMelds();
    info->release();
}

// Each seat gets the full list of played tiles, so this has to run again whenever a tile is added
// or the list is rebuilt.
void BQT_SparrowCardLayer::shadeAllMelds() {
    for (auto* c : m_pControls) c->displayBlackCard(m_outCardList);
}

void BQT_SparrowCardLayer::gameOperateResult(BQT_GameOperateResult* info) {
    if (!info) return;
    const int user = directionOf(info->getUser());
    const int provider = directionOf(info->getProvider());
    const uint16_t code = info->getOperateCode();
    const uint8_t tile = info->getOperateCard();
    ENG_LOG("MutableGang::OperateResult:User=%d, Provider=%d, OperateCode=%d, OperateCard=%x", user, provider,
            code, tile);
    // Shown before the returns below, so a win or a ci that lays no meld still gets its animation.
    showHuCardActionWithUser(info->getUser(), code);
    // A win, and a ci without a provider, move no tiles.
    if (code == kCodeHu || (code == kCodeCi && info->getProvider() == kNoChair)) return;
    if (user < 0) return;
    m_cbCurrentDirection = uint8_t(user);
    // Only a tile taken from another seat has to leave that seat's discards. A provider that maps
    // to no seat, or is the claimant, has nothing to give up.
    if (provider > 0 && provider != user) {
        BQT_SparrowCardControl* giver = m_pControls[provider - 1];
        const auto& discards = giver->getDiscardCards();
        // The claim can come while the played tile is still on its way to the discards (both
        // arrive in one read): then it must not land at all.
        if (!giver->cancelFlyingCard(tile) && !discards.empty() && discards.back()->getCardValue() == tile)
            giver->removeLastDiscard(tile);
    }
    m_pControls[user - 1]->displayOperateResultWithProvider(provider, code, tile);
    // After a first peng the local hand goes from 13 tiles to 11, which is its full capacity of 14
    // - 3, so he must play one without drawing.
    if (user == USER_DIRECTION_SOUTH && code == kCodePeng) m_pControls[0]->setIsTurnOutCard(true);
}

void BQT_SparrowCardLayer::showHuCardActionWithUser(uint16_t chair, uint16_t operateCode, uint32_t hu,
                                                    uint32_t huEx) {
    ENG_LOG("OperateUser=%d, Mask=%x, Hu=%x, HuEx=%x", chair, operateCode, hu, huEx);
    // Every code other than peng, gang and ci, a win included, gets animation 3. The two hu values
    // are only logged.
    const int animation = operateCode == kCodePeng   ? 1
                          : operateCode == kCodeGang ? 2
                          : operateCode == kCodeCi   ? 4
                                                     : 3;
    if (BQT_TileLayerHost* host = BQT_TileLayerHost::current()) host->displayAnima(animation, chair);
}

// Takes over a reference to the record and releases it on every path. The button control is made
// on the first prompt and reused, so each field is set again for every prompt.
void BQT_SparrowCardLayer::gameOperateNotify(BQT_GameOperateNotify* info) {
    if (!info) return;
    if (m_pOperateControl) {
        // Hides the old buttons while the values are replaced.
        m_pOperateControl->setHidden(true, 0);
    } else {
        m_pOperateControl = BQT_OperateNofifyControl::createWithNoAutoRelease(info->getGangCount());
        if (!m_pOperateControl) {
            info->release();
            return;
        }
        addChild(m_pOperateControl, kPromptZOrder);
    }
    ENG_LOG("Recieve::OperateTip:Mask:%x, SelfProvide:%d, CardValue:%02x, MutableGang:%d NeedGangCi=%x",
            info->getMask(), info->getSelfProvide(), info->getOperateNotifyCard(), info->getMutableGang(),
            info->getNeedGangCi());
    m_pOperateControl->setCardValue(info->getOperateNotifyCard());
    m_pOperateControl->setSelfProvide(info->getSelfProvide());
    m_pOperateControl->setMutableGang(info->getMutableGang());
    // The gang list has four places, so a count of 6 is cut to 4 and a negative one to 0.
    m_pOperateControl->setGangCount(std::clamp(info->getGangCount(), 0, 4));
    m_pOperateControl->setExtraFlags(info->getExtraFlags());
    m_pOperateControl->setNeedGangCi(info->getNeedGangCi());
    for (int i = 0; i < 4; ++i) m_pOperateControl->setGangCard(i, info->getGangCards()[size_t(i)]);
    // Shown last, when all values are in place. Only the low eight bits of the mask are passed on,
    // so 0x0108 would arrive as 0x08.
    m_pOperateControl->setHidden(false, uint8_t(info->getMask() & 0xFF));
    info->release();
}

// Builds a prompt again after a reconnect. The server's record has no gang list here, so the
// candidates are worked out from the rebuilt hand and melds.
void BQT_SparrowCardLayer::gamePlayOffLineTestGangCard(uint16_t mask, uint8_t cardValue, uint8_t needGangCi,
                                                       uint32_t extraFlags) {
    BQT_GameOperateNotify* notify = BQT_GameOperateNotify::createWithNoAutoRelease();
    notify->setMask(mask);
    notify->setOperateNotifyCard(cardValue);
    notify->setNeedGangCi(needGangCi);
    notify->setExtraFlags(extraFlags);
    if (mask & kMaskGang) {
        BQT_SparrowCardControl* local = m_pControls[0];
        uint8_t counts[rules::kCardKindCount] = {};
        auto count = [&counts](uint8_t v) {
            // Values that are no valid tile, such as the zero of a hidden one, are left out
            // because they have no index to count under.
            if (LocalGameLogic::isValidCard(v)) ++counts[LocalGameLogic::switchToCardIndex(v)];
        };
        // Order matters: melds are counted first, finished gangs are then set to zero and the hand
        // is added last. A peng counts 3 and a matching hand tile makes it 4, so it is offered.
        // Clearing after the hand was added would also drop that one.
        for (const auto& card : local->getPengCards()) count(card->getCardValue());
        for (uint8_t& c : counts)
            if (c == 4) c = 0;
        for (const auto& card : local->getHandCards()) count(card->getCardValue());
        // A hand of 13, 10, 7, 4 or 1 tiles lacks the offered tile, so it is added. A hand of 14
        // leaves 2 when divided by 3 and already holds it.
        if (local->getHandCards().size() % 3 == 1) count(cardValue);
        int found = 0;
        for (uint8_t i = 0; i < rules::kCardKindCount && found < 4; ++i)
            if (counts[i] > 3) notify->setGangCard(size_t(found++), LocalGameLogic::switchToCardData(i));
        notify->setSelfProvide(true);
        if (found > 0) {
            notify->setMutableGang(true);
            notify->setGangCount(found);
        }
        ENG_LOG("掉线测试杠牌");
    } else {
        ENG_LOG("掉线普通操作");
        notify->setGangCount(0);
    }
    // Waits on the prompt holder, so another rebuild or a forced exit cancels a prompt not yet
    // shown.
    schedulePrompt(notify, kOffLinePromptDelay, m_pPromptHolder);
}

// --- End of a hand and rebuilds ---------------------------------------------------------------------

void BQT_SparrowCardLayer::showUserCardAfterGameEnd(BQT_GameEndInfo* info) {
    if (!info) return;
    m_cbCurrentDirection = kNoDirection;
    CleareBlack();
    for (uint16_t chair = 0; chair < 4; ++chair) {
        const int direction = directionOf(chair);
        if (direction < 0) continue;
        BQT_SparrowCardControl* control = m_pControls[direction - 1];
        // Limits the count to the size of a full hand, whatever the record says.
        const int count = std::min<int>(info->cbCardCountFun()[chair], kMaxHandTiles);
        const uint8_t* tiles = info->cardData()[chair].data();
        // A fourteenth tile stands apart from the thirteen it completes.
        const bool apart = info->getSeatValue() != kNoChair && count > 13;
        control->displayHandCard(tiles, apart ? 13 : count, 0, true, true);
        const int extraKind = direction == USER_DIRECTION_SOUTH ? CARD_TYPE_HAND : CARD_TYPE_TABLE;
        const bool south = direction == USER_DIRECTION_SOUTH;
        auto ci = [&](uint8_t v) { return south && v != 0 && v == info->getCiCard(); };
        // A winner whose count leaves 1, such as 13 or 10, won on a tile outside his hand, so the
        // provided tile is added beside it. A hand of 14 leaves 2, so this and the line for the
        // tile standing apart never both run.
        if (info->dwChiHuKindFun()[chair] != 0 && count % 3 == 1)
            control->addEndCard(info->getProvideCard(), extraKind, ci(info->getProvideCard()));
        if (apart) control->addEndCard(tiles[13], extraKind, ci(tiles[13]));
    }
}

// Joins the discards chair by chair, not in the order of play, and then shades again. Each row
// must have room for 55 values; a larger count is cut.
void BQT_SparrowCardLayer::rebuildOutCardList(const uint8_t counts[4], const uint8_t (*discards)[55]) {
    m_outCardList.clear();
    for (int chair = 0; chair < 4; ++chair) {
        const int n = std::min<int>(counts[chair], kMaxDiscards);
        m_outCardList.insert(m_outCardList.end(), discards[chair], discards[chair] + n);
    }
    shadeAllMelds();
}

void BQT_SparrowCardLayer::onWeChatGameEndScene(WeChatBQT_GameStatusEnd* info) {
    if (!info) return;
    // Tiles and prompts still waiting belong to the old table and would be added to the rebuilt
    // one.
    m_pDealHolder->stopAllActions();
    m_pPromptHolder->stopAllActions();
    CleareBlack();
    m_cbCiCard = info->getCiCard();
    uint8_t discardCounts[4], discards[4][55];
    for (uint16_t chair = 0; chair < 4; ++chair) {
        // Copied before the direction test, so the played list also covers a chair that maps to no
        // seat.
        discardCounts[chair] = info->cbDiscardCountFun()[chair];
        std::copy(info->cbDiscardCardFun()[chair].begin(), info->cbDiscardCardFun()[chair].end(),
                  discards[chair]);
        const int direction = directionOf(chair);
        if (direction < 0) continue;
        BQT_SparrowCardControl* control = m_pControls[direction - 1];
        const int melds = std::min<int>(info->cbWeaveCountFun()[chair], kMaxMelds);
        control->setSendSlot(kDrawnSlot);
        // Each meld takes three places from the hand: with 2 melds the capacity is 14 - 6 = 8. A
        // gang counts the same as a peng.
        control->setHandCapacity(float(kMaxHandTiles - 3 * melds));
        if (direction == USER_DIRECTION_SOUTH) control->setIsTurnOutCard(false);
        control->updateGameEndSceneCard(info->WeaveItemArrayFun()[chair].data(), melds, discards[chair],
                                        std::min<int>(discardCounts[chair], kMaxDiscards));
    }
    rebuildOutCardList(discardCounts, discards);
}

void BQT_SparrowCardLayer::recoverySceneUnderUserOffLine(BQT_GameStatusPlay* info) {
    if (!info) return;
    m_pDealHolder->stopAllActions();
    m_pPromptHolder->stopAllActions();
    m_cbCiCard = info->getCiCard();
    m_cbBankerChair = uint8_t(info->getBankerUser());
    CleareBlack();
    // Called after the banker is stored, because it shows the banker, and lifts the message hold
    // that an interrupted deal may have left.
    setWashEventFinish(false);
    const uint16_t current = info->getCurrentUser();
    uint8_t discardCounts[4], discards[4][55];
    for (uint16_t chair = 0; chair < 4; ++chair) {
        discardCounts[chair] = info->cbDiscardCountFun()[chair];
        std::copy(info->cbDiscardCardFun()[chair].begin(), info->cbDiscardCardFun()[chair].end(),
                  discards[chair]);
        const int direction = directionOf(chair);
        if (direction < 0) continue;
        BQT_SparrowCardControl* control = m_pControls[direction - 1];
        const int melds = std::min<int>(info->cbWeaveCountFun()[chair], kMaxMelds);
        const float capacity = float(kMaxHandTiles - 3 * melds);
        const auto* weaves = info->WeaveItemArrayFun()[chair].data();
        const int discardCount = std::min<int>(discardCounts[chair], kMaxDiscards);
        control->setSendSlot(kDrawnSlot);
        control->setHandCapacity(capacity);
        if (direction == USER_DIRECTION_SOUTH) {
            const bool mayPlay = current != kNoChair && directionOf(current) == USER_DIRECTION_SOUTH;
            control->setIsTurnOutCard(mayPlay);
            // The drawn tile is passed on only when it is the local player's turn; otherwise 0
            // stands for no draw.
            const uint8_t drawn = (current == kNoChair || !mayPlay) ? 0 : info->getSendCardData();
            control->updateGameSceneOffLineHandCard(info->cbCardDataFun()[chair].data(),
                                                    std::min<int>(info->getCardCount()[chair], kMaxHandTiles),
                                                    drawn, weaves, melds, discards[chair], discardCount);
        } else {
            // Other hands are sized from their capacity: with one meld that is 11, so 10 tiles
            // while waiting and 11 for the seat whose turn it is. The tiles are zeros, because
            // their values are not shown.
            const int count = int(capacity) - (chair == current ? 0 : 1);
            const uint8_t hidden[kMaxHandTiles] = {};
            control->updateGameSceneOffLineHandCard(hidden, std::max(count, 0), 0, weaves, melds,
                                                    discards[chair], discardCount);
        }
    }
    rebuildOutCardList(discardCounts, discards);

    const uint16_t outUser = info->getOutCardUser();
    const uint8_t outCard = info->cbOutCardData();
    const int outDirection = directionOf(outUser);
    // Hidden because the rebuilt discards do not tell which tile was played last.
    m_pDiscardPointer->setVisible(false);
    // A played tile is shown on its own only while no seat has the turn, and only if its seat and
    // its value are valid.
    if (outUser != kNoChair && outDirection > 0 && BQT_AppData::getInstance()->isValidValue(outCard) &&
        current == kNoChair) {
        ENG_LOG("chairID=%d,statusPlay->cbOutCardData=%x", outUser, outCard);
        m_pControls[outDirection - 1]->showUnderOffLineCurrentOutCard(outCard);
    }
    m_pTouchListener->setEnabled(true);
}

// Empties all four seats in any case; keep only spares the tile counter and the discard pointer.
// The list of played tiles stays until a new deal or a rebuild replaces it.
void BQT_SparrowCardLayer::clearCardLayer(bool keep) {
    if (!keep) {
        if (BQT_TileLayerHost* host = BQT_TileLayerHost::current()) host->displayLeastCard(0, true);
        m_pDiscardPointer->setVisible(false);
    }
    m_bWashFinish = false;
    for (auto* c : m_pControls) c->clearCardControl();
}

// Cancels waiting tiles and prompts only. Actions started on the layer itself go on.
void BQT_SparrowCardLayer::onUserForceQuite() {
    m_pDealHolder->stopAllActions();
    m_pPromptHolder->stopAllActions();
}

// --- Small state changes ----------------------------------------------------------------------------

void BQT_SparrowCardLayer::setUnderTouch(bool mayPlay) {
    m_pControls[0]->setIsTurnOutCard(mayPlay);
}

// Lifts the block from hand tiles only; melds are shaded separately by shadeAllMelds.
void BQT_SparrowCardLayer::CleareBlack() {
    for (auto* c : m_pControls)
        for (const auto& card : c->getHandCards()) card->setBlocked(false);
}

// Takes a tile back only if it was the last one played: after 5 and 7, a call with 5 changes
// nothing. Melds are not shaded again here.
void BQT_SparrowCardLayer::updateOutCardList(uint8_t cardValue) {
    if (!m_outCardList.empty() && m_outCardList.back() == cardValue) m_outCardList.pop_back();
}

// Marks equal discards at all four seats and leaves earlier marks alone, so call
// clearOutCardSprite first when only one value should stand out.
void BQT_SparrowCardLayer::setHaveOutCardSpriteByValue(uint8_t cardValue) {
    for (auto* c : m_pControls)
        for (const auto& card : c->getDiscardCards())
            if (card->getCardValue() == cardValue) card->displayOutSprite(true);
}

void BQT_SparrowCardLayer::clearOutCardSprite() {
    for (auto* c : m_pControls)
        for (const auto& card : c->getDiscardCards()) card->displayOutSprite(false);
}

// --- Verdict tests ----------------------------------------------------------------------------------

int BQT_SparrowCardLayer::VerdictOutCard(uint8_t cardValue, uint8_t currentSendCard) {
    BQT_SparrowCardControl* local = m_pControls[0];
    std::vector<uint8_t> hand;
    for (const auto& card : local->getHandCards()) hand.push_back(card->getCardValue());
    if (currentSendCard) hand.push_back(currentSendCard);
    uint8_t counts[rules::kCardKindCount] = {};
    LocalGameLogic::switchToCardIndex(hand.data(), uint8_t(std::min<size_t>(hand.size(), 255)), counts);
    std::vector<_tagWeaveItem> weaves;
    for (const auto& card : local->getPengCards()) {
        if (card->getSlot() != 0) continue;
        _tagWeaveItem w{};
        w.cbCenterCard = card->getCardValue();
        w.cbWeaveKind = rules::kOpPeng;
        for (int i = 0; i < 3; ++i) w.cbCardData[i] = w.cbCenterCard;
        weaves.push_back(w);
    }
    for (const auto& card : local->getPengCards())
        if (card->getSlot() == 3)
            for (auto& w : weaves)
                if (w.cbCenterCard == card->getCardValue())
                    w.cbWeaveKind = rules::kOpGang, w.cbCardData[3] = w.cbCenterCard;
    LocalGameLogic::removeCard(counts, cardValue);
    // The server rules on wins; nothing is concluded on the client.
    return 0;
}

// The 0 stands for no drawn tile, so only the tiles already in the hand are looked at.
int BQT_SparrowCardLayer::verdictOutCard(uint8_t cardValue) {
    return VerdictOutCard(cardValue, 0);
}

uint8_t BQT_SparrowCardLayer::verdictHuKouCard(uint8_t cardValue) {
    return cardValue;
}
