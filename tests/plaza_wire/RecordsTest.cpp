// The plaza records on the wire: where every field lands, the length rules of the decoders and
// the fuzz entry. Bodies are exact-size copies, so a read past the end shows under ASan.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "plaza/wire/PlazaRecords.h"
#include "fuzz/FuzzSeeds.h"
#include "fuzz/plaza_wire/PlazaWireFuzz.h"
#include "tests/room_wire/WireTestUtil.h"

using namespace plaza::wire;
using namespace rwtest;

namespace {

// Reads at most n bytes from off and stops at the first zero. The index goes through at(), so a
// field lying past the end of the body throws and fails the test instead of reading outside the
// vector.
std::string textAt(const Bytes& b, size_t off, size_t n) {
    std::string s;
    for (size_t i = off; i < off + n && b.at(i) != 0; ++i) s.push_back(static_cast<char>(b[i]));
    return s;
}

}  // namespace

TEST(PlazaRequests, WeChatLogonLayout) {
    // Forty characters are more than the secret field holds. The body is 4 bytes of number, 33 of
    // text (4 to 36), one byte at 37 and two zeros: 40 in all.
    const Bytes b = encode(makeWeChatLogon(0x01020304, std::string(40, 's')));
    ASSERT_EQ(b.size(), 40u);
    EXPECT_EQ(u32at(b, 0), 0x01020304u);
    EXPECT_EQ(textAt(b, 4, 33), std::string(32, 's')) << "the secret is cut to 32 characters";
    EXPECT_EQ(u8at(b, 36), 0) << "and zero-terminated";
    EXPECT_EQ(u8at(b, 37), 1);
    EXPECT_TRUE(zerosAt(b, 38, 2));
}

TEST(PlazaRequests, AccountLogonLayout) {
    const std::string digest = "0123456789abcdef0123456789abcdef";
    // The fields add up to 104: 4 + 33 zeros + 32 of account (37 to 68) + 33 of digest (69 to 101)
    // + 2 single bytes. The account field keeps 31 characters, because its last byte stays the
    // terminator.
    const Bytes b = encode(makeAccountLogon(std::string(40, 'a'), digest));
    ASSERT_EQ(b.size(), 104u);
    EXPECT_EQ(u32at(b, 0), 0x00010001u);
    EXPECT_TRUE(zerosAt(b, 4, 33));
    EXPECT_EQ(textAt(b, 37, 32), std::string(31, 'a')) << "at most 31 bytes of account";
    EXPECT_EQ(textAt(b, 69, 33), digest);
    EXPECT_EQ(u8at(b, 101), 0);
    EXPECT_EQ(u8at(b, 102), 1);
    EXPECT_EQ(u8at(b, 103), 0);
    // A guest registration carries no fields beyond a single byte of 1.
    EXPECT_EQ(encode(RegisterGuestRequest{}), Bytes{1});
}

TEST(PlazaAnswers, LogonSuccessLayoutAndSiteId) {
    LogonSuccess s;
    s.userId = 11;
    s.gameId = 22;
    s.faceId = 0x3344;
    s.memberLevel = 5;
    // A negative amount shows that the gold travels as a signed 32-bit value.
    s.gold = -7;
    s.insureGold = 66;
    s.shell = 77;
    room::wire::setText(s.password, "pw");
    room::wire::setText(s.nickname, "nick");
    s.siteId = "site";
    const Bytes b = encode(s);
    // The fixed part ends with the nickname at 61 + 32 = 93; the site id follows with its own
    // zero, 4 + 1 bytes here.
    ASSERT_EQ(b.size(), 93u + 5u);
    EXPECT_EQ(u32at(b, 0), 11u);
    EXPECT_EQ(u32at(b, 4), 22u);
    EXPECT_EQ(u16at(b, 8), 0x3344);
    EXPECT_EQ(u8at(b, 10), 5);
    EXPECT_EQ(i32at(b, 12), -7);
    EXPECT_EQ(i32at(b, 20), 66);
    EXPECT_EQ(i32at(b, 24), 77);
    EXPECT_EQ(textAt(b, 28, 33), "pw");
    EXPECT_EQ(textAt(b, 61, 32), "nick");
    EXPECT_EQ(textAt(b, 93, 5), "site");

    LogonSuccess back;
    ASSERT_TRUE(decode(prefix(b, b.size()), back));
    EXPECT_EQ(back, s);
    Bytes noZero = prefix(b, b.size() - 1);  // site id running to the end of the body
    ASSERT_TRUE(decode(noZero, back));
    EXPECT_EQ(back.siteId, "site");
    // The fixed part alone is a valid body. The target still holds "site" from the decode before,
    // so the empty string also proves that decoding replaces the old site id.
    ASSERT_TRUE(decode(prefix(b, 93), back));
    EXPECT_EQ(back.siteId, "");
    // One byte short of the fixed part is refused.
    EXPECT_FALSE(decode(prefix(b, 92), back));
}

TEST(PlazaAnswers, WeChatSuccessServerAndKindLayouts) {
    WeChatLogonSuccess w;
    w.userId = 1;
    w.gameId = 2;
    w.gender = 2;
    w.roomCards = 9;
    room::wire::setText(w.nickname, "wx");
    Bytes b = encode(w);
    ASSERT_EQ(b.size(), 48u);
    EXPECT_EQ(u8at(b, 8), 2);
    EXPECT_EQ(i32at(b, 12), 9);
    EXPECT_EQ(textAt(b, 16, 32), "wx");

    GameServerRecord s;
    s.sortId = 1;
    s.kindId = 106;
    s.serverId = 3;
    s.stationId = 4;
    s.port = 7610;
    s.serverAddr = addressOfIPv4("127.0.0.1");
    room::wire::setText(s.domain, "localhost");
    s.onlineCount = 12;
    // Distinct values make a shifted index visible: value i lies at 148 + 4 * i, so value 6 is at
    // 172 and reads 106, right before the name at 176.
    for (size_t i = 0; i < kServerValues; ++i) s.values[i] = 100 + static_cast<uint32_t>(i);
    room::wire::setText(s.name, "room");
    b = encode(s);
    ASSERT_EQ(b.size(), 208u);
    EXPECT_EQ(u16at(b, 2), 106);
    EXPECT_EQ(u16at(b, 4), 3);
    EXPECT_EQ(u16at(b, 8), 7610);
    // The address bytes stand in the order they are written, 127 at offset 12 and the last 1 at
    // offset 15.
    EXPECT_EQ(b[12], 127);
    EXPECT_EQ(b[15], 1);
    EXPECT_EQ(textAt(b, 16, 128), "localhost");
    EXPECT_EQ(u32at(b, 144), 12u);
    EXPECT_EQ(u32at(b, 148), 100u);
    EXPECT_EQ(u32at(b, 148 + 4 * kUserLimitValue), 105u);
    EXPECT_EQ(u32at(b, 172), 106u);
    EXPECT_EQ(textAt(b, 176, 32), "room");

    GameKindRecord k;
    k.kindId = 106;
    k.onlineCount = 8;
    k.enabled = 1;
    k.value82 = -2;
    room::wire::setText(k.name, "kind");
    room::wire::setText(k.detail, "detail");
    b = encode(k);
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(u16at(b, 4), 106);
    EXPECT_EQ(u32at(b, 8), 8u);
    EXPECT_EQ(textAt(b, 16, 32), "kind");
    EXPECT_EQ(textAt(b, 48, 32), "detail");
    EXPECT_EQ(u8at(b, 81), 1);
    // u16at gives an unsigned number, so -2 arrives as 0xFFFE and needs the cast before it can be
    // compared.
    EXPECT_EQ(static_cast<int16_t>(u16at(b, 82)), -2);
}

// Lists are whole multiples of their record size or nothing; fixed records need their size.
TEST(PlazaLengths, ListsAndFixedRecords) {
    // One body length and whether each of the three decoders accepts it.
    struct Case {
        size_t len;
        bool kinds, servers, verification;
    };
    // The record sizes are 84, 208 and 128. Each is tried once, doubled and one byte off; length 0
    // passes everywhere as an empty list or text.
    for (const Case& c :
         {Case{0, true, true, true}, Case{84, true, false, false}, Case{85, false, false, false},
          Case{168, true, false, false}, Case{208, false, true, false}, Case{207, false, false, false},
          Case{416, false, true, false}, Case{128, false, false, true}, Case{256, false, false, true},
          Case{129, false, false, false}}) {
        // No byte is zero, so the text fields are filled to their full width without a terminator.
        const Bytes body(c.len, 0x41);
        GameKindList k;
        GameServerList s;
        VerificationText v;
        EXPECT_EQ(decode(body, k), c.kinds) << c.len;
        EXPECT_EQ(decode(body, s), c.servers) << c.len;
        EXPECT_EQ(decode(body, v), c.verification) << c.len;
        if (c.kinds) {
            EXPECT_EQ(k.kinds.size(), c.len / 84);
        }
        if (c.servers) {
            EXPECT_EQ(s.servers.size(), c.len / 208);
        }
    }
    const Bytes blank(200, 0);
    // 47 bytes are enough for the 40-byte request but not for the 48-byte answer: a fixed record
    // needs at least its size, and bytes after it do not make it fail.
    for (size_t n : {size_t(0), size_t(39), size_t(47)}) {
        WeChatLogonRequest a;
        WeChatLogonSuccess b;
        EXPECT_EQ(decode(prefix(blank, n), a), n >= 40) << n;
        EXPECT_EQ(decode(prefix(blank, n), b), n >= 48) << n;
    }
}

TEST(PlazaLengths, LogonFailureTextEndsBeforeTheLastByte) {
    LogonFailure f;
    // The code takes four bytes; with fewer there is no failure record at all.
    EXPECT_FALSE(decode(Bytes{1, 0, 0}, f));
    ASSERT_TRUE(decode(Bytes{100, 0, 0, 0}, f));
    EXPECT_EQ(f.code, 100u);
    EXPECT_EQ(f.text, "");
    // The text runs from byte 4 up to, but not including, the last byte, whatever that byte holds:
    // seven bytes give "ab", and the 'c' is dropped.
    ASSERT_TRUE(decode(Bytes{1, 0, 0, 0, 'a', 'b', 'c'}, f));
    EXPECT_EQ(f.text, "ab") << "its last byte is taken as the terminator";
    const Bytes b = encode(LogonFailure{7, "text"});
    EXPECT_EQ(b.size(), 4u + 5u);
    ASSERT_TRUE(decode(b, f));
    EXPECT_EQ(f.text, "text");

    // 128 characters and the zero make 129 bytes, which round up to two blocks of 128.
    const Bytes v = encode(VerificationText{std::string(128, 'x')});
    EXPECT_EQ(v.size(), 256u) << "the text and its zero, in whole blocks";
}

TEST(PlazaAddress, IPv4TextToRecordOrder) {
    // The first number goes into the lowest byte: 127 is 0x7F at the bottom and the final 1 is
    // 0x01 at the top.
    EXPECT_EQ(addressOfIPv4("127.0.0.1"), 0x0100007Fu);
    EXPECT_EQ(addressOfIPv4("10.1.2.3"), 0x0302010Au);
    // Only four decimal parts from 0 to 255 with nothing around them count. Host names are not
    // looked up, and 0 stands for "no IPv4 address".
    for (const char* bad : {"", "localhost", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", "1.2.3.4 ", "::1"})
        EXPECT_EQ(addressOfIPv4(bad), 0u) << bad;
}

TEST(PlazaWireFuzzEntry, EveryRecordWithShortAndRandomBodies) {
    EXPECT_EQ(plazaWireFuzzOne(nullptr, 0), 0);
    const size_t count = plazaWireFuzzRecordCount();
    for (size_t sel = 0; sel < count; ++sel) {
        // The first byte picks the record and the rest is its body. Lengths up to 420 reach two
        // whole server records (416) and five whole kinds (420), with every partial length
        // between.
        for (size_t n = 0; n <= 420; ++n) {
            Bytes in(n + 1);
            in[0] = static_cast<uint8_t>(sel);
            for (size_t i = 1; i <= n; ++i) in[i] = static_cast<uint8_t>(i * 31 + sel);
            EXPECT_EQ(plazaWireFuzzOne(in.data(), in.size()), 0);
        }
    }
    // The fixed seed repeats the same inputs on every run. Here the selector byte is random too,
    // so it may lie beyond the known records.
    std::mt19937 rng(7601u);
    for (int iter = 0; iter < 5000; ++iter) {
        Bytes in(static_cast<size_t>(rng() % 700) + 1);
        for (auto& b : in) b = static_cast<uint8_t>(rng());
        EXPECT_EQ(plazaWireFuzzOne(in.data(), in.size()), 0);
    }
}

// The seeds kept from the long fuzz runs, their cuts and mutations.
TEST(PlazaWireFuzzSeeds, SeedsCutsAndMutations) {
    const size_t seeds = fuzzseeds::forEach("fuzz_plaza_wire", 200, [](const uint8_t* data, size_t size) {
        EXPECT_EQ(plazaWireFuzzOne(data, size), 0);
    });
    // Without this check a run that found no seeds would pass without testing anything.
    EXPECT_GT(seeds, 0u);
}
