// The chat rules both ends read: which codes exist, what a free text may hold and where a text
// too long for its field is cut.

#include <gtest/gtest.h>

#include <string>

#include "room/wire/ChatRules.h"

namespace {

using namespace room::wire;

TEST(ChatRules, CodesOfThePhraseByte) {
    int emoji = 0, phrases = 0, known = 0;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    // Together with the edge values below, the totals pin the codes down: 0 to 78 make 1 + 78 and
    // 201 to 209 make 9.
    for (int code = 0; code < 256; ++code) {
        emoji += isEmojiCode(uint8_t(code));
        phrases += isPhraseCode(uint8_t(code));
        known += isKnownChatCode(uint8_t(code));
    }
    EXPECT_EQ(emoji, 78);
    EXPECT_EQ(phrases, 9);
    EXPECT_EQ(known, 1 + 78 + 9);
    for (int code : {0, 1, 78, 201, 209}) EXPECT_TRUE(isKnownChatCode(uint8_t(code))) << code;
    for (int code : {79, 80, 200, 210, 255}) EXPECT_FALSE(isKnownChatCode(uint8_t(code))) << code;
    EXPECT_TRUE(isKnownVoiceLanguage(0));
    EXPECT_TRUE(isKnownVoiceLanguage(1));
    EXPECT_FALSE(isKnownVoiceLanguage(2));
}

// One cut: the text, the limit in bytes and the number of bytes expected to remain.
struct Cut {
    std::string text;
    size_t max;
    size_t kept;
};

TEST(ChatRules, ATextIsCutBetweenCharacters) {
    const std::string zhong = "中";                 // 3 bytes
    const std::string thumbs = "\xF0\x9F\x91\x8D";  // 4 bytes
    // Two 3-byte characters under a limit of 5 keep 3 bytes, since the second would end at byte 6;
    // under a limit of 2 nothing fits. The 4-byte emoji after "a" needs a limit of 5.
    const Cut cases[] = {
        {"abc", 5, 3},
        {"abcdef", 5, 5},
        {zhong + zhong, 5, 3},
        {zhong + zhong, 6, 6},
        {zhong + zhong, 2, 0},
        {"a" + thumbs + "b", 4, 1},
        {"a" + thumbs + "b", 5, 5},
        {std::string(300, 'x'), CHAT_TEXT_MAX_BYTES, 254},
    };
    for (const Cut& c : cases) {
        const std::string_view kept = cutAtCharacter(c.text, c.max);
        EXPECT_EQ(kept.size(), c.kept) << c.text << " to " << c.max;
        // An empty result is left out because isChatText() refuses empty text.
        if (!kept.empty()) EXPECT_TRUE(isChatText(kept)) << c.text;
    }
    // 100 Chinese characters (300 bytes) keep 84 of them.
    std::string hundred;
    for (int i = 0; i < 100; ++i) hundred += zhong;
    // 84 characters take 252 bytes; an 85th would end at 255, one past the 254 allowed.
    EXPECT_EQ(cutAtCharacter(hundred).size(), 252u);
}

TEST(ChatRules, FreeTexts) {
    EXPECT_TRUE(isChatText("hello"));
    EXPECT_TRUE(isChatText("你好，快点出牌！"));
    EXPECT_TRUE(isChatText(std::string(254, 'a')));
    EXPECT_FALSE(isChatText(std::string(255, 'a')));
    EXPECT_FALSE(isChatText(""));
    EXPECT_FALSE(isChatText("tab\there"));
    EXPECT_FALSE(isChatText("del\x7f"));
    EXPECT_FALSE(isChatText("\xE4\xB8"));              // half of 中
    EXPECT_FALSE(isChatText("\xE0\x80\xAF"));          // overlong
    EXPECT_FALSE(isChatText("\xF8\x88\x80\x80\x80"));  // five-byte form
}

// The prefix works with or without its final slash, yet "voicey" must not pass for "voice". A file
// name may have 64 characters before the extension, and the extension is case-sensitive.
TEST(ChatRules, VoiceAddresses) {
    const std::string p = "http://127.0.0.1:7680/voice/";
    EXPECT_TRUE(isStoreVoiceAddress(p + "a-b_C9.wav", p));
    EXPECT_TRUE(isStoreVoiceAddress(p + "x.amr", "http://127.0.0.1:7680/voice"));
    EXPECT_TRUE(isStoreVoiceAddress(p + std::string(64, 'z') + ".wav", p));
    EXPECT_FALSE(isStoreVoiceAddress(p + std::string(65, 'z') + ".wav", p));
    EXPECT_FALSE(isStoreVoiceAddress(p + "x.wav", ""));
    EXPECT_FALSE(isStoreVoiceAddress(p + "x.WAV", p));
    EXPECT_FALSE(isStoreVoiceAddress("http://127.0.0.1:7680/voicey/x.wav", "http://127.0.0.1:7680/voice"));
    EXPECT_FALSE(isVoiceAddressText(std::string(100, 'a')));
    EXPECT_TRUE(isVoiceAddressText(std::string(99, 'a')));
}

}  // namespace
