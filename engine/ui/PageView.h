#pragma once
// Pages side by side (horizontal by default), each as large as the view. A drag moves
// them; on release the view turns one page in the drag's direction when the drag was
// longer than the scroll threshold (a quarter of the page unless set), otherwise it
// settles back. A page turn made by the user reports TURNING once the new current index
// is known; turns made in code report nothing.

#include <functional>
#include <vector>

#include "engine/ui/ListView.h"

namespace eng::ui {

class PageView : public ListView {
  public:
    enum class EventType { TURNING };
    using ccPageViewCallback = std::function<void(Ref*, EventType)>;
    static constexpr float kTurnTime = 0.3f;

    ENG_CREATE_FUNC(PageView)
    bool init() override;

    void addPage(Widget* page) { pushBackCustomItem(page); }
    void insertPage(Widget* page, int index) { insertCustomItem(page, index); }
    void removePage(Widget* page) { removeItem(getIndex(page)); }
    void removePageAtIndex(ssize_t index) { removeItem(index); }
    void removeAllPages() { removeAllItems(); }
    std::vector<Widget*> getPages() const { return getItems(); }
    Widget* getPage(ssize_t index) const { return getItem(index); }

    ssize_t getCurrentPageIndex() const { return current_; }
    // Jumps without animation.
    void setCurrentPageIndex(ssize_t index);
    // Animated over `time` seconds of the virtual clock.
    void scrollToPage(ssize_t index, float time = kTurnTime);
    void scrollToItem(ssize_t index) { scrollToPage(index); }

    void setCustomScrollThreshold(float t) { threshold_ = t; }
    float getCustomScrollThreshold() const { return threshold_; }
    void setUsingCustomScrollThreshold(bool on) { useThreshold_ = on; }
    bool isUsingCustomScrollThreshold() const { return useThreshold_; }
    void setIndicatorEnabled(bool) {}

    using ListView::addEventListener;
    void addEventListener(ccPageViewCallback cb) { pageCallback_ = std::move(cb); }
    void setDirection(Direction d) override;

  protected:
    void doLayout() override;
    void onDragReleased() override;
    Vec2 pagePosition(ssize_t index) const;
    float pageExtent() const;
    Widget* createCloneInstance() const override { return PageView::create(); }
    void copySpecialProperties(const Widget* model) override;

    ssize_t current_ = 0;
    float threshold_ = 0;
    bool useThreshold_ = false;
    ccPageViewCallback pageCallback_;
};

}  // namespace eng::ui
