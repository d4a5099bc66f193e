#pragma once
// The base of the UI widgets: touch handling through a one-by-one touch listener with
// scene-graph priority (swallowing by default), enabled / bright / highlighted states,
// touch and click callbacks, and cloning (list view item models).
//
// A touch belongs to a widget when the widget and all its ancestors are visible and
// enabled, the point lies in its content rectangle (world coordinates; anchor, scale and
// rotation honoured) and no clipping ancestor hides it. It then gets BEGAN, MOVED while
// it moves, and ENDED (plus the click callback) when released inside, or CANCELED when
// released outside or when a scroll view took the drag over.

#include <functional>
#include <string>

#include "engine/Node.h"

namespace eng {

class EventListenerTouchOneByOne;
class Event;
class Touch;

namespace ui {

enum class TextureResType { LOCAL, PLIST };

class Widget : public Node {
  public:
    enum class TouchEventType { BEGAN, MOVED, ENDED, CANCELED };
    using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
    using ccWidgetClickCallback = std::function<void(Ref*)>;

    ENG_CREATE_FUNC(Widget)
    ~Widget() override;
    bool init() override;

    // --- State ---
    virtual void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Not bright: drawn as disabled (still touchable when enabled).
    void setBright(bool bright);
    bool isBright() const { return bright_; }
    void setHighlighted(bool h);
    bool isHighlighted() const { return highlighted_; }
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const { return swallow_; }
    // Whether touches are also reported to the enclosing widgets (scroll views use them).
    void setPropagateTouchEvents(bool on) { propagate_ = on; }
    bool isPropagateTouchEvents() const { return propagate_; }

    // --- Callbacks ---
    void addTouchEventListener(ccWidgetTouchCallback cb) { touchCallback_ = std::move(cb); }
    void addClickEventListener(ccWidgetClickCallback cb) { clickCallback_ = std::move(cb); }
    const Vec2& getTouchBeganPosition() const { return beganPos_; }
    const Vec2& getTouchMovePosition() const { return movePos_; }
    const Vec2& getTouchEndPosition() const { return endPos_; }
    // A name a layout gives to the widget's handler (for screens that bind by it).
    void setCallbackName(const std::string& n) { callbackName_ = n; }
    const std::string& getCallbackName() const { return callbackName_; }

    // --- Hit testing (world coordinates) ---
    virtual bool hitTest(const Vec2& world) const;
    bool isClippingParentContainsPoint(const Vec2& world) const;
    // Everything a touch at this point needs: visible, enabled, hit and not clipped away.
    bool acceptsTouchAt(const Vec2& world) const;

    // --- Size ---
    // True (the default for pictures and texts): the size follows the content.
    virtual void ignoreContentAdaptWithSize(bool ignore);
    bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
    // Setting a size switches off content adaption.
    void setContentSize(const Size& s) override;
    // The natural size of what the widget shows (its picture or text).
    virtual Size getVirtualRendererSize() const { return contentSize_; }

    // --- Cloning ---
    // A deep copy: same type, properties, callbacks and cloned children.
    Widget* clone() const;

    // A descendant reports its touch; scroll views take over drags here.
    virtual void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Ends the current touch now with CANCELED; the rest of that touch is ignored.
    void cancelCurrentTouch();
    // The closest ancestor that is a widget.
    Widget* getWidgetParent() const;

    // For tests and tools: the listener that feeds this widget.
    EventListenerTouchOneByOne* getTouchListener() const { return listener_; }

  protected:
    Widget() = default;
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Look changes.
    virtual void onPressStateChangedToNormal() {}
    virtual void onPressStateChangedToPressed() {}
    virtual void onPressStateChangedToDisabled() {}
    // Called after a touch ended inside (before the callbacks): check boxes toggle here.
    virtual void releaseUpEvent();
    void fireTouch(TouchEventType type);
    void propagateTouchEvent(TouchEventType event, Widget* sender, Touch* touch);
    // Content size from the content (when adapting).
    void adaptSize(const Size& natural);
    void updateLook();

    virtual Widget* createCloneInstance() const { return Widget::create(); }
    virtual void copySpecialProperties(const Widget* /*model*/) {}
    virtual void copyClonedWidgetChildren(const Widget* model);
    void copyProperties(const Widget* model);

    bool touchEnabled_ = false;
    bool enabled_ = true;
    bool bright_ = true;
    bool highlighted_ = false;
    bool swallow_ = true;
    bool propagate_ = true;
    bool ignoreSize_ = true;
    bool settingSize_ = false;
    bool touchStolen_ = false;
    Touch* currentTouch_ = nullptr;
    Vec2 beganPos_, movePos_, endPos_;
    ccWidgetTouchCallback touchCallback_;
    ccWidgetClickCallback clickCallback_;
    std::string callbackName_;
    EventListenerTouchOneByOne* listener_ = nullptr;
};

}  // namespace ui

// A copy of any node tree made of engine nodes (widgets, sprites, labels, ...).
Node* cloneNodeTree(const Node* node);
// Copies name, tag, geometry, visibility, opacity and colour.
void copyNodeProperties(const Node* from, Node* to);

}  // namespace eng
