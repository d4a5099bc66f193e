/*
 * Plays one seat at the table, frame by frame. tick() first lets observe() compare the table with
 * what was last seen and write the changes to the journal, then takes at most one action: a chat
 * step, the second tap of a started play, a screen, a prompt or a tile, in that order. nextAct_
 * spaces the actions out, while observing goes on in every frame that has a table. Hand number,
 * pending claim and hand-end time are shared between the two halves, so a result screen waits
 * until the finished hand is recorded.
 */
#include "tools/client/TableBot.h"

#include "tools/client/TapSink.h"

#include <algorithm>
#include <map>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/ui/Menu.h"
#include "net/BQT_SocketTimer.h"
#include "room/BQT_RoomClientRequest.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_NetwrokProcessCenterTiles.h"
#include "tiles/BQT_OperateNofifyControl.h"
#include "tiles/BQT_CardSprite.h"
#include "tiles/BQT_SparrowCardControl.h"
#include "tiles/BQT_SparrowCardLayer.h"

namespace {
constexpr double kActDelay = 0.35;     // virtual seconds between two actions of the player
constexpr double kScreenDelay = 1.0;   // a result screen is read before it is answered
constexpr double kSettleDelay = 1.0;   // after a hand end, before the table is read
constexpr double kMatchResultSeconds = 2.5;  // the match result stays this long
constexpr double kRoundResultSeconds = 1.5;  // and a round result this long
// The direction that stands for nobody's turn; observe() turns it into chair -1.
constexpr uint8_t kNoDirection = 255;
}  // namespace

namespace {
std::vector<ChatScript::Step> chatSteps(const std::string& plan) {
    std::vector<ChatScript::Step> steps;
    std::string error;
    ChatScript::parse(plan, &steps, &error);  // checked with the command line
    return steps;
}
}  // namespace

// Options and journal are kept as references and must outlive the bot. The random generator starts
// from the seed, so the same sequence of draws gives the same choices.
TableBot::TableBot(const ClientOptions& options, TableJournal& journal)
    : options_(options),
      journal_(journal),
      chat_(chatSteps(options.chatPlan), journal),
      chatWatch_(journal),
      rng_(options.seed) {}

// The centre is taken in the node's own coordinates and then converted, so the parents' position
// and scale are included. The node must not be null.
eng::Vec2 TableBot::centreOf(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

// Directions run from 1 to 4 as seen from this player, with 1 his own seat; chairs run from 0 to 3
// and are the same for everybody. With own chair 2, direction 1 gives chair 2 and direction 4
// gives (2 + 4 - 1) % 4 = 1.
int TableBot::chairOf(int direction) const { return (ownChair_ + direction - 1) % 4; }

// Each tap gets a new touch id, the first being 101.
void TableBot::tap(const eng::Vec2& p) {
    tapAt(p, ++touchId_);
}

// Two hex digits per tile with a space between them: 0x11 and 0x05 become "11 05". An empty list
// gives an empty string.
std::string TableBot::describeTiles(const std::vector<uint8_t>& tiles) const {
    std::string s;
    char buf[8];
    for (uint8_t t : tiles) {
        snprintf(buf, sizeof buf, "%s%02x", s.empty() ? "" : " ", t);
        s += buf;
    }
    return s;
}

static std::vector<uint8_t> valuesOf(const BQT_SparrowCardControl::CardList& list) {
    std::vector<uint8_t> v;
    for (const auto& c : list) v.push_back(c->getCardValue());
    return v;
}

void TableBot::tick(double now) {
    BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance();
    if (!table) return;
    BQT_SparrowCardLayer* layer =
        table->getTiles() ? dynamic_cast<BQT_SparrowCardLayer*>(table->getTiles()->node()) : nullptr;
    // Set before observe(), since chairOf() builds on it. lastNow_ likewise hands the time to
    // handleScreens(), which has no time parameter.
    ownChair_ = table->getOwnChair();
    lastNow_ = now;
    observe(table, layer, now);
    chatWatch_.observe(table);
    // The first hand's chat, between the player's own moves; a step holds the table while it runs.
    if (handNumber_ == 1 && !WeChatBQT_AlertLayer::getInstance()->isShowing() &&
        chat_.tick(table, now, !pendingSecondTap_))
        return;
    // Only the actions wait here; the observing above has already run, so no change is missed
    // during a delay.
    if (now < nextAct_) return;
    // A started play is finished before screens, prompts or another tile are looked at. The flag
    // is cleared first, so the second tap is sent once.
    if (pendingSecondTap_) {
        pendingSecondTap_ = false;
        tap(secondTapAt_);
        nextAct_ = now + kActDelay;
        return;
    }
    if (handleScreens(table)) {
        nextAct_ = now + kScreenDelay;
        return;
    }
    if (!layer) return;
    if (answerPrompt(layer) || playTile(table, layer)) nextAct_ = now + kActDelay;
}

void TableBot::observe(BQT_NetwrokProcessCenter* table, BQT_SparrowCardLayer* layer, double now) {
    if (WeChatBQT_GameTableUserInfo* rec = table->getTableUserInfo()) {
        // The room number doubles as the flag for "already logged": the rule line is written once,
        // when the record first gives a number other than 0.
        if (!journal_.roomNumber && rec->getRoomNumber()) {
            journal_.roomNumber = rec->getRoomNumber();
            journal_.event("room %u rule hands=%u ci=%u honour=%u gang=%u cibase=%u zimo=%u", rec->getRoomNumber(),
                           rec->getHandsPerMatch(), rec->getCiRule(), rec->getHonourRule(), rec->getGangBase(),
                           rec->getCiBase(), rec->getSelfDrawMultiplier());
        }
        journal_.handsPerMatch = rec->getHandsPerMatch();
        journal_.roomEnded = rec->getRoomEnded();
        for (int c = 0; c < 4; ++c) {
            const auto k = rec->getCounters(static_cast<size_t>(c));
            for (int i = 0; i < 7; ++i) journal_.players[c].counters[i] = static_cast<int32_t>(k[i]);
        }
    }
    for (int c = 0; c < 4; ++c) {
        const BQT_TablePlayerRecord& p = table->getPlayerRecord(static_cast<uint16_t>(c));
        if (p.present) {
            journal_.players[c].userId = p.userId;
            journal_.players[c].name = p.nickname;
        }
    }

    const bool inPlay = table->isInPlay();
    // The start of a hand is the moment play begins while inHand_ is false. If play stops without
    // the hand having ended, inHand_ stays true and the resumed play is not counted as a new hand.
    if (inPlay && !inHand_) {
        inHand_ = true;
        ++handNumber_;
        playsThisHand_ = 0;
        lastDiscardCounts_.assign(4, 0);
        lastMeldCounts_.assign(4, 0);
        lastTurn_ = -1;
        claim_ = {};
        // One draw per hand decides whether chooseDiscard() holds on to tiles of the ci tile's
        // value.
        keepCiTiles_ = rng_() % 2 == 0;
        journal_.event("hand %d starts (chair %d is me)", handNumber_, ownChair_);
    }
    if (!inPlay && inHand_ && table->isHandEnded()) {
        inHand_ = false;
        if (claim_.active) {
            BQT_GameEndInfo* end = table->getGameEndInfo();
            // 0xFFFF means no winner. Only another player's win settles the claim as lost; in the
            // other cases it is dropped without an entry.
            const int winner = end ? end->getProvideUser() : 0xFFFF;
            if (winner != ownChair_ && winner < 4) settleClaim("lost to chair %d's win", winner);
            claim_ = {};
        }
        // Tile work queued before the hand end still runs; read the table once it has.
        handEndAt_ = now + kSettleDelay;
    }
    // The table is read one second after the hand end if no tile is moving. Otherwise it waits,
    // but at most kSettleDelay * 4 longer: a hand that ends at 10 s is read between 11 s and 15 s.
    if (handEndAt_ >= 0 && now >= handEndAt_ && (!tileInFlight(layer) || now >= handEndAt_ + kSettleDelay * 4)) {
        handEndAt_ = -1;
        recordHandEnd(table, layer);
    }
    if (!layer || !inHand_) return;

    const uint8_t dir = layer->getCurrentDirection();
    // A gap without a turn also resets lastTurn_ to -1, so the same chair is logged again when its
    // turn comes back.
    const int turn = dir == kNoDirection ? -1 : chairOf(dir);
    if (turn != lastTurn_ && turn >= 0) journal_.event("turn chair %d", turn);
    lastTurn_ = turn;
    const int left = table->getTilesLeft();
    if (left != lastLeft_) journal_.event("tiles left %d", left);
    lastLeft_ = left;
    for (int d = 1; d <= 4; ++d) {
        BQT_SparrowCardControl* control = layer->getSparrowCardControl(d);
        if (!control) continue;
        const int chair = chairOf(d);
        const auto& discards = control->getDiscardCards();
        // Only growth is a discard; when the pile shrinks, just the count is updated. If several
        // tiles arrive between two frames, the last one alone is logged.
        if (discards.size() > lastDiscardCounts_[chair])
            journal_.event("chair %d discards %02x", chair, discards.back()->getCardValue());
        lastDiscardCounts_[chair] = discards.size();
        const auto& melds = control->getPengCards();
        // Any change in a player's melds settles the pending claim, as taken if they are his own
        // and as lost otherwise. "is taken" has no place for the chair, and snprintf ignores the
        // extra argument.
        if (melds.size() != lastMeldCounts_[chair]) {
            journal_.event("chair %d melds [%s]", chair, describeTiles(valuesOf(melds)).c_str());
            if (claim_.active)
                settleClaim(chair == ownChair_ ? "is taken" : "lost to chair %d's claim", chair);
        }
        lastMeldCounts_[chair] = melds.size();
    }
    BQT_OperateNofifyControl* prompt = layer->getOperateNofifyControl();
    const bool showing = prompt && !prompt->isHidden();
    // Logged when the prompt appears, not while it stays up.
    if (showing && !lastPrompt_)
        journal_.event("prompt mask %02x tile %02x buttons %zu", prompt->getActionMask(), prompt->getCardValue(),
                       prompt->getShownButtons().size());
    lastPrompt_ = showing;
    (void)now;
}

// A played tile still on its way to the discards (the table is not settled yet).
bool TableBot::tileInFlight(BQT_SparrowCardLayer* layer) {
    if (!layer) return false;
    for (int d = 1; d <= 4; ++d)
        if (BQT_SparrowCardControl* c = layer->getSparrowCardControl(d); c && c->getOutCard()) return true;
    return false;
}

// Copies the table into the journal, so it must run before the next hand replaces the tiles.
// Without end info or a layer, the fields concerned keep their defaults.
void TableBot::recordHandEnd(BQT_NetwrokProcessCenter* table, BQT_SparrowCardLayer* layer) {
    JournalHand h;
    h.number = handNumber_;
    h.tilesLeft = table->getTilesLeft();
    h.ciTile = table->getCiTile();
    if (BQT_GameEndInfo* end = table->getGameEndInfo()) {
        h.winner = end->getProvideUser();
        for (int c = 0; c < 4; ++c) {
            h.winKind[c] = end->dwChiHuKindFun()[c];
            h.scores[c] = end->lGameScoreFun()[c];
        }
    }
    if (layer) {
        for (int d = 1; d <= 4; ++d) {
            BQT_SparrowCardControl* control = layer->getSparrowCardControl(d);
            if (!control) continue;
            // Controls are numbered by direction and the journal by chair, so each index goes
            // through chairOf().
            h.discards[chairOf(d)] = valuesOf(control->getDiscardCards());
            h.melds[chairOf(d)] = valuesOf(control->getPengCards());
        }
    }
    journal_.event("hand %d ends: %s, scores %d %d %d %d, tiles left %d", h.number,
                   h.winner == 0xFFFF ? "drawn" : ("chair " + std::to_string(h.winner) + " wins").c_str(),
                   h.scores[0], h.scores[1], h.scores[2], h.scores[3], h.tilesLeft);
    journal_.hands.push_back(std::move(h));
}

// fmt is a printf format with at most one %d, for the chair. The text is cut at 63 characters.
// Clearing claim_ at the end ensures that one claim gets one result.
void TableBot::settleClaim(const char* fmt, int chair) {
    char how[64];
    snprintf(how, sizeof how, fmt, chair);
    journal_.event("my %s of %02x %s", claim_.what.c_str(), claim_.tile, how);
    claim_ = {};
}

// Picks among the buttons the prompt really shows and taps one. Returns false when there is
// nothing to tap, which lets tick() try to play a tile instead.
bool TableBot::answerPrompt(BQT_SparrowCardLayer* layer) {
    BQT_OperateNofifyControl* prompt = layer->getOperateNofifyControl();
    if (!prompt || prompt->isHidden()) return false;
    const auto& shown = prompt->getShownButtons();
    auto isShown = [&](eng::MenuItemSprite* b) {
        return b && std::find(shown.begin(), shown.end(), b) != shown.end();
    };
    // A win or ci first, then a gang, then a peng; a gang or peng is passed one time in four.
    eng::MenuItemSprite* choice = nullptr;
    const char* what = "";
    bool win = false;
    if (isShown(prompt->getCiButton())) choice = prompt->getCiButton(), what = "ci", win = true;
    else if (isShown(prompt->getHuButton())) choice = prompt->getHuButton(), what = "win", win = true;
    else if (isShown(prompt->getGangButton(0))) choice = prompt->getGangButton(0), what = "gang";
    else if (isShown(prompt->getPengButton())) choice = prompt->getPengButton(), what = "peng";
    // The draw is made only for a gang or peng, since && stops earlier for a win or no choice.
    // Winning therefore uses up no random number.
    if (choice && !win && rng_() % 4 == 0) choice = nullptr;
    // Reached with no choice either because nothing better is shown or because the claim was just
    // dropped. Without a visible cancel button the prompt stays unanswered in this frame.
    if (!choice && isShown(prompt->getCancelButton())) choice = prompt->getCancelButton(), what = "pass";
    if (!choice) return false;
    // On one's own draw the prompt answers the drawn tile; otherwise another player's tile.
    BQT_SparrowCardControl* me = layer->getSparrowCardControl(1);
    const bool ownTurn = me && me->getIsTurnOutCard();
    const uint8_t tile = prompt->getCardValue();
    if (ownTurn) {
        journal_.event("I choose %s", what);
    } else {
        journal_.event("I choose %s on %02x", what, tile);
        // Only a gang or peng on another player's tile can be lost to someone else, so only that
        // is remembered until observe() sees the outcome.
        if (!win && choice != prompt->getCancelButton()) claim_ = {true, what, tile};
    }
    // Counts every answered prompt, passes included.
    ++journal_.claims;
    tap(centreOf(choice));
    return true;
}

// Scores each distinct tile by how useful it is and returns the lowest. Copies count 4 each, a
// neighbour 3 and a tile two away 1. In 11 12 12 31, tile 11 scores 4 + 3 = 7, tile 12 scores 8 +
// 3 = 11, and 31 has no suit bonus and scores 4, so 31 goes. An empty hand gives 0.
uint8_t TableBot::chooseDiscard(const std::vector<uint8_t>& hand, uint8_t ciTile) {
    std::map<uint8_t, int> count;
    for (uint8_t t : hand) ++count[t];
    std::vector<std::pair<int, uint8_t>> scored;
    // The map runs in ascending tile order, so the draws below fall on the same tiles in each run
    // with the same seed and hands.
    for (const auto& [t, n] : count) {
        int keep = n * 4;
        const bool suited = (t >> 4) < 3;
        if (suited) {
            for (int d : {-2, -1, 1, 2}) {
                const int v = (t & 0x0F) + d;
                // Keeps the neighbour within its suit: next to a 9, the values 10 and 11 are
                // skipped.
                if (v < 1 || v > 9) continue;
                if (count.count(static_cast<uint8_t>((t & 0xF0) | v))) keep += (d == 1 || d == -1) ? 3 : 1;
            }
        }
        if (t == ciTile && keepCiTiles_) keep += 6;
        // Multiplying by 16 leaves room for a draw of 0 to 15 that can never outweigh a full
        // point: score 4 becomes 64 to 79 and score 5 starts at 80.
        keep = keep * 16 + static_cast<int>(rng_() % 16);  // a seeded tie-break
        scored.push_back({keep, t});
    }
    std::sort(scored.begin(), scored.end());
    return scored.empty() ? 0 : scored.front().second;
}

bool TableBot::playTile(BQT_NetwrokProcessCenter* table, BQT_SparrowCardLayer* layer) {
    BQT_SparrowCardControl* me = layer->getSparrowCardControl(1);
    if (!me || !me->getIsTurnOutCard() || !layer->isWashEventFinish()) return false;
    const auto& cards = me->getHandCards();
    // With a tile to play the hand holds 3n + 2 tiles, such as 14, 11 or 8. At 13 the remainder is
    // 1 and there is nothing to play yet.
    if (cards.size() % 3 != 2) return false;
    // This test and the next share droppedOnce_, so only one of them happens, and only once.
    // Returning true uses up the turn's action, and the tile is played after the delay.
    if (options_.dropAtHand == handNumber_ && !droppedOnce_ && playsThisHand_ >= options_.dropAfterPlays) {
        droppedOnce_ = true;
        journal_.event("dropping my connection (test)");
        BQT_RoomClientRequest::GetInstance()->testClose();
        return true;
    }
    if (options_.silenceAtHand == handNumber_ && !droppedOnce_ && playsThisHand_ >= options_.dropAfterPlays) {
        droppedOnce_ = true;
        journal_.event("simulating 30 s without a byte from the server (test)");
        g_fSocketTimer = 30.0f;
        return true;
    }
    if (options_.dissolveInHand == handNumber_ && !dissolveAsked_ && playsThisHand_ >= 2) {
        // Through the settings list: its dissolve entry asks for a vote once the match started.
        eng::Node* desk = table->getDeskRoot();
        eng::Node* list = desk ? desk->seekByName("ListBtnBg") : nullptr;
        eng::Node* entry = list ? list->seekByName("Image_JieSan") : nullptr;
        eng::Node* opener = desk ? desk->seekByName("FunctionButton") : nullptr;
        // Takes two actions: while the list is hidden the opener is tapped, and once it is visible
        // the entry. Only the second sets dissolveAsked_, so the opening is repeated until the
        // list shows.
        if (list && entry && list->isVisible()) {
            dissolveAsked_ = true;
            journal_.event("I ask to dissolve the match");
            tap(centreOf(entry));
            return true;
        }
        if (opener) {
            tap(centreOf(opener));
            return true;
        }
    }
    std::vector<uint8_t> hand;
    // Blocked tiles are left out of the choice, and the loop below skips them too, so a blocked
    // copy of the chosen value is not tapped.
    for (const auto& c : cards)
        if (!c->isBlocked()) hand.push_back(c->getCardValue());
    const uint8_t value = chooseDiscard(hand, table->getCiTile());
    for (const auto& c : cards) {
        if (c->getCardValue() != value || c->isBlocked()) continue;
        journal_.event("I play %02x", value);
        // The play is counted at the first tap; tick() sends the second one after kActDelay.
        ++playsThisHand_;
        ++journal_.plays;
        tap(centreOf(c.get()));
        pendingSecondTap_ = true;
        // The chosen tile rises; the second tap lands on it where it now stands.
        secondTapAt_ = centreOf(c.get()) + eng::Vec2(0, BQT_CardSprite::kRaise / 2);
        return true;
    }
    return false;
}

// Visible on screen: the node and every ancestor.
static bool shown(const eng::Node* n) {
    // A null node counts as visible, so callers test the pointer first.
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Passes a null root on as null, so a lookup inside a missing screen needs no check of its own.
static eng::Node* find(eng::Node* root, const char* name) { return root ? root->seekByName(name) : nullptr; }

// Checks the screens in order of priority: alert, vote, match result, round result. True means
// something was done and the longer screen delay applies; false lets tick() go on to the prompt
// and the tiles.
bool TableBot::handleScreens(BQT_NetwrokProcessCenter* table) {
    WeChatBQT_AlertLayer* alert = WeChatBQT_AlertLayer::getInstance();
    if (alert->isShowing()) {
        journal_.event("alert \"%s\" (%s)", alert->getText().c_str(),
                       alert->isTwoButton() ? "two buttons" : alert->getAction().c_str());
        const std::string action = alert->getAction();
        // The outcome changes only while it is "running", so the first reason for leaving is the
        // one that stays.
        if (!alert->isTwoButton() && (action == "closeGame" || action == "popToLobby") && journal_.outcome == "running")
            journal_.outcome = "left: " + alert->getText();
        // The alert is confirmed by a direct call, without a touch on its button.
        alert->pressConfirm();
        return true;
    }
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return false;

    // The dissolve vote: answer once per vote through its buttons.
    if (eng::Node* vote = find(scene, BQT_NetwrokProcessCenter::kVoteName)) {
        eng::Node* yes = find(vote, "SureButton");
        eng::Node* no = find(vote, "CancelButton");
        eng::Node* button = options_.voteAgree ? yes : no;
        // While the wanted button is hidden, control falls through to the result screens below.
        if (button && shown(button)) {
            journal_.event("I vote %s", options_.voteAgree ? "agree" : "refuse");
            tap(centreOf(button));
            return true;
        }
    }
    // The match result: leave the finished match through its back button.
    if (eng::Node* total = find(scene, "WeChatBQT_GameEndLayer")) {
        // The first sight only logs the screen and starts its clock. The back button is tapped on
        // a later call, once 2.5 s have passed, and finished_ limits that to one tap.
        if (!journal_.matchResultShown) {
            journal_.matchResultShown = true;
            journal_.event("match result shown after %zu hands", journal_.hands.size());
            matchResultAt_ = lastNow_;
            return true;
        }
        eng::Node* back = find(total, "BackButton");
        if (back && shown(back) && lastNow_ - matchResultAt_ >= kMatchResultSeconds && !finished_) {
            finished_ = true;
            if (journal_.outcome == "running")
                journal_.outcome = static_cast<int>(journal_.hands.size()) < journal_.handsPerMatch ? "dissolved"
                                                                                                    : "finished";
            journal_.event("back to the lobby");
            tap(centreOf(back));
            return true;
        }
        // Ends here even while waiting, so a round result still in the scene is not answered as
        // well.
        return false;
    }
    // The round result: the next hand, or the match result after the last one.
    if (eng::Node* round = find(scene, BQT_NetwrokProcessCenter::kRoundResultName)) {
        if (handEndAt_ >= 0) return false;  // the table is still being read
        // Starts the reading time once per hand, as the hand number tells a new result from one
        // already seen.
        if (roundSeenFor_ != handNumber_) {
            roundSeenFor_ = handNumber_;
            roundSeenAt_ = lastNow_;
        }
        if (lastNow_ - roundSeenAt_ < kRoundResultSeconds) return false;  // read it first
        eng::Node* totalButton = find(round, "TotalButton");
        eng::Node* next = find(round, "ContinueButton");
        // The button to the match result goes before the one for the next hand.
        if (totalButton && shown(totalButton)) {
            journal_.event("open the match result");
            tap(centreOf(totalButton));
            return true;
        }
        // readyFor_ allows one tap per hand, even if the button stays visible for a while
        // afterwards.
        if (next && shown(next) && readyFor_ != handNumber_) {
            readyFor_ = handNumber_;
            journal_.event("ready for the next hand");
            tap(centreOf(next));
            return true;
        }
    }
    (void)table;
    return false;
}
