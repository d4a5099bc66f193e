#pragma once
// Scripted bot players for the room server load run: each table is four loopback connections
// with the real client codec that log on, create or join the room, get ready and play every
// hand as fast as the rules allow (the drawn tile is played, a win is always taken, every other
// claim is passed). One thread drives a share of the tables with its own epoll.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bench_room {

struct BotSettings {
    std::uint16_t port = 0;
    std::uint32_t firstUser = 0;  // table t uses users firstUser + 4t .. + 3
    std::string password;         // the same for every bot
    int tables = 0;
    int threads = 2;
    int handsPerMatch = 8;
    std::chrono::seconds limit{120};  // the run stops by itself after this long
    // Think time before each game action (0: act at once). Keep-alive answers never wait.
    std::chrono::milliseconds pace{0};
};

struct BotResults {
    int tablesSeated = 0;
    int tablesFinished = 0;
    long hands = 0;
    double playSeconds = 0;               // from the go signal to the last match end
    std::vector<double> broadcastMicros;  // a play until all three others had it
    long refusedOrLost = 0;               // logons or seats that did not work
};

class LoadBots {
  public:
    explicit LoadBots(const BotSettings& settings);
    ~LoadBots();
    // Connects and seats every table, then waits; true once all are seated (or the limit hit).
    bool seatAll();
    // Starts the hands and waits until every match is over or the limit is reached.
    BotResults play();
    // Instead of play(): stops the seated bots (they only answered keep-alives meanwhile).
    BotResults stopIdle();

  private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

}  // namespace bench_room
