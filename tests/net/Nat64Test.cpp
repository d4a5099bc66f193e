/*
 * Checks that nat64TextForIPv4Literal puts a dotted IPv4 literal into the low 32 bits of an IPv6
 * address and gives no value for other text.
 */
#include <gtest/gtest.h>

#include "net/Nat64.h"

TEST(Nat64, TextForIPv4Literals) {
    // Octets are decimal even with a leading zero: 020 becomes 0x14, which is 20, not octal 16.
    const std::pair<const char*, const char*> cases[] = {
        {"192.168.1.2", "0064:ff9b:0000:0000:0000:0000:c0a8:0102"},
        {"127.0.0.1", "0064:ff9b:0000:0000:0000:0000:7f00:0001"},
        {"0.0.0.0", "0064:ff9b:0000:0000:0000:0000:0000:0000"},
        {"255.255.255.255", "0064:ff9b:0000:0000:0000:0000:ffff:ffff"},
        {"10.020.3.4", "0064:ff9b:0000:0000:0000:0000:0a14:0304"},
    };
    for (const auto& [host, text] : cases) {
        const auto got = nat64TextForIPv4Literal(host);
        ASSERT_TRUE(got.has_value()) << host;
        EXPECT_EQ(*got, text) << host;
    }
}

TEST(Nat64, NothingForOtherHosts) {
    for (const char* host : {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "1..3.4", ".1.2.3", "1.2.3.4.", "::1",
                             "game.example.co.uk", "a.b.c.d", "1.2.3.0004", "1.2.3.-4"})
        EXPECT_FALSE(nat64TextForIPv4Literal(host).has_value()) << host;
}
