#pragma once
// What a chat message at the table may carry, for the client that sends and shows it and the
// server that relays it: the codes of the phrase byte, the voice languages, the free text, and
// the voice addresses of the file store.
//
// Phrase byte: 0 free text; 1-78 emoji n; 201-209 quick phrase k = code - 200. Emoji 79 and 80
// exist in the picture grid but are never offered.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace room::wire {

inline constexpr uint8_t CHAT_FREE_TEXT = 0;
inline constexpr uint8_t CHAT_EMOJI_FIRST = 1;
inline constexpr uint8_t CHAT_EMOJI_LAST = 78;
inline constexpr uint8_t CHAT_PHRASE_BASE = 200;  // phrase k travels as 200 + k
inline constexpr uint8_t CHAT_PHRASE_COUNT = 9;
// Bytes of free text the 255-byte field holds before its terminator.
inline constexpr size_t CHAT_TEXT_MAX_BYTES = 254;
// Bytes of address the 100-byte voice field holds before its terminator.
inline constexpr size_t VOICE_ADDRESS_MAX_BYTES = 99;

bool isEmojiCode(uint8_t code);
bool isPhraseCode(uint8_t code);
// Free text, an emoji or a phrase.
bool isKnownChatCode(uint8_t code);
// 0 dialect, 1 Mandarin.
bool isKnownVoiceLanguage(uint8_t language);

// A free text a player may send: 1 to CHAT_TEXT_MAX_BYTES bytes of well-formed UTF-8 (no overlong
// forms, surrogates or code points past U+10FFFF) without control characters.
bool isChatText(std::string_view text);
// The longest beginning of `text` of at most maxBytes bytes that ends between two characters (a
// text cut to fit its field must not end in half a character).
std::string_view cutAtCharacter(std::string_view text, size_t maxBytes = CHAT_TEXT_MAX_BYTES);

// A voice file name of the file store: 1 to 64 of A-Z a-z 0-9 '-' '_', then ".wav" or ".amr".
bool isVoiceFileName(std::string_view name);
// An address of the file store whose files live under `prefix` ("http://host:port/voice/"; a
// missing final '/' is supplied): the prefix followed by a voice file name, nothing else.
bool isStoreVoiceAddress(std::string_view address, std::string_view prefix);
// Any address a player may send: 1 to VOICE_ADDRESS_MAX_BYTES bytes of printable ASCII.
bool isVoiceAddressText(std::string_view address);

}  // namespace room::wire
