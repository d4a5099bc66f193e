#pragma once
// A libFuzzer-style entry over the room service (not a fuzzer binary: fuzz/server_room and a
// test call it), driven in process: no sockets, no threads, no timers, a clock moved by hand and
// a store held in memory. Four players are logged on and seated at a table in the middle of a
// hand; two more connections are fresh. The input is then read as a program of client actions:
// any request with any body from any connection, plays and answers that follow the prompts (so
// hands get somewhere), raw byte streams and scrambled packets through the server codec, drops
// and returns, the clock moving on, store answers arriving late, and the server stopping or
// dying and starting again on what it stored (its rooms taken back).
//
// Besides "never crash" (and the sanitizers' checks), every packet the service sends is checked,
// and the process aborts when one fails:
// - its body has the length the client's dispatcher requires (the scene by the last scene
//   configuration sent to that connection);
// - no concealed tile leaks, checked against what the service holds when the packet goes out:
//   a deal, a draw or a reconnect snapshot shows as the viewer's own only tiles his chair holds
//   (and nothing of another chair's hand), a claim offer goes to a chair with an offer and names
//   the tile just played, and a hand end (every hand face up) goes out only once no hand runs;
// - nothing goes to a connection after the service heard that it closed;
// - the service follows exactly the connections that are open.

#include <cstddef>
#include <cstdint>

namespace server::room {

// Always returns 0, as LLVMFuzzerTestOneInput does.
int roomServiceFuzzOne(const std::uint8_t* data, std::size_t size);

}  // namespace server::room
