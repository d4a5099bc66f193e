/*
 * Copies a node tree for templates and repeated items. Widgets clone themselves; other nodes are
 * rebuilt by cloneOne() according to their runtime type, then receive the common properties, then
 * their children recursively. Types without a case of their own become plain nodes, with a warning
 * in the log.
 */
#include <typeinfo>

#include "engine/Log.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"

namespace eng {

// Copies what every node has. Content size is left out because its meaning depends on the type: on
// a Label, setting it would fix the dimensions and stop the size from following the text.
// cloneOne() handles size where it is needed.
void copyNodeProperties(const Node* from, Node* to) {
    to->setName(from->getName());
    to->setTag(from->getTag());
    to->setLocalZOrder(from->getLocalZOrder());
    to->setIgnoreAnchorPointForPosition(from->isIgnoreAnchorPointForPosition());
    to->setAnchorPoint(from->getAnchorPoint());
    to->setPosition(from->getPosition());
    to->setScaleX(from->getScaleX());
    to->setScaleY(from->getScaleY());
    to->setRotation(from->getRotation());
    to->setVisible(from->isVisible());
    to->setOpacity(from->getOpacity());
    to->setCascadeOpacityEnabled(from->isCascadeOpacityEnabled());
    to->setColor(from->getColor());
}

namespace {

// Builds a bare counterpart holding only type-specific state; position, colour, name and children
// are added by cloneNodeTree(). The tests run in order and the first match wins, so a more
// specific type must stand before a more general one.
Node* cloneOne(const Node* n) {
    if (auto* s = dynamic_cast<const Sprite*>(n)) {
        Sprite* c = s->getTexture() ? Sprite::createWithTexture(s->getTexture(), s->getTextureRect())
                                    : Sprite::create();
        c->setFlippedX(s->isFlippedX());
        c->setFlippedY(s->isFlippedY());
        return c;
    }
    if (auto* l = dynamic_cast<const Label*>(n)) {
        Label* c = Label::createWithSystemFont(l->getString(), l->getSystemFontName(), l->getSystemFontSize(),
                                               l->getDimensions(), l->getHorizontalAlignment(),
                                               l->getVerticalAlignment());
        // Text colour is separate from the node colour that copyNodeProperties() sets; the two are
        // multiplied when the label draws.
        c->setTextColor(l->getTextColor());
        c->setMaxLineWidth(l->getMaxLineWidth());
        return c;
    }
    if (auto* a = dynamic_cast<const LabelAtlas*>(n)) {
        return LabelAtlas::create(a->getString(), a->getCharMapFile(), a->getItemWidth(), a->getItemHeight(),
                                  a->getStartChar());
    }
    if (auto* d = dynamic_cast<const DrawNode*>(n)) {
        (void)d;
        ENG_LOGW("clone: drawn shapes of %s are not copied", n->getName().c_str());
        return DrawNode::create();
    }
    if (dynamic_cast<const LayerColor*>(n)) {
        LayerColor* c = LayerColor::create();
        c->setContentSize(n->getContentSize());
        return c;
    }
    if (dynamic_cast<const Layer*>(n)) return Layer::create();
    // An exact type comparison: a true Node passes silently, while any subclass that reached this
    // point is reported.
    if (typeid(*n) != typeid(Node))
        ENG_LOGW("clone: %s is copied as a plain node",
                 n->getName().empty() ? "a node" : n->getName().c_str());
    Node* c = Node::create();
    c->setContentSize(n->getContentSize());
    return c;
}

}  // namespace

Node* cloneNodeTree(const Node* node) {
    if (!node) return nullptr;
    // clone() takes over the whole branch here, so neither the properties nor the children are
    // copied again below.
    if (auto* w = dynamic_cast<const ui::Widget*>(node)) return w->clone();
    Node* c = cloneOne(node);
    if (!c) return nullptr;
    copyNodeProperties(node, c);
    // The z-order is passed on explicitly so that siblings keep their drawing order in the copy.
    for (Node* child : node->getChildren())
        if (Node* cc = cloneNodeTree(child)) c->addChild(cc, child->getLocalZOrder());
    return c;
}

}  // namespace eng
