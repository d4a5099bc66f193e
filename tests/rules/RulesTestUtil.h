/*
 * Turns short tile lists into the count arrays, melds and decompositions the rule tests pass in,
 * and turns decompositions back into text. A tile reaches its count slot through
 * switchToCardIndex, so the tests use the same index mapping as the rules. The builders return
 * plain values, which a test may change freely.
 */
#pragma once
// Small builders for count arrays, melds and expected decompositions.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "rules/LocalGameLogic.h"

namespace rules_test {

using Counts = std::array<uint8_t, rules::kCardKindCount>;

// Repeated tiles add up: {0x11, 0x11} gives a count of 2 in one slot.
inline Counts countsOf(std::initializer_list<uint8_t> tiles) {
    Counts c{};
    for (uint8_t t : tiles) ++c[LocalGameLogic::switchToCardIndex(t)];
    return c;
}

// n copies of each tile in the list.
inline std::vector<uint8_t> times(int n, std::initializer_list<uint8_t> tiles) {
    std::vector<uint8_t> out;
    for (uint8_t t : tiles)
        for (int i = 0; i < n; ++i) out.push_back(t);
    return out;
}

inline Counts countsOf(const std::vector<uint8_t>& tiles) {
    Counts c{};
    for (uint8_t t : tiles) ++c[LocalGameLogic::switchToCardIndex(t)];
    return c;
}

// Fills the tiles with copies of the centre for a sequence kind as well, so cbCardData does not
// show a real run.
inline _tagWeaveItem weave(uint8_t kind, uint8_t centre) {
    _tagWeaveItem w{};
    w.cbWeaveKind = kind;
    w.cbCenterCard = centre;
    w.wProvideUser = 0xFFFF;
    int n = kind == rules::kOpGang ? 4 : 3;
    for (int i = 0; i < n; ++i) w.cbCardData[i] = centre;
    return w;
}

// Leaves cbCardData zeroed; a test that needs it must fill it.
inline _tagAnalyseItem item(uint8_t eye, std::array<uint8_t, 4> kinds, std::array<uint8_t, 4> centres) {
    _tagAnalyseItem it{};
    it.cbCardEye = eye;
    for (int k = 0; k < 4; ++k) {
        it.cbWeaveKind[k] = kinds[k];
        it.cbCenterCard[k] = centres[k];
    }
    return it;
}

inline std::string hex(uint8_t v) {
    char buf[8];
    snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

// "eye | kind:centre ..." for readable failure messages.
inline std::string describe(const _tagAnalyseItem& it) {
    std::string s = hex(it.cbCardEye) + " |";
    for (int k = 0; k < 4; ++k) s += " " + hex(it.cbWeaveKind[k]) + ":" + hex(it.cbCenterCard[k]);
    return s;
}

inline std::vector<std::string> describeAll(const LocalGameLogic::AnalyseItemArray& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(describe(p->getStructFun()));
    return out;
}

}  // namespace rules_test
