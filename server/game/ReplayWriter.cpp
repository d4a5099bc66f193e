/*
 * Builds two growing strings, one for the deal and one for the orders in the sequence they are
 * added. Replacing the deal leaves the orders untouched.
 */
#include "server/game/ReplayWriter.h"

namespace server::game {

namespace {

constexpr char kSeparator = ',';

void appendHex(std::string& out, Tile t) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.push_back(kDigits[t >> 4]);
    out.push_back(kDigits[t & 0x0F]);
}

void appendChair(std::string& out, Chair c) {
    out.push_back(static_cast<char>('0' + c % 10));
}

}  // namespace

void ReplayWriter::setStartingHands(const std::array<std::vector<Tile>, kChairs>& hands) {
    hand_.clear();
    for (Chair c = 0; c < kChairs; ++c) {
        appendChair(hand_, c);
        hand_.push_back(kSeparator);
        for (std::size_t i = 0; i < 13; ++i) {
            // A short hand is padded with "00", so a chair always takes 41 characters: 2 for the
            // chair and 13 times 3.
            appendHex(hand_, i < hands[c].size() ? hands[c][i] : Tile{0});
            hand_.push_back(kSeparator);
        }
    }
}

void ReplayWriter::add(Chair chair, char letter, Tile tile) {
    appendChair(play_, chair);
    play_.push_back(kSeparator);
    play_.push_back(letter);
    appendHex(play_, tile);
    play_.push_back(kSeparator);
}

}  // namespace server::game
