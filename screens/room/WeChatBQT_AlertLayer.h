#pragma once
// The application-wide alert: a message with one confirm button, or a question with
// confirm and cancel. One instance for the whole run; every show moves it onto the running
// scene (z-order 100, tag 999, name "BQT_AlertLayer") and replaces what it showed before.

#include <functional>
#include <string>

#include "engine/ui/Layer.h"

namespace eng {
class Scene;
namespace ui {
class Text;
class Widget;
}  // namespace ui
}  // namespace eng

class WeChatBQT_AlertLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "BQT_AlertLayer";
    static constexpr int kTag = 999;
    static constexpr int kZOrder = 100;
    static constexpr const char* kLayout = "ORBA_AlertLayer.csb";
    static constexpr float kPopDelay = 0.2f;
    static constexpr size_t kMaxEventName = 63;

    static WeChatBQT_AlertLayer* getInstance();
    static void destroyInstance();
    // Closes a two-button alert if one is showing (the game began meanwhile).
    static void TwocancelBtnCallBack();

    // The scene the "WeChatBQT_Event_GMFK" action switches to: the table side installs a
    // maker of the scene loader for the given mode.
    using SceneLoaderFactory = std::function<eng::Scene*(int mode)>;
    static void setSceneLoaderFactory(SceneLoaderFactory factory);

    // A message with "SureButton1". `action` says what the confirm does ("null" or empty:
    // close); with `tapOutside` the background acts like the button. `spare` is kept only.
    void initTextByOneBtn(const std::string& text, const std::string& action, bool tapOutside, bool spare);
    // A question: confirm raises the custom event `eventName` (if any) and closes, cancel
    // and the background close. `code` is the caller's (callers pass -1).
    void initTextByTwoBtn(const std::string& text, const std::string& eventName, int code);
    // Plays the exit and takes the dialog off the scene at its last frame.
    void removeAlertLayer();
    // Takes the dialog off the scene now.
    void removeChildLayer();

    // --- State, for the headless runner and tests ---
    // On a scene and not closing.
    bool isShowing() const;
    bool isClosing() const { return closing_; }
    const std::string& getText() const { return text_; }
    const std::string& getAction() const { return action_; }
    const std::string& getEventName() const { return eventName_; }
    bool isTwoButton() const { return twoButton_; }
    bool isTapOutside() const { return tapOutside_; }
    bool getSpare() const { return spare_; }
    int getCode() const { return code_; }

    // The same as a finger on "SureButton1"/"SureButton2", "CancelButton" and "TouchPanel".
    void pressConfirm();
    void pressCancel();
    void tapBackground();

    bool init() override;

  private:
    WeChatBQT_AlertLayer() = default;
    ~WeChatBQT_AlertLayer() override;

    // Steps shared by both kinds: off the old scene, onto the running one, enter.
    bool present();
    void showButtons(bool two);
    void confirmOne();
    void confirmTwo();
    void cancel();
    void background();
    void popLater();

    eng::Node* root_ = nullptr;
    eng::Node* animaPanel_ = nullptr;
    eng::Node* exitPanel_ = nullptr;
    eng::ui::Widget* touchPanel_ = nullptr;
    eng::ui::Text* tipsText_ = nullptr;
    eng::ui::Widget* sure1_ = nullptr;
    eng::ui::Widget* sure2_ = nullptr;
    eng::ui::Widget* cancel_ = nullptr;

    std::string text_;
    std::string action_ = "null";
    std::string eventName_;
    int code_ = -1;
    bool twoButton_ = false;
    bool tapOutside_ = false;
    bool spare_ = false;
    bool closing_ = false;
};
