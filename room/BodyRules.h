#pragma once
// The length rules of the room message table, applied before a wire record is decoded. The wire
// decoders accept longer bodies; these helpers decide whether a body's length is acceptable.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "room/wire/WireCodec.h"

namespace room::rules {

// "= size": exactly the record's wire size.
template <class W>
std::optional<W> exact(const uint8_t* body, size_t len) {
    if (len != W::kSize) return std::nullopt;
    return room::wire::decodeAs<W>(body, len);
}

// ">= size": at least the record's wire size; further bytes are not read.
template <class W>
std::optional<W> atLeast(const uint8_t* body, size_t len) {
    if (len < W::kSize) return std::nullopt;
    return room::wire::decodeAs<W>(body, len);
}

// "any": whatever arrived, read as the record with the missing bytes taken as zero.
template <class W>
W padded(const uint8_t* body, size_t len) {
    std::array<uint8_t, W::kSize> buf{};
    if (body) std::copy_n(body, std::min(len, W::kSize), buf.begin());
    W out{};
    room::wire::decode(buf.data(), buf.size(), out);
    return out;
}

}  // namespace room::rules
