#pragma once
// The table controller: the layer at the root of the table scene, from the moment the local player
// sits down until the scene is left. It receives the room server's table messages (as the
// BQT_TableMessageRoutes of the dispatcher), keeps the hand's and the room's state, hands all tile
// work to the tile layer, drives the desk layout (seats, room data, turn pointer, wall counter,
// dice, ci tile, animations, settings list, invitations) and decides what drops, silence, the back
// key and the exit buttons do. At most one exists; GetInstance names it.
//
// Chat and voice messages (the chat panel, the seat bubbles, push-to-talk and the playback of the
// others' messages) are the Table* helpers the controller owns. Screens that live elsewhere (round
// result, dissolve vote, colour chooser) are reached through BQT_TableHooks. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/ui/Layer.h"
#include "room/BQT_TableMessageRoutes.h"
#include "room/records/BQT_GameRecords.h"
#include "room/records/WeChatBQT_RoomRecords.h"
#include "table/BQT_NetwrokProcessCenterDesk.h"
#include "table/BQT_TableColorTarget.h"
#include "tiles/BQT_TileLayerHost.h"
#include "voice/YVListern.h"

namespace eng {
class EventListener;
class Scene;
}  // namespace eng
class BQT_RoomClientRequest;
class BQT_TableRequests;
class BQT_TableTiles;
class BQT_TableViewLayer;
class GameServerInfo;
class GlobalUserData;
class BQT_GameMessage;
class TableChatBubbles;
class TableChatPanel;
class TablePushToTalk;
class TableVoiceMessages;

// A player as the table saw him at the last game start or restore.
struct BQT_TablePlayerRecord {
    bool present = false;
    bool ready = false;
    int32_t avatarIndex = 0;
    uint32_t userId = 0;
    uint32_t gameId = 0;
    uint16_t chair = 0;
    uint8_t gender = 0;
    std::string nickname;  // UTF-8
    room::wire::UserScoreRecord score;
};

class BQT_NetwrokProcessCenter : public eng::Layer,
                                 public BQT_TableMessageRoutes,
                                 public BQT_TileLayerHost,
                                 public BQT_TableColorTarget,
                                 public YVSDK::YVLoginListern,
                                 public YVSDK::YVRecordVoiceListern,
                                 public YVSDK::YVStopRecordListern,
                                 public YVSDK::YVUpLoadFileListern,
                                 public YVSDK::YVDownloadVoiceListern,
                                 public YVSDK::YVFinishPlayListern,
                                 public YVSDK::YVReConnectListern,
                                 public YVSDK::YVFlowListern,
                                 public YVSDK::YVFinishSpeechListern,
                                 public YVSDK::YVDownLoadFileListern {
  public:
    static constexpr int kSeats = 4;
    static constexpr float kSilenceSeconds = 30.0f;
    static constexpr float kWatchdogReconnectDelay = 1.0f;
    static constexpr float kAlertDelay = 0.1f;
    static constexpr float kRoundResultDelay = 1.5f;
    static constexpr float kDiceDelay = 1.0f;
    static constexpr float kBackKeyDelay = 1.0f;
    static constexpr float kRestorePromptDelay = 0.01f;
    static constexpr float kShareToastDelay = 0.2f;
    static constexpr float kIpPanelSeconds = 3.0f;
    static constexpr int kStartVibrateMs = 400;
    static constexpr int kRoomTimePromptSeconds = 300;
    static constexpr int kMaxTiles = 136;

    static constexpr const char* kDeskName = "PRAX_NetWorkLayer";
    static constexpr const char* kRoundResultName = "WeChatBQT_GAME_END_LAYER_TAG";
    static constexpr const char* kVoteName = "WeChat_JieSanLayer";
    static constexpr int kVoteZOrder = 900;
    static constexpr const char* kColorChooserName = "ChangePiLayer";
    static constexpr int kColorChooserZOrder = 18;
    static constexpr int kLeftoverLayerTag = 8901;

    // --- Texts shown by the table ---
    static constexpr const char* kTextDropped = "网络连接中断！";
    static constexpr const char* kTextConnectFailed = "连接服务器失败！请检查网络后重新连接";
    static constexpr const char* kTextNoLeaveInGame = "游戏中不可退出";
    static constexpr const char* kTextServerGone = "服务器断开连接，请重新进入。";
    static constexpr const char* kTextOwnerDissolveFirst = "请先解散房间后再退出";
    static constexpr const char* kTextUseSettings = "请点击左上角设置按钮退出";
    static constexpr const char* kTextOwnerDissolve = "牌局还未开始，房主解散房间，房卡退还。";
    static constexpr const char* kTextLeaveRoom = "是否确定退出游戏房间？";
    static constexpr const char* kTextHandOver = "本局已经结束，请退出房间后重新进入";
    static constexpr const char* kTextGameBegun = "游戏已经开始，请3秒后尝试解散游戏。";
    static constexpr const char* kTextRoomDissolved = "房间已经解散";
    static constexpr const char* kTextInstallWeChat = "请先安装微信";
    static constexpr const char* kTextShareFailed = "分享失败，请稍后再试";

    // --- Events ---
    static constexpr const char* kEventDissolve = "EVENT_WECHAT_DISSOLVE_GAME_ROOM";
    static constexpr const char* kEventQuitNotStarted = "EVENT_WECHAT_QuitGameNotStart";

    // --- Building and finding the table ---
    // A new scene holding a new controller that sends through the room request.
    static eng::Scene* processWithClientRequest(BQT_RoomClientRequest* request, GameServerInfo* server,
                                                BQT_TableViewLayer* tableView);
    // The same with any request sender (tests, tools).
    static eng::Scene* processWithRequests(std::unique_ptr<BQT_TableRequests> requests,
                                           GameServerInfo* server, BQT_TableViewLayer* tableView);
    // The table on screen, or null.
    static BQT_NetwrokProcessCenter* GetInstance();

    ~BQT_NetwrokProcessCenter() override;
    bool initWithClientRequest(std::unique_ptr<BQT_TableRequests> requests, GameServerInfo* server,
                               BQT_TableViewLayer* tableView);
    void onEnter() override;
    // The silence watchdog and its delayed reconnect.
    void update(float dt) override;

    // --- Room-server messages (BQT_TableMessageRoutes) ---
    void gameSceneOfStatusFree(eng::EventCustom* event) override;
    void gamePlayUnderUserOffLine(eng::EventCustom* event) override;
    void WeChatGameEndScene(const eng::RefPtr<WeChatBQT_GameStatusEnd>& record) override;
    void gameStartEvent(eng::EventCustom* event) override;
    void outCardEvent(eng::EventCustom* event) override;
    void sendCardEvent(eng::EventCustom* event) override;
    void operateNofifyEvent(eng::EventCustom* event) override;
    void operateResultEvent(eng::EventCustom* event) override;
    void gameEndEvent(eng::EventCustom* event) override;
    void WeChatGameTagUserInfo(const eng::RefPtr<WeChatBQT_GameTableUserInfo>& record) override;
    void WeChatGameTimeUpdate() override;
    void WeChatOnUserReqDismiss(const eng::RefPtr<WeChatBQT_DismissGameInfo>& record) override;
    void WeChatGameUpDataUserRoomCard(const eng::RefPtr<WeChatBQT_GameUserProps>& record) override;
    void displayUserReady(int chair, bool ready) override;
    void displayUserOffline(bool offline, int chair) override;
    void displayBaoCiStart() override;
    void setGameBegun(bool begun) override { gameBegun_ = begun; }
    void onUserVoiceChat(uint16_t chair, const std::string& address) override;
    WeChatBQT_GameTableUserInfo* getTableUserInfo() override { return tableRecord_.get(); }
    bool hasPlayerRecord(uint16_t chair) const override;
    void setPlayerIdentity(uint16_t chair, uint32_t userId, uint32_t gameId,
                           const std::string& nickname) override;
    void serverReConnectSuccese() override { reconnectTried_ = false; }

    // --- Event listeners ---
    void currentUserTatus(eng::EventCustom* event);     // "EVENT_CURRENT_USER_STATUS"
    void currentUserTatus2(eng::EventCustom* event);    // "EVENT_CURRENT_USER_STATUS2"
    void userChatMessage(eng::EventCustom* event);      // "EVENT_USER_CHAT"
    void tabaleSystemMessage(eng::EventCustom* event);  // "EVENT_TABLE_SYSTEM_MESSAGE"
    void serverDroped(eng::EventCustom* event);         // "EVENT_SERVER_DROPPED2"
    void SocketConnectError(eng::EventCustom* event);   // "EVENT_SERVER_CONNECT_ERROR2"
    void WeChatGameTableSystemMessage(BQT_GameMessage* message);

    // --- Seats (BQT_TileLayerHost) ---
    // View position 1..4 of a chair; -1 for a chair that is no seat.
    int convertUserChirdId(uint16_t chair) override;
    static int viewPositionOf(int chair, int ownChair);
    bool isInPlay() const override { return inPlay_; }
    int getGenderWithChildId(int direction) const override;

    // --- Desk displays ---
    // The centre (pointer and wall counter) shown or hidden; the pointer only at a seat's chair, so
    // (-1, true) hides the pointer and keeps the counter.
    void displayWhoOuts(int chair, bool show) override;
    void displayLeastCard(int n, bool absolute) override;
    void displayUserZhuang(bool show, int chair);
    void displayStartCiPai(bool faceDown, uint8_t tile) override;
    void displaySiceAnima(int dieA, int dieB);
    void displayGameStart();
    // Kind 1 peng, 2 gang, 3 win, 4 ci, 5 drawn hand; any other kind hides the animation.
    void displayAnima(int kind, uint16_t chair) override;
    void displayQuyuBtn(bool show) override;
    void displayAudioBtn(bool show);
    void displayUserWaiting(bool show);
    // The flag is the room view's and changes nothing.
    void displayUserInfo(bool flag = false);
    void displayReadyDatas();
    void displayGameDatas();
    void displaySameIpData();
    void displaySelfIp(bool show);
    void displayUserIp(bool show);

    // --- Leaving ---
    void backGame();
    void WeChatBackGame();
    void WeChatGameLeaveGame();
    void ReplaceToLobby();
    void userStatusResetToSit();
    void OnEnterForegroundGameEnd();
    void onBackKey();

    // --- Called by other screens ---
    void WeChatRequestSingleBureauReady();
    void WeChatOnUserComfirm(bool agree);
    void ChangeTableCardCorlor(int desk, int card) override;
    void changeCiColor(int card) override;
    int getCardColorIndex() const { return cardColor_; }
    int getDeskColorIndex() const { return deskColor_; }
    BQT_TableViewLayer* getUserDataArray() const { return tableView_; }

    // --- Invitation and sharing ---
    void inviteFriendsCallback(int shareType);
    std::string inviteDescription() const;
    std::string inviteTitle() const;
    void onShareFailed(int code);

    // --- Avatars ---
    void requestAvatar(uint32_t userId);
    void onAvatarDownloaded();

    // --- Widget handlers ---
    // Desk buttons, settings list entries and the desk toast's button, told apart by name.
    void onClickButtonCallback(eng::Ref* sender);
    void onClickPanalCallback(eng::Ref* sender);
    void alertEvent(eng::Ref* sender);
    // A tap on the desk's background closes the settings list.
    void touchPanelEvent();
    // A head pressed (true) or let go (false) at a view position.
    void clickheadEvent(int position, bool pressed);

    // --- Chat and voice messages ---
    // A free text at the sender's seat.
    void displayUserChat(uint16_t chair, const std::string& text);
    // Quick phrase code (201..209) at the sender's seat, spoken in his language and gender.
    void displayUserSayQuyu(uint16_t chair, uint8_t code);
    // Another player's voice message began (true) or ended: his horn, and the sounds ducked.
    void displayUserSpeaking(int chair, bool speaking);
    // Builds the push-to-talk overlay (private rooms, once the desk is loaded).
    void initAudio();
    TableChatPanel* getChatPanel() const { return chatPanel_.get(); }
    TablePushToTalk* getPushToTalk() const { return pushToTalk_.get(); }
    TableVoiceMessages* getVoiceMessages() const { return voiceMessages_.get(); }
    bool isVoiceEnabled() const { return voiceEnabled_; }

    // --- Voice kit reports ---
    void onLoginListern(YVSDK::LoginResponse* response) override;
    void onRecordVoiceListern(YVSDK::RecordVoiceNotify* r) override;
    void onStopRecordListern(YVSDK::RecordStopNotify* r) override;
    void onUpLoadFileListern(YVSDK::UpLoadFileRespond* r) override;
    void onDownloadVoiceListern(YVSDK::DownloadVoiceRespond* r) override;
    void onFinishPlayListern(YVSDK::StartPlayVoiceRespond* r) override;
    void onReConnectListern(YVSDK::ReconnectionNotify* r) override;
    void onFlowListern(YVSDK::YunvaflowRespond* r) override;
    void onFinishSpeechListern(YVSDK::SpeechStopRespond*) override {}
    void onDownLoadFileListern(YVSDK::DownLoadFileRespond*) override {}

    // --- State, for the room view, the result screens and tests ---
    int getOwnChair() const { return ownChair_; }
    bool isHandEnded() const { return handEnded_; }
    bool isMatchStarted() const { return matchStarted_; }
    bool isMatchOver() const { return matchOver_; }
    bool isGameBegun() const { return gameBegun_; }
    bool isReconnectTried() const { return reconnectTried_; }
    bool isReconnectPending() const { return reconnectPending_; }
    int getTilesLeft() const { return tilesLeft_; }
    bool isCiFaceDown() const { return ciFaceDown_; }
    uint8_t getCiTile() const { return ciTile_; }
    uint32_t getBaseValue() const { return baseValue_; }
    const BQT_TablePlayerRecord& getPlayerRecord(uint16_t chair) const;
    // Nicknames of the match by chair, filled as players are first dealt in.
    const std::array<std::string, kSeats>& getPlayerNames() const { return playerNames_; }
    BQT_GameEndInfo* getGameEndInfo() const { return endRecord_.get(); }
    BQT_DeskNodes& desk() { return desk_; }
    eng::Node* getDeskRoot() const { return desk_.root; }
    // Paths of desk nodes the layout did not provide (empty for a complete layout).
    const std::vector<std::string>& getMissingDeskNodes() const { return missingNodes_; }
    BQT_TableTiles* getTiles() const { return tiles_.get(); }

  private:
    BQT_NetwrokProcessCenter();

    // Building.
    void loadDeskView();
    void bindDeskWidgets();
    void registerListeners();
    void removeListeners();
    void addKeyboardListener();
    void loginVoice();
    void buildChat();
    void bindChatWidgets();

    // The hand.
    void playGameEndSound(const BQT_GameEndInfo* end);
    void showGameEnd();
    void rebuildPlayerRecords(bool emptyChairsToo);
    void fillPlayerNames();
    // Runs `work` as the next action of the controller, after any tile work queued before it.
    void queueTileWork(std::function<void()> work);
    void runLater(float seconds, std::function<void()> work);

    // The room.
    bool isPrivateRoom() const;
    bool isOwner() const;
    void showAlert(const std::string& text, const std::string& action);
    void showQuestion(const std::string& text, const std::string& eventName);
    void showDeskToast(const std::string& text);
    void hideDeskToast();
    void openSettingsList();
    void refreshSettingsPictures();
    void openColorChooser();
    void onDissolveButton();
    void onLeaveEntry();
    int ownGender() const;
    int genderOfChair(int chair) const;

    std::unique_ptr<BQT_TableRequests> requests_;
    BQT_TableViewLayer* tableView_ = nullptr;  // not owned
    GameServerInfo* server_ = nullptr;         // not owned
    std::unique_ptr<BQT_TableTiles> tiles_;
    BQT_DeskNodes desk_;
    std::vector<std::string> missingNodes_;

    int ownChair_ = 0;
    bool inPlay_ = false;
    bool handEnded_ = false;
    bool reconnectTried_ = false;
    bool reconnectPending_ = false;
    float reconnectWait_ = 0;
    bool gameBegun_ = false;
    bool matchStarted_ = false;
    bool matchOver_ = false;
    bool leavingToLobby_ = false;
    uint32_t baseValue_ = 0;
    int tilesLeft_ = 0;
    bool ciFaceDown_ = true;
    uint8_t ciTile_ = 0;
    std::array<BQT_TablePlayerRecord, kSeats> players_{};
    std::array<std::string, kSeats> playerNames_{};
    eng::RefPtr<WeChatBQT_GameTableUserInfo> tableRecord_;
    eng::RefPtr<BQT_GameEndInfo> endRecord_;
    int deskColor_ = 0;
    int cardColor_ = 0;
    bool voiceEnabled_ = false;
    std::unique_ptr<TableChatBubbles> bubbles_;
    std::unique_ptr<TableChatPanel> chatPanel_;
    std::unique_ptr<TablePushToTalk> pushToTalk_;
    std::unique_ptr<TableVoiceMessages> voiceMessages_;
    eng::Vec2 zTextPosition_, cTextPosition_;

    std::vector<eng::EventListener*> listeners_;  // retained
};
