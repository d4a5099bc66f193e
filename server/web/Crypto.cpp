/*
 * Wraps OpenSSL's HMAC, digest and Base64 block calls in string functions that keep no state
 * between calls. The URL-safe pair is built on the standard alphabet: base64Url() strips the
 * padding and swaps two characters, and fromBase64Url() undoes both before it decodes.
 */
#include "server/web/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <vector>

namespace server::web {

std::string hmacSha256Hex(std::string_view key, std::string_view data) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), mac, &n))
        return {};
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        // Byte 0xAF is 175: 175 >> 4 is 10, giving 'a', and 175 & 15 is 15, giving 'f'.
        out += kDigits[mac[i] >> 4];
        out += kDigits[mac[i] & 15];
    }
    return out;
}

bool sameSecret(std::string_view a, std::string_view b) {
    unsigned char ha[EVP_MAX_MD_SIZE], hb[EVP_MAX_MD_SIZE];
    unsigned int na = 0, nb = 0;
    if (EVP_Digest(a.data(), a.size(), ha, &na, EVP_sha256(), nullptr) != 1) return false;
    if (EVP_Digest(b.data(), b.size(), hb, &nb, EVP_sha256(), nullptr) != 1) return false;
    // Equal digests of different texts do not happen; the lengths are compared after, without a branch
    // on the contents.
    const bool digests = CRYPTO_memcmp(ha, hb, na) == 0;
    return digests & (a.size() == b.size());
}

std::string base64(std::string_view bytes) {
    // Four characters for every three bytes begun, plus the closing NUL that EVP_EncodeBlock
    // writes: 2 bytes need 4 * (4 / 3) + 1 = 5.
    std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n > 0 ? n : 0));
}

std::string base64Url(std::string_view bytes) {
    std::string s = base64(bytes);
    while (!s.empty() && s.back() == '=') s.pop_back();
    for (char& c : s) {
        if (c == '+')
            c = '-';
        else if (c == '/')
            c = '_';
    }
    return s;
}

bool fromBase64Url(std::string_view text, std::string* out) {
    // One character left over holds 6 bits, less than a byte, so no encoder yields such a length.
    if (text.size() % 4 == 1) return false;
    std::string s;
    s.reserve(text.size() + 3);
    for (char c : text) {
        if (c == '-')
            c = '+';
        else if (c == '_')
            c = '/';
        else if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
        s += c;
    }
    const size_t pad = (4 - s.size() % 4) % 4;
    s.append(pad, '=');
    std::vector<unsigned char> raw(s.size() / 4 * 3 + 1);
    const int n = EVP_DecodeBlock(raw.data(), reinterpret_cast<const unsigned char*>(s.data()),
                                  static_cast<int>(s.size()));
    if (n < 0) return false;
    // The decoder counts padding as zero bytes. "QQ" is padded to "QQ==" and decodes to 3 bytes;
    // taking off pad = 2 leaves the single byte "A".
    out->assign(reinterpret_cast<const char*>(raw.data()), static_cast<size_t>(n) - pad);
    return true;
}

}  // namespace server::web
