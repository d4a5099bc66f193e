/*
 * Turns a soak's seed and a trial index into that trial's own seed, then the trial seed into a
 * plan, and the plan into a line of text. All draws of a plan share one generator, so their order
 * and number are part of the result: inserting or moving one can change the plan an old seed
 * gives.
 */
#include "tools/soak/SoakPlan.h"

#include <signal.h>

#include <random>

uint64_t soakTrialSeed(uint64_t seed, int index) {
    // splitmix64: nearby soak seeds give unrelated trials.
    uint64_t z = seed + 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(index + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    // The remainder keeps a trial seed to at most twelve decimal digits.
    return (z ^ (z >> 31)) % 1000000000000ull;
}

SoakPlan SoakPlan::draw(uint64_t seed, int restartShare) {
    std::mt19937_64 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    SoakPlan p;
    p.seed = seed;
    p.victim = pick(0, 3);
    p.cutHand = pick(1, 4);
    p.cutAfterPlays = pick(0, 4);
    const bool restart = restartShare > 0 && pick(0, restartShare - 1) == 0;
    // The server of a restart trial is a process of its own: only the client side can cut then.
    p.serverSide = !restart && pick(0, 1) == 1;
    if (restart) {
        p.restartSignal = pick(0, 1) ? SIGKILL : SIGTERM;
        p.restartBetweenHands = pick(0, 2) == 0;
        // Between hands the limit is 3, so the following hand, which must not have started yet, is
        // at most hand 4.
        p.restartHand = pick(1, p.restartBetweenHands ? 3 : 4);
        p.restartAfterPlays = pick(0, 4);
    }
    return p;
}

std::string SoakPlan::describe() const {
    // The text counts clients from 1: victim 0 is c1.
    std::string s = "c" + std::to_string(victim + 1) + " cut by the " + (serverSide ? "server" : "client") +
                    " in hand " + std::to_string(cutHand) + " after " + std::to_string(cutAfterPlays) + " plays";
    if (restartSignal) {
        s += std::string("; room server ") + (restartSignal == SIGKILL ? "killed" : "stopped");
        if (restartBetweenHands)
            s += " after hand " + std::to_string(restartHand);
        else
            s += " in hand " + std::to_string(restartHand) + " after " + std::to_string(restartAfterPlays) +
                 " plays of c2";
        s += " and restarted";
    }
    return s;
}
