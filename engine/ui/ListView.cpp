/*
 * Keeps an ordered list of item widgets next to the scroll view's inner container and positions
 * them in a column or a row. Insertions, removals and changes of margin, gravity, direction or
 * size end in doLayout, which resizes the container and places the items. visit compares the
 * current item sizes with those recorded by the last layout and repeats it if they differ. Touches
 * passed up from widgets inside an item set the selected index and notify the listener before the
 * scroll view handles them.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

namespace eng::ui {

ListView::~ListView() {
    if (model_) model_->release();
}

bool ListView::init() {
    ScrollView::init();
    // Written directly, not through setDirection, so no layout pass runs here.
    direction_ = Direction::VERTICAL;
    return true;
}

void ListView::setItemModel(Widget* model) {
    if (model == model_) return;
    // The new model is retained before the old one is released, so it survives even if the old one
    // held the only other reference to it.
    if (model) model->retain();
    if (model_) model_->release();
    model_ = model;
}

void ListView::pushBackDefaultItem() {
    insertDefaultItem(ssize_t(items_.size()));
}

void ListView::insertDefaultItem(ssize_t index) {
    if (!model_) return;
    if (Widget* w = model_->clone()) insertCustomItem(w, index);
}

void ListView::pushBackCustomItem(Widget* item) {
    insertCustomItem(item, ssize_t(items_.size()));
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
    // An item that already has a parent is ignored; it must be detached first.
    if (!item || item->getParent()) return;
    // Out-of-range positions go to the nearest end: with 4 items, -3 becomes 0 and 99 becomes 4.
    index = std::clamp<ssize_t>(index, 0, ssize_t(items_.size()));
    items_.insert(items_.begin() + index, RefPtr<Widget>(item));
    // Must precede doLayout, which drops entries whose parent is not the inner container.
    inner_->addChild(item);
    doLayout();
}

void ListView::removeItem(ssize_t index) {
    if (index < 0 || index >= ssize_t(items_.size())) return;
    // This reference keeps the item alive after the erase, while it is still being detached.
    RefPtr<Widget> item = items_[size_t(index)];
    items_.erase(items_.begin() + index);
    if (item->getParent() == inner_) inner_->removeChild(item.get(), true);
    if (selected_ >= ssize_t(items_.size())) selected_ = -1;
    doLayout();
}

void ListView::removeLastItem() {
    // On an empty list this passes -1, which removeItem ignores.
    removeItem(ssize_t(items_.size()) - 1);
}

void ListView::removeAllItems() {
    for (auto& item : items_)
        if (item->getParent() == inner_) inner_->removeChild(item.get(), true);
    items_.clear();
    selected_ = -1;
    doLayout();
}

Widget* ListView::getItem(ssize_t index) const {
    return index >= 0 && index < ssize_t(items_.size()) ? items_[size_t(index)].get() : nullptr;
}

std::vector<Widget*> ListView::getItems() const {
    std::vector<Widget*> out;
    for (const auto& i : items_) out.push_back(i.get());
    return out;
}

ssize_t ListView::getIndex(const Widget* item) const {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return ssize_t(i);
    return -1;
}

void ListView::setGravity(Gravity g) {
    gravity_ = g;
    doLayout();
}

void ListView::setItemsMargin(float margin) {
    margin_ = margin;
    doLayout();
}

void ListView::setDirection(Direction d) {
    // Any direction other than HORIZONTAL is treated as vertical, since items can only form a row
    // or a column.
    ScrollView::setDirection(d == Direction::HORIZONTAL ? d : Direction::VERTICAL);
    doLayout();
}

void ListView::setContentSize(const Size& s) {
    ScrollView::setContentSize(s);
    // The container may not exist yet when a size is set; doLayout would have nothing to fill.
    if (inner_) doLayout();
}

void ListView::addChild(Node* child) {
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void ListView::addChild(Node* child, int localZOrder) {
    auto* w = dynamic_cast<Widget*>(child);
    // Only a widget without a parent can become an item; other nodes take the scroll view's own
    // path.
    if (!w || w->getParent()) {
        ScrollView::addChild(child, localZOrder);
        return;
    }
    w->setLocalZOrder(localZOrder);
    pushBackCustomItem(w);
}

void ListView::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->setTag(tag);
    addChild(child, localZOrder);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child) child->setName(name);
    addChild(child, localZOrder);
}

void ListView::removeChild(Node* child, bool cleanup) {
    // An item has to leave through removeItem so that items_ and the layout follow; other children
    // are handed to the scroll view.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == child) {
            removeItem(ssize_t(i));
            return;
        }
    }
    ScrollView::removeChild(child, cleanup);
}

void ListView::removeAllChildrenWithCleanup(bool cleanup) {
    // Clears items_ first, so the list does not keep references to children the base call removes.
    removeAllItems();
    ScrollView::removeAllChildrenWithCleanup(cleanup);
}

// Reports a changed count, a changed content size or an item that has left the container. The
// comparison relies on doLayout filling laidOutSizes_ in the same order as items_.
bool ListView::itemSizesChanged() const {
    if (laidOutSizes_.size() != items_.size()) return true;
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->getContentSize() != laidOutSizes_[i] || items_[i]->getParent() != inner_) return true;
    return false;
}

// Works in two passes: the first adds up the item extents to size the container, the second walks
// a cursor along it to place the items.
void ListView::doLayout() {
    if (!inner_) return;
    // Items taken out of the container behind our back are forgotten.
    items_.erase(std::remove_if(items_.begin(), items_.end(),
                                [this](const RefPtr<Widget>& w) { return w->getParent() != inner_; }),
                 items_.end());
    laidOutSizes_.clear();
    const bool vertical = direction_ != Direction::HORIZONTAL;
    float total = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        const Rect bb = items_[i]->getBoundingBox();
        total += vertical ? bb.size.height : bb.size.width;
        // The margin goes between items only: three of height 40 with margin 10 need 140.
        if (i > 0) total += margin_;
    }
    const Size view = contentSize_;
    // The container is never requested smaller than the view, so a short vertical list still
    // starts at the top edge.
    const Size innerSize = vertical ? Size(view.width, std::max(total, view.height))
                                    : Size(std::max(total, view.width), view.height);
    setInnerContainerSize(innerSize);
    const Size in = inner_->getContentSize();
    // y grows upwards, so a column starts at the container's top and moves down. In a container
    // 140 high, three items of height 40 with margin 10 get bottom edges at 100, 50 and 0.
    float cursor = vertical ? in.height : 0;
    for (auto& item : items_) {
        Widget* w = item.get();
        laidOutSizes_.push_back(w->getContentSize());
        const Rect bb = w->getBoundingBox();
        // Lets the code below place box corners whatever the item's anchor: a 100 x 40 item
        // anchored at its middle has an offset of (50, 20).
        const Vec2 off = w->getPosition() - bb.origin;  // from the box corner to the position
        Vec2 corner;
        if (vertical) {
            cursor -= bb.size.height;
            // Gravities that do not apply to this axis, such as TOP in a column, leave the item at
            // the left edge. In a row they leave it at the bottom.
            float x = 0;
            if (gravity_ == Gravity::RIGHT)
                x = in.width - bb.size.width;
            else if (gravity_ == Gravity::CENTER_HORIZONTAL)
                x = (in.width - bb.size.width) / 2;
            corner = Vec2(x, cursor);
            cursor -= margin_;
        } else {
            float y = 0;
            if (gravity_ == Gravity::TOP)
                y = in.height - bb.size.height;
            else if (gravity_ == Gravity::CENTER_VERTICAL)
                y = (in.height - bb.size.height) / 2;
            corner = Vec2(cursor, y);
            cursor += bb.size.width + margin_;
        }
        w->setPosition(corner + off);
    }
}

void ListView::visit(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
                     uint8_t parentOpacity) {
    // Has to come before the base visit, so that a resized item is drawn at its new place in this
    // same pass.
    if (itemSizesChanged()) doLayout();
    ScrollView::visit(renderer, parentWorld, parentDirty, parentOpacity);
}

void ListView::interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) {
    if (event == TouchEventType::BEGAN || event == TouchEventType::ENDED) {
        // The item holding the touched widget.
        for (Node* n = sender; n && n != this; n = n->getParent()) {
            // Climbs from the touched widget until it reaches a direct child of the container,
            // which is the level at which items live.
            if (n->getParent() != inner_) continue;
            const ssize_t idx = getIndex(dynamic_cast<Widget*>(n));
            if (idx < 0) break;
            // Set before the callback, which can therefore read getCurSelectedIndex() for the item
            // concerned.
            selected_ = idx;
            if (listCallback_) {
                RefPtr<ListView> keep(this);
                // Calling a copy lets the callback install another listener without destroying the
                // function that is running.
                auto cb = listCallback_;
                cb(this, event == TouchEventType::BEGAN ? EventType::ON_SELECTED_ITEM_START
                                                        : EventType::ON_SELECTED_ITEM_END);
            }
            break;
        }
    }
    ScrollView::interceptTouchEvent(event, sender, touch);
}

void ListView::copySpecialProperties(const Widget* model) {
    ScrollView::copySpecialProperties(model);
    auto* m = dynamic_cast<const ListView*>(model);
    if (!m) return;
    // The model is shared with the source list, each holding its own reference, and is not cloned.
    setItemModel(m->model_);
    gravity_ = m->gravity_;
    margin_ = m->margin_;
    listCallback_ = m->listCallback_;
}

void ListView::copyClonedWidgetChildren(const Widget* model) {
    auto* m = dynamic_cast<const ListView*>(model);
    if (!m) return;
    // Each clone enters through pushBackCustomItem, so the order is kept and the new list lays
    // itself out. The selection is not copied.
    for (const auto& item : m->items_) pushBackCustomItem(item->clone());
}

}  // namespace eng::ui
