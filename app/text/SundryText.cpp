/*
 * Stateless helpers that work on bytes: searching and splitting, Base64, UTF-8 characters, MD5
 * through OpenSSL, and GBK conversion into caller-owned buffers. The two buffer conversions differ
 * only in the direction they hand to toBuffer, which wraps CodeConverter::convert and adds the
 * capacity limit and the terminator.
 */
#include "app/text/SundryText.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "app/text/CodeConverter.h"

namespace Sundry {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Length of the UTF-8 sequence starting with `lead` (1 for a stray byte).
size_t sequenceLength(unsigned char lead) {
    // The count of leading one bits gives the length: 0xE4 & 0xF0 is 0xE0, so 3 bytes.
    // Continuation bytes 0x80 to 0xBF match none of the tests and end at the last return.
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Writes an empty string first, so a null input still leaves a terminated buffer. A result that
// does not fit is cut at capacity - 1 bytes and reported as false: "abcd" with capacity 4 leaves
// "abc". The cut counts bytes and can fall inside a multi-byte character.
bool toBuffer(bool gbkToUtf8, const char* in, size_t length, char* out, size_t capacity) {
    if (!out || capacity == 0) return false;
    out[0] = '\0';
    if (!in) return false;
    std::string converted;
    const bool ok = CodeConverter::convert(gbkToUtf8, std::string_view(in, length), converted);
    const size_t n = std::min(converted.size(), capacity - 1);
    std::memcpy(out, converted.data(), n);
    out[n] = '\0';
    return ok && n == converted.size() && length < CodeConverter::kMaxInput;
}

}  // namespace

bool CheckIsHaveChinese(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) & 0x80; });
}

std::string SubStrByOtherStr(const std::string& a, const std::string& b) {
    if (b.empty()) return a;
    const size_t pos = a.find(b);
    return pos == std::string::npos ? a : a.substr(0, pos);
}

std::vector<std::string> split(const std::string& s, const std::string& separator) {
    std::vector<std::string> out;
    if (s.empty()) return out;
    if (separator.empty()) return {s};
    size_t start = 0;
    while (true) {
        const size_t pos = s.find(separator, start);
        if (pos == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, pos - start));
        // May now equal s.size(); the next search then finds nothing and substr gives the empty
        // last piece, so "a,,b," yields "a", "", "b", "".
        start = pos + separator.size();
    }
}

std::string base64_encode(const unsigned char* data, size_t len) {
    std::string out;
    // Four characters for each started group of three bytes: 4 input bytes give (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((len + 2) / 3 * 4);
    for (size_t i = 0; i < len; i += 3) {
        const size_t n = std::min<size_t>(3, len - i);
        // The group is left-aligned in 24 bits, with absent bytes as zero. The single byte "M"
        // (77) gives the indices 19 and 16, then two padding signs: "TQ==".
        uint32_t v = uint32_t(data[i]) << 16;
        if (n > 1) v |= uint32_t(data[i + 1]) << 8;
        if (n > 2) v |= data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::string base64_decode(std::string_view s) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : s) {
        const int v = base64Value(c);
        if (v < 0) break;  // "=" or outside the alphabet
        // Old bits are not masked out; they shift off the top of the unsigned value, and no more
        // than 12 unread bits are held at a time. For "TQ==" the first two values make 19 * 64 +
        // 16 = 1232, and 1232 >> 4 is 77, "M"; the 4 bits left over are dropped.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

std::vector<std::string> parseTextStringUTF8(std::string_view s) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < s.size()) {
        // A lead byte takes the continuation bytes that follow it, up to its length: a sequence
        // cut short is one broken character, as the GBK conversion counts it.
        const size_t want = sequenceLength(static_cast<unsigned char>(s[i]));
        // Starting at 1 makes the scan advance even on a stray byte. E4 B8 followed by "A" wants 3
        // bytes but stops at 2, so "A" stays a character of its own.
        size_t n = 1;
        while (n < want && i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
        out.emplace_back(s.substr(i, n));
        i += n;
    }
    return out;
}

std::string MD5Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // A failed digest gives an empty string instead of 32 characters.
    if (EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        // High half first, so the byte 0x0a is written "0a" and keeps its leading zero.
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

bool GBKToUTF8(const char* in, size_t length, char* out, size_t capacity) {
    return toBuffer(true, in, length, out, capacity);
}

bool UTF8ToGBK(const char* in, size_t length, char* out, size_t capacity) {
    return toBuffer(false, in, length, out, capacity);
}

}  // namespace Sundry
