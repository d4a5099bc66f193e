#pragma once
// The private-room lobby: who the player is and how many room cards he holds, a scrolling
// notice, and the buttons to every private-room screen (create, join, history, rules, share,
// settings, invitations, the shop). It turns a pending deep link into a join, rejoins a room
// the app left for the background (or the plaza sent the player back to), and is where the
// table pops back to. The layer is named "WeChatBQT_LobbyScene" (the deep link finds it).

#include <functional>
#include <string>
#include <vector>

#include "app/startup/MWCallBack.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/ui/Layer.h"

class GameServerInfo;
namespace eng::ui {
class Widget;
}

class WeChatBQT_LobbyScene : public eng::Layer, public MWLobbyTarget {
  public:
    static constexpr const char* kName = "WeChatBQT_LobbyScene";
    static constexpr const char* kLayout = "ORBA_LobbyScene.csb";
    static constexpr const char* kRootName = "LobbyLayer";
    static constexpr const char* kNoticeBackground = "BQT_GongGaoBg.png";
    static constexpr const char* kClippingName = "ClippingNode";
    static constexpr const char* kReloginEvent = "WeChatBQT_Event_Relogin";
    static constexpr const char* kReloginText = "确认重新登录吗？";
    static constexpr const char* kRoomNotOpenText = "房间暂未开启，请稍后再试!";
    static constexpr const char* kFirstAnimaKey = "LOBBY_ANIMA_FIRST_PLAY";
    static constexpr const char* kHidePayKey = "LOBBY_IS_HIDE_Pay";
    static constexpr float kNoticeSpeed = 70.0f;  // points per second
    static constexpr float kFirstAnimaDelay = 0.3f;
    static constexpr float kRulePreloadDelay = 0.5f;
    static constexpr float kPeopleTapPause = 3.1f;
    static constexpr size_t kNameCharacters = 7;
    // The screens the lobby opens, in the order the back key closes them.
    static const std::vector<std::string>& childScreens();

    ENG_CREATE_FUNC(WeChatBQT_LobbyScene)
    static eng::Scene* createScene();
    ~WeChatBQT_LobbyScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Replaces the game control's server list.
    void setServerList(const std::vector<GameServerInfo*>& servers);
    // The scene-change sound the first login plays when it opens the lobby.
    void playChangeScenceEffect();
    // A pending deep-link room number becomes a join.
    void JoinGameTable() override;

    // The first-login screen's scene, which the relogin goes back to (the account screens
    // install it).
    using SceneMaker = std::function<eng::Scene*()>;
    static void setFirstLoginMaker(SceneMaker maker);

    // --- Pieces, public for the runner and the tests ---
    void showUserInfo();
    void displayAnimaPOS(bool visible);
    void buildNotice();
    void askRelogin();
    void relogin();
    void onButton(const std::string& name);
    // The notice text: 89 spaces, then the lawful-play notice.
    static std::string noticeText();
    eng::Node* getLayoutRoot() const { return root_; }
    bool isEntranceDone() const { return entranceDone_; }
    int timesEntered() const { return entered_; }

  private:
    void playEntrance();
    void entranceEnded();
    void openChild(const std::string& name, eng::Node* screen, int z);
    void buyRoomCards();
    void tapPeople();
    void onKeyReleased(eng::KeyCode key);
    void addKeyboard();
    void removeKeyboard();
    void subscribe();
    void unsubscribe();
    void showAvatar();
    void onBindMode(eng::Ref* answer);
    void onShareFailed(eng::Ref* code);
    void rebuildServerList();
    void rejoinLastRoom();

    eng::Node* root_ = nullptr;
    eng::ui::Widget* awardBtn_ = nullptr;
    eng::EventListenerKeyboard* keys_ = nullptr;
    bool keysRemoved_ = true;
    bool peopleTapOn_ = true;
    bool bindModeReceived_ = false;
    bool firstEnter_ = false;
    bool payMode_ = false;
    bool entranceDone_ = false;
    int entered_ = 0;
    std::string notice_;
    std::vector<eng::EventListenerCustom*> customListeners_;
};
