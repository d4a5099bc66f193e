#include "plaza/PlazaText.h"

#include "app/text/CodeConverter.h"

namespace plazatext {

std::string gbkToUtf8(std::string_view gbk) {
    if (gbk.size() >= CodeConverter::kMaxInput) gbk = gbk.substr(0, CodeConverter::kMaxInput - 1);
    std::string out;
    // A conversion error keeps what came before it.
    CodeConverter::convert(CodeConverter::kWireCharset, CodeConverter::kUtf8, gbk, out);
    return out;
}

std::string gbkFieldToUtf8(const uint8_t* field, size_t size) {
    if (!field) return {};
    size_t n = 0;
    while (n < size && field[n] != 0) ++n;
    return gbkToUtf8(std::string_view(reinterpret_cast<const char*>(field), n));
}

std::string utf8ToGbkField(std::string_view utf8, size_t maxBytes) {
    std::string gbk;
    CodeConverter::convert(CodeConverter::kUtf8, CodeConverter::kWireCharset, utf8, gbk);
    // A GBK character is one byte below 0x80 or two bytes with a lead byte from 0x81.
    size_t i = 0;
    while (i < gbk.size()) {
        const size_t len = static_cast<uint8_t>(gbk[i]) >= 0x81 ? 2 : 1;
        if (i + len > maxBytes || i + len > gbk.size()) break;
        i += len;
    }
    gbk.resize(i);
    return gbk;
}

}  // namespace plazatext
