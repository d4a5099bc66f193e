/*
 * Copies the engine's events, hand results and scenes into the fixed-size records sent to clients,
 * and checks and converts room rules between their wire, engine and store forms. The functions
 * keep no state: a record is built afresh and returned by value. Lists of tiles and weaves go
 * through copyTiles and fillTable, which cut them to the size of the record's arrays. The rule
 * converters do not check ranges, so a rule from a client has to pass wireRuleProblem first.
 */
#include "server/room/WireViews.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "server/game/MatchEngine.h"
#include "server/room/Texts.h"

namespace server::room {

namespace {

// fmt may use at most two conversions, both %d, in the order a, b. Text past 255 bytes is cut off.
std::string withTwoNumbers(const char* fmt, int a, int b) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

// Copies at most N tiles: a longer list loses its tail instead of running past the array, and
// after a shorter one the remaining slots keep what the record was built with.
template <std::size_t N>
void copyTiles(std::array<std::uint8_t, N>& out, const std::vector<game::Tile>& tiles) {
    const std::size_t n = std::min(N, tiles.size());
    std::copy_n(tiles.begin(), n, out.begin());
}

// Clamps as an int before narrowing: 83 left gives 84, -1 gives 0, and 300 gives 255, where the
// cast alone would wrap 301 to 45.
std::uint8_t wallCount(int wallLeft) {
    return static_cast<std::uint8_t>(std::clamp(wallLeft + 1, 0, 255));
}

void fillTable(const std::array<std::vector<game::Tile>, game::kChairs>& discards,
               const std::array<std::vector<game::Weave>, game::kChairs>& weaves,
               std::array<std::uint8_t, game::kChairs>& discardCount, wire::SeatDiscards& discardCard,
               std::array<std::uint8_t, game::kChairs>& weaveCount, wire::SeatWeaves& weaveItems) {
    for (int c = 0; c < game::kChairs; ++c) {
        const auto& d = discards[c];
        // The count is capped at the row's capacity, the same limit copyTiles applies, so it never
        // announces more tiles than the row holds.
        discardCount[c] = static_cast<std::uint8_t>(std::min(d.size(), discardCard[c].size()));
        copyTiles(discardCard[c], d);
        const auto& w = weaves[c];
        weaveCount[c] = static_cast<std::uint8_t>(std::min(w.size(), weaveItems[c].size()));
        // Runs to the capped count, not to w.size(), which keeps i inside both the source list and
        // the record's row.
        for (std::size_t i = 0; i < weaveCount[c]; ++i) {
            wire::WeaveItem& item = weaveItems[c][i];
            item.weaveKind = w[i].kind;
            item.centerCard = w[i].tile;
            item.publicCard = w[i].isPublic ? 1 : 0;
            item.provideUser = w[i].provider;
        }
    }
}

}  // namespace

wire::GameStart gameStartRecord(const game::GameStarted& e, game::Chair viewer) {
    wire::GameStart r;
    r.startCard = e.startTile;
    r.bankerUser = e.banker;
    r.dice1 = e.dice[0];
    r.dice2 = e.dice[1];
    r.actionMask = e.mask;
    // The start record has room for one hand, the viewer's. A viewer without a chair gets no
    // tiles, and the test also keeps hands[viewer] in range.
    if (game::isChair(viewer)) copyTiles(r.cardData, e.hands[viewer]);
    r.ciCard = e.ciTile;
    r.extraFlags = e.extraFlags;
    r.needGangCi = e.gangCiTile;
    return r;
}

wire::SendCard sendCardRecord(const game::TileDrawn& e) {
    wire::SendCard r;
    r.cardData = e.tile;
    r.actionMask = e.mask;
    r.currentUser = e.chair;
    r.extraFlags = e.extraFlags;
    r.needGangCi = e.gangCiTile;
    return r;
}

wire::OutCard outCardRecord(const game::TilePlayed& e) {
    wire::OutCard r;
    r.outCardUser = e.chair;
    r.outCardData = e.tile;
    return r;
}

wire::OperateNotify operateNotifyRecord(const game::ClaimOffered& e) {
    wire::OperateNotify r;
    r.actionMask = e.mask;
    r.actionCard = e.tile;
    r.extraFlags = e.extraFlags;
    r.needGangCi = e.gangCiTile;
    return r;
}

wire::OperateResult operateResultRecord(const game::OperationDone& e) {
    wire::OperateResult r;
    r.operateUser = e.chair;
    r.provideUser = e.provider;
    r.operateCode = e.code;
    r.operateCard = e.tile;
    return r;
}

wire::GameEnd gameEndRecord(const game::HandResult& res) {
    wire::GameEnd r;
    // All three conditions are needed: a drawn or aborted result counts as unwon even if its
    // winner field holds a valid chair.
    const bool won = game::isChair(res.winner) && !res.drawn && !res.aborted;
    // provideUser carries the winner's chair here, not the chair that gave the tile; seatValue
    // repeats it.
    r.provideUser = won ? res.winner : wire::INVALID_CHAIR;
    r.seatValue = r.provideUser;
    r.provideCard = won ? res.winningTile : 0;
    for (int c = 0; c < game::kChairs; ++c) {
        if (won) {
            r.chiHuKind[c] = res.winKind[c];
            r.gameScore[c] = res.handScore[c];
            r.mingGangScore[c] = res.exposedGangScore[c];
            r.anGangScore[c] = res.concealedGangScore[c];
            r.ciHuScore[c] = res.winScore[c];
        }
        // Hands are shown whether or not somebody won, so this stays outside the won branch.
        r.cardCount[c] = static_cast<std::uint8_t>(std::min<std::size_t>(res.tiles[c].size(), 14));
        copyTiles(r.cardData[c], res.tiles[c]);
    }
    r.ciCard = res.ciTile;
    return r;
}

wire::DismissGameInfo dismissRecord(const game::VoteStatus& v) {
    wire::DismissGameInfo r;
    for (int c = 0; c < game::kChairs; ++c) r.voteState[c] = static_cast<std::uint16_t>(v.states[c]);
    // A negative remainder has to become 0 before the unsigned cast, or -1 would be sent as
    // 4294967295 seconds.
    r.secondsLeft = static_cast<std::uint32_t>(std::max(v.secondsLeft, 0));
    r.kind = static_cast<std::uint16_t>(v.message);
    return r;
}

wire::SingleBureauReady readyRecord(const std::array<bool, game::kChairs>& ready) {
    wire::SingleBureauReady r;
    for (int c = 0; c < game::kChairs; ++c) r.ready[c] = ready[c] ? 1 : 0;
    return r;
}

wire::OfflineInfo offlineRecord(const std::array<bool, game::kChairs>& online) {
    wire::OfflineInfo r;
    // The sense flips: the engine side keeps who is online, the record who is offline, so true
    // becomes 0.
    for (int c = 0; c < game::kChairs; ++c) r.offline[c] = online[c] ? 0 : 1;
    return r;
}

wire::MatchCounters countersRecord(const std::array<game::SeatCounters, game::kChairs>& counters) {
    wire::MatchCounters out{};
    for (int c = 0; c < game::kChairs; ++c) {
        for (int k = 0; k < game::counter::kCount; ++k)
            out[c][k] = static_cast<std::uint32_t>(counters[c][k]);
    }
    return out;
}

wire::StatusPlay playSceneRecord(const game::PlayScene& s, game::Chair viewer, std::uint32_t baseValue) {
    wire::StatusPlay r;
    r.baseValue = baseValue;
    r.bankerUser = s.banker;
    r.currentUser = s.current;
    r.actionCard = s.pendingTile;
    r.actionMask = s.pendingMask;
    r.leftCardCount = wallCount(s.wallLeft);
    r.outCardUser = s.lastPlayChair;
    r.outCardData = s.lastPlayTile;
    fillTable(s.discards, s.weaves, r.discardCount, r.discardCard, r.weaveCount, r.weaveItems);
    // Each seat's tile count is sent, but only the viewer's own row of cardData is filled below; a
    // viewer without a chair sees counts alone.
    for (int c = 0; c < game::kChairs; ++c) r.cardCount[c] = static_cast<std::uint8_t>(s.tileCount[c]);
    if (game::isChair(viewer)) copyTiles(r.cardData[viewer], s.hand);
    r.sendCardData = s.justDrawn;
    r.ciCard = s.ciTile;
    r.extraFlags = s.extraFlags;
    r.needGangCi = s.gangCiTile;
    return r;
}

wire::StatusEnd endSceneRecord(const game::EndScene& s, std::uint32_t baseValue) {
    wire::StatusEnd r;
    r.baseValue = baseValue;
    r.ciCard = s.ciTile;
    fillTable(s.discards, s.weaves, r.discardCount, r.discardCard, r.weaveCount, r.weaveItems);
    r.leftCardCount = wallCount(s.wallLeft);
    return r;
}

// Reports only the first problem found, or nullopt for a usable rule. Each check has its own
// player text and a log text with the refused value: 6 hands logs "hands 6: a match has 4 or 8".
std::optional<RuleProblem> wireRuleProblem(const wire::RoomRule& rule) {
    using R = wire::RoomRule;
    auto problem = [](std::string log, std::string player) {
        return std::optional<RuleProblem>(RuleProblem{std::move(log), std::move(player)});
    };
    if (rule.handsPerMatch != 4 && rule.handsPerMatch != 8)
        return problem("hands " + std::to_string(rule.handsPerMatch) + ": a match has 4 or 8",
                       text::kBadRuleHands);
    if (rule.ciRule > 1)
        return problem("ci rule " + std::to_string(rule.ciRule) + ": 0 soft or 1 hard", text::kBadRuleCiKind);
    if (rule.honourRule > 1)
        return problem("honour rule " + std::to_string(rule.honourRule) + ": 1 with or 0 without",
                       text::kBadRuleHonours);
    if (rule.gangBase < R::kGangBaseMin || rule.gangBase > R::kGangBaseMax)
        return problem("gang base " + std::to_string(rule.gangBase) + ": 1 to 3", text::kBadRuleGangBase);
    if (rule.ciBase < R::kCiBaseMin || rule.ciBase > R::kCiBaseMax)
        return problem("ci base " + std::to_string(rule.ciBase) + ": 5 to 10", text::kBadRuleCiBase);
    // The lowest multiplier depends on the gang base, so this must follow the gang base check;
    // selfDrawMin then only sees values within the allowed range.
    const int lowest = R::selfDrawMin(rule.gangBase);
    if (rule.selfDrawMultiplier < lowest || rule.selfDrawMultiplier > R::kSelfDrawMax) {
        return problem("self-draw multiplier " + std::to_string(rule.selfDrawMultiplier) + ": " +
                           std::to_string(lowest) + " to 5 with gang base " + std::to_string(rule.gangBase),
                       withTwoNumbers(text::kBadRuleSelfDrawFmt, rule.gangBase, lowest));
    }
    // The engine has the last word, on the converted rule. Its reason goes to the log only, while
    // the player gets the general text.
    if (auto p = game::MatchEngine::ruleProblem(matchRuleOf(rule)))
        return problem(std::string(*p), text::kBadRule);
    return std::nullopt;
}

wire::RoomRule normalisedRule(const wire::RoomRule& rule) {
    wire::RoomRule r = rule;
    r.honourRule = rule.honourRule == 1 ? 1 : 0;
    return r;
}

game::MatchRule matchRuleOf(const wire::RoomRule& rule) {
    game::MatchRule m;
    m.hands = rule.handsPerMatch;
    // Any value but 1 reads as soft here; wireRuleProblem is what refuses values above 1.
    m.hardCi = rule.ciRule == 1;
    m.honours = rule.honourRule == 1;
    m.gangBase = rule.gangBase;
    m.ciBase = rule.ciBase;
    m.selfDrawMul = rule.selfDrawMultiplier;
    return m;
}

// Folds honourRule to 0 or 1 itself, so the stored value is the same whether or not the caller
// went through normalisedRule.
store::RoomRule storeRuleOf(const wire::RoomRule& rule) {
    store::RoomRule s;
    s.hands = rule.handsPerMatch;
    s.ciRule = rule.ciRule;
    s.honourRule = rule.honourRule == 1 ? 1 : 0;
    s.gangBase = rule.gangBase;
    s.ciBase = rule.ciBase;
    s.zimoMult = rule.selfDrawMultiplier;
    return s;
}

// The reverse of storeRuleOf, with selfDrawMultiplier read back from zimoMult. honourRule is
// copied as stored, since storeRuleOf writes only 0 or 1.
wire::RoomRule wireRuleOf(const store::RoomRule& rule) {
    wire::RoomRule w;
    w.handsPerMatch = rule.hands;
    w.ciRule = rule.ciRule;
    w.honourRule = rule.honourRule;
    w.gangBase = rule.gangBase;
    w.ciBase = rule.ciBase;
    w.selfDrawMultiplier = rule.zimoMult;
    return w;
}

// Any count other than 8 is priced at 1 card, so this relies on wireRuleProblem having limited the
// count to 4 or 8.
int roomCost(int hands) {
    return hands == 8 ? 2 : 1;
}

}  // namespace server::room
