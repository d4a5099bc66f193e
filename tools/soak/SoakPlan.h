#pragma once
// One reconnect-soak trial, drawn from its seed: whose connection is cut, from which side, at
// which point of which hand, and whether (and how, and when) the room server is stopped and
// started again on its store. The same seed always gives the same plan.

#include <cstdint>
#include <string>

struct SoakPlan {
    uint64_t seed = 0;
    int victim = 0;        // the client whose connection is cut, 0..3
    bool serverSide = false;  // the room server drops him, else his client closes the connection
    int cutHand = 1;       // in this hand (or the next, if it ends too early)
    int cutAfterPlays = 0;  // after he has played this many tiles in it
    // The room server killed (SIGKILL) or stopped (SIGTERM) and started again.
    int restartSignal = 0;  // 0: not in this trial
    int restartHand = 1;
    bool restartBetweenHands = false;  // after restartHand ends, before the next is dealt
    int restartAfterPlays = 0;  // else once client 2 has played this many tiles in restartHand

    // `restartShare`: one trial in this many restarts the server (0: none).
    static SoakPlan draw(uint64_t seed, int restartShare);
    std::string describe() const;
};

// The seed of trial `index` (0-based) of a soak started with `seed`.
uint64_t soakTrialSeed(uint64_t seed, int index);
