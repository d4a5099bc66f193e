#pragma once
// The scene-graph node: a tree of children ordered by z-order (insertion order among
// equals), with geometry, colour, visibility, actions and schedules.

#include <functional>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Scheduler.h"
#include "engine/Types.h"

namespace eng {

class Action;
class Scene;
class Renderer;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    ENG_CREATE_FUNC(Node)
    ~Node() override;
    virtual bool init() { return true; }

    // --- Tree ---
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // Virtual so that containers with an inner node (scroll views) can look there.
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Depth-first, pre-order search of the whole subtree (this node excluded).
    Node* seekByName(const std::string& name) const;
    template <class T>
    T* getChildByName(const std::string& name) const { return dynamic_cast<T*>(getChildByName(name)); }
    // Children sorted by z-order, then insertion order.
    const std::vector<Node*>& getChildren() const;
    size_t getChildrenCount() const { return children_.size(); }
    Node* getParent() const { return parent_; }
    void setParent(Node* p) { parent_ = p; }
    Scene* getScene() const;
    void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setZOrder(int z) { setLocalZOrder(z); }

    // --- Identity ---
    void setName(const std::string& n) { name_ = n; }
    const std::string& getName() const { return name_; }
    void setTag(int t) { tag_ = t; }
    int getTag() const { return tag_; }
    void setUserData(void* d) { userData_ = d; }
    void* getUserData() const { return userData_; }
    // Retained until replaced or the node dies.
    void setUserObject(Ref* o);
    Ref* getUserObject() const { return userObject_; }

    // --- Geometry ---
    virtual void setPosition(const Vec2& p);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2(x, position_.y)); }
    void setPositionY(float y) { setPosition(Vec2(position_.x, y)); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& a);
    const Vec2& getAnchorPoint() const { return anchor_; }
    virtual void setContentSize(const Size& s);
    const Size& getContentSize() const { return contentSize_; }
    virtual void setScale(float s) { setScaleX(s); setScaleY(s); }
    virtual void setScale(float sx, float sy) { setScaleX(sx); setScaleY(sy); }
    virtual void setScaleX(float s);
    virtual void setScaleY(float s);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    virtual void setRotation(float deg);
    float getRotation() const { return rotation_; }
    // Position is the parent-space location of the anchor unless this is set (layers, scenes).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    Rect getBoundingBox() const;

    // --- Appearance ---
    virtual void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    virtual void setOpacity(uint8_t o) { opacity_ = o; }
    uint8_t getOpacity() const { return opacity_; }
    // Opacity as drawn: own times every ancestor's when cascading.
    uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& c) { color_ = c; }
    const Color3B& getColor() const { return color_; }

    // --- Transforms ---
    const AffineTransform& getNodeToParentTransform() const;
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().apply(p); }
    Vec2 convertToNodeSpace(const Vec2& p) const { return getWorldToNodeTransform().apply(p); }
    Vec2 convertToWorldSpaceAR(const Vec2& p) const;
    Vec2 convertToNodeSpaceAR(const Vec2& p) const;

    // --- Life cycle ---
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and schedules of this node and its subtree.
    virtual void cleanup();
    bool isRunning() const { return running_; }

    // --- Actions ---
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag);
    size_t getNumberOfRunningActions() const;

    // --- Schedules (run only while the node is running and not paused) ---
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    void schedule(const SchedulerFunc& fn, const std::string& key) { schedule(fn, 0, key); }
    void schedule(const SchedulerFunc& fn, float interval, const std::string& key);
    void schedule(const SchedulerFunc& fn, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& fn, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Pauses this node's actions, schedules and event listeners (not its children's).
    virtual void pause();
    virtual void resume();

    // --- Drawing ---
    // Draws this node's own content with the given world transform (subclasses).
    virtual void draw(Renderer* renderer, const AffineTransform& world, uint8_t parentOpacity);
    // Updates transforms depth-first and draws (renderer may be null: transforms only).
    virtual void visit(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
                       uint8_t parentOpacity);
    // Order stamp of the last visit, for scene-graph touch priority.
    unsigned getVisitOrder() const { return visitOrder_; }
    const AffineTransform& getLastWorldTransform() const { return world_; }

    // Frame animation hook: sprites show the given frame object.
    virtual void displayAnimationFrame(Ref* /*frame*/) {}

protected:
    // Called by visit when drawing, once this node's world transform is current and before
    // anything of it is drawn / after all of it (clipping nodes set up their stencil here).
    virtual void onBeforeVisitContent(Renderer* /*renderer*/) {}
    virtual void onAfterVisitContent(Renderer* /*renderer*/) {}

    Node();
    void sortChildrenIfNeeded() const;
    void markTransformDirty() { transformDirty_ = worldDirty_ = true; }
    void insertChild(Node* child, int z);

    Node* parent_ = nullptr;
    mutable std::vector<Node*> children_;
    mutable bool reorderDirty_ = false;
    std::string name_;
    int tag_ = INVALID_TAG;
    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool ignoreAnchor_ = false;
    bool visible_ = true;
    bool cascadeOpacity_ = true;
    uint8_t opacity_ = 255;
    Color3B color_;

    mutable AffineTransform localTransform_;
    mutable bool transformDirty_ = true;
    bool worldDirty_ = true;
    AffineTransform world_;
    unsigned visitOrder_ = 0;
    bool running_ = false;
    bool paused_ = false;
};

}  // namespace eng
