#pragma once
// The application delegate: the launch (outside kits, window, search paths, stored start-up
// keys, the loading scene, the configuration, the build label, analytics) and the background
// and foreground handling.

#include <string>
#include <vector>

#include "engine/Node.h"

class AppDelegate {
  public:
    struct GLContextAttrs {
        int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8;
    };
    static constexpr const char* kWindowTitle = "Login";
    static constexpr float kWindowWidth = 960, kWindowHeight = 640;
    static constexpr float kDesignWidth = 1280, kDesignHeight = 720;
    // The game type the account manager starts with.
    static constexpr int kAccountGameType = 2;
    static constexpr const char* kBuildLabelName = "BuildLabel";

    AppDelegate() = default;
    // Stops the voice pump and releases the voice kit.
    ~AppDelegate();
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    static GLContextAttrs initGLContextAttrs() { return {}; }
    bool applicationDidFinishLaunching();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();

    // The resource search paths, in the order they are added.
    static const std::vector<std::string>& resourceSearchPaths();
    // "build:<time>\nsever:<plaza>\nweb:<url>\nAndroidUpdateUrl:<update url>".
    static std::string buildLabelText();

    // The launch steps as they ran (for the headless runner and the tests).
    const std::vector<std::string>& launchSteps() const { return steps_; }
    eng::Node* getVoicePump() const { return voicePump_; }

  private:
    void startVoiceKit();
    void initShareSDKConfig();
    void showBuildLabel();
    void startAnalytics();

    eng::Node* voicePump_ = nullptr;
    std::vector<std::string> steps_;
};
