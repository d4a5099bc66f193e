/*
 * Plays one hand from the deal to its result. start() deals and offers the banker his options,
 * then playTile() and operate() drive a loop between waiting for the current chair and waiting for
 * claims on a played tile. Each draw or play recomputes the offers, and an operation is accepted
 * only if the stored offer allows it. Changes are queued as events for takeEvents() and, move by
 * move, written to the replay. A hand ends through finishWin, finishDrawn or abort, which set the
 * phase to Ended and keep the result.
 */
#include "server/game/HandEngine.h"

#include <algorithm>

#include "server/game/HandAnalysis.h"

namespace server::game {

namespace {

// Offers combine these codes as bits in a mask, but a request has to name exactly one, so a
// combined value is refused.
bool knownCode(std::uint16_t code) {
    return code == op::kPass || code == op::kPeng || code == op::kGang || code == op::kWin;
}

}  // namespace

// The modulo keeps the banker a usable seat index whatever number is passed in.
HandEngine::HandEngine(const HandRule& rule, Chair banker)
    : rule_(rule), banker_(static_cast<Chair>(banker % kChairs)), sheet_(rule) {}

// Swapping empties the queue, so each event is handed out once, in the order it was emitted.
std::vector<Event> HandEngine::takeEvents() {
    std::vector<Event> out;
    out.swap(events_);
    return out;
}

// The largest wall size at which the bao ci phase begins. It moves with the gangs made: none gives
// 9, one 8, two 7, three 8 again, so a gang can raise the limit as well as lower it.
int HandEngine::baoCiThreshold() const {
    if (gangs_ == 0) return 9;
    return gangs_ % 2 == 1 ? 8 : 7;
}

// A refused deal leaves the engine untouched, so start() can be called again with another one.
Refusal HandEngine::start(const Deal& deal) {
    if (phase_ != HandPhase::NotStarted) return Refusal::AlreadyStarted;
    if (dealProblem(deal, rule_.honours)) return Refusal::BadDeal;

    DealtTable table = dealFrom(deal, banker_);
    std::array<std::vector<Tile>, kChairs> starting;
    for (Chair c = 0; c < kChairs; ++c) {
        seats_[c].hand = countTiles(table.hands[c]);
        // The banker's 14th tile is left out here and recorded as his first draw below, so the
        // replay begins with 13 tiles in every hand.
        starting[c].assign(table.hands[c].begin(), table.hands[c].begin() + 13);
    }
    ciTile_ = table.ciTile;
    wall_ = std::move(table.wall);

    const Tile fourteenth = table.hands[banker_].back();
    replay_.setStartingHands(starting);
    replay_.add(banker_, order::kDraw, fourteenth);

    phase_ = HandPhase::AwaitPlay;
    current_ = banker_;
    drawn_ = fourteenth;
    // Has to come after the hands, the wall, the ci tile and drawn_ are set, since the offer is
    // worked out from all of them.
    offers_[banker_] = ownTurnOffer(banker_);

    const Offer& offer = offers_[banker_];
    GameStarted started;
    started.banker = banker_;
    started.dice = deal.dice;
    started.ciTile = ciTile_;
    started.hands = table.hands;
    started.mask = offer.mask;
    started.startTile = fourteenth;
    started.extraFlags = offer.extraFlags;
    started.gangCiTile = offer.gangCiTile;
    started.wallLeft = wall_.size();
    emit(std::move(started));
    return Refusal::None;
}

// Works out what the chair may do with the hand it holds now, without changing anything. It looks
// for a gang ci first because a self-draw is offered only when there is none. A concealed gang ci
// goes before an added one, and within each group the first tile that completes the hand is taken.
HandEngine::Offer HandEngine::ownTurnOffer(Chair chair) const {
    const Seat& seat = seats_[chair];
    const int melds = meldCount(chair);
    Offer offer;
    offer.tile = drawn_;

    std::vector<Tile> concealed;
    std::vector<Tile> added;
    for (int i = 0; i < kTileKinds; ++i) {
        if (seat.hand[i] == kCopies) concealed.push_back(tileAt(i));
    }
    for (const Meld& m : seat.melds) {
        // An added gang needs a laid peng and its fourth tile in the hand.
        if (m.kind == op::kPeng && seat.hand[tileIndex(m.tile)] >= 1) added.push_back(m.tile);
    }
    std::sort(added.begin(), added.end());

    for (Tile g : concealed) {
        if (concealedGangCompletesWithCi(seat.hand, g, ciTile_, melds)) {
            offer.gangCiTile = g;
            offer.gangCiKind = win::kAnCi;
            break;
        }
    }
    if (offer.gangCiTile == 0) {
        for (Tile g : added) {
            if (addedGangCompletesWithCi(seat.hand, g, ciTile_, melds)) {
                offer.gangCiTile = g;
                offer.gangCiKind = win::kMingCiAdded;
                break;
            }
        }
    }
    // A plain gang needs a replacement tile, so none is offered on an empty wall. A gang ci takes
    // the ci tile instead and stays possible.
    if (!wall_.empty()) {
        offer.gangTiles = concealed;
        offer.gangTiles.insert(offer.gangTiles.end(), added.begin(), added.end());
        std::sort(offer.gangTiles.begin(), offer.gangTiles.end());
    }
    // A draw that wins both ways offers the gang ci alone: the prompt has one win button, which
    // answers with the gang, and the gang ci always scores more than the self-draw.
    offer.selfDraw = !rule_.hardCi && offer.gangCiTile == 0 && isWinningHand(seat.hand, melds);

    if (!offer.gangTiles.empty()) offer.mask |= op::kGang;
    if (offer.selfDraw || offer.gangCiTile != 0) offer.mask |= op::kWin;
    if (offer.gangCiKind == win::kAnCi) offer.extraFlags = extra::kAnCi;
    if (offer.gangCiKind == win::kMingCiAdded) offer.extraFlags = extra::kMingCi;
    return offer;
}

// Works out what a chair may do with another player's tile. The hand is tested as it stands,
// before the played tile joins it. Pi ci needs the played tile to be of the ci tile's value, while
// a gang ci uses the played tile for the gang and wins with the ci tile itself.
HandEngine::Offer HandEngine::claimOffer(Chair chair, Tile played) const {
    const Seat& seat = seats_[chair];
    const int melds = meldCount(chair);
    const int held = seat.hand[tileIndex(played)];
    Offer offer;
    offer.tile = played;
    offer.peng = held >= 2;
    // The empty wall rules out only the plain gang, which has to draw. A gang ci then shows up as
    // kWin without kGang in the mask.
    offer.exposedGang = held == 3 && !wall_.empty();
    offer.piCi = played == ciTile_ && completesHand(seat.hand, played, melds);
    if (exposedGangCompletesWithCi(seat.hand, played, ciTile_, melds)) {
        offer.gangCiTile = played;
        offer.gangCiKind = win::kMingCiExposed;
    }
    if (offer.peng) offer.mask |= op::kPeng;
    if (offer.exposedGang) offer.mask |= op::kGang;
    if (offer.piCi || offer.gangCiTile != 0) offer.mask |= op::kWin;
    if (offer.piCi) offer.extraFlags |= extra::kPiCi;
    if (offer.gangCiTile != 0) offer.extraFlags |= extra::kMingCi;
    return offer;
}

// Takes the tile out of the hand, then either opens the claims or passes the turn on. An offer the
// player hasn't answered lapses with the play, so he needn't pass first.
Refusal HandEngine::playTile(Chair chair, Tile tile) {
    if (!isChair(chair)) return Refusal::BadChair;
    if (phase_ == HandPhase::AwaitClaims) return Refusal::WaitingForClaims;
    if (phase_ != HandPhase::AwaitPlay) return Refusal::HandNotRunning;
    if (chair != current_) return Refusal::NotYourTurn;
    const int i = tileIndex(tile);
    if (i < 0 || seats_[chair].hand[i] == 0) return Refusal::TileNotHeld;

    --seats_[chair].hand[i];
    seats_[chair].discards.push_back(tile);
    lastPlayChair_ = chair;
    lastPlayTile_ = tile;
    drawn_ = 0;
    // Removes the player's own offer too. Otherwise his mask would still be set, and answerClaim
    // would wait for an answer from him.
    clearOffers();
    emit(TilePlayed{chair, tile});
    replay_.add(chair, order::kPlay, tile);

    bool anyOffer = false;
    for (int k = 1; k < kChairs; ++k) {
        const Chair c = static_cast<Chair>((chair + k) % kChairs);
        offers_[c] = claimOffer(c, tile);
        anyOffer = anyOffer || offers_[c].mask != 0;
    }
    if (!anyOffer) {
        clearOffers();
        drawOrEnd(nextChair(chair));
        return Refusal::None;
    }
    phase_ = HandPhase::AwaitClaims;
    // While claims are open it is nobody's turn; lastPlayChair_ remembers who played.
    current_ = kNoChair;
    for (int k = 1; k < kChairs; ++k) {
        const Chair c = static_cast<Chair>((chair + k) % kChairs);
        const Offer& o = offers_[c];
        if (o.mask != 0) emit(ClaimOffered{c, o.mask, o.tile, o.extraFlags, o.gangCiTile});
    }
    return Refusal::None;
}

Refusal HandEngine::operate(Chair chair, std::uint16_t code, Tile tile, bool fromWin) {
    if (!isChair(chair)) return Refusal::BadChair;
    if (!knownCode(code)) return Refusal::UnknownOperation;
    if (phase_ == HandPhase::AwaitPlay) return operateOwnTurn(chair, code, tile, fromWin);
    if (phase_ == HandPhase::AwaitClaims) return answerClaim(chair, code, tile, fromWin);
    return Refusal::HandNotRunning;
}

// Handles an operation by the chair whose turn it is. After a peng there is no offer, so
// everything is refused here and the chair can only play a tile.
Refusal HandEngine::operateOwnTurn(Chair chair, std::uint16_t code, Tile tile, bool fromWin) {
    if (chair != current_) return Refusal::NotYourTurn;
    Offer& offer = offers_[chair];
    if (offer.mask == 0) return Refusal::NotOffered;

    // A gang ci can be asked for in two ways: as a gang marked fromWin, naming the gang tile, or
    // as a win, naming the drawn tile. A gang without fromWin stays a plain gang even if it could
    // win.
    const bool gangCi =
        offer.gangCiTile != 0 && ((code == op::kGang && fromWin) || (code == op::kWin && !offer.selfDraw));
    if (gangCi) {
        if (code == op::kGang && tile != offer.gangCiTile) return Refusal::WrongTile;
        if (code == op::kWin && tile != offer.tile) return Refusal::WrongTile;
        // Copied first, because offer refers into offers_, which clearOffers() resets.
        const Tile gang = offer.gangCiTile;
        const std::uint32_t kind = offer.gangCiKind;
        clearOffers();
        layOwnGang(chair, gang);
        replay_.add(chair, kind == win::kAnCi ? order::kConcealedGangCi : order::kAddedGangCi, gang);
        takeCiTile(chair);
        finishWin(chair, kind, ciTile_, kNoChair);
        return Refusal::None;
    }
    switch (code) {
        case op::kPass:
            // Passing gives up the offer but not the turn: the phase stays AwaitPlay and the chair
            // still has to play a tile.
            clearOffers();
            return Refusal::None;
        case op::kGang: {
            if (std::find(offer.gangTiles.begin(), offer.gangTiles.end(), tile) == offer.gangTiles.end()) {
                return Refusal::NotOffered;
            }
            // Has to be read before layOwnGang, which takes the tiles out of the hand.
            const bool concealed = seats_[chair].hand[tileIndex(tile)] == kCopies;
            clearOffers();
            layOwnGang(chair, tile);
            replay_.add(chair, concealed ? order::kConcealedGang : order::kAddedGang, tile);
            drawn_ = 0;
            // Checked before the draw as well, because the gang itself can raise the limit. With
            // two gangs and 8 tiles left, 8 <= 7 fails; the third gang makes the limit 8 and the
            // phase begins before the replacement is drawn.
            startBaoCiIfReached();
            draw(chair, true);
            return Refusal::None;
        }
        case op::kWin: {
            if (!offer.selfDraw) return Refusal::NotOffered;
            if (tile != offer.tile) return Refusal::WrongTile;
            const Tile winning = drawn_;
            clearOffers();
            emit(OperationDone{chair, kNoChair, op::kWin, winning});
            replay_.add(chair, order::kWin, winning);
            finishWin(chair, win::kSelfDraw, winning, kNoChair);
            return Refusal::None;
        }
        default:
            return Refusal::NotOffered;  // no peng on one's own turn
    }
}

// Records one chair's answer and resolves the claims once no offer is left open. A win doesn't cut
// the wait short, so the outcome doesn't depend on who answers first. An answer can't be changed,
// but a refused request records nothing and the chair may try again.
Refusal HandEngine::answerClaim(Chair chair, std::uint16_t code, Tile tile, bool fromWin) {
    const Offer& offer = offers_[chair];
    if (offer.mask == 0) return Refusal::NotOffered;
    if (answers_[chair] != Answer::None) return Refusal::AlreadyAnswered;
    if (tile != lastPlayTile_) return Refusal::WrongTile;

    Answer answer = Answer::None;
    switch (code) {
        case op::kPass:
            answer = Answer::Pass;
            break;
        case op::kPeng:
            if (offer.peng) answer = Answer::Peng;
            break;
        case op::kGang:
            // Without a possible gang ci, a gang marked fromWin falls back to the plain gang.
            if (fromWin && offer.gangCiTile != 0) {
                answer = Answer::GangCi;
            } else if (offer.exposedGang) {
                answer = Answer::Gang;
            }
            break;
        case op::kWin:
            // When both wins are possible, kWin means the pi ci; the gang ci is then reached only
            // by kGang with fromWin.
            if (offer.piCi) {
                answer = Answer::Win;
            } else if (offer.gangCiTile != 0) {
                answer = Answer::GangCi;
            }
            break;
        default:
            break;
    }
    if (answer == Answer::None) return Refusal::NotOffered;
    answers_[chair] = answer;

    for (Chair c = 0; c < kChairs; ++c) {
        if (offers_[c].mask != 0 && answers_[c] == Answer::None) return Refusal::None;  // still waiting
    }
    resolveClaims();
    return Refusal::None;
}

// Carries out the strongest answer: any win beats a gang, and a gang beats a peng.
void HandEngine::resolveClaims() {
    auto rank = [](Answer a) {
        switch (a) {
            case Answer::Win:
            case Answer::GangCi:
                return 3;
            case Answer::Gang:
                return 2;
            case Answer::Peng:
                return 1;
            default:
                return 0;
        }
    };
    const Chair discarder = lastPlayChair_;
    const Tile tile = lastPlayTile_;
    Chair winner = kNoChair;
    Answer best = Answer::Pass;
    for (int k = 1; k < kChairs; ++k) {
        const Chair c = static_cast<Chair>((discarder + k) % kChairs);
        // The strict comparison settles ties in favour of the first chair after the discarder. If
        // chair 0 plays and chairs 1 and 2 both win, chair 1 gets the tile.
        if (rank(answers_[c]) > rank(best)) {
            best = answers_[c];
            winner = c;
        }
    }
    // Wipes the answers as well, so best and winner have to be settled before this.
    clearOffers();
    const int i = tileIndex(tile);
    Seat& seat = isChair(winner) ? seats_[winner] : seats_[discarder];

    switch (best) {
        case Answer::Peng:
            takeLastDiscard();
            seat.hand[i] -= 2;
            seat.melds.push_back({op::kPeng, tile, true, discarder});
            emit(OperationDone{winner, discarder, op::kPeng, tile});
            replay_.add(winner, order::kPeng, tile);
            // A peng draws nothing: 13 tiles less 2 leaves 11, one more than a waiting hand with
            // one meld, so the claimer plays next. No new offer is made until a later draw.
            phase_ = HandPhase::AwaitPlay;
            current_ = winner;
            drawn_ = 0;
            return;
        case Answer::Gang:
        case Answer::GangCi:
            takeLastDiscard();
            seat.hand[i] -= 3;
            seat.melds.push_back({op::kGang, tile, true, discarder});
            sheet_.exposedGang(winner);
            ++gangs_;
            emit(OperationDone{winner, discarder, op::kGang, tile});
            if (best == Answer::Gang) {
                replay_.add(winner, order::kExposedGang, tile);
                startBaoCiIfReached();
                draw(winner, true);
            } else {
                replay_.add(winner, order::kExposedGangCi, tile);
                // The ci tile takes the place of the replacement: 13 less 3 plus 1 makes 11, a
                // full hand beside one meld.
                takeCiTile(winner);
                finishWin(winner, win::kMingCiExposed, ciTile_, discarder);
            }
            return;
        case Answer::Win:
            takeLastDiscard();
            // The claimed tile joins the hand so that it is counted there; finishWin takes it out
            // of the listed tiles again.
            ++seat.hand[i];
            emit(OperationDone{winner, discarder, op::kWin, tile});
            replay_.add(winner, order::kPiCi, tile);
            finishWin(winner, win::kPiCi, tile, discarder);
            return;
        default:
            drawOrEnd(nextChair(discarder));
            return;
    }
}

// Moves the claimed tile out of the discards, where playTile put it last. Left there, it would be
// counted twice by everyTile. Clearing lastPlayChair_ also hides the last played tile from
// playScene.
void HandEngine::takeLastDiscard() {
    if (isChair(lastPlayChair_) && !seats_[lastPlayChair_].discards.empty()) {
        seats_[lastPlayChair_].discards.pop_back();
    }
    lastPlayChair_ = kNoChair;
}

// Lays a gang on the chair's own turn. Four in the hand make a new concealed meld; otherwise the
// fourth tile turns an existing peng into a gang, which keeps its provider and scores as exposed.
// The callers write the replay entry, since its code depends on whether the gang also wins.
void HandEngine::layOwnGang(Chair chair, Tile tile) {
    Seat& seat = seats_[chair];
    const int i = tileIndex(tile);
    if (seat.hand[i] == kCopies) {
        seat.hand[i] = 0;
        seat.melds.push_back({op::kGang, tile, false, chair});
        sheet_.concealedGang(chair);
    } else {
        --seat.hand[i];
        for (Meld& m : seat.melds) {
            if (m.kind == op::kPeng && m.tile == tile) m.kind = op::kGang;
        }
        sheet_.exposedGang(chair);
    }
    ++gangs_;
    emit(OperationDone{chair, chair, op::kGang, tile});
}

void HandEngine::takeCiTile(Chair chair) {
    ++seats_[chair].hand[tileIndex(ciTile_)];
    // From now on the tile counts as part of a hand, and everyTile no longer adds it separately.
    ciTaken_ = true;
}

// Gives the chair a tile and the turn. The wall must not be empty, which drawOrEnd and the gang
// offers see to.
void HandEngine::draw(Chair chair, bool fromBack) {
    const Tile tile = fromBack ? wall_.takeBack() : wall_.takeFront();
    ++seats_[chair].hand[tileIndex(tile)];
    phase_ = HandPhase::AwaitPlay;
    current_ = chair;
    drawn_ = tile;
    clearOffers();
    // Worked out after the tile has left the wall, so whoever draws the last tile is offered no
    // plain gang.
    offers_[chair] = ownTurnOffer(chair);
    const Offer& o = offers_[chair];
    emit(TileDrawn{chair, tile, fromBack, o.mask, o.extraFlags, o.gangCiTile, wall_.size()});
    replay_.add(chair, order::kDraw, tile);
    startBaoCiIfReached();
}

// The phase begins once per hand and isn't taken back, even if a later gang lowers the limit below
// the tiles left.
void HandEngine::startBaoCiIfReached() {
    if (!baoCi_ && wall_.size() <= baoCiThreshold()) {
        baoCi_ = true;
        emit(BaoCiStarted{wall_.size()});
    }
}

void HandEngine::drawOrEnd(Chair chair) {
    if (wall_.empty()) {
        finishDrawn(chair);
        return;
    }
    draw(chair, false);
}

void HandEngine::clearOffers() {
    offers_ = {};
    answers_ = {};
}

void HandEngine::fillResultCommon(HandResult& result) const {
    result.ciTile = ciTile_;
    for (Chair c = 0; c < kChairs; ++c) result.tiles[c] = listTiles(seats_[c].hand);
}

// Scores a win and ends the hand. The winning tile must already be in the winner's hand, and the
// sheet has to book the win before its scores are copied into the result.
void HandEngine::finishWin(Chair winner, std::uint32_t kind, Tile winningTile, Chair discarder) {
    // In the bao ci phase the discarder pays alone for a pi ci or an exposed gang ci. Wins on
    // one's own turn pass no discarder, so they have no single payer.
    const bool paidAlone =
        baoCi_ && isChair(discarder) && (kind == win::kPiCi || kind == win::kMingCiExposed);
    const Chair payer = paidAlone ? discarder : kNoChair;
    sheet_.win(winner, kind, payer);

    HandResult result;
    fillResultCommon(result);
    result.winner = winner;
    result.discarder = discarder;
    result.baoCiPayer = payer;
    result.winningTile = winningTile;
    result.winKind[winner] = kind;
    result.exposedGangScore = sheet_.exposedGangs();
    result.concealedGangScore = sheet_.concealedGangs();
    result.winScore = sheet_.wins();
    result.handScore = sheet_.totals();
    std::vector<Tile>& tiles = result.tiles[winner];
    // One copy of the winning tile leaves the sorted list. A self-draw puts it back at the end,
    // while for the other wins it is found only in winningTile.
    const auto at = std::find(tiles.begin(), tiles.end(), winningTile);
    if (at != tiles.end()) tiles.erase(at);
    if (kind == win::kSelfDraw) tiles.push_back(winningTile);

    phase_ = HandPhase::Ended;
    current_ = kNoChair;
    drawn_ = 0;
    clearOffers();
    result_ = result;
    emit(HandEnded{result});
}

// Ends the hand without a winner when the wall is empty. The chair is the one who would have drawn
// next, and gang scores are voided, so the result keeps its default scores.
void HandEngine::finishDrawn(Chair chair) {
    replay_.add(chair, order::kDrawnHand, 0);
    sheet_.voidGangs();
    HandResult result;
    fillResultCommon(result);
    result.drawn = true;
    phase_ = HandPhase::Ended;
    current_ = kNoChair;
    drawn_ = 0;
    clearOffers();
    result_ = result;
    emit(HandEnded{result});
}

// Stops a running hand and does nothing before the start or after the end. Unlike the other
// endings it emits no HandEnded event; only the stored result tells of it.
void HandEngine::abort() {
    if (phase_ != HandPhase::AwaitPlay && phase_ != HandPhase::AwaitClaims) return;
    // While claims are open there is no current chair, so the replay entry goes to whoever played
    // last.
    const Chair at = isChair(current_) ? current_ : (isChair(lastPlayChair_) ? lastPlayChair_ : banker_);
    replay_.add(at, order::kEnd, 0);
    sheet_.voidGangs();
    HandResult result;
    fillResultCommon(result);
    result.aborted = true;
    phase_ = HandPhase::Ended;
    current_ = kNoChair;
    drawn_ = 0;
    clearOffers();
    result_ = result;
}

// Builds the table as one chair sees it: its own tiles in full, but only the number of tiles in
// each hand. A chair that is no seat gets an empty scene.
PlayScene HandEngine::playScene(Chair chair) const {
    PlayScene scene;
    if (!isChair(chair)) return scene;
    scene.banker = banker_;
    scene.current = current();
    const Offer& offer = offers_[chair];
    // An offer already answered is left out, so a player who reloads the scene isn't asked twice.
    const bool pending = offer.mask != 0 && answers_[chair] == Answer::None;
    if (pending) {
        scene.pendingMask = offer.mask;
        scene.pendingTile = offer.tile;
        scene.extraFlags = offer.extraFlags;
        scene.gangCiTile = offer.gangCiTile;
    }
    scene.wallLeft = wall_.size();
    scene.lastPlayChair = lastPlayChair_;
    // The tile is shown only while it still lies in the discards; lastPlayTile_ itself keeps its
    // old value after a claim.
    scene.lastPlayTile = isChair(lastPlayChair_) ? lastPlayTile_ : Tile{0};
    for (Chair c = 0; c < kChairs; ++c) {
        scene.discards[c] = seats_[c].discards;
        scene.tileCount[c] = totalTiles(seats_[c].hand);
        for (const Meld& m : seats_[c].melds)
            scene.weaves[c].push_back({m.kind, m.tile, m.isPublic, m.provider});
    }
    scene.hand = listTiles(seats_[chair].hand);
    scene.justDrawn = chair == scene.current ? drawn_ : Tile{0};
    scene.ciTile = ciTile_;
    return scene;
}

EndScene HandEngine::endScene() const {
    EndScene scene;
    scene.ciTile = ciTile_;
    scene.wallLeft = wall_.size();
    for (Chair c = 0; c < kChairs; ++c) {
        scene.discards[c] = seats_[c].discards;
        for (const Meld& m : seats_[c].melds)
            scene.weaves[c].push_back({m.kind, m.tile, m.isPublic, m.provider});
    }
    return scene;
}

// Gathers the tiles from the wall, hands, discards and melds. Each tile sits in exactly one of
// these places, so during a hand the list should match the full set, which makes it useful for
// checking that no move loses or doubles a tile.
std::vector<Tile> HandEngine::everyTile() const {
    std::vector<Tile> tiles(wall_.tiles().begin(), wall_.tiles().end());
    for (const Seat& seat : seats_) {
        const std::vector<Tile> hand = listTiles(seat.hand);
        tiles.insert(tiles.end(), hand.begin(), hand.end());
        tiles.insert(tiles.end(), seat.discards.begin(), seat.discards.end());
        for (const Meld& m : seat.melds) tiles.insert(tiles.end(), m.kind == op::kGang ? 4 : 3, m.tile);
    }
    // The turned-up ci tile belongs to no other place until a gang ci takes it into a hand.
    if (phase_ != HandPhase::NotStarted && !ciTaken_) tiles.push_back(ciTile_);
    return tiles;
}

}  // namespace server::game
