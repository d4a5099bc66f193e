#pragma once
// A fixed wire record's layout, written once as the ordered list of its fields, drives the
// decoder (WireReader), the encoder (WireWriter) and a compile-time size check (SizeCounter), so
// the two directions cannot drift apart. Used by the room and the plaza records.
//
// One specialisation of Layout<T> per record, inside namespace room::wire::layout:
//
//   namespace room::wire::layout {
//   WIRE_LAYOUT(MyRecord, r.a, r.b, r.text)
//   }
//
// Fields are integral scalars (little-endian), std::array<uint8_t, N> (raw bytes), arrays of
// other fields, or records with a layout of their own.

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "room/wire/WireCodec.h"

namespace room::wire::layout {

// Counts the bytes a layout covers, at compile time.
struct SizeCounter {
    size_t n = 0;
    template <class T>
    constexpr void scalar(T) {
        n += sizeof(T);
    }
    template <size_t N>
    constexpr void bytes(const std::array<uint8_t, N>&) {
        n += N;
    }
};

template <class T>
struct IsStdArray : std::false_type {};
template <class E, size_t N>
struct IsStdArray<std::array<E, N>> : std::true_type {};

template <class T>
struct Layout;  // one specialisation per fixed record

template <class IO, class F>
constexpr void field(IO& io, F& f) {
    using V = std::remove_const_t<F>;
    if constexpr (std::is_integral_v<V>) {
        io.scalar(f);
    } else if constexpr (IsStdArray<V>::value) {
        if constexpr (std::is_same_v<typename V::value_type, uint8_t>) {
            io.bytes(f);
        } else {
            for (auto& e : f) field(io, e);
        }
    } else {
        Layout<V>::visit(io, f);
    }
}

template <class IO, class... F>
constexpr void fields(IO& io, F&... f) {
    (field(io, f), ...);
}

// WIRE_LAYOUT(T, r.a, r.b, ...): the fields of T in wire order; `r` is the record (const when
// encoding).
#define WIRE_LAYOUT(T, ...)                         \
    template <>                                     \
    struct Layout<T> {                              \
        template <class IO, class R>                \
        static constexpr void visit(IO& io, R& r) { \
            fields(io, __VA_ARGS__);                \
        }                                           \
    };

template <class T>
constexpr size_t layoutSize() {
    SizeCounter c;
    const T t{};
    Layout<T>::visit(c, t);
    return c.n;
}

// Needs at least T::kSize bytes, reads exactly that many; `out` is untouched on failure.
template <class T>
bool decodeFixed(const uint8_t* body, size_t len, T& out) {
    if (len < T::kSize || body == nullptr) return false;
    WireReader rd(body, T::kSize);
    T v{};
    Layout<T>::visit(rd, v);
    if (!rd.ok() || rd.pos() != T::kSize) return false;
    out = v;
    return true;
}

template <class T>
void encodeFixed(const T& in, std::vector<uint8_t>& out) {
    WireWriter w(out);
    Layout<T>::visit(w, in);
}

}  // namespace room::wire::layout

// Defines decode/encode of a fixed record (in the namespace where it is used) and checks at
// compile time that its layout covers exactly its wire size.
#define WIRE_FIXED_CODEC(T)                                          \
    static_assert(::room::wire::layout::layoutSize<T>() == T::kSize, \
                  #T ": layout does not match its wire size");       \
    bool decode(const uint8_t* body, size_t len, T& out) {           \
        return ::room::wire::layout::decodeFixed(body, len, out);    \
    }                                                                \
    void encode(const T& in, std::vector<uint8_t>& out) {            \
        ::room::wire::layout::encodeFixed(in, out);                  \
    }
