#include "app/text/CodeConverter.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

bool CodeConverter::convert(const char* from, const char* to, std::string_view in, std::string& out) {
    out.clear();
    if (in.empty()) return true;
    if (in.size() >= kMaxInput) return false;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::vector<char> buf(in.size() * 2);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPtr = buf.data();
    size_t outLeft = buf.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    const bool ok = rc != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    out.assign(buf.data(), buf.size() - outLeft);
    return ok;
}

std::string CodeConverter::GBKToUTF8(std::string_view text) {
    std::string out;
    convert(kWireCharset, kUtf8, text, out);
    return out;
}

std::string CodeConverter::UTF8ToGBK(std::string_view text) {
    std::string out;
    convert(kUtf8, kWireCharset, text, out);
    return out;
}
