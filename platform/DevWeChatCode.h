#pragma once
// The desktop host's stand-in for a WeChat authorisation code. A phone gets the code from the
// WeChat app; on the desktop the host writes one itself in the development format the
// reference web service accepts:
//
//   "wxdev1." + base64url(payload) + "." + hex(HMAC-SHA256(key, "wxdev1." + base64url(payload)))
//
// where payload is a JSON object with the identity ("openid", "nickname", optional "sex" and
// "headimgurl"), "iat" (seconds since the epoch) and a fresh "nonce" (a code logs in once).
// The key is a setting shared with the service; it is never logged.

#include <cstdint>
#include <string>

namespace platform {

struct DevWeChatIdentity {
    std::string openId;    // 1..64 of A-Z a-z 0-9 _ -
    std::string nickname;  // UTF-8, 1..64 bytes
    int sex = 0;           // 1 or 2; 0 leaves it out
    std::string avatarUrl;
};

std::string makeDevWeChatCode(const DevWeChatIdentity& who, std::int64_t issuedAt, const std::string& nonce,
                              const std::string& key);

// 32 random hexadecimal digits from the system's random source.
std::string randomNonce();

// URL-safe Base64 without padding.
std::string base64UrlEncode(const std::string& bytes);

}  // namespace platform
