/*
 * Feeds one text to one of two replay readers and aborts when the result breaks a rule on tiles,
 * chairs, refusals or length.
 */
#include "fuzz/replay/ReplayTextFuzz.h"

#include <cstdlib>
#include <string_view>

#include "replay/ReplayTexts.h"

int replayTextFuzzOne(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        const replaytext::HandText h = replaytext::readHandText(text);
        if (h.ok) {
            for (const auto& hand : h.hands) {
                if (hand.chair < 0 || hand.chair > 3) std::abort();
                for (uint8_t t : hand.tiles)
                    if (!replaytext::isTile(t)) std::abort();
            }
        } else if (h.error.empty()) {
            std::abort();
        }
    } else {
        const replaytext::PlayRecord r = replaytext::readPlayRecord(text);
        // A refusal must not hand back the orders read before the bad one.
        if (!r.ok && !r.orders.empty()) std::abort();
        for (const auto& o : r.orders) {
            if (o.chair < 0 || o.chair > 3 || o.kind < 0) std::abort();
            if (replaytext::kindHasTile(o.kind) && !replaytext::isTile(o.tile)) std::abort();
        }
        // Accepted orders must account for the whole text, kOrderLength characters each, so
        // leftover characters cannot be dropped silently.
        if (r.ok && r.orders.size() * replaytext::kOrderLength != text.size()) std::abort();
    }
    return 0;
}
