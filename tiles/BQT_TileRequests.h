#pragma once
// Where the tile layer and the operation prompt send their requests. By default they go to the room
// request (BQT_RoomClientRequest); a test or a headless runner may install its own receiver.

#include <cstdint>

class BQT_TileRequests {
  public:
    virtual ~BQT_TileRequests() = default;

    // The installed receiver, or the one that forwards to the room request.
    static BQT_TileRequests* get();
    // Null restores the room request. The receiver is not owned.
    static void set(BQT_TileRequests* requests);

    virtual void OnOutCard(uint8_t tile);
    // Codes: 0 pass, 0x08 peng, 0x10 gang, 0x40 win.
    virtual void OnCardOperate(uint8_t tile, uint16_t code, bool fromWin);
};
