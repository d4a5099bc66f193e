#pragma once
// The message dialog of the account screens: one text and one confirm button over whatever
// scene runs. One instance for the process; every initText moves it onto the running scene
// (named "AlertLayer") and replaces the message it showed before, without animation.

#include <string>

#include "engine/ui/Layer.h"

namespace eng::ui {
class Text;
class Widget;
}  // namespace eng::ui

class LB_AlertLayer : public eng::Layer {
  public:
    static constexpr const char* kName = "AlertLayer";
    static constexpr const char* kLayout = "LB_AlertLayer.csb";
    static constexpr const char* kRootName = "LB_AlertLayerView";
    static constexpr const char* kPopSceneEvent = "EVENT_POP_SCENE";
    static constexpr int kZOrder = 1000;
    static constexpr float kFadeSeconds = 0.25f;
    // Timeline ranges of the layout.
    static constexpr int kOpenFirst = 1, kOpenLast = 7, kCloseFirst = 8, kCloseLast = 14;

    static LB_AlertLayer* getInstance();
    static void destroyInstance();

    // Shows `text`; with `popScene` the close posts "EVENT_POP_SCENE" instead of removing.
    void initText(const std::string& text, bool popScene);
    void initTextByCreateLayer(const std::string& text);
    // Takes the dialog off the running scene now; false when it was not there.
    bool removeAlertLayer();
    // The close animation's end: removal, or the pop-scene notification.
    void removeThisLayer();

    bool getIsPopSceneFlag() const { return popScene_; }
    void setIsPopSceneFlag(bool on) { popScene_ = on; }
    const std::string& getText() const { return text_; }
    // On the running scene and not closing.
    bool isShowing() const;

    bool init() override;

  private:
    LB_AlertLayer() = default;
    void close();

    eng::Node* root_ = nullptr;
    eng::Node* imageBg_ = nullptr;
    eng::ui::Widget* tipsPanel_ = nullptr;
    eng::ui::Widget* sure_ = nullptr;
    eng::ui::Text* tipsText_ = nullptr;
    std::string text_;
    bool popScene_ = false;
    bool closing_ = false;
};
