/*
 * Answers visibility and hit-test questions by walking parent links or by converting a world point
 * into node space.
 */
#include "engine/ui/Clipper.h"

#include "engine/Node.h"

namespace eng {

bool isVisibleThroughClippers(const Node* node, const Vec2& world) {
    // Starts at the parent: a clipper limits its descendants, not itself.
    for (const Node* p = node ? node->getParent() : nullptr; p; p = p->getParent()) {
        auto* c = dynamic_cast<const Clipper*>(p);
        if (c && c->isClipping() && !c->clipContainsWorldPoint(world)) return false;
    }
    return true;
}

bool isVisibleInTree(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return node != nullptr;
}

bool nodeContainsWorldPoint(const Node* node, const Vec2& world) {
    if (!node) return false;
    const Vec2 p = node->convertToNodeSpace(world);
    const Size& s = node->getContentSize();
    // All four edges count as inside, so a zero-sized node still contains its own origin.
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

}  // namespace eng
