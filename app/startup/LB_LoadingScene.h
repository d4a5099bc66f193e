#pragma once
// The first screen: the loading picture, then, 1.5 seconds after it entered the stage, the
// scene the first-login screen provides (a placeholder until that screen exists).

#include <functional>

#include "engine/Node.h"
#include "engine/Scene.h"

class LB_LoadingScene : public eng::Node {
  public:
    static constexpr float kHandOverSeconds = 1.5f;
    static constexpr const char* kLayout = "BQTF_LoadingScene.csb";
    static constexpr const char* kBackground = "BackGround";
    static constexpr const char* kPicture = "BQTF_BigImage/BQTF_LoginBg1.png";

    ENG_CREATE_FUNC(LB_LoadingScene)
    bool init() override;
    void onEnter() override;

    // A scene holding a loading layer.
    static eng::Scene* createScene();

    // Makes the scene that follows; the first-login screen installs its own.
    using SceneFactory = std::function<eng::Scene*()>;
    static void setNextSceneFactory(SceneFactory factory);
    static eng::Scene* createNextScene();

  private:
    bool handedOver_ = false;
};

// Stands where the first-login screen will be.
class FirstLoginPlaceholder : public eng::Node {
  public:
    static constexpr const char* kName = "FirstLoginPlaceholder";
    ENG_CREATE_FUNC(FirstLoginPlaceholder)
    bool init() override;
};
