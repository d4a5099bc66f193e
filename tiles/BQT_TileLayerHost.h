#pragma once
// What the tile display needs from the table controller. The controller implements it and registers
// itself for as long as it exists (setCurrent(this) when built, setCurrent(nullptr) when destroyed);
// without a registered host chairs map to no direction and the wall counter is left alone.

#include <cstdint>

class BQT_TileLayerHost {
  public:
    virtual ~BQT_TileLayerHost() = default;

    // The process-wide table controller, or null when no table exists.
    static BQT_TileLayerHost* current();
    static void setCurrent(BQT_TileLayerHost* host);

    // Screen direction 1..4 of a server chair; -1 for a chair that is no seat (0xFFFF included).
    virtual int convertUserChirdId(uint16_t chair) = 0;
    // True between the start of a hand and its end.
    virtual bool isInPlay() const = 0;
    // Gender (1 or 2) of the player seated at a screen direction, 255 when the seat is empty.
    virtual int getGenderWithChildId(int direction) const = 0;

    // The wall counter: subtract n, or set it to n when absolute.
    virtual void displayLeastCard(int n, bool absolute) = 0;
    // Operation animation at a chair's seat: 1 peng, 2 gang, 3 win, 4 ci.
    virtual void displayAnima(int animation, uint16_t chair) = 0;
    virtual void displayQuyuBtn(bool show) = 0;
    // The turn pointer at a chair (negative: hidden).
    virtual void displayWhoOuts(int chair, bool show) = 0;
    // The ci tile board, face down or showing the tile.
    virtual void displayStartCiPai(bool faceDown, uint8_t tile) = 0;
};
