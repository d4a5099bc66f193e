#include "server/room/GbkText.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace server::room {

namespace {

// Length of the UTF-8 sequence that starts with byte b (1 for a stray byte).
size_t utf8Length(unsigned char b) {
    if (b >= 0xF0) return 4;
    if (b >= 0xE0) return 3;
    if (b >= 0xC0) return 2;
    return 1;
}

// Converts with iconv, replacing what cannot be converted by '?' and skipping one input
// character (its length given by `skip`).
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
        const size_t n = std::min(inLeft, skip(static_cast<unsigned char>(*inPtr)));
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
    return convert("GBK", "UTF-8", utf8, utf8Length);
}

std::string gbkToUtf8(std::string_view gbk) {
    return convert("UTF-8", "GBK", gbk, [](unsigned char b) -> size_t { return b >= 0x81 ? 2 : 1; });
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

}  // namespace server::room
