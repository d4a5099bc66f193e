/*
 * Turns a game event into one line of text by picking the formatter that matches the event's type.
 * The formatters share two helpers, one that writes a list of tiles as hex and one that does the
 * printf-style formatting. Tiles, masks and operation codes come out in hex, chairs and scores in
 * decimal.
 */
#include "server/room/EventLog.h"

#include <cstdio>

namespace server::room {

namespace {

// Joins several lambdas into one object whose call operator is overloaded over all their parameter
// types, which is what std::visit needs. An event type that no lambda accepts stops the build, so
// a new one needs its line here.
template <typename... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the compiler deduce the lambda types from the constructor arguments, since a lambda's type
// cannot be written out.
template <typename... F>
Overloaded(F...) -> Overloaded<F...>;

// Two hex digits per tile with nothing between them: tiles 0x01 and 0x19 give 0119, and an empty
// hand gives an empty string.
std::string tiles(const std::vector<game::Tile>& list) {
    std::string out;
    char buf[4];
    for (game::Tile t : list) {
        std::snprintf(buf, sizeof buf, "%02x", t);
        out += buf;
    }
    return out;
}

// Formats into a fixed buffer, so a longer line is cut at 511 characters. The arguments go to
// snprintf as they are: they must fit the format, and a std::string has to be passed as c_str().
std::string line(const char* fmt, auto... args) {
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

}  // namespace

std::string describeEvent(const game::Event& event) {
    return std::visit(
        Overloaded{
            [](const game::GameStarted& e) {
                // The strings made by tiles() are temporaries that live until the whole call is
                // done, so their c_str() pointers hold while the line is formatted.
                return line("game start: banker %u dice %u+%u ci %02x, banker mask %x, hands %s|%s|%s|%s",
                            e.banker, e.dice[0], e.dice[1], e.ciTile, e.mask, tiles(e.hands[0]).c_str(),
                            tiles(e.hands[1]).c_str(), tiles(e.hands[2]).c_str(), tiles(e.hands[3]).c_str());
            },
            [](const game::TileDrawn& e) {
                return line("chair %u draws %02x%s, mask %x extra %x gang ci %02x, wall %d", e.chair, e.tile,
                            e.fromBack ? " from the far end" : "", e.mask, e.extraFlags, e.gangCiTile,
                            e.wallLeft);
            },
            [](const game::TilePlayed& e) { return line("chair %u plays %02x", e.chair, e.tile); },
            [](const game::ClaimOffered& e) {
                return line("chair %u offered mask %x on %02x, extra %x gang ci %02x", e.chair, e.mask,
                            e.tile, e.extraFlags, e.gangCiTile);
            },
            [](const game::OperationDone& e) {
                return line("chair %u operation %x on %02x from chair %u", e.chair, e.code, e.tile,
                            e.provider);
            },
            [](const game::BaoCiStarted& e) { return line("bao ci phase at %d tiles", e.wallLeft); },
            [](const game::HandEnded& e) {
                // The winner may be no chair at all, so it is tested before it serves as an index
                // into winKind; the kind is then printed as 0.
                const game::HandResult& r = e.result;
                return line("hand end: %s winner %u kind %x tile %02x payer %u, scores %d %d %d %d",
                            r.drawn ? "drawn," : "", r.winner,
                            game::isChair(r.winner) ? r.winKind[r.winner] : 0, r.winningTile, r.baoCiPayer,
                            r.handScore[0], r.handScore[1], r.handScore[2], r.handScore[3]);
            },
            [](const game::RoomRecordChanged& e) {
                return line("room record: hand %d%s, countdown %d", e.record.handsPlayed,
                            e.record.roomEnded ? ", ended" : "", e.record.countdownSeconds);
            },
            [](const game::GameBegun&) { return std::string("game begun"); },
            [](const game::CountersChanged& e) {
                // Of each chair's counters only the one at index 1 is printed, as its total.
                return line("counters after hand %d: totals %d %d %d %d", e.handsPlayed, e.counters[0][1],
                            e.counters[1][1], e.counters[2][1], e.counters[3][1]);
            },
            [](const game::ReadyChanged& e) {
                // One digit per chair in chair order: 1011 means that only chair 1 is not ready.
                return line("ready %d%d%d%d", e.ready[0], e.ready[1], e.ready[2], e.ready[3]);
            },
            [](const game::OfflineChanged& e) {
                return line("offline %d%d%d%d", e.offline[0], e.offline[1], e.offline[2], e.offline[3]);
            },
            [](const game::VoteChanged& e) {
                const auto& s = e.status.states;
                return line("vote message %u: %u %u %u %u, %d s left",
                            static_cast<unsigned>(e.status.message), static_cast<unsigned>(s[0]),
                            static_cast<unsigned>(s[1]), static_cast<unsigned>(s[2]),
                            static_cast<unsigned>(s[3]), e.status.secondsLeft);
            },
            [](const game::MatchEnded& e) {
                return line("match ended (reason %d) after %d hands", static_cast<int>(e.reason),
                            e.handsPlayed);
            },
            [](const game::HandArchived& e) { return line("hand %d archived", e.handNumber); },
        },
        event);
}

}  // namespace server::room
