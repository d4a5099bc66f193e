#pragma once
// The NAT64 form of a dotted IPv4 literal, for reaching it from an IPv6-only network through the
// well-known prefix 64:ff9b::/96.

#include <optional>
#include <string>

// "0064:ff9b:0000:0000:0000:0000:c0a8:0102" for "192.168.1.2". None unless the host is exactly
// four decimal numbers 0-255 separated by dots (a host name with four labels is left alone).
std::optional<std::string> nat64TextForIPv4Literal(const std::string& host);
