#pragma once
// One game server of the plaza's server list: where a room server lives and how full it is.

#include <array>
#include <cstdint>
#include <string>

#include "engine/Ref.h"

class GameServerInfo : public eng::Ref {
public:
    static GameServerInfo* createWithNoAutoRelease() { return new GameServerInfo; }
    static GameServerInfo* create() {
        auto* s = new GameServerInfo;
        s->autorelease();
        return s;
    }

    virtual uint32_t getOnlineCount() const { return onlineCount; }
    virtual void setOnlineCount(uint32_t n) { onlineCount = n; }
    virtual uint32_t getAnte() const { return ante; }
    virtual void setAnte(uint32_t a) { ante = a; }

    // The user limit the private-room reconnect compares the online count with.
    uint32_t getMaxUserCount() const { return wireValues[5] & 0xFFFF; }

    uint16_t sortId = 0;
    uint16_t kindId = 0;
    uint16_t serverId = 0;
    uint16_t stationId = 0;
    uint16_t port = 0;
    uint32_t serverAddr = 0;
    std::string domain;      // host text, at most 127 bytes
    std::string serverName;  // UTF-8, at most 31 bytes
    // Values carried unchanged from the plaza record; the sixth holds the user limit.
    std::array<uint32_t, 7> wireValues{};
    uint32_t onlineCount = 0;
    uint32_t ante = 0;

protected:
    GameServerInfo() = default;
};
