/*
 * Sends tile plays and operation answers on to the room request unless another receiver is
 * installed; get() reads the installed pointer on each call, so a swap shows from the next get().
 */
#include "tiles/BQT_TileRequests.h"

#include "room/BQT_RoomClientRequest.h"

namespace {
BQT_TileRequests g_roomRequests;
BQT_TileRequests* g_installed = nullptr;
}  // namespace

BQT_TileRequests* BQT_TileRequests::get() {
    return g_installed ? g_installed : &g_roomRequests;
}

void BQT_TileRequests::set(BQT_TileRequests* requests) {
    g_installed = requests;
}

void BQT_TileRequests::OnOutCard(uint8_t tile) {
    BQT_RoomClientRequest::GetInstance()->OnOutCard(tile);
}

void BQT_TileRequests::OnCardOperate(uint8_t tile, uint16_t code, bool fromWin) {
    BQT_RoomClientRequest::GetInstance()->OnCardOperate(tile, code, fromWin);
}
