/*
 * Masks a node's children with a stencil and answers touch tests from the stencil's bounding box.
 * Drawing brackets the children: the stencil is rendered before them and popped after them. The
 * stencil is retained and parented here but is not a child, so enter, exit and cleanup have to be
 * forwarded to it by hand.
 */
#include "engine/ui/ClippingNode.h"

#include "engine/Renderer.h"
#include "engine/ui/Layer.h"

namespace eng {

namespace {

// Bounds of n and its descendants in the clip node's space; `any` stays false when nothing has a
// size.
Rect subtreeBounds(const Node* n, const AffineTransform& toClip, bool& any) {
    Rect r;
    auto add = [&](const Rect& local, const AffineTransform& t) {
        const Vec2 p[4] = {t.apply(local.origin), t.apply({local.getMaxX(), local.getMinY()}),
                           t.apply({local.getMinX(), local.getMaxY()}),
                           t.apply({local.getMaxX(), local.getMaxY()})};
        for (const Vec2& q : p) {
            if (!any) {
                // The first point replaces r instead of growing it. Otherwise a box spanning x 20
                // to 30 would be stretched back to x 0 by the default rectangle.
                r = Rect(q, Size::ZERO);
                any = true;
                continue;
            }
            const float x0 = std::min(r.getMinX(), q.x), y0 = std::min(r.getMinY(), q.y);
            const float x1 = std::max(r.getMaxX(), q.x), y1 = std::max(r.getMaxY(), q.y);
            r = Rect(x0, y0, x1 - x0, y1 - y0);
        }
    };
    const AffineTransform t = toClip.concat(n->getNodeToParentTransform());
    if (auto* d = dynamic_cast<const DrawNode*>(n); d && d->rectCount() > 0)
        add(d->getDrawnBounds(), t);
    else if (n->getContentSize().width > 0 && n->getContentSize().height > 0)
        add(Rect(Vec2::ZERO, n->getContentSize()), t);
    for (const Node* c : n->getChildren()) {
        bool childAny = false;
        Rect cr = subtreeBounds(c, t, childAny);
        // The child's bounds were already converted through t, so they are merged without a
        // further transform.
        if (childAny) add(cr, AffineTransform::IDENTITY);
    }
    return r;
}

}  // namespace

ClippingNode* ClippingNode::create(Node* stencil) {
    ClippingNode* c = create();
    if (c) c->setStencil(stencil);
    return c;
}

ClippingNode::~ClippingNode() {
    setStencil(nullptr);
}

void ClippingNode::setStencil(Node* stencil) {
    if (stencil == stencil_) return;
    // The new stencil is retained before the old one is let go, in case the old one holds the last
    // reference to it.
    if (stencil) stencil->retain();
    if (stencil_) {
        if (running_) stencil_->onExit();
        stencil_->setParent(nullptr);
        stencil_->release();
    }
    stencil_ = stencil;
    if (stencil_) {
        // Parented for transforms only: the stencil is not one of the children.
        stencil_->setParent(this);
        // A stencil set while this node is running has missed onEnter(), so it gets it now.
        if (running_) stencil_->onEnter();
    }
}

bool ClippingNode::clipContainsWorldPoint(const Vec2& world) const {
    bool inside = false;
    if (stencil_ && stencil_->isVisible()) {
        bool any = false;
        const Rect r = subtreeBounds(stencil_, AffineTransform::IDENTITY, any);
        inside = any && r.containsPoint(convertToNodeSpace(world));
    }
    // With no stencil, a hidden one or an empty one, nothing is inside: a normal node rejects
    // every touch and an inverted one accepts every touch.
    return inverted_ ? !inside : inside;
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (stencil_) stencil_->onEnter();
}

void ClippingNode::onExit() {
    if (stencil_) stencil_->onExit();
    Node::onExit();
}

void ClippingNode::cleanup() {
    Node::cleanup();
    if (stencil_) stencil_->cleanup();
}

void ClippingNode::onBeforeVisitContent(Renderer* renderer) {
    renderer->beginStencil(inverted_, alphaThreshold_);
    // Drawn between beginStencil() and endStencil() so that it shapes the mask, and at opacity 255
    // whatever this node's own opacity is.
    if (stencil_) stencil_->visit(renderer, world_, true, 255);
    renderer->endStencil();
}

void ClippingNode::onAfterVisitContent(Renderer* renderer) {
    renderer->popStencil();
}

}  // namespace eng
