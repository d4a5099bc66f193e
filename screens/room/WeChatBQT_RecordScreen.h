#pragma once
// The base of the record and reward screens (history, round list, playback-code entry, invitation
// rewards): a full-window layer that takes every touch reaching it, subscribes its notifications
// while it is in the scene, and shows the application's loading indicator while a request runs.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/ui/Layer.h"

namespace eng {
class EventListenerTouchOneByOne;
}

class WeChatBQT_RecordScreen : public eng::Layer {
  public:
    static constexpr int kLoadingZOrder = 100;

    ~WeChatBQT_RecordScreen() override;
    void onEnter() override;
    void onExit() override;

    void showLoading();
    void removeLoading();
    bool isLoading() const;

  protected:
    WeChatBQT_RecordScreen() = default;
    bool init() override;
    // Subscribed on every enter, dropped on every exit.
    void observe(const std::string& name, std::function<void(eng::Ref*)> handler);
    // The one-button alert with nothing more to do.
    static void alert(const std::string& text);

  private:
    eng::EventListenerTouchOneByOne* listener_ = nullptr;
    std::vector<std::pair<std::string, std::function<void(eng::Ref*)>>> observed_;
};
