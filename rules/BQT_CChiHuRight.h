#pragma once
// A set of win-right flags: one 32-bit word whose top four bits select the word (only word 0 exists)
// and whose low 28 bits are the flags. The flags' meanings belong to the game server; the client only
// carries and clears them. Values with the wrong selector bits are ignored, never an error.

#include <cstdint>

#include "engine/Ref.h"

class BQT_CChiHuRight : public eng::Ref {
  public:
    static constexpr uint32_t kSelectorBits = 0xF0000000u;
    static constexpr uint32_t kFlagBits = 0x0FFFFFFFu;

    ENG_CREATE_FUNC(BQT_CChiHuRight)

    // Clears the word; the first call in the process also sets the class-wide selector mask.
    virtual bool init();

    uint32_t& m_dwRightFunc() { return m_dwRight; }
    uint32_t m_dwRightFunc() const { return m_dwRight; }

    bool isEmpty() const { return m_dwRight == 0; }
    void setEmpty() { m_dwRight = 0; }

    // The selector bits of data match the class-wide mask.
    static bool isValidRight(uint32_t data);

    // Valid data is taken as is; a complemented right (the complement is valid) stores the low 28 bits
    // of the complement; anything else leaves the word unchanged.
    BQT_CChiHuRight& assignmentWithRightData(uint32_t data);
    BQT_CChiHuRight& orEqualWithRightData(uint32_t data);
    BQT_CChiHuRight& orWithRightData(uint32_t data);
    // Accepts valid data and complemented rights (top four bits all ones); ANDs the low 28 bits.
    BQT_CChiHuRight& andEqualWithRightData(uint32_t data);
    BQT_CChiHuRight& andWithRightData(uint32_t data);

    bool isEqualRightWithRight(const BQT_CChiHuRight& other) const { return m_dwRight == other.m_dwRight; }
    bool isNotEqualRightWithRight(const BQT_CChiHuRight& other) const {
        return !isEqualRightWithRight(other);
    }
    // Compares with the word that assignmentWithRightData(data) would leave; the set is not changed.
    bool isEqualRightWithData(uint32_t data) const;
    bool isNotEqualRightWithData(uint32_t data) const { return !isEqualRightWithData(data); }

    // false for capacity 0; otherwise writes the one word.
    bool getRightData(uint32_t* out, uint8_t capacity) const;
    // false for more than one word; otherwise clears the word and copies count (0 or 1) words.
    bool setRightData(const uint32_t* in, uint8_t count);

  protected:
    BQT_CChiHuRight() = default;

  private:
    uint32_t assignedValue(uint32_t data) const;

    uint32_t m_dwRight = 0;

    static uint32_t s_dwRightMask;
    static bool s_bRightMaskSet;
};
