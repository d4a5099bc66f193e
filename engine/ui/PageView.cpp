/*
 * Turns the list's inner container into a strip of view-sized pages and keeps it resting on page
 * current_. doLayout sizes the pages and puts the container at the position pagePosition gives;
 * setCurrentPageIndex jumps there and scrollToPage animates. When ScrollView ends a drag it calls
 * onDragReleased, which picks the target page and hands it to scrollToPage.
 */
#include "engine/ui/PageView.h"

#include <algorithm>
#include <cmath>

namespace eng::ui {

bool PageView::init() {
    ListView::init();
    direction_ = Direction::HORIZONTAL;
    bounce_ = true;
    return true;
}

void PageView::setDirection(Direction d) {
    ScrollView::setDirection(d == Direction::VERTICAL ? d : Direction::HORIZONTAL);
    doLayout();
}

float PageView::pageExtent() const {
    return direction_ == Direction::VERTICAL ? contentSize_.height : contentSize_.width;
}

// With three pages 100 high the minimum y is -200, so vertical pages 0, 1 and 2 sit at -200, -100
// and 0.
Vec2 PageView::pagePosition(ssize_t index) const {
    // Vertical pages run from the top down.
    if (direction_ == Direction::VERTICAL)
        return Vec2(0, minPosition().y + float(index) * contentSize_.height);
    return Vec2(-float(index) * contentSize_.width, 0);
}

void PageView::doLayout() {
    if (!inner_) return;
    // Every page fills the view.
    for (auto& p : items_) {
        p->setContentSize(contentSize_);
        p->setScale(1);
        p->setRotation(0);
    }
    ListView::doLayout();
    if (items_.empty()) {
        current_ = 0;
        return;
    }
    current_ = std::clamp<ssize_t>(current_, 0, ssize_t(items_.size()) - 1);
    // A running animation or drag owns the container's position, so a layout in the middle of one
    // must not snap it.
    if (!isAutoScrolling() && !isDragging()) inner_->setPosition(clampPosition(pagePosition(current_)));
}

void PageView::setCurrentPageIndex(ssize_t index) {
    if (items_.empty()) return;
    current_ = std::clamp<ssize_t>(index, 0, ssize_t(items_.size()) - 1);
    stopAutoScroll();
    moveInnerTo(clampPosition(pagePosition(current_)));
}

void PageView::scrollToPage(ssize_t index, float time) {
    if (items_.empty()) return;
    // The index changes when the animation starts, so getCurrentPageIndex() already names the
    // target while the pages are still moving.
    current_ = std::clamp<ssize_t>(index, 0, ssize_t(items_.size()) - 1);
    startAutoScroll(clampPosition(pagePosition(current_)), time, true);
}

void PageView::onDragReleased() {
    if (items_.empty()) return;
    const float extent = pageExtent();
    // With pages 400 wide and no custom threshold, a move of 120 turns the page, while exactly 100
    // settles back.
    const float threshold = useThreshold_ && threshold_ > 0 ? threshold_ : extent / 4;
    const Vec2 p = inner_->getPosition(), home = pagePosition(current_);
    // Positive: dragged towards the next page.
    const float moved = direction_ == Direction::VERTICAL ? p.y - home.y : home.x - p.x;
    ssize_t target = current_;
    if (moved > threshold)
        ++target;
    else if (moved < -threshold)
        --target;
    // Dragging beyond the first or last page clamps back to current_, so the view returns without
    // reporting TURNING.
    target = std::clamp<ssize_t>(target, 0, ssize_t(items_.size()) - 1);
    const bool turned = target != current_;
    scrollToPage(target);
    if (turned && pageCallback_) {
        RefPtr<PageView> keep(this);
        auto cb = pageCallback_;
        cb(this, EventType::TURNING);
    }
}

void PageView::copySpecialProperties(const Widget* model) {
    ListView::copySpecialProperties(model);
    auto* m = dynamic_cast<const PageView*>(model);
    if (!m) return;
    current_ = m->current_;
    threshold_ = m->threshold_;
    useThreshold_ = m->useThreshold_;
    pageCallback_ = m->pageCallback_;
}

}  // namespace eng::ui
