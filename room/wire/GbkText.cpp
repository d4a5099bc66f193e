#include "room/wire/GbkText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace room::wire {

namespace {

// Bytes of the UTF-8 character at p: its lead byte and the continuation bytes that follow
// (one for a stray byte).
size_t utf8Skip(const char* p, size_t left) {
    const auto b = static_cast<unsigned char>(p[0]);
    const size_t want = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xC0 && b < 0xE0 ? 2 : 1;
    size_t n = 1;
    while (n < want && n < left && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) ++n;
    return n;
}

// Bytes of the GBK character at p: two for a lead byte followed by a trail byte, else one.
size_t gbkSkip(const char* p, size_t left) {
    const auto b = static_cast<unsigned char>(p[0]);
    return b >= 0x81 && b <= 0xFE && left >= 2 && static_cast<unsigned char>(p[1]) >= 0x40 ? 2 : 1;
}

// Converts with iconv, replacing what cannot be converted by '?' and skipping that character
// (its length given by `skip`).
template <typename Skip>
std::string convert(const char* to, const char* from, std::string_view in, Skip skip) {
    std::string out;
    if (in.empty()) return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    out.resize(in.size() * 2 + 8);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    size_t used = 0;
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        size_t outLeft = out.size() - used;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: one unusable character.
        const size_t n = std::min(inLeft, skip(inPtr, inLeft));
        inPtr += n;
        inLeft -= n;
        if (used + 1 > out.size()) out.resize(out.size() * 2);
        out[used++] = '?';
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    out.resize(used);
    return out;
}

}  // namespace

std::string utf8ToGbk(std::string_view utf8) {
    return convert("GBK", "UTF-8", utf8, utf8Skip);
}

std::string gbkToUtf8(std::string_view gbk) {
    return convert("UTF-8", "GBK", gbk, gbkSkip);
}

std::string_view cutGbk(std::string_view gbk, size_t maxBytes) {
    size_t end = 0;
    while (end < gbk.size()) {
        const size_t n = static_cast<unsigned char>(gbk[end]) >= 0x81 ? 2 : 1;
        if (end + n > maxBytes || end + n > gbk.size()) break;
        end += n;
    }
    return gbk.substr(0, end);
}

void setGbkField(uint8_t* field, size_t size, std::string_view utf8) {
    if (size == 0) return;
    std::memset(field, 0, size);
    const std::string gbk = utf8ToGbk(utf8.substr(0, utf8.find('\0')));
    const std::string_view cut = cutGbk(gbk, size - 1);
    for (size_t i = 0; i < cut.size(); ++i) field[i] = static_cast<uint8_t>(cut[i]);
}

}  // namespace room::wire
