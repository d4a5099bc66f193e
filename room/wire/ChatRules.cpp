/*
 * Decides which chat codes, free texts and voice addresses are acceptable, using functions that
 * keep no state. Free text is walked one character at a time through a strict UTF-8 decoder, which
 * also supplies the step length. A store address passes through layers: length and character set,
 * then prefix, then file name.
 */
#include "room/wire/ChatRules.h"

namespace room::wire {

namespace {

// The code point of the well-formed UTF-8 character at text[i] and its length, or length 0 when
// the bytes there are not one (RFC 3629: shortest form, no surrogates, at most U+10FFFF).
struct Decoded {
    uint32_t cp = 0;
    size_t len = 0;
};

// Needs i < text.size(), since the first byte is read unchecked. E4 B8 AD gives 0x4, then 0x138,
// then 0x4E2D with length 3.
Decoded decodeAt(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t b0 = byte(i);
    if (b0 < 0x80) return {b0, 1};
    size_t len = 0;
    uint32_t cp = 0, min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1Fu, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0Fu, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07u, min = 0x10000;
    } else {
        return {};
    }
    if (i + len > text.size()) return {};
    for (size_t k = 1; k < len; ++k) {
        const uint8_t b = byte(i + k);
        if ((b & 0xC0) != 0x80) return {};
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // min catches overlong forms: C0 AF decodes to 0x2F, below 0x80, and is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
    return {cp, len};
}

bool isControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

bool isEmojiCode(uint8_t code) {
    return code >= CHAT_EMOJI_FIRST && code <= CHAT_EMOJI_LAST;
}

bool isPhraseCode(uint8_t code) {
    // The base itself is excluded, so 200 is no phrase and 201 to 209 are.
    return code > CHAT_PHRASE_BASE && code <= CHAT_PHRASE_BASE + CHAT_PHRASE_COUNT;
}

bool isKnownChatCode(uint8_t code) {
    return code == CHAT_FREE_TEXT || isEmojiCode(code) || isPhraseCode(code);
}

bool isKnownVoiceLanguage(uint8_t language) {
    return language == 0 || language == 1;
}

bool isChatText(std::string_view text) {
    if (text.empty() || text.size() > CHAT_TEXT_MAX_BYTES) return false;
    for (size_t i = 0; i < text.size();) {
        const Decoded d = decodeAt(text, i);
        if (d.len == 0 || isControl(d.cp)) return false;
        i += d.len;
    }
    return true;
}

std::string_view cutAtCharacter(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Back off over continuation bytes to the start of the character that does not fit.
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool isVoiceFileName(std::string_view name) {
    constexpr size_t kMaxStem = 64;
    // Five is one stem character plus the extension; this also keeps size() - 4 from wrapping.
    if (name.size() < 5) return false;
    const std::string_view ext = name.substr(name.size() - 4);
    if (ext != ".wav" && ext != ".amr") return false;
    const std::string_view stem = name.substr(0, name.size() - 4);
    if (stem.empty() || stem.size() > kMaxStem) return false;
    for (char c : stem)
        if (!isNameChar(c)) return false;
    return true;
}

bool isStoreVoiceAddress(std::string_view address, std::string_view prefix) {
    // An empty prefix would match every address, and back() on it is undefined.
    if (prefix.empty() || !isVoiceAddressText(address)) return false;
    const bool slash = prefix.back() == '/';
    if (address.substr(0, prefix.size()) != prefix) return false;
    std::string_view rest = address.substr(prefix.size());
    if (!slash) {
        // The separator must come next, so a prefix ending in "voice" does not accept
        // "voice2/a.wav".
        if (rest.empty() || rest.front() != '/') return false;
        rest.remove_prefix(1);
    }
    // Stem characters exclude '/' and '.', so the rest cannot name a subdirectory.
    return isVoiceFileName(rest);
}

bool isVoiceAddressText(std::string_view address) {
    if (address.empty() || address.size() > VOICE_ADDRESS_MAX_BYTES) return false;
    for (char c : address)
        if (c <= 0x20 || c >= 0x7F) return false;
    return true;
}

}  // namespace room::wire
