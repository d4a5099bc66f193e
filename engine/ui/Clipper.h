#pragma once
// Nodes that clip their children (clipping nodes, clipping panels, scroll views). Touch
// hit tests ask every clipping ancestor whether the point is inside its visible area.

#include "engine/Types.h"

namespace eng {

class Node;

class Clipper {
  public:
    virtual ~Clipper() = default;
    virtual bool isClipping() const = 0;
    // World (design) coordinates.
    virtual bool clipContainsWorldPoint(const Vec2& world) const = 0;
};

// False when some clipping ancestor of `node` hides the world point.
bool isVisibleThroughClippers(const Node* node, const Vec2& world);
// The node and every ancestor are visible.
bool isVisibleInTree(const Node* node);
// The world point lies in the node's content rectangle (anchor, scale and rotation honoured).
bool nodeContainsWorldPoint(const Node* node, const Vec2& world);

}  // namespace eng
