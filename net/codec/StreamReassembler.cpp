/*
 * Cuts a byte stream into frames: feed copies input into one buffer, drain walks head_ over the
 * complete frames in it and passes each to the sink, and compact moves the unread rest to the
 * front before more input is added. Bytes before head_ are already consumed.
 */
#include "net/codec/StreamReassembler.h"

#include <algorithm>
#include <cstring>

namespace net::codec {

// A smaller capacity is raised to 65,543 bytes, so the longest frame a 16-bit size can announce
// fits with room to spare. Otherwise feed could loop on a full buffer without taking input.
StreamReassembler::StreamReassembler(size_t capacity, SizeFieldRule rule)
    : capacity_(std::max(capacity, kHeaderSize + static_cast<size_t>(0xFFFF))), rule_(rule) {}

void StreamReassembler::clear() {
    buf_.clear();
    head_ = 0;
}

void StreamReassembler::compact() {
    if (head_ == 0) return;
    const size_t rest = buf_.size() - head_;
    if (rest) std::memmove(buf_.data(), buf_.data() + head_, rest);
    buf_.resize(rest);
    head_ = 0;
}

bool StreamReassembler::feed(const uint8_t* data, size_t length, FrameSink& sink) {
    if (!data) length = 0;
    while (true) {
        compact();
        // After a drain fewer than 65,535 bytes wait, so there is always room for more input.
        const size_t take = std::min(length, capacity_ - buf_.size());
        buf_.insert(buf_.end(), data, data + take);
        data += take;
        length -= take;
        if (!drain(sink)) return false;
        if (length == 0) return true;
    }
}

bool StreamReassembler::drain(FrameSink& sink) {
    while (true) {
        const size_t avail = buf_.size() - head_;
        const bool skipShort = rule_ == SizeFieldRule::SkipShortFrames;
        // The size field sits at offsets 2-3.
        if (avail < (skipShort ? 4 : kHeaderSize)) return true;
        const size_t size = loadLe16(buf_.data() + head_ + 2);
        if (size < kHeaderSize) {
            if (!skipShort || size == 0) {
                clear();
                sink.onStreamReset();
                return true;
            }
            if (avail < size) return true;
            head_ += size;
            sink.onShortFrame();
            continue;
        }
        if (avail < size) return true;
        const uint8_t* frame = buf_.data() + head_;
        // Advanced before the call, so a frame counts as consumed even if the sink returns false.
        // The bytes themselves stay put until a later compact.
        head_ += size;
        if (!sink.onFrame(frame, size)) return false;
    }
}

}  // namespace net::codec
