#pragma once
// Development WeChat authorisation. Where a phone would get a code from WeChat, the desktop host
// writes one itself, signed with a key it shares with this server:
//
//   "wxdev1." + base64url(payload) + "." + hex(HMAC-SHA256(key, "wxdev1." + base64url(payload)))
//
// payload is a JSON object: "openid" (required, 1..64 of A-Z a-z 0-9 _ -), "unionid" (optional,
// the same), "nickname" (required, UTF-8, 1..64 bytes), "sex" (optional, 1 or 2),
// "headimgurl" (optional, an http(s) address of at most 256 bytes), "iat" (required, seconds
// since the epoch when the code was made) and "nonce" (required, 8..64 of A-Z a-z 0-9 _ -).
// A code is good for wechatCodeMaxAgeSeconds after "iat" and for one login (the nonce is
// remembered).

#include <cstdint>
#include <string>

#include "server/store/Records.h"

namespace server::web {

inline constexpr const char* kDevCodePrefix = "wxdev1.";
inline constexpr std::size_t kMaxDevCodeBytes = 2048;

struct DevCode {
    store::WeChatProfile profile;
    std::string nonce;
    std::int64_t issuedAt = 0;
};

// A code as the desktop host writes it (tests and tools use this).
std::string makeDevCode(const store::WeChatProfile& profile, std::int64_t issuedAt, const std::string& nonce,
                        const std::string& key);

// Reads and checks a code: its form, its signature (compared in constant time) and its age.
// False with *why set (a reason for the log, never the code) when it is not good.
bool readDevCode(const std::string& code, const std::string& key, std::int64_t now,
                 std::int64_t maxAgeSeconds, DevCode* out, std::string* why);

}  // namespace server::web
