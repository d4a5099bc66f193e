/*
 * Sends both directions through one function that checks the size before converting; the two
 * string forms drop its result, so their callers cannot tell a repaired text from an exact one.
 */
#include "app/text/CodeConverter.h"

bool CodeConverter::convert(bool gbkToUtf8, std::string_view in, std::string& out) {
    out.clear();
    if (in.size() >= kMaxInput) return false;
    size_t replaced = 0;
    out = gbkToUtf8 ? room::wire::gbkToUtf8(in, &replaced) : room::wire::utf8ToGbk(in, &replaced);
    return replaced == 0;
}

std::string CodeConverter::GBKToUTF8(std::string_view text) {
    std::string out;
    convert(true, text, out);
    return out;
}

std::string CodeConverter::UTF8ToGBK(std::string_view text) {
    std::string out;
    convert(false, text, out);
    return out;
}
