#pragma once
// Small helpers for the game engine tests: tile notation, scripted walls and hand drivers.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "server/game/Deal.h"
#include "server/game/Events.h"
#include "server/game/HandEngine.h"
#include "server/game/Tile.h"

namespace server::game::test {

// "123m" characters, "456p" dots, "789s" bamboo, "1234567z" honours: colours 0, 1, 2, 3.
std::vector<Tile> tiles(std::string_view text);
Tile tile(std::string_view text);

// Hands without pairs, sets or near-sets: they never claim and never win. Each uses 1z-4z once.
extern const std::array<std::string_view, kChairs> kQuiet;

// A wall laid out so that the deal gives these hands. Unnamed draws (tile 0 in `draws`) and the
// rest of the wall are filled from the unused tiles, kinds interleaved so that no run of equal
// tiles forms. `tail` goes to the far end: tail[0] is the first gang replacement.
struct Script {
    bool honours = true;
    Chair banker = 0;
    std::array<std::string, kChairs> hands = {std::string(kQuiet[0]), std::string(kQuiet[1]),
                                              std::string(kQuiet[2]), std::string(kQuiet[3])};
    std::string fourteenth;
    std::string ci;
    std::vector<Tile> draws;
    std::string tail;
    std::array<std::uint8_t, 2> dice{2, 3};
};
Deal buildDeal(const Script& script);

std::string eventName(const Event& event);
std::vector<std::string> names(const std::vector<Event>& events);

template <typename T>
std::vector<T> only(const std::vector<Event>& events) {
    std::vector<T> out;
    for (const Event& e : events) {
        if (const T* t = std::get_if<T>(&e)) out.push_back(*t);
    }
    return out;
}

// Plays on without claiming: every offered chair passes, every player plays the tile he drew (or
// his last tile after a claim). Stops at the end of the hand, after `maxActions`, or when `stop`
// sees an event. Returns every event on the way.
template <typename Engine, typename Stop>
std::vector<Event> playOn(Engine& engine, int maxActions, Stop stop);

std::vector<Event> playOut(HandEngine& hand, int maxActions = 1000);

// One scripted player action.
struct Act {
    bool isPlay = true;
    Chair chair = 0;
    Tile tile = 0;
    std::uint16_t code = 0;
    bool fromWin = false;
};
Act play(Chair chair, std::string_view tile);
Act act(Chair chair, std::uint16_t code, std::string_view tile, bool fromWin = false);

// Runs the actions, expecting each to be accepted; returns the events of the last one.
template <typename Engine>
std::vector<Event> run(Engine& engine, const std::vector<Act>& acts) {
    std::vector<Event> last;
    for (std::size_t i = 0; i < acts.size(); ++i) {
        const Act& a = acts[i];
        const Refusal r =
            a.isPlay ? engine.playTile(a.chair, a.tile) : engine.operate(a.chair, a.code, a.tile, a.fromWin);
        EXPECT_EQ(r, Refusal::None) << "action " << i << ": " << refusalText(r);
        last = engine.takeEvents();
    }
    return last;
}

// The offer that the last game start, draw or claim offer in `events` made to `chair`.
struct OfferSeen {
    std::uint16_t mask = 0;
    Tile tile = 0;
    std::uint32_t extraFlags = 0;
    Tile gangCiTile = 0;
    bool operator==(const OfferSeen&) const = default;
};
OfferSeen offerIn(const std::vector<Event>& events, Chair chair);

}  // namespace server::game::test

#include "tests/server_game/TestSupportImpl.h"
