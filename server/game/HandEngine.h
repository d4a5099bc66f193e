#pragma once
// One hand, from the deal to the hand-end record: turns, draws, claims with their priority, gangs
// with replacement draws, ci wins, the bao ci phase and the scores. Driven by method calls; every
// accepted call appends events (see Events.h), every refused call changes nothing.
//
// Choices where the table rules leave room:
// - Declining: a player declines his own offer (self-draw, gang, gang ci) by playing a tile; a pass
//   (code 0) on his own turn only clears the offer. Claims on a played tile are declined by a pass.
// - A player who holds three of a played tile is offered both peng and gang (mask 0x18) and picks.
// - After a peng the claimer must play a tile: no gang and no win on that turn.
// - After any gang the maker draws from the far end and it is his turn; the players between the
//   discarder and a claimer are skipped, and play goes on from the claimer.
// - A gang needs a tile in the wall for its replacement; with an empty wall it is not offered. A
//   gang ci takes the ci tile instead and is offered even then.
// - Replacement draws are draws: they may be won by self-draw and may lead to more gangs.
// - A drawn tile of the ci tile's value is an ordinary draw (a self-draw, never a pi ci).
// - Only one player wins a hand. Gang ci counts as a win in the priority; equal claims go to the
//   first chair in play order after the discarder. Added gangs cannot be robbed.
// - When several gangs would give a gang ci, the gang-ci tile names one: a concealed gang before an
//   added one, then the lowest tile. A win request (code 0x40) when the only win on offer is a gang
//   ci makes that gang ci.
// - A draw that completes the hand and also allows a gang ci offers the gang ci only: the client's
//   prompt shows a single ci button for both, and the gang ci (ci base, plus its gang) always
//   scores more than a self-draw (a multiplier of at most 5 against a ci base of at least 5).
// - A gang ci scores its gang as well as the ci win. In the bao ci phase the payer pays only the
//   win alone; the gang is paid by all three as usual.
// - The bao ci phase begins right after the draw that leaves the wall at its threshold (9, 8 after
//   an odd number of gangs, 7 after an even non-zero number); the tile that drawer plays is already
//   in the phase. A gang that raises the threshold to the wall's count (a third or fifth gang with 8
//   tiles left) starts it at once, before its replacement draw.
// - Claim answers must name the played tile; a pass naming another tile is refused.
// - An aborted hand (the match dissolved) ends without a record for the players; its replay ends
//   with 'M' and it scores nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "server/game/Deal.h"
#include "server/game/Events.h"
#include "server/game/HandRecords.h"
#include "server/game/Refusal.h"
#include "server/game/ReplayWriter.h"
#include "server/game/Scoring.h"
#include "server/game/Tile.h"

namespace server::game {

enum class HandPhase {
    NotStarted,
    AwaitPlay,    // the current chair must play a tile (or act on his own offer)
    AwaitClaims,  // a played tile waits for every offered chair's answer
    Ended,
};

class HandEngine {
  public:
    HandEngine(const HandRule& rule, Chair banker);

    // Deals from the given wall and dice. Refused when the wall is not the rule's full tile set.
    Refusal start(const Deal& deal);
    // A player plays a tile from his hand (request 100/1).
    Refusal playTile(Chair chair, Tile tile);
    // A player's operation (request 100/3): code 0 pass, 8 peng, 16 gang, 64 win; fromWin marks a
    // gang sent from the win button, which is a gang ci.
    Refusal operate(Chair chair, std::uint16_t code, Tile tile, bool fromWin);
    // Ends a running hand without a result (the match was dissolved).
    void abort();

    // Events since the last call, in order.
    std::vector<Event> takeEvents();

    HandPhase phase() const { return phase_; }
    bool ended() const { return phase_ == HandPhase::Ended; }
    Chair banker() const { return banker_; }
    Chair current() const { return phase_ == HandPhase::AwaitPlay ? current_ : kNoChair; }
    int wallLeft() const { return wall_.size(); }
    int gangCount() const { return gangs_; }
    bool baoCiPhase() const { return baoCi_; }
    Tile ciTile() const { return ciTile_; }
    int baoCiThreshold() const;
    const std::optional<HandResult>& result() const { return result_; }
    ReplayTexts replay() const { return replay_.texts(); }

    PlayScene playScene(Chair chair) const;
    EndScene endScene() const;
    // Every tile of the set wherever it is: wall, hands, melds, discards and the ci tile until a
    // gang ci takes it into a hand. For invariant checks.
    std::vector<Tile> everyTile() const;

  private:
    struct Meld {
        std::uint16_t kind = 0;
        Tile tile = 0;
        bool isPublic = true;
        Chair provider = kNoChair;
    };
    struct Seat {
        TileCounts hand{};
        std::vector<Meld> melds;
        std::vector<Tile> discards;
    };
    // What a chair may do now: on his own turn after a draw, or on a played tile.
    struct Offer {
        std::uint16_t mask = 0;
        Tile tile = 0;
        std::uint32_t extraFlags = 0;
        Tile gangCiTile = 0;
        std::uint32_t gangCiKind = 0;  // win kind the gang ci would give
        bool selfDraw = false;
        bool piCi = false;
        bool peng = false;
        bool exposedGang = false;
        std::vector<Tile> gangTiles;  // own turn: concealed and added gangs
    };
    enum class Answer { None, Pass, Peng, Gang, GangCi, Win };

    Refusal operateOwnTurn(Chair chair, std::uint16_t code, Tile tile, bool fromWin);
    Refusal answerClaim(Chair chair, std::uint16_t code, Tile tile, bool fromWin);

    Offer ownTurnOffer(Chair chair) const;
    Offer claimOffer(Chair chair, Tile played) const;
    void draw(Chair chair, bool fromBack);
    void drawOrEnd(Chair chair);
    // Announces the bao ci phase once the wall holds no more than the threshold.
    void startBaoCiIfReached();
    void resolveClaims();
    void takeLastDiscard();
    // Lays the gang of `tile` from the chair's own hand (concealed or added) and scores it.
    void layOwnGang(Chair chair, Tile tile);
    void takeCiTile(Chair chair);
    void finishWin(Chair winner, std::uint32_t kind, Tile winningTile, Chair discarder);
    void finishDrawn(Chair chair);
    void fillResultCommon(HandResult& result) const;
    void clearOffers();
    void emit(Event event) { events_.push_back(std::move(event)); }
    int meldCount(Chair chair) const { return static_cast<int>(seats_[chair].melds.size()); }

    HandRule rule_;
    Chair banker_;
    HandPhase phase_ = HandPhase::NotStarted;
    Chair current_ = kNoChair;
    Tile drawn_ = 0;  // the current chair's drawn tile, 0 after a peng
    std::array<Seat, kChairs> seats_{};
    Wall wall_;
    Tile ciTile_ = 0;
    bool ciTaken_ = false;
    std::array<Offer, kChairs> offers_{};
    std::array<Answer, kChairs> answers_{};
    Chair lastPlayChair_ = kNoChair;  // while the tile still lies in the discards
    Tile lastPlayTile_ = 0;
    int gangs_ = 0;
    bool baoCi_ = false;
    ScoreSheet sheet_;
    std::optional<HandResult> result_;
    ReplayWriter replay_;
    std::vector<Event> events_;
};

}  // namespace server::game
