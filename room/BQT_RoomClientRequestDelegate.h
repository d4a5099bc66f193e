#pragma once
// The room request's delegate: what the room server says about the room's users and tables, and
// the state of the connection. The room view (BQT_RoomViewLayer) implements it.
//
// Ownership: every record is the caller's for the length of the call; a delegate that keeps one
// holds its own RefPtr (a copy, or eng::makeRef of the raw pointer).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Ref.h"

class GlobalUserData;
class BQT_GameSitFailed;
namespace Sundry {
class TableStatusInfo;
}

using BQT_TableStatusList = std::vector<eng::RefPtr<Sundry::TableStatusInfo>>;

class BQT_RoomClientRequestDelegate {
  public:
    virtual ~BQT_RoomClientRequestDelegate() = default;

    virtual void roomServerConnectionSuccess() = 0;
    virtual void roomServerDisconnection() = 0;
    virtual void clientDisconnectWithError() = 0;
    virtual void logonRoomError(const std::string& text) = 0;
    // The table status list (4/100): table i at index i.
    virtual void getTableListInfo(const BQT_TableStatusList& tables) = 0;
    virtual void updateTableLock(uint8_t lock, uint8_t status, uint16_t tableId) = 0;
    virtual void userComeToRoom(const eng::RefPtr<GlobalUserData>& user) = 0;
    virtual void updateUserStatusByID(uint32_t userId, uint16_t tableId, uint16_t chairId,
                                      uint8_t status) = 0;
    virtual void userSitFailed(const eng::RefPtr<BQT_GameSitFailed>& record) = 0;
    // A record that carries only the user id and the eleven score words.
    virtual void updateUserScore(const eng::RefPtr<GlobalUserData>& user) = 0;
};
