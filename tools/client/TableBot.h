#pragma once
// A player for the headless runner: every frame it looks at what the table shows (the hand
// tiles, the prompt buttons, the result screens) and acts through real touches on those
// nodes. Its choices come from what the table shows and its seed only, never from timing: a win
// is always taken, a gang or peng is passed one time in four, and in some hands it keeps tiles
// of the ci tile's value while in others it plays them, so claims on one tile compete. What it
// sees goes into the journal, with the fate of each claim it made.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/Types.h"
#include "tools/client/ChatScript.h"
#include "tools/client/ChatWatch.h"
#include "tools/client/ClientOptions.h"
#include "tools/client/TableJournal.h"

class BQT_NetwrokProcessCenter;
class BQT_SparrowCardLayer;
class BQT_CardSprite;
namespace eng {
class Node;
}

class TableBot {
public:
    TableBot(const ClientOptions& options, TableJournal& journal);
    // Called once per frame with the frame's virtual time.
    void tick(double now);
    // The room number, once the table record gave one (0 before).
    uint32_t roomNumber() const { return journal_.roomNumber; }
    // The player has left the finished (or dissolved) match through its result screen.
    bool matchFinished() const { return finished_; }
    bool matchResultShown() const { return journal_.matchResultShown; }

private:
    void observe(BQT_NetwrokProcessCenter* table, BQT_SparrowCardLayer* layer, double now);
    void recordHandEnd(BQT_NetwrokProcessCenter* table, BQT_SparrowCardLayer* layer);
    static bool tileInFlight(BQT_SparrowCardLayer* layer);
    bool answerPrompt(BQT_SparrowCardLayer* layer);
    bool playTile(BQT_NetwrokProcessCenter* table, BQT_SparrowCardLayer* layer);
    bool handleScreens(BQT_NetwrokProcessCenter* table);
    uint8_t chooseDiscard(const std::vector<uint8_t>& hand, uint8_t ciTile);
    void tap(const eng::Vec2& p);
    static eng::Vec2 centreOf(const eng::Node* n);
    int chairOf(int direction) const;
    std::string describeTiles(const std::vector<uint8_t>& tiles) const;

    const ClientOptions& options_;
    TableJournal& journal_;
    ChatScript chat_;
    ChatWatch chatWatch_;
    std::mt19937_64 rng_;
    double nextAct_ = 0;
    int touchId_ = 100;
    int ownChair_ = 0;

    // What was last seen, to log changes only.
    int lastTurn_ = -1;
    int lastLeft_ = -1;
    bool lastPrompt_ = false;
    std::vector<size_t> lastDiscardCounts_ = std::vector<size_t>(4, 0);
    std::vector<size_t> lastMeldCounts_ = std::vector<size_t>(4, 0);
    bool inHand_ = false;
    int handNumber_ = 0;
    int playsThisHand_ = 0;
    bool pendingSecondTap_ = false;
    eng::Vec2 secondTapAt_;
    bool dissolveAsked_ = false;
    bool droppedOnce_ = false;
    int votedFor_ = -1;
    int readyFor_ = 0;
    double handEndAt_ = -1;
    double lastNow_ = 0;
    double matchResultAt_ = 0;
    int roundSeenFor_ = 0;
    double roundSeenAt_ = 0;
    bool finished_ = false;
    bool keepCiTiles_ = true;  // this hand's discard mood
    // A peng or gang on another player's tile, until the table shows who got the tile.
    struct PendingClaim {
        bool active = false;
        std::string what;
        uint8_t tile = 0;
    } claim_;
    void settleClaim(const char* fmt, int chair);
};
