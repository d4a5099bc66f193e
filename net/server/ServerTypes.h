#pragma once
// The vocabulary of the server loop: connection ids, close reasons, limits and callbacks.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace net::server {

// Never reused within one loop, so a stale id simply finds no connection.
using ConnId = uint64_t;
using TimerId = uint64_t;

enum class CloseReason {
    PeerClosed,  // end of stream from the client
    ReadError,
    WriteError,
    BadStream,    // the codec gave the stream up (see StreamFault)
    Requested,    // close() by the server, after its queued output went out (or the flush limit)
    LoopStopped,  // the loop ended with the connection still open
};

enum class SendStatus {
    Ok,
    NoConnection,  // unknown or already closed id
    Closing,       // close() was called: nothing more is queued
    NoKey,         // the client has not sent its first packet yet
    TooLong,       // body above 8,176 bytes
    QueueFull,     // the connection's output queue is at its limit; nothing was queued
    WrongThread,   // called from outside the running loop's thread
};

const char* toString(CloseReason reason);
const char* toString(SendStatus status);

struct LoopLimits {
    size_t maxConnections = 10000;
    // Connections from one address (0: no limit); more are refused as they come, so that one
    // peer cannot take the slots everybody else needs. Players behind one router share one.
    size_t maxPerAddress = 32;
    // While more output than this waits for a connection, its input is not read (back-pressure
    // on a client that sends but does not read). Reading resumes below half of it.
    size_t pauseReadingAbove = 256 * 1024;
    // send() refuses a packet that would make a connection's queued output exceed this.
    size_t maxQueuedBytes = 1024 * 1024;
    // Discarded or failed packets after which a stream is given up (0: never).
    unsigned maxBadPackets = 3;
    // A connection closed with output still queued is cut after this long.
    uint32_t closeFlushMs = 5000;
};

// All callbacks run on the loop's thread. onClose runs once per opened connection, never from
// inside send() or close().
struct LoopCallbacks {
    std::function<void(ConnId id, const std::string& peer)> onOpen;
    std::function<void(ConnId id, uint16_t mainCmd, uint16_t subCmd, const uint8_t* body, uint16_t length)>
        onPacket;
    std::function<void(ConnId id, CloseReason reason)> onClose;
};

}  // namespace net::server
