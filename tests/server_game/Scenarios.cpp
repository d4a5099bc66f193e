/*
 * Builds the scripts from which the tests deal their hands, and starts a HandEngine on one. A
 * script fixes the hands that matter, the banker's fourteenth, the ci tile, the first draws and
 * the far end of the wall from which gang replacements come. Some scripts extend others, so a
 * change to a basic one reaches the scripts built on it. Each hand written out has 13 tiles.
 */
#include "tests/server_game/Scenarios.h"

#include <gtest/gtest.h>

namespace server::game::test {

namespace {

// Three finished runs, so that only the four tiles added to them decide what a hand waits for.
constexpr const char* kNineMan = "123456789m";

Chair plus(Chair c, int k) {
    return static_cast<Chair>((c + k) % kChairs);
}

}  // namespace

HandEngine startHandFor(const Script& script, HandRule rule) {
    // Overwrites the flag of the given rule so that rule and deal cannot disagree about the tile
    // set.
    rule.honours = script.honours;
    HandEngine hand(rule, script.banker);
    EXPECT_EQ(hand.start(buildDeal(script)), Refusal::None);
    return hand;
}

Script pengScript() {
    Script s;
    s.fourteenth = "7z";
    s.hands[2] = "369m147p258s77z56z";
    s.ci = "9s";
    s.draws = tiles("1m");
    return s;
}

Script exposedGangScript() {
    Script s;
    s.fourteenth = "7z";
    s.hands[2] = std::string("777z") + kNineMan + "1p";
    s.ci = "9s";
    s.tail = "1p";
    return s;
}

Script addedGangScript() {
    Script s;
    s.fourteenth = "7z";
    s.hands[2] = std::string("77z") + kNineMan + "1p5z";
    s.ci = "9s";
    // After chair 2 has played his 5z these go to chairs 3, 0, 1 and 2 in turn, which brings the
    // fourth 7z back to the chair with the peng.
    s.draws = tiles("6z5z6z7z");
    s.tail = "1p";
    return s;
}

std::vector<Act> addedGangPrelude() {
    // Chairs 3, 0 and 1 play just what they drew, so their hands stay quiet and no new claim
    // arises.
    return {play(0, "7z"), act(2, op::kPeng, "7z"), play(2, "5z"),
            play(3, "6z"), play(0, "5z"),           play(1, "6z")};
}

Script concealedGangScript(Chair banker, std::string tail) {
    Script s;
    s.banker = banker;
    s.hands[banker] = std::string("5555z") + kNineMan;
    s.fourteenth = "1p";
    s.ci = "9s";
    s.tail = std::move(tail);
    return s;
}

Script piCiScript(Chair banker, Chair winner) {
    Script s;
    s.banker = banker;
    s.fourteenth = "6z";
    // The winner must not be the banker, who has to play the 6z. The two here, the banker's one
    // and the ci tile are all four copies of 6z.
    s.hands[winner] = std::string(kNineMan) + "11p66z";
    s.ci = "6z";
    return s;
}

Script exposedMingCiScript(Chair banker, Chair winner) {
    Script s;
    s.banker = banker;
    s.fourteenth = "7z";
    s.hands[winner] = std::string("777z") + kNineMan + "1p";
    s.ci = "1p";
    return s;
}

Script addedMingCiScript() {
    Script s = addedGangScript();
    s.ci = "1p";
    s.tail = "";
    return s;
}

Script anCiScript(Chair banker) {
    Script s = concealedGangScript(banker, "");
    s.ci = "1p";
    return s;
}

Script selfDrawAtStartScript(Chair banker) {
    Script s;
    s.banker = banker;
    s.hands[banker] = std::string(kNineMan) + "11p55z";
    s.fourteenth = "5z";
    s.ci = "9s";
    return s;
}

Script drawnScript(Chair banker) {
    Script s;
    s.banker = banker;
    s.fourteenth = "5z";
    s.ci = "6z";
    return s;
}

Script baoPiCiScript(Chair banker) {
    Script s;
    s.banker = banker;
    s.fourteenth = "5z";
    s.hands[plus(banker, 2)] = std::string(kNineMan) + "11p46p";
    s.ci = "5p";
    // The zeros hold the places of the 72 draws before the one that matters. Those are 18 full
    // rounds, so draw 73 falls to banker + 1 again, as long as nobody claims a tile on the way.
    s.draws.assign(72, 0);
    s.draws.push_back(tile("5p"));
    s.tail = "5p";
    return s;
}

Script baoMingCiScript(Chair banker) {
    Script s;
    s.banker = banker;
    s.fourteenth = "5z";
    s.hands[plus(banker, 2)] = std::string("777z") + kNineMan + "1p";
    s.ci = "1p";
    s.draws.assign(72, 0);
    // The last copy of 7z: the other three are in the hand of banker + 2.
    s.draws.push_back(tile("7z"));
    return s;
}

Script winOverPengScript() {
    Script s;
    s.fourteenth = "5z";
    s.hands[1] = "258m369p147s12z55p";
    s.hands[2] = std::string(kNineMan) + "11p46p";
    s.ci = "5p";
    return s;
}

Script tieScript(Chair banker, std::array<Chair, 2> waiters) {
    Script s;
    s.banker = banker;
    // Quiet hand 0 holds a 5p to play; the others get it as their 14th tile.
    s.fourteenth = banker == 0 ? "5z" : "5p";
    // Neither waiter may be the banker, whose hand would be replaced, and the two must differ.
    // Their hands share only 4p and 6p, and both wait for the 5p between them.
    s.hands[waiters[0]] = std::string(kNineMan) + "11p46p";
    s.hands[waiters[1]] = "123456789s22p46p";
    s.ci = "5p";
    return s;
}

}  // namespace server::game::test
