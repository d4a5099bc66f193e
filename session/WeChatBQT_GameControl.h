#pragma once
// The private-room game control: the kind-106 servers, the rule of the room to create,
// the room number to join, the share texts, and why the lobby was re-entered.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "plaza/records/GameServerInfo.h"

enum _SHARE_TYPE {
    SHARE_TYPE_NONE = 0,
    SHARE_TYPE_WECHAT = 1,
    SHARE_TYPE_DINGTALK = 2,
    SHARE_TYPE_ALIPAY = 3
};

// The six values of a room rule, in the control's order.
struct WeChatBQT_CreateRule {
    uint16_t ciKind = 0;  // 1 hard ci, 0 soft ci
    uint16_t rounds = 4;
    uint16_t honour = 1;  // 1 with honour tiles
    uint16_t gangBase = 0;
    uint16_t ciBase = 9;
    uint16_t selfDraw = 1;
};

struct WeChatBQT_ShareSet {
    bool filled = false;
    std::string title, description, image, link;
};

class WeChatBQT_GameControl : public eng::Node {
  public:
    static constexpr uint16_t kPrivateRoomKind = 106;

    static WeChatBQT_GameControl* getInstance();
    static void destroyInstance();

    virtual _SHARE_TYPE getShareType() const { return shareType_; }
    virtual void setShareType(_SHARE_TYPE t) { shareType_ = t; }

    void initGame();
    void unInitialize();
    bool isInitialised() const { return initialised_; }

    void setCreateTableRule(uint16_t ciKind, uint16_t rounds, uint16_t honour, uint16_t gangBase,
                            uint16_t ciBase, uint16_t selfDraw);
    WeChatBQT_CreateRule getCreateTableRule() const { return rule_; }
    void setJoinGameTableId(uint32_t id) { joinTableId_ = id; }
    uint32_t getJoinGameTableId() const { return joinTableId_; }
    void setCurrentRoomNumber(int32_t n) { currentRoomNumber_ = n; }
    int32_t getCurrentRoomNumber() const { return currentRoomNumber_; }

    // --- Servers of kind 106 (each retained while listed) ---
    void setServerList(const std::vector<GameServerInfo*>& servers);
    void clearServerList();
    const std::vector<GameServerInfo*>& getServerList() const { return servers_; }
    // Drops one server from the list (the reconnect's room-list update).
    void removeServer(GameServerInfo* s);
    GameServerInfo* findServer(uint16_t serverId) const;
    // Picks a server of the current game kind at random and opens the scene loader with
    // `mode`; "找不到房间！" when there is none.
    void searchRoom(int mode);
    // Opens the scene loader for this server with `mode` (the rejoin after the background).
    void openRoom(GameServerInfo* server, int mode);
    // The plaza found the player still seated in a room: rejoin it with `mode`. While a screen
    // holds rejoins back (the first login, which opens the lobby first so that the table pops
    // back to it), the rejoin waits until takePendingRejoin(); otherwise it searches now.
    void rejoinRoom(int mode);
    void setHoldRejoin(bool hold) { holdRejoin_ = hold; }
    bool isHoldingRejoin() const { return holdRejoin_; }
    // The mode of a held rejoin, once (0: none).
    int takePendingRejoin();
    // The table side installs how a loader is opened for a chosen server.
    void setSceneLoaderOpener(std::function<void(GameServerInfo*, int)> opener) {
        opener_ = std::move(opener);
    }

    // --- Share texts ---
    void setWeChatShareInfo(const std::string& title, const std::string& desc, const std::string& image,
                            const std::string& link);
    void setWeChatShareInfoTwo(const std::string& title, const std::string& desc, const std::string& image,
                               const std::string& link);
    void setAwardShareInfo(const std::string& title, const std::string& desc, const std::string& image,
                           const std::string& link);
    const WeChatBQT_ShareSet& shareSetOne() const { return share1_; }
    const WeChatBQT_ShareSet& shareSetTwo() const { return share2_; }
    const WeChatBQT_ShareSet& awardShareSet() const { return award_; }
    void responseWeChatShareInfo(eng::Ref* object);
    void responseWeChatShareInfoTwo(eng::Ref* object);
    void resPonseBindShareInfo(eng::Ref* object);
    void responseFailed(eng::Ref* object);
    void showSysPromptLayer(int code);
    void showSysPromptLayer(const std::string& text);
    void onWeChatShareFailed(int code);

    int32_t returnReason = 0;  // 0 none, 10 the server closed the room, 11 background while waiting
    bool voicePermission = false;
    bool secondServerSwitch = true;
    bool screenshotShare = false;
    int64_t countdownDeadline = 0;  // seconds since the epoch; 0 = none

  private:
    WeChatBQT_GameControl() = default;
    ~WeChatBQT_GameControl() override;
    void alert(const std::string& text);

    bool initialised_ = false;
    WeChatBQT_CreateRule rule_;
    uint32_t joinTableId_ = 0xFFFF;
    int32_t currentRoomNumber_ = 0;
    std::vector<GameServerInfo*> servers_;
    WeChatBQT_ShareSet share1_, share2_, award_;
    _SHARE_TYPE shareType_ = SHARE_TYPE_WECHAT;
    std::function<void(GameServerInfo*, int)> opener_;
    bool holdRejoin_ = false;
    int pendingRejoin_ = 0;
};
