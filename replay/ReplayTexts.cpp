/*
 * Decodes the two texts by character position into chairs, order kinds and tile values. Both
 * readers stop at the first fault, put its reason into the error text and return with ok still
 * false; ok becomes true only after the whole text has passed. Separator characters are stepped
 * over without being compared with anything.
 */
#include "replay/ReplayTexts.h"

#include "tiles/ReplayOperation.h"

namespace replaytext {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two hexadecimal digits, or -1.
int hexByte(char high, char low) {
    const int h = hexDigit(high), l = hexDigit(low);
    return h < 0 || l < 0 ? -1 : h * 16 + l;
}

int chairDigit(char c) {
    return c >= '0' && c <= '3' ? c - '0' : -1;
}

std::string at(const char* what, size_t pos) {
    return std::string(what) + " at character " + std::to_string(pos);
}

}  // namespace

// The high four bits are the colour and the low four the face: 0x29 is colour 2, face 9, while
// 0x38 is refused. 0x00 is refused too, which leaves 0 free to mean "no tile".
bool isTile(uint8_t value) {
    const int colour = value >> 4, face = value & 0x0F;
    if (colour <= 2) return face >= 1 && face <= 9;
    return colour == 3 && face >= 1 && face <= 7;
}

int kindOfLetter(char letter) {
    switch (letter) {
        case 'S':
            return REPLAY_SEND_CARD;
        case 'O':
            return REPLAY_OUT_CARD;
        case 'P':
            return REPLAY_PENG;
        case 'D':
            return REPLAY_MING_GANG;
        case 'X':
            return REPLAY_BU_GANG;
        case 'A':
            return REPLAY_AN_GANG;
        case 'H':
            return REPLAY_HU;
        case 'N':
            return REPLAY_LIU_JU;
        case 'M':
            return REPLAY_END;
        case 'Q':
            return REPLAY_CI_MING_GANG;
        case 'R':
            return REPLAY_CI_AN_GANG;
        case 'T':
            return REPLAY_PI_CI;
        case 'F':
            return REPLAY_CI_BU_GANG;
        default:
            return -1;
    }
}

// The test for a negative kind keeps an unknown letter from counting as an order with a tile.
bool kindHasTile(int kind) {
    return kind >= 0 && kind != REPLAY_LIU_JU && kind != REPLAY_END;
}

HandText readHandText(std::string_view text) {
    HandText out;
    // With exactly 4 x 41 = 164 characters assured, the loops below can index the text without
    // further bounds checks.
    if (text.size() != kHandTextLength) {
        out.error = "hand text of " + std::to_string(text.size()) + " characters, not " +
                    std::to_string(kHandTextLength);
        return out;
    }
    bool seen[4] = {};
    for (size_t g = 0; g < 4; ++g) {
        const size_t base = g * kGroupLength;
        const int chair = chairDigit(text[base]);
        if (chair < 0) {
            out.error = at("no chair digit", base);
            return out;
        }
        // Four groups without a repeated chair mean that each of the four chairs has exactly one
        // hand.
        if (seen[chair]) {
            out.error = at("a second hand of one chair", base);
            return out;
        }
        seen[chair] = true;
        // Hands are stored by their place in the text, not by chair, so a user must look at the
        // chair field.
        StartingHand& hand = out.hands[g];
        hand.chair = chair;
        for (size_t i = 0; i < kHandTiles; ++i) {
            // Group 1, tile 2 starts at 41 + 2 + 6 = 49.
            const size_t p = base + 2 + i * 3;
            const int value = hexByte(text[p], text[p + 1]);
            if (value < 0 || !isTile(static_cast<uint8_t>(value))) {
                out.error = at("a value that is no tile", p);
                return out;
            }
            hand.tiles[i] = static_cast<uint8_t>(value);
        }
    }
    out.ok = true;
    return out;
}

PlayRecord readPlayRecord(std::string_view text) {
    PlayRecord out;
    for (size_t p = 0; p < text.size(); p += kOrderLength) {
        // An 8-character text fails here at character 6, with two characters left. An empty text
        // never enters the loop and is accepted with no orders.
        if (text.size() - p < kOrderLength) {
            out.error = at("a truncated order", p);
            out.orders.clear();
            return out;
        }
        Order o;
        o.chair = chairDigit(text[p]);
        o.letter = text[p + 2];
        o.kind = kindOfLetter(o.letter);
        // The checks are chained so that one order reports one fault: the chair first, then the
        // letter, then the tile. For kinds without a tile the two hex positions are not read and
        // the tile stays 0.
        if (o.chair < 0) {
            out.error = at("no chair digit", p);
        } else if (o.kind < 0) {
            out.error = at("an unknown order letter", p + 2);
        } else if (kindHasTile(o.kind)) {
            const int value = hexByte(text[p + 3], text[p + 4]);
            if (value < 0 || !isTile(static_cast<uint8_t>(value)))
                out.error = at("a value that is no tile", p + 3);
            else
                o.tile = static_cast<uint8_t>(value);
        }
        if (!out.error.empty()) {
            out.orders.clear();
            return out;
        }
        // The kinds of "Q", "R" and "F" are not counted.
        if (o.kind == REPLAY_MING_GANG || o.kind == REPLAY_BU_GANG || o.kind == REPLAY_AN_GANG)
            ++out.gangCount;
        out.orders.push_back(o);
    }
    out.firstMover = out.orders.empty() ? 0 : out.orders.front().chair;
    out.ok = true;
    return out;
}

}  // namespace replaytext
