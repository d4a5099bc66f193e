#pragma once
// One game kind of the plaza's kind list. The kind id is the merge key; the other values are kept
// as the plaza sent them.

#include <cstdint>
#include <string>

#include "engine/Ref.h"

class GameServerKind : public eng::Ref {
  public:
    static GameServerKind* createWithNoAutoRelease() { return new GameServerKind; }
    static GameServerKind* create() {
        auto* k = new GameServerKind;
        k->autorelease();
        return k;
    }

    uint16_t value1 = 0;   // the record's first 16-bit value
    uint16_t value2 = 0;   // its second
    uint16_t kindId = 0;   // merge key
    uint32_t value3 = 0;   // its first 32-bit value
    uint32_t value4 = 0;   // its second
    std::string kindName;  // UTF-8, at most 31 bytes
    std::string detail;    // UTF-8, at most 31 bytes
    // The record's byte value, kept in both fields.
    uint8_t byteValue = 0;
    uint8_t byteValue2 = 0;
    int16_t shortValue = 0;

  protected:
    GameServerKind() = default;
};
