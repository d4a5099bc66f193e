#pragma once
// Settings of the room service: its server id, its limits and where its time and deals come from.

#include <chrono>
#include <cstdint>
#include <string>

#include "server/game/Clock.h"
#include "server/room/BotSeats.h"
#include "server/room/Deals.h"
#include "server/room/LogonGuard.h"

namespace server::room {
class SharedDirectory;
}

namespace server::room {

struct ServiceLimits {
    // Keep-alive probes go out at least this often (the client's watchdog fires after 30 s).
    game::Millis probeInterval{std::chrono::seconds(8)};
    // A connection that sends nothing for this long is dropped.
    game::Millis silenceLimit{std::chrono::seconds(45)};
    // A connection must be logged on within this long: the client logs on as soon as it is
    // connected, and a connection that does not holds a slot others need.
    game::Millis logonLimit{std::chrono::seconds(10)};
    // A refused logon or seat is closed this long after its text went out, so that the client
    // shows the text rather than a dropped connection.
    game::Millis refusedGrace{std::chrono::seconds(3)};
    // Packets per connection: the average rate and the burst allowed above it.
    double floodRate = 100;
    double floodBurst = 300;
    // Refused requests after which a connection is dropped.
    int maxStrikes = 30;
    // Chat and voice messages per player: the average rate and the burst allowed above it.
    double chatRate = 1;
    double chatBurst = 5;
    // Failed logons per account and per address before their attempts must wait.
    LogonLimits logon;
};

struct ServiceOptions {
    std::uint16_t serverId = 1;
    ServiceLimits limits;
    // Empty: every room shuffles over the system CSPRNG.
    DealFactory deals;
    // The game's time: votes, offline countdowns, probes, silence. Must outlive the service.
    const game::Clock* clock = nullptr;
    // Time for the flood limit; null: the game's clock.
    const game::Clock* floodClock = nullptr;
    // When set, voice messages are relayed only when their address starts with it (the web
    // service's file store), so that no player can send the others' clients to any address.
    std::string voiceAddressPrefix;
    // Several loop threads, each with a service of its own: this one's index, how many, and what
    // they share (null: a directory of the service's own). A room lives on thread
    // `number % threads`; a connection is handed to the thread of the room it enters.
    int thread = 0;
    int threads = 1;
    SharedDirectory* directory = nullptr;
    // Bots for the empty chairs of rooms (development servers); off by default.
    BotOptions bots;
};

}  // namespace server::room
