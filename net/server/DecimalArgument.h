#pragma once
// Whole decimal numbers from the command line: digits only, nothing after them, within a bound.

#include <cstdint>

namespace net::server {

bool parseDecimal(const char* text, unsigned long long max, unsigned long long* out);
bool parsePort(const char* text, std::uint16_t* out);

}  // namespace net::server
