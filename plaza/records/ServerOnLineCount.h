#pragma once
// How many players one room server has: an entry of the room servers' online-count messages.

#include <cstdint>

#include "engine/Ref.h"

class ServerOnLineCount : public eng::Ref {
  public:
    static ServerOnLineCount* createWithNoAutoRelease(uint16_t kindId, uint16_t serverId,
                                                      uint32_t onlineCount) {
        auto* r = new ServerOnLineCount;
        r->kindId_ = kindId;
        r->serverId_ = serverId;
        r->onlineCount_ = onlineCount;
        return r;
    }
    uint16_t getKindId() const { return kindId_; }
    uint16_t getServerId() const { return serverId_; }
    uint32_t getOnlineCount() const { return onlineCount_; }

  private:
    ServerOnLineCount() = default;
    uint16_t kindId_ = 0;
    uint16_t serverId_ = 0;
    uint32_t onlineCount_ = 0;
};
