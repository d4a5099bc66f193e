#pragma once
// GBK <-> UTF-8 through the C library's iconv. Text is UTF-8 inside the program and GBK on the
// TCP wire. Inputs of kMaxInput bytes or more are refused (empty result); a conversion error
// keeps what was converted before it.

#include <cstddef>
#include <string>
#include <string_view>

class CodeConverter {
  public:
    static constexpr size_t kMaxInput = 1024;
    // The wire names "gb2312", but its bytes are GBK: GBK is a superset with the same bytes for
    // every GB2312 character and also spells the nicknames GB2312 cannot.
    static constexpr const char* kWireCharset = "GBK";
    static constexpr const char* kUtf8 = "UTF-8";

    static std::string GBKToUTF8(std::string_view text);
    static std::string UTF8ToGBK(std::string_view text);

    // iconv from `from` to `to`, output room twice the input. False on refusal or on an error,
    // with `out` holding what was converted before it.
    static bool convert(const char* from, const char* to, std::string_view in, std::string& out);
};
