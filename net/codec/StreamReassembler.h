#pragma once
// Joins raw chunks of a byte stream into frames by the size field at offset 2. What a size field
// below the header size costs is the one point where the two links differ (SizeFieldRule).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/codec/PacketFormat.h"

namespace net::codec {

class FrameSink {
  public:
    virtual ~FrameSink() = default;
    // One complete frame of `size` bytes (size >= 8, not yet checked further). The bytes stay
    // valid until this call returns. Return false to stop taking input.
    virtual bool onFrame(const uint8_t* frame, size_t size) = 0;
    // The buffered bytes were dropped because of a size field below 8 (0 under SkipShortFrames).
    virtual void onStreamReset() {}
    // SkipShortFrames: a size field of 1 to 7 took that many bytes off the stream.
    virtual void onShortFrame() {}
};

// What a size field below the header size does to the stream.
enum class SizeFieldRule {
    // Room link and servers: the framing is lost, everything buffered is dropped (onStreamReset).
    ResetBelowHeader,
    // Plaza link: a size of 0 drops everything buffered (onStreamReset); a size of 1 to 7 takes
    // that many bytes off the stream once they are there, hands nothing on (onShortFrame) and
    // goes on with the bytes after them. A size field is read as soon as 4 bytes are buffered.
    SkipShortFrames,
};

class StreamReassembler {
  public:
    // The buffer never holds more than `capacity` bytes; with the default it cannot fill up,
    // because a frame waiting for its rest is at most 65,535 bytes long.
    explicit StreamReassembler(size_t capacity = kStreamBufferSize,
                               SizeFieldRule rule = SizeFieldRule::ResetBelowHeader);

    void setRule(SizeFieldRule rule) { rule_ = rule; }
    SizeFieldRule rule() const { return rule_; }

    // Allocates the whole buffer now rather than as the stream needs it.
    void reserveAll() { buf_.reserve(capacity_); }

    // Appends input of any length and hands every complete frame to the sink, in order. Returns
    // false when the sink asked to stop; the input not yet taken is then dropped.
    bool feed(const uint8_t* data, size_t length, FrameSink& sink);

    size_t buffered() const { return buf_.size() - head_; }
    size_t capacity() const { return capacity_; }
    void clear();

  private:
    bool drain(FrameSink& sink);
    void compact();

    std::vector<uint8_t> buf_;
    size_t head_ = 0;
    size_t capacity_;
    SizeFieldRule rule_;
};

}  // namespace net::codec
