#pragma once
// The few cryptographic pieces the web service needs, over OpenSSL: HMAC-SHA256, comparisons
// that take the same time whatever the texts, and Base64.

#include <string>
#include <string_view>

namespace server::web {

// Lowercase hex of HMAC-SHA256(key, data).
std::string hmacSha256Hex(std::string_view key, std::string_view data);
// Whether a and b are equal, in a time that depends on neither their contents nor their
// lengths (both are hashed first).
bool sameSecret(std::string_view a, std::string_view b);

std::string base64(std::string_view bytes);  // standard alphabet, "=" padding
// The URL-safe alphabet ("-", "_"), no padding; decoding refuses anything else.
std::string base64Url(std::string_view bytes);
bool fromBase64Url(std::string_view text, std::string* out);

}  // namespace server::web
