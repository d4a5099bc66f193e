#pragma once
// A clipped view over a larger inner container that follows drags. Children added to the
// scroll view go into the inner container. Dragging past an edge is allowed (damped) only
// with bounce enabled, and springs back on release; there is no fling inertia. Drags that
// start on a child widget are taken over once they move 10 units along a scrolling axis:
// the child then gets CANCELED.
//
// Inner container positions: (0, 0) shows its bottom-left corner; "top" is the position
// where the inner container's top edge meets the view's top edge.

#include <functional>

#include "engine/ui/Layout.h"

namespace eng::ui {

class ScrollView : public Layout {
  public:
    enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };
    enum class EventType {
        SCROLL_TO_TOP,
        SCROLL_TO_BOTTOM,
        SCROLL_TO_LEFT,
        SCROLL_TO_RIGHT,
        SCROLLING,
        BOUNCE_TOP,
        BOUNCE_BOTTOM,
        BOUNCE_LEFT,
        BOUNCE_RIGHT,
        AUTOSCROLL_ENDED
    };
    using ccScrollViewCallback = std::function<void(Ref*, EventType)>;
    static constexpr float kDragThreshold = 10;

    ENG_CREATE_FUNC(ScrollView)
    bool init() override;

    virtual void setDirection(Direction d);
    Direction getDirection() const { return direction_; }
    Layout* getInnerContainer() const { return inner_; }
    // Never smaller than the view.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    void setInnerContainerPosition(const Vec2& p);
    const Vec2& getInnerContainerPosition() const;
    void setBounceEnabled(bool on) { bounce_ = on; }
    bool isBounceEnabled() const { return bounce_; }
    // Accepted for layouts; drags never fling.
    void setInertiaScrollEnabled(bool on) { inertia_ = on; }
    void setScrollBarEnabled(bool) {}
    void addEventListener(ccScrollViewCallback cb) { scrollCallback_ = std::move(cb); }

    // Animated on the virtual clock; `attenuated` eases out.
    void scrollToTop(float time, bool attenuated);
    void scrollToBottom(float time, bool attenuated);
    void scrollToLeft(float time, bool attenuated);
    void scrollToRight(float time, bool attenuated);
    // 0 is the top (left), 100 the bottom (right).
    void scrollToPercentVertical(float percent, float time, bool attenuated);
    void scrollToPercentHorizontal(float percent, float time, bool attenuated);
    void jumpToTop();
    void jumpToBottom();
    void jumpToLeft();
    void jumpToRight();
    void jumpToPercentVertical(float percent);
    void jumpToPercentHorizontal(float percent);
    bool isAutoScrolling() const { return autoScrolling_; }
    bool isDragging() const { return dragging_; }

    // --- Children live in the inner container ---
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;

    void setContentSize(const Size& s) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

  protected:
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void handlePress(const Vec2& p);
    // True once the drag is past the threshold (and moving the container).
    bool handleMove(const Vec2& p);
    void handleRelease(const Vec2& p);
    // After a drag ended: spring back inside the bounds.
    virtual void onDragReleased();
    void startAutoScroll(const Vec2& target, float time, bool attenuated);
    void stopAutoScroll();
    Vec2 minPosition() const;
    Vec2 clampPosition(const Vec2& p) const;
    void moveInnerTo(const Vec2& p);
    void fireScroll(EventType t);
    bool allowsX() const { return direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH; }
    bool allowsY() const { return direction_ == Direction::VERTICAL || direction_ == Direction::BOTH; }

    Widget* createCloneInstance() const override { return ScrollView::create(); }
    void copySpecialProperties(const Widget* model) override;
    void copyClonedWidgetChildren(const Widget* model) override;

    Layout* inner_ = nullptr;
    Direction direction_ = Direction::VERTICAL;
    bool bounce_ = false;
    bool inertia_ = true;
    bool dragging_ = false;
    bool pressed_ = false;
    Vec2 pressPos_, lastPos_;
    bool autoScrolling_ = false;
    Vec2 autoFrom_, autoTo_;
    float autoTime_ = 0, autoElapsed_ = 0;
    bool autoEase_ = false;
    ccScrollViewCallback scrollCallback_;
};

}  // namespace eng::ui
