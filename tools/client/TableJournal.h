#pragma once
// What one client saw of the match: one line per table event (turn, tiles left, discards,
// melds, prompts, results) and, at the end, a JSON summary that the demo and the tests
// compare across the four clients.

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct JournalHand {
    int number = 0;                              // 1-based
    uint16_t winner = 0xFFFF;                    // providing seat of the end record
    std::array<uint32_t, 4> winKind{};
    std::array<int32_t, 4> scores{};
    std::array<std::vector<uint8_t>, 4> discards;  // by chair, as shown at the end of the hand
    std::array<std::vector<uint8_t>, 4> melds;     // tile values of the laid-down melds, by chair
    int tilesLeft = -1;
    uint8_t ciTile = 0;
};

// A round replayed from the history after the match, checked against the table's last picture.
struct JournalReplay {
    int round = 0;
    std::string via;     // "list" (the round list) or "code" (a shared playback code)
    int steps = 0;
    bool endMarker = false;
    bool matches = false;
    std::string detail;  // what differed, or why the replay did not run
};

struct JournalPlayer {
    uint32_t userId = 0;
    std::string name;
    std::array<int32_t, 7> counters{};
};

class TableJournal {
public:
    bool open(const std::string& eventsPath, const std::string& clientName);
    ~TableJournal();
    // One event line, also echoed to stdout with the client's name.
    void event(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // A sound the client asked for, in the events file only: "sound <op> <file>", with
    // " (missing)" when no such file was found.
    void sound(const std::string& op, const std::string& file, bool found);

    std::vector<JournalHand> hands;
    std::array<JournalPlayer, 4> players{};
    uint32_t roomNumber = 0;
    int handsPerMatch = 0;
    bool roomEnded = false;
    bool matchResultShown = false;
    std::string outcome = "running";  // "finished", "dissolved", "failed: ..."
    double realSeconds = 0;
    long maxRssKb = 0;
    int plays = 0;
    int claims = 0;
    uint32_t userId = 0;   // who signed in
    int cardsBefore = -1;  // the room cards the lobby showed before this match
    int cardsAfter = -1;   // and after it, back in the lobby
    int bubbles = 0;       // chat bubbles and horns seen at the table
    std::vector<JournalReplay> replays;

    bool writeSummary(const std::string& path) const;
    // Forgets the match just played (the events file goes on), for the next one.
    void newMatch();

private:
    FILE* file_ = nullptr;
    std::string name_;
};
