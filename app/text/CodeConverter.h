#pragma once
// GBK <-> UTF-8 for the client, over the one conversion the servers use too
// (room/wire/GbkText.h): a character that cannot be converted becomes '?' and the rest of the
// text is kept. Inputs of kMaxInput bytes or more are refused (empty result).

#include <cstddef>
#include <string>
#include <string_view>

#include "room/wire/GbkText.h"

class CodeConverter {
  public:
    static constexpr size_t kMaxInput = 1024;
    static constexpr const char* kWireCharset = room::wire::kWireCharset;

    static std::string GBKToUTF8(std::string_view text);
    static std::string UTF8ToGBK(std::string_view text);
    // The conversion in one direction; false on refusal (empty `out`) or when a character had
    // to be replaced (`out` holds the whole text, repaired).
    static bool convert(bool gbkToUtf8, std::string_view in, std::string& out);
};
