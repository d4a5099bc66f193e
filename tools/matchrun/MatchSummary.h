#pragma once
// A client runner's match summary read back from its JSON, and the parts of it that all
// four players must have seen alike.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SummaryHand {
    int number = 0;
    int winner = 0xFFFF;
    int tilesLeft = 0;
    int ciTile = 0;
    std::array<uint32_t, 4> winKind{};
    std::array<int, 4> scores{};
    std::array<std::vector<int>, 4> discards;
    std::array<std::vector<int>, 4> melds;
};

struct SummaryPlayer {
    uint32_t userId = 0;
    std::string name;
    std::array<int, 6> counters{};  // total, ming ci, an ci, pi ci, self-draw, bao ci
};

struct SummaryReplay {
    int round = 0;
    std::string via;  // "list" or "code"
    int steps = 0;
    bool endMarker = false;
    bool matches = false;
    std::string detail;
};

struct MatchSummary {
    bool ok = false;
    std::string outcome = "no summary";
    uint32_t room = 0;
    int handsPerMatch = 0;
    bool roomEnded = false;
    int plays = 0;
    int claims = 0;
    uint32_t userId = 0;   // who signed in
    int cardsBefore = -1;  // the room cards the lobby showed before the match
    int cardsAfter = -1;   // and after it
    double realSeconds = 0;
    long maxRssKb = 0;
    int bubbles = 0;  // chat bubbles and horns the table showed
    std::vector<SummaryReplay> replays;  // rounds replayed from the history afterwards
    std::vector<SummaryHand> hands;
    std::array<SummaryPlayer, 4> players;

    static MatchSummary parse(const std::string& json);
    // Hand by hand: winner, scores, wall counter, ci tile, melds and discards. A hand cut short by
    // a dissolve leaves out its discards: a tile played at the moment the vote passed shows on
    // its player's table although the server never took it.
    std::string handsFingerprint() const;
    std::string countersFingerprint() const;
};

// A win kind in words ("pi ci", "an ci", "self-draw", ...).
std::string describeWinKind(uint32_t kind);
