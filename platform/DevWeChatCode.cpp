/*
 * Builds a self-contained signed sign-in code. The identity, issue time and nonce are written as
 * JSON, encoded as URL-safe base64 behind a fixed prefix, and followed by a dot and an HMAC-SHA256
 * in hex. A holder of the same key can check the code without any stored state. Time and nonce
 * come from the caller, so equal inputs give equal codes.
 */
#include "platform/DevWeChatCode.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <random>

namespace platform {

namespace {

constexpr const char* kPrefix = "wxdev1.";

std::string hex(const unsigned char* bytes, size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(n * 2);
    for (size_t i = 0; i < n; ++i) {
        // High half first: the byte 0xA5 becomes "a5".
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0xF]);
    }
    return out;
}

std::string hmacSha256Hex(const std::string& key, const std::string& text) {
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac, &len))
        return {};
    return hex(mac, len);
}

}  // namespace

std::string base64UrlEncode(const std::string& bytes) {
    // Each started group of 3 bytes takes 4 characters, and EVP_EncodeBlock adds a terminating
    // zero, hence the + 1. For 4 bytes that is 4 * (6 / 3) + 1 = 9; the resize leaves 8 and
    // dropping the "==" padding leaves 6.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n =
        EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    while (!out.empty() && out.back() == '=') out.pop_back();
    for (char& c : out) {
        if (c == '+') c = '-';
        if (c == '/') c = '_';
    }
    return out;
}

std::string makeDevWeChatCode(const DevWeChatIdentity& who, std::int64_t issuedAt, const std::string& nonce,
                              const std::string& key) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("openid");
    w.String(who.openId.c_str(), static_cast<rapidjson::SizeType>(who.openId.size()));
    w.Key("nickname");
    w.String(who.nickname.c_str(), static_cast<rapidjson::SizeType>(who.nickname.size()));
    // Other values, such as the default 0, leave the key out altogether.
    if (who.sex == 1 || who.sex == 2) {
        w.Key("sex");
        w.Int(who.sex);
    }
    if (!who.avatarUrl.empty()) {
        w.Key("headimgurl");
        w.String(who.avatarUrl.c_str(), static_cast<rapidjson::SizeType>(who.avatarUrl.size()));
    }
    w.Key("iat");
    w.Int64(issuedAt);
    w.Key("nonce");
    w.String(nonce.c_str(), static_cast<rapidjson::SizeType>(nonce.size()));
    w.EndObject();
    // The signature covers the prefix and the encoded text, not the raw JSON, so a checker need
    // not reproduce the JSON byte for byte.
    const std::string signedPart =
        kPrefix + base64UrlEncode(std::string(buffer.GetString(), buffer.GetSize()));
    return signedPart + "." + hmacSha256Hex(key, signedPart);
}

std::string randomNonce() {
    unsigned char bytes[16];
    // If OpenSSL reports failure, all 16 bytes are drawn from random_device instead; either way
    // the result is 32 hex digits.
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        std::random_device rd;
        for (unsigned char& b : bytes) b = static_cast<unsigned char>(rd());
    }
    return hex(bytes, sizeof bytes);
}

}  // namespace platform
