#pragma once
// The base of the small screens that are made afresh each time they open (settings, rules,
// colours, sharing): one layout on a full-window layer, entered on the first enter and
// taken off its parent at the last frame of the leave range.

#include <string>

#include "engine/ui/Layer.h"
#include "app/ui/DialogKit.h"

class WeChatBQT_DialogScreen : public eng::Layer {
  public:
    // Plays the leave range once and removes the screen at its last frame.
    void playExit();
    bool isLeaving() const { return leaving_; }
    eng::Node* getLayoutRoot() const { return root_; }

    void onEnter() override;

  protected:
    WeChatBQT_DialogScreen() = default;
    // False when the layout does not load.
    bool initWithLayout(const std::string& file, const std::string& name,
                        int enterFirst = dialog::kEnterFirst);
    template <class T>
    T* bind(const std::string& name) const {
        return dialog::find<T>(root_, name);
    }

  private:
    std::string file_;
    eng::Node* root_ = nullptr;
    int enterFirst_ = dialog::kEnterFirst;
    bool entered_ = false;
    bool leaving_ = false;
};
