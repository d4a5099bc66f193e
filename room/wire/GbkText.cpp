#include "room/wire/GbkText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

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

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// One converter per direction and thread, opened on first use: opening one costs far more than
// converting a short text. Its shift state is reset before every use.
iconv_t converter(int direction, const char* to, const char* from) {
    struct Cache {
        iconv_t cd[2] = {kNoConverter, kNoConverter};
        ~Cache() {
            for (iconv_t c : cd)
                if (c != kNoConverter) iconv_close(c);
        }
    };
    thread_local Cache cache;
    iconv_t& cd = cache.cd[direction];
    if (cd == kNoConverter) cd = iconv_open(to, from);
    if (cd != kNoConverter) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

// iconv with every unusable character (its length given by `skip`) replaced.
template <typename Skip>
std::string convert(int direction, const char* to, const char* from, std::string_view in, Skip skip,
                    size_t* replaced) {
    size_t bad = 0;
    std::string out;
    if (!in.empty()) {
        iconv_t cd = converter(direction, to, from);
        if (cd == kNoConverter) {
            // No converter on this system: nothing can be read, all of it is replaced.
            if (replaced) *replaced = in.size();
            return std::string(in.size(), kReplacement);
        }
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
            out[used++] = kReplacement;
            ++bad;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
    }
    if (replaced) *replaced = bad;
    return out;
}

}  // namespace

std::string utf8ToGbk(std::string_view utf8, size_t* replaced) {
    return convert(0, kWireCharset, "UTF-8", utf8, utf8Skip, replaced);
}

std::string gbkToUtf8(std::string_view gbk, size_t* replaced) {
    return convert(1, "UTF-8", kWireCharset, gbk, gbkSkip, replaced);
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

}  // namespace room::wire
