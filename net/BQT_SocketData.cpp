/*
 * Copies the given bytes into a new packet; a zero length gives an empty packet and skips memcpy,
 * since data may then be null.
 */
#include "net/BQT_SocketData.h"

#include <cstring>

BQT_SocketData* BQT_SocketData::createWithNoAutoRelease(const void* data, size_t length) {
    if (length > kCapacity || (length > 0 && !data)) return nullptr;
    auto* d = new BQT_SocketData();
    if (length) std::memcpy(d->data_, data, length);
    d->length_ = static_cast<uint32_t>(length);
    return d;
}
