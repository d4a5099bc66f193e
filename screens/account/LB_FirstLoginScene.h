#pragma once
// The first interactive screen: the user agreement, WeChat sign-in (and, against the
// development plaza, guest sign-in), the login notice and the app-update check. Once the plaza
// has delivered the server list it replaces itself with the private-room lobby.
//
// WeChat, end to end: a stored login secret goes straight to the plaza (login type 6);
// otherwise the host asks WeChat (AppActivity.LoginWX), the code comes back through
// WXLoginSuc, the web service turns it into a user id and secret (stored), and the plaza logs
// on with them. A secret the plaza refuses starts a new authorisation.
//
// The layer is named "LB_FirstLoginScene" (the deep link looks for it in the running scene).

#include <string>

#include "app/startup/MWCallBack.h"
#include "engine/Event.h"
#include "engine/Scene.h"
#include "engine/ui/Layer.h"

namespace eng::ui {
class Widget;
}
class LB_AgreementLayer;

class LB_FirstLoginScene : public eng::Layer, public MWLoginTarget {
  public:
    static constexpr const char* kName = "LB_FirstLoginScene";
    static constexpr const char* kLayout = "BQTF_LoginScene.csb";
    static constexpr const char* kNoticeName = "NoticeLayer";
    static constexpr int kPrivateRoomKind = 106;
    static constexpr float kDelayedShowSeconds = 1.0f;
    static constexpr float kWaitingBackSeconds = 0.25f;
    static constexpr float kUpdatePollSeconds = 0.2f;
    static constexpr float kReenableSeconds = 2.0f;
    static constexpr float kGuestOffset = 200.0f;
    static constexpr int kMaxUpdateTries = 3;
    // Stored settings of this screen.
    static constexpr const char* kAgreedDisclaimerKey = "IsHaveClickAgreeMianZe";
    static constexpr const char* kSystemUpdateFirstKey = "SystemUpdateFirst";
    static constexpr const char* kFirstOpenKey = "LB_First_Open_App";
    static constexpr const char* kHidePayKey = "LOBBY_IS_HIDE_Pay";
    // Texts.
    static constexpr const char* kMustAgreeText = "您必须先同意用户协议！";
    static constexpr const char* kNoticeErrorText = "获取公告出错";

    ENG_CREATE_FUNC(LB_FirstLoginScene)
    // A new scene holding the screen alone.
    static eng::Scene* createScene();
    ~LB_FirstLoginScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void loadView();
    void displayLoginButton();
    // The deep link performs the WeChat button's action through this.
    void SimulationClick() override;

    // --- Notification handlers ---
    void loginServerSuccess(eng::Ref* user);
    void loginServerError(eng::Ref* message);
    void loginLobbyScene(eng::Ref*);
    void displayNotice(eng::Ref* answer);
    void responseWeChatLogin(eng::Ref* answer);
    void responseWeChatLoginFail(eng::Ref*);
    void hideWeChatLoginBtn(eng::Ref*);
    void requestloginFail(eng::Ref* reason);

    void updateAppFail(const std::string& reason);

    // --- Host side ---
    static void requestUserPhoneInfo();
    // Marks a WeChat sign-in as running and asks the host for an authorisation.
    static void requestWeChatLogin();
    static void requestCheckUpdateApp();
    // WXLoginSuc: the authorisation code arrived (the code itself is never logged).
    static void onWeChatCode(const std::string& code);
    // The update checks asked for in this process (never reset while it runs).
    static int updateTries();
    static void resetUpdateTries();

    bool isSignedIn() const { return signedIn_; }
    eng::Node* getLayoutRoot() const { return root_; }
    LB_AgreementLayer* getAgreementLayer() const { return agreement_; }
    // Whether a WeChat login secret is stored (id non-zero and secret non-empty).
    static bool hasStoredWeChatSecret();

  private:
    void touchEvent(eng::ui::Widget* button, bool weChat);
    void loginAction(bool weChat);
    void startPlazaLogon(bool weChat);
    void delayedShow();
    void waitingBack();
    void updatePoll();
    void onKeyReleased(eng::KeyCode key);
    void reenableButtons();

    eng::Node* root_ = nullptr;
    eng::ui::Widget* weChat_ = nullptr;
    eng::ui::Widget* guest_ = nullptr;
    eng::Node* exitPanel_ = nullptr;
    eng::Node* tick_ = nullptr;
    eng::Node* disclaimer_ = nullptr;
    LB_AgreementLayer* agreement_ = nullptr;  // retained
    eng::EventListenerKeyboard* keys_ = nullptr;
    bool signedIn_ = false;
};
