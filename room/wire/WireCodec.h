#pragma once
// The tiny little-endian reader and writer under every room wire record.
//
// Both work byte by byte: no memcpy of structures, no dependence on the host's endianness or on
// the compiler's padding. The reader is bounds-checked: a read past the end yields zeros, sets the
// failure flag and never touches memory outside [data, data + len).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

namespace room::wire {

// Appends little-endian values to a byte buffer (owned or borrowed).
class WireWriter {
  public:
    // Appends to `out` (which is not cleared).
    explicit WireWriter(std::vector<uint8_t>& out) : out_(out) {}

    template <class T>
    requires std::is_integral_v<T>
    void scalar(T v) {
        using U = std::make_unsigned_t<T>;
        const U u = static_cast<U>(v);
        for (size_t i = 0; i < sizeof(T); ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void u8(uint8_t v) { scalar(v); }
    void u16(uint16_t v) { scalar(v); }
    void u32(uint32_t v) { scalar(v); }
    void i32(int32_t v) { scalar(v); }
    void bytes(const uint8_t* p, size_t n) {
        if (n) out_.insert(out_.end(), p, p + n);
    }
    void zeros(size_t n) { out_.insert(out_.end(), n, 0); }
    template <size_t N>
    void bytes(const std::array<uint8_t, N>& a) {
        out_.insert(out_.end(), a.begin(), a.end());
    }

    std::vector<uint8_t>& buffer() { return out_; }

  private:
    std::vector<uint8_t>& out_;
};

// Reads little-endian values from [data, data + len).
class WireReader {
  public:
    WireReader(const uint8_t* data, size_t len) : data_(data), len_(data ? len : 0) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return len_ - pos_; }
    const uint8_t* cursor() const { return data_ + pos_; }

    // True when n more bytes can be read; otherwise marks the reader failed.
    bool need(size_t n) {
        if (!ok_ || n > len_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }

    template <class T>
    requires std::is_integral_v<T>
    void scalar(T& v) {
        using U = std::make_unsigned_t<T>;
        if (!need(sizeof(T))) {
            v = 0;
            return;
        }
        U u = 0;
        for (size_t i = 0; i < sizeof(T); ++i) u = static_cast<U>(u | (U(data_[pos_ + i]) << (8 * i)));
        pos_ += sizeof(T);
        v = static_cast<T>(u);  // modular conversion (well defined since C++20)
    }
    uint8_t u8() {
        uint8_t v;
        scalar(v);
        return v;
    }
    uint16_t u16() {
        uint16_t v;
        scalar(v);
        return v;
    }
    uint32_t u32() {
        uint32_t v;
        scalar(v);
        return v;
    }
    int32_t i32() {
        int32_t v;
        scalar(v);
        return v;
    }
    // Copies n bytes; on a short body dst is zero-filled and the reader fails.
    void bytes(uint8_t* dst, size_t n) {
        if (!need(n)) {
            for (size_t i = 0; i < n; ++i) dst[i] = 0;
            return;
        }
        for (size_t i = 0; i < n; ++i) dst[i] = data_[pos_ + i];
        pos_ += n;
    }
    template <size_t N>
    void bytes(std::array<uint8_t, N>& a) {
        bytes(a.data(), N);
    }
    void skip(size_t n) {
        if (need(n)) pos_ += n;
    }

  private:
    const uint8_t* data_;
    size_t len_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// ---- Conveniences over the per-record functions ----------------------------------------------------

// The wire bytes of any record of RoomRequests.h / RoomMessages.h (found through its
// encode(const T&, std::vector<uint8_t>&)).
template <class T>
requires requires(const T& v, std::vector<uint8_t>& b) {
    encode(v, b);
}
std::vector<uint8_t> encode(const T& v) {
    std::vector<uint8_t> out;
    if constexpr (requires { T::kSize; }) out.reserve(T::kSize);  // one allocation, not one per doubling
    encode(v, out);
    return out;
}

template <class T>
requires requires(const uint8_t* p, size_t n, T& v) {
    decode(p, n, v);
}
bool decode(const std::vector<uint8_t>& body, T& out) {
    return decode(body.data(), body.size(), out);
}

template <class T>
std::optional<T> decodeAs(const uint8_t* body, size_t len) {
    T v{};
    if (!decode(body, len, v)) return std::nullopt;
    return v;
}

}  // namespace room::wire
