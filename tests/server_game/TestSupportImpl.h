/*
 * Drives a hand forward with the simplest legal behaviour until it ends or the caller's condition
 * is met. The same loop serves a bare HandEngine and any engine that wraps one: state is read from
 * the hand, while actions and events go through the engine passed in.
 */
#pragma once
// Template parts of TestSupport.h.

#include <gtest/gtest.h>

namespace server::game::test {

template <typename Engine>
const HandEngine* handOf(const Engine& engine) {
    // Picked at compile time, since a bare HandEngine is its own hand. A wrapper may return null,
    // which playOn takes as the end.
    if constexpr (std::is_same_v<Engine, HandEngine>) {
        return &engine;
    } else {
        return engine.hand();
    }
}

template <typename Engine, typename Stop>
std::vector<Event> playOn(Engine& engine, int maxActions, Stop stop) {
    std::vector<Event> all;
    for (int step = 0; step < maxActions; ++step) {
        const HandEngine* hand = handOf(engine);
        if (hand == nullptr || hand->ended()) break;
        Refusal r = Refusal::None;
        if (hand->phase() == HandPhase::AwaitClaims) {
            // One chair answers per step; the next step reads the hand afresh, because a pass can
            // change who is still asked.
            for (Chair c = 0; c < kChairs; ++c) {
                const PlayScene s = hand->playScene(c);
                if (s.pendingMask != 0) {
                    r = engine.operate(c, op::kPass, s.pendingTile, false);
                    break;
                }
            }
        } else {
            const Chair c = hand->current();
            const PlayScene s = hand->playScene(c);
            // After a claim there is no drawn tile, so the last one in the hand goes out.
            const Tile t = s.justDrawn != 0 ? s.justDrawn : s.hand.back();
            r = engine.playTile(c, t);
        }
        EXPECT_EQ(r, Refusal::None) << "step " << step;
        if (!accepted(r)) break;
        bool stopped = false;
        for (Event& e : engine.takeEvents()) {
            // Once `stop` has returned true it is not called again, but the remaining events of
            // this step are still collected.
            stopped = stopped || stop(e);
            all.push_back(std::move(e));
        }
        if (stopped) break;
    }
    return all;
}

}  // namespace server::game::test
