/*
 * Holds one word of flags and combines it with incoming words, whose top four bits are checked
 * first by assignment, comparison, OR and AND; setRightData stores its word as given.
 */
#include "rules/BQT_CChiHuRight.h"

uint32_t BQT_CChiHuRight::s_dwRightMask = 0;
bool BQT_CChiHuRight::s_bRightMaskSet = false;

bool BQT_CChiHuRight::init() {
    if (!s_bRightMaskSet) {
        // Only right word 0 exists, so its selector is all zeros.
        s_dwRightMask = 0;
        s_bRightMaskSet = true;
    }
    m_dwRight = 0;
    return true;
}

bool BQT_CChiHuRight::isValidRight(uint32_t data) {
    return (data & kSelectorBits) == s_dwRightMask;
}

uint32_t BQT_CChiHuRight::assignedValue(uint32_t data) const {
    if (isValidRight(data)) return data;
    // For 0xFFFFFFFA the complement 0x00000005 passes the selector check, so 0x5 is the result.
    if (isValidRight(~data)) return ~data & kFlagBits;
    return m_dwRight;
}

BQT_CChiHuRight& BQT_CChiHuRight::assignmentWithRightData(uint32_t data) {
    m_dwRight = assignedValue(data);
    return *this;
}

BQT_CChiHuRight& BQT_CChiHuRight::orEqualWithRightData(uint32_t data) {
    // Complemented words are skipped here, though assignment and AND accept them.
    if (isValidRight(data)) m_dwRight |= data;
    return *this;
}

BQT_CChiHuRight& BQT_CChiHuRight::orWithRightData(uint32_t data) {
    return orEqualWithRightData(data);
}

BQT_CChiHuRight& BQT_CChiHuRight::andEqualWithRightData(uint32_t data) {
    bool complemented = (data & kSelectorBits) == kSelectorBits;
    // A complement clears flags: 0xFFFFFFFB, masked to 0x0FFFFFFB, turns a stored 0x6 into 0x2.
    if (isValidRight(data) || complemented) m_dwRight &= data & kFlagBits;
    return *this;
}

BQT_CChiHuRight& BQT_CChiHuRight::andWithRightData(uint32_t data) {
    return andEqualWithRightData(data);
}

bool BQT_CChiHuRight::isEqualRightWithData(uint32_t data) const {
    // Data that assignment would ignore, such as 0x30000001, yields m_dwRight itself and so
    // compares equal.
    return m_dwRight == assignedValue(data);
}

bool BQT_CChiHuRight::getRightData(uint32_t* out, uint8_t capacity) const {
    if (capacity == 0 || !out) return false;
    out[0] = m_dwRight;
    return true;
}

bool BQT_CChiHuRight::setRightData(const uint32_t* in, uint8_t count) {
    // A null pointer is accepted with count 0, which clears the word.
    if (count > 1 || (count == 1 && !in)) return false;
    m_dwRight = count == 1 ? in[0] : 0;
    return true;
}
