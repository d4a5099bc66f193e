#pragma once
// Checks of the operations' parameters. Every value arrives as text; these say whether it is
// exactly what the operation takes, and read it.

#include <cstdint>
#include <string>

namespace server::web::params {

// Decimal digits only, no sign, no leading zero (except "0" itself), at most `max`.
bool number(const std::string& text, std::uint64_t max, std::uint64_t* out);
// A user id: a number from 1 (from 0 when `allowZero`) to 2^32 - 1.
bool userId(const std::string& text, std::uint32_t* out, bool allowZero = false);
// Between 1 and maxLength characters, each a letter, a digit or one of `extra`.
bool token(const std::string& text, std::size_t maxLength, const char* extra = "");
// Digits only, between 1 and maxLength of them (leading zeros allowed: a code, not a number).
bool digits(const std::string& text, std::size_t maxLength);
// At most maxBytes bytes (the text is UTF-8 already), no control characters.
bool plainText(const std::string& text, std::size_t maxBytes);

}  // namespace server::web::params
