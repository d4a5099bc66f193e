/*
 * Filters events by viewer: std::visit picks the overload for the event's type, which blanks the
 * secret fields, drops the event or passes it on whole.
 */
#include "server/game/Events.h"

namespace server::game {

namespace {

struct Viewer {
    Chair chair;

    // Taken by value, so blanking changes a copy and the same event can be cut for the next chair.
    std::optional<Event> operator()(GameStarted e) const {
        for (Chair c = 0; c < kChairs; ++c) {
            if (c != chair) e.hands[c].clear();
        }
        if (chair != e.banker) {
            e.mask = 0;
            e.startTile = 0;
            e.extraFlags = 0;
            e.gangCiTile = 0;
        }
        return e;
    }
    std::optional<Event> operator()(TileDrawn e) const {
        if (chair != e.chair) {
            e.tile = 0;
            e.mask = 0;
            e.extraFlags = 0;
            e.gangCiTile = 0;
        }
        return e;
    }
    std::optional<Event> operator()(const ClaimOffered& e) const {
        if (chair != e.chair) return std::nullopt;
        return e;
    }
    std::optional<Event> operator()(const HandArchived&) const { return std::nullopt; }
    // Catches every type without an overload above, so a new event with secret fields needs its
    // own.
    template <typename Public>
    std::optional<Event> operator()(const Public& e) const {
        return e;
    }
};

}  // namespace

std::optional<Event> viewFor(const Event& event, Chair chair) {
    if (!isChair(chair)) return std::nullopt;
    return std::visit(Viewer{chair}, event);
}

}  // namespace server::game
