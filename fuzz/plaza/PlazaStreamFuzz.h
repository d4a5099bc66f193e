#pragma once
// The fuzz entry over the plaza stream, on both ends (shared by the libFuzzer target and a test).
//
// Client end (first byte even): server messages handed to the plaza dispatcher directly, or
// carried through the server's codec and the plaza link's reassembly (the plaza's size-field
// rule, packets split and corrupted on the way), until the dispatcher drops the conversation.
// Checks: the dispatcher takes exactly main commands 1 to 4; the server list holds one record
// per server id and the kind list one per kind id; a logon success is posted only for a body
// the layout covers.
//
// Server end (first byte odd): a program of client actions against the plaza service with an
// in-memory store: conversations open and close, requests with any body, scrambled streams
// through the server codec, the clock moving, store answers arriving late, the store failing.
// Checks, for every packet the service sends: it is a plaza answer whose body the client's
// dispatcher accepts; nothing follows a final answer or the close; a logon's answer is in order
// (the user, switches, kinds, servers, a return to the room, the list end).
//
// Either way, also "never read outside a body" (the sanitizers' part).

#include <cstddef>
#include <cstdint>

// 0 when every invariant held, 1 when one broke.
int plazaStreamFuzzOne(const uint8_t* data, size_t size);
