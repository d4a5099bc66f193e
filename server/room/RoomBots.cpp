// Bot seats at the table: announcing the bots that take the empty chairs, and their moves.

#include "server/room/RoomLog.h"
#include "server/room/RoomService.h"

namespace server::room {

namespace wire = ::room::wire;

void RoomService::driveBots(Room& room) {
    const game::Millis now = options_.clock->now();
    for (game::Chair c : bots_.fill(room, now)) {
        const Seat& seat = *room.seats[c];
        ROOM_INFO("room %u: a bot takes chair %u", room.number, c);
        toTable(room, wire::MDM_GR_USER, wire::SUB_GR_USER_COME,
                wire::encode(headOf(seat.user, seat.address, room.tableId, c, user_status::kSit)));
    }
    // Every move is delivered before the next is chosen; a table of bots makes at most a few
    // moves per tick (each waits for its think delay), the cap only guards a zero delay.
    for (int moves = 0; moves < 64 && !room.closed && bots_.step(room, now); ++moves) deliver(room);
}

}  // namespace server::room
