/*
 * Keeps a tree of reference-counted nodes and turns it into world transforms, opacity and draw
 * calls. Geometry setters only mark state dirty; visit walks from parent to child, rebuilds what
 * is stale and draws in z-order. Joining or leaving the running tree passes down through onEnter
 * and onExit, which resume or pause the timers, actions and listeners that the Director's services
 * hold for each node. A parent owns one reference to each child, while parent_ is a plain back
 * pointer that is cleared before that reference is released.
 */
#include "engine/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Scene.h"

namespace eng {

namespace {
// Shared by all nodes, so a later insertion or reorder gets a higher number than its siblings,
// until the counter wraps.
unsigned g_arrivalCounter = 0;
unsigned g_visitCounter = 0;
}  // namespace

Node::Node() = default;

Node::~Node() {
    for (Node* c : children_) {
        // A child may outlive this node through another reference, so its back pointer must not
        // stay set.
        c->parent_ = nullptr;
        c->release();
    }
    children_.clear();
    if (userObject_) userObject_->release();
    // A node dying while still scheduled would leave dangling callbacks.
    if (Director* d = Director::peekInstance()) {
        d->getScheduler()->unscheduleAllForTarget(this);
        d->getActionManager()->removeAllActionsFromTarget(this);
        d->getEventDispatcher()->removeEventListenersForTarget(this);
    }
}

// --- Tree ---

void Node::insertChild(Node* child, int z) {
    // The child is fully linked before onEnter runs, so its callbacks can already reach the parent
    // and the scene. The reference taken here is given back in removeChild,
    // removeAllChildrenWithCleanup or the destructor.
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = z;
    child->orderOfArrival_ = ++g_arrivalCounter;
    child->worldDirty_ = true;
    children_.push_back(child);
    reorderDirty_ = true;
    if (running_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child) { addChild(child, child ? child->localZOrder_ : 0); }

void Node::addChild(Node* child, int localZOrder) {
    // A child that already has a parent is left where it is; it must be removed there first. The
    // overloads below return before touching its tag or name.
    if (!child || child->parent_) return;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child || child->parent_) return;
    child->tag_ = tag;
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child || child->parent_) return;
    child->name_ = name;
    insertChild(child, localZOrder);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(children_.begin(), children_.end(), child);
    if (it == children_.end()) return;
    // Exit callbacks run while the child is still linked, and only if this node is running,
    // mirroring insertChild.
    if (running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup the child keeps its actions and schedules, merely paused by onExit, and they
    // resume if it is added to a running parent again.
    if (cleanup) child->cleanup();
    child->parent_ = nullptr;
    children_.erase(it);
    // Must come last, as this may delete the child.
    child->release();
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    std::vector<Node*> old;
    // The list is emptied before any callback runs, so code called from onExit or cleanup sees no
    // children and cannot disturb this loop.
    old.swap(children_);
    for (Node* c : old) {
        if (running_) {
            c->onExitTransitionDidStart();
            c->onExit();
        }
        if (cleanup) c->cleanup();
        c->parent_ = nullptr;
        c->release();
    }
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* c = getChildByTag(tag)) removeChild(c, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* c = getChildByName(name)) removeChild(c, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // The parent may hold the last reference, so this node can be gone when the call returns.
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    // Scans direct children in stored order without sorting first; with duplicate tags the first
    // one found wins.
    for (Node* c : children_)
        if (c->tag_ == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* c : children_)
        if (c->name_ == name) return c;
    return nullptr;
}

Node* Node::seekByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    // Each child is tested before its own subtree, and siblings go in z-order, so a match deep
    // under an earlier sibling beats a later sibling itself.
    for (Node* c : getChildren()) {
        if (c->name_ == name) return c;
        if (Node* found = c->seekByName(name)) return found;
    }
    return nullptr;
}

void Node::sortChildrenIfNeeded() const {
    if (!reorderDirty_) return;
    // With z-order and arrival pairs (0, 5), (0, 7) and (-1, 9) the result is (-1, 9), (0, 5), (0,
    // 7).
    std::stable_sort(children_.begin(), children_.end(), [](const Node* a, const Node* b) {
        if (a->localZOrder_ != b->localZOrder_) return a->localZOrder_ < b->localZOrder_;
        return a->orderOfArrival_ < b->orderOfArrival_;
    });
    reorderDirty_ = false;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->parent_) n = n->parent_;
    // The root is the scene only if it has that type; a detached subtree gives null, and a scene
    // gives itself.
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->parent_ != this) return;
    child->localZOrder_ = localZOrder;
    // A fresh arrival number moves the child behind its equals, even when the z-order stays the
    // same.
    child->orderOfArrival_ = ++g_arrivalCounter;
    reorderDirty_ = true;
}

void Node::setLocalZOrder(int z) {
    // The parent has to re-sort, so the change goes through it. Without a parent the value is just
    // stored, and the one-argument addChild uses it later.
    if (parent_) parent_->reorderChild(this, z);
    else localZOrder_ = z;
}

void Node::setUserObject(Ref* o) {
    // Retaining first keeps the object alive when the same one is set again.
    if (o) o->retain();
    if (userObject_) userObject_->release();
    userObject_ = o;
}

// --- Geometry ---

void Node::setPosition(const Vec2& p) {
    position_ = p;
    // transformDirty_ makes the next query rebuild the local matrix; worldDirty_ makes the next
    // visit recompute world_ here and below. The other geometry setters need both flags for the
    // same reasons.
    transformDirty_ = worldDirty_ = true;
}
void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
    transformDirty_ = worldDirty_ = true;
}
void Node::setContentSize(const Size& s) {
    // The size matters to the matrix because the anchor offset is a fraction of it.
    contentSize_ = s;
    transformDirty_ = worldDirty_ = true;
}
void Node::setScaleX(float s) {
    scaleX_ = s;
    transformDirty_ = worldDirty_ = true;
}
void Node::setScaleY(float s) {
    scaleY_ = s;
    transformDirty_ = worldDirty_ = true;
}
void Node::setRotation(float deg) {
    rotation_ = deg;
    transformDirty_ = worldDirty_ = true;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = worldDirty_ = true;
}

Rect Node::getBoundingBox() const {
    const AffineTransform& t = getNodeToParentTransform();
    // All four corners are needed because rotation can make any of them the extreme: a 100 by 50
    // node turned by 90 degrees gets a box of about 50 by 100, in parent space.
    Vec2 p[4] = {t.apply({0, 0}), t.apply({contentSize_.width, 0}), t.apply({0, contentSize_.height}),
                 t.apply({contentSize_.width, contentSize_.height})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

uint8_t Node::getDisplayedOpacity() const {
    unsigned o = opacity_;
    for (const Node* p = parent_; p; p = p->parent_) {
        if (!p->cascadeOpacity_) break;
        // Integer division rounds down at each level: 128 under 128 gives 64.
        o = o * p->opacity_ / 255;
    }
    return static_cast<uint8_t>(o);
}

// --- Transforms ---

const AffineTransform& Node::getNodeToParentTransform() const {
    if (transformDirty_) {
        // parent <- translate(position) * rotate * scale * translate(-anchor in points)
        // Layers and scenes ignore the anchor: their origin sits at the position.
        const float ax = ignoreAnchor_ ? 0 : anchor_.x * contentSize_.width;
        const float ay = ignoreAnchor_ ? 0 : anchor_.y * contentSize_.height;
        float cr = 1, sr = 0;
        if (rotation_ != 0) {
            const float rad = -rotation_ * 3.14159265358979f / 180.0f;  // clockwise
            cr = std::cos(rad);
            sr = std::sin(rad);
        }
        AffineTransform t;
        t.a = cr * scaleX_;
        t.b = sr * scaleX_;
        t.c = -sr * scaleY_;
        t.d = cr * scaleY_;
        // Places the anchor, not the origin, at the position. With position (200, 100), size 100
        // by 50, anchor (0.5, 0.5), scale 2 and no rotation, ax is 50 and ay is 25, so the origin
        // lands at (100, 50).
        t.tx = position_.x - (t.a * ax + t.c * ay);
        t.ty = position_.y - (t.b * ax + t.d * ay);
        localTransform_ = t;
        transformDirty_ = false;
    }
    return localTransform_;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Built from the local matrices up to the root rather than from world_, so the result is
    // current even before the next visit. Each ancestor has to go on the left.
    for (const Node* p = parent_; p; p = p->parent_) t = p->getNodeToParentTransform().concat(t);
    return t;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& p) const {
    // Shifts a point relative to the anchor to one relative to the origin: (0, 0) in a 100 by 50
    // node with a centred anchor becomes (50, 25).
    return convertToWorldSpace(p + Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height));
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& p) const {
    return convertToNodeSpace(p) - Vec2(anchor_.x * contentSize_.width, anchor_.y * contentSize_.height);
}

// --- Life cycle ---

void Node::onEnter() {
    // Must be set before resume, which otherwise returns early. A node paused by an explicit call
    // stays paused on entering.
    running_ = true;
    for (Node* c : getChildren()) c->onEnter();
    if (!paused_) resume();
}

void Node::onEnterTransitionDidFinish() {
    for (Node* c : getChildren()) c->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    for (Node* c : getChildren()) c->onExitTransitionDidStart();
}

void Node::onExit() {
    // Actions and schedules stop while the node is off the tree.
    Director* d = Director::getInstance();
    // paused_ is left alone here, so that onEnter can tell a node paused on purpose from one that
    // was merely off the tree.
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this, false);
    running_ = false;
    for (Node* c : getChildren()) c->onExit();
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* c : getChildren()) c->cleanup();
}

void Node::pause() {
    paused_ = true;
    Director* d = Director::getInstance();
    d->getScheduler()->pauseTarget(this);
    d->getActionManager()->pauseTarget(this);
    d->getEventDispatcher()->pauseEventListenersForTarget(this, false);
}

void Node::resume() {
    paused_ = false;
    // Off the tree only the flag is cleared; onEnter does the actual resuming later.
    if (!running_) return;
    Director* d = Director::getInstance();
    d->getScheduler()->resumeTarget(this);
    d->getActionManager()->resumeTarget(this);
    d->getEventDispatcher()->resumeEventListenersForTarget(this, false);
}

// --- Actions ---

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // An action given to a node that is off the tree or paused is added paused and waits for
    // resume.
    Director::getInstance()->getActionManager()->addAction(action, this, !running_ || paused_);
    return action;
}

void Node::stopAllActions() { Director::getInstance()->getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { Director::getInstance()->getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) {
    Director::getInstance()->getActionManager()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    Director::getInstance()->getActionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) {
    return Director::getInstance()->getActionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return Director::getInstance()->getActionManager()->getNumberOfRunningActionsInTarget(this);
}

// --- Schedules ---

void Node::scheduleUpdateWithPriority(int priority) {
    Director::getInstance()->getScheduler()->scheduleUpdate(this, priority, !running_ || paused_,
                                                           [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() { Director::getInstance()->getScheduler()->unscheduleUpdate(this); }

void Node::schedule(const SchedulerFunc& fn, float interval, const std::string& key) {
    schedule(fn, interval, Scheduler::REPEAT_FOREVER, 0, key);
}

void Node::schedule(const SchedulerFunc& fn, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    Scheduler* s = Director::getInstance()->getScheduler();
    // Read before the new entry is added. Pausing works on the whole target, so the new timer
    // cannot run while the others stand still.
    const bool wasPaused = s->isTargetPaused(this);
    s->schedule(fn, this, interval, repeat, delay, false, key);
    if (!running_ || paused_ || wasPaused) s->pauseTarget(this);
}

void Node::scheduleOnce(const SchedulerFunc& fn, float delay, const std::string& key) {
    schedule(fn, 0, 0, delay, key);
}

void Node::unschedule(const std::string& key) { Director::getInstance()->getScheduler()->unschedule(key, this); }

void Node::unscheduleAllCallbacks() {
    Scheduler* s = Director::getInstance()->getScheduler();
    // The paused state is read before the entries go and set again afterwards, so clearing
    // schedules does not wake the target.
    const bool wasPaused = s->isTargetPaused(this);
    s->unscheduleAllForTarget(this);
    if (wasPaused) s->pauseTarget(this);
}

bool Node::isScheduled(const std::string& key) const {
    return Director::getInstance()->getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

// --- Drawing ---

void Node::draw(Renderer*, const AffineTransform&, uint8_t) {}

void Node::visit(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
                 uint8_t parentOpacity) {
    if (!visible_) return;
    // A change anywhere above reaches this node through parentDirty, so descendants need no flags
    // of their own set when an ancestor moves.
    const bool dirty = parentDirty || worldDirty_;
    if (dirty) {
        world_ = parentWorld.concat(getNodeToParentTransform());
        worldDirty_ = false;
    }
    // Stamped before the children, so a node gets a lower number than the descendants visited
    // after it. Invisible nodes return earlier and keep their old stamp.
    visitOrder_ = ++g_visitCounter;
    const uint8_t shown =
        cascadeOpacity_ ? static_cast<uint8_t>(unsigned(opacity_) * parentOpacity / 255) : opacity_;
    sortChildrenIfNeeded();
    if (renderer) onBeforeVisitContent(renderer);
    // Children below zero draw under this node's own content.
    size_t i = 0;
    // Relies on the sort above: the loop stops at the first child with z-order 0 or more, and the
    // second loop goes on from the same index after this node has drawn.
    for (; i < children_.size() && children_[i]->localZOrder_ < 0; ++i)
        children_[i]->visit(renderer, world_, dirty, shown);
    if (renderer) draw(renderer, world_, shown);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world_, dirty, shown);
    if (renderer) onAfterVisitContent(renderer);
}

}  // namespace eng
