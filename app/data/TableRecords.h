#pragma once
// The records of the seven shipped tables. Only the error-code record has a layout the program
// reads (its text, zero-terminated, from offset 4); the others keep their bytes after the key.

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "app/data/DataTable.h"

template <size_t N>
struct RawTableRecord {
    static constexpr size_t kSize = N;
    uint32_t key = 0;
    std::array<uint8_t, N - 4> body{};

    template <class T>
    static T decodeAs(const uint8_t* p) {
        T r;
        r.key = dtbl::readU32(p);
        std::memcpy(r.body.data(), p + 4, N - 4);
        return r;
    }
    // The body up to its first zero byte.
    std::string text() const {
        const auto* end = static_cast<const uint8_t*>(std::memchr(body.data(), 0, body.size()));
        return std::string(reinterpret_cast<const char*>(body.data()),
                           end ? size_t(end - body.data()) : body.size());
    }
};

#define MJ_TABLE_RECORD(Name, Size)                                        \
    struct Name : RawTableRecord<Size> {                                   \
        static Name decode(const uint8_t* p) { return decodeAs<Name>(p); } \
    };

MJ_TABLE_RECORD(AiUser, 39)
MJ_TABLE_RECORD(LebelMessage, 520)
MJ_TABLE_RECORD(GameEndMessage, 132)
MJ_TABLE_RECORD(HelpMessage, 1028)
MJ_TABLE_RECORD(GameRoles, 1028)
MJ_TABLE_RECORD(ErrorCode, 516)
MJ_TABLE_RECORD(GameNotify, 264)

#undef MJ_TABLE_RECORD

// The network-error text of the scene loader.
inline constexpr unsigned kErrorCodeNetwork = 8;

// The error-code table's text for a code; none when the table lacks it.
std::optional<std::string> getErrorCodeText(unsigned code);
