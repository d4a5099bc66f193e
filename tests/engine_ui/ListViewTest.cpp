/*
 * Checks list, page and scroll views by laying out plain panels and sending touches through the
 * fixture's event dispatcher. Coordinates grow upwards from the bottom-left, so a list whose
 * content is taller than its view shows the top at a negative inner container offset, and
 * scrolling towards the last item raises that offset to 0. Drags are made of touch events alone
 * and take no clock time; bounces, page scrolls and settling need the clock to be advanced
 * afterwards. The page tests build on the list fixture to reuse its row and drag helpers.
 */
#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

using namespace eng;
using TouchType = ui::Widget::TouchEventType;

class ListViewTest : public UiTest {
  protected:
    // A 200 x 300 vertical list at (100, 100).
    ui::ListView* list() {
        ui::ListView* lv = ui::ListView::create();
        lv->setContentSize(Size(200, 300));
        lv->setPosition(100, 100);
        scene_->addChild(lv);
        return lv;
    }
    static ui::Layout* row(float w, float h, const std::string& name = "") {
        ui::Layout* r = ui::Layout::create();
        r->setContentSize(Size(w, h));
        r->setName(name);
        return r;
    }
    void drag(const Vec2& from, const Vec2& to, int steps = 5) {
        events()->touchBegan(0, from);
        // The moves are evenly spaced and the last one lands on the end point, so the finger has
        // already arrived when it is lifted. With 5 steps a drag of 100 moves 20 at a time, which
        // lets the view see the drag grow instead of one jump.
        for (int i = 1; i <= steps; ++i) events()->touchMoved(0, from + (to - from) * (float(i) / steps));
        events()->touchEnded(0, to);
    }
};

TEST_F(ListViewTest, DefaultItemsAreClonesOfTheModelStackedFromTheTop) {
    ui::ListView* lv = list();
    ui::Layout* model = row(150, 80, "Image_1");
    ui::Text* label = ui::Text::create("hs_cell", "Arial", 20);
    label->setName("hs_cell_text_time");
    model->addChild(label);
    lv->setItemModel(model);
    lv->setItemsMargin(10);
    for (int i = 0; i < 5; ++i) lv->pushBackDefaultItem();
    ASSERT_EQ(lv->getItems().size(), 5u);
    EXPECT_NE(lv->getItem(0), model);
    // Each clone has its own copy of the model's children.
    auto* t0 = dynamic_cast<ui::Text*>(lv->getItem(0)->getChildByName("hs_cell_text_time"));
    auto* t1 = dynamic_cast<ui::Text*>(lv->getItem(1)->getChildByName("hs_cell_text_time"));
    ASSERT_TRUE(t0 && t1);
    // Changing the first clone's text must not show in the second, which a shared child would
    // allow.
    t0->setString("changed");
    EXPECT_EQ(t1->getString(), "hs_cell");
    // 5 x 80 + 4 x 10 = 440 tall; item 0 at the top, centred across.
    EXPECT_EQ(lv->getInnerContainerSize(), Size(200, 440));
    // Panels are placed by their bottom-left corner: x is (200 - 150) / 2 = 25 and y is 440 - 80 =
    // 360. Each further item is 80 + 10 = 90 lower, so item 1 is at 270 and item 4 at 0.
    EXPECT_EQ(lv->getItem(0)->getPosition(), Vec2(25, 360));
    EXPECT_EQ(lv->getItem(1)->getPosition(), Vec2(25, 270));
    EXPECT_EQ(lv->getItem(4)->getPosition(), Vec2(25, 0));
    // The view is 300 high and the content 440, so the top edges meet at 300 - 440 = -140.
    EXPECT_EQ(lv->getInnerContainerPosition(), Vec2(0, -140)) << "showing the top";
}

TEST_F(ListViewTest, InsertRemoveGravityAndRefresh) {
    ui::ListView* lv = list();
    ui::Layout* a = row(100, 50, "a");
    ui::Layout* b = row(100, 50, "b");
    ui::Layout* c = row(100, 50, "c");
    lv->pushBackCustomItem(a);
    lv->pushBackCustomItem(c);
    lv->insertCustomItem(b, 1);
    EXPECT_EQ(lv->getIndex(b), 1);
    EXPECT_EQ(lv->getChildByName("b"), b) << "items are found by name through the list";
    // The rows need only 150 of the 300, and stacking starts at the view's top: a is at 250, b at
    // 200, c at 150. Centred across, x is (200 - 100) / 2 = 50.
    EXPECT_EQ(b->getPosition(), Vec2(50, 200));
    lv->setGravity(ui::ListView::Gravity::RIGHT);
    EXPECT_EQ(b->getPositionX(), 100);
    lv->setGravity(ui::ListView::Gravity::LEFT);
    EXPECT_EQ(b->getPositionX(), 0);
    // With a gone, b moves up to the first place, 300 - 50 = 250.
    lv->removeItem(0);
    EXPECT_EQ(lv->getIndex(b), 0);
    EXPECT_EQ(b->getPositionY(), 250);
    c->setContentSize(Size(100, 120));
    // The row was resized behind the list's back, so the list is told to lay out again: c now
    // starts at 250 - 120 = 130.
    lv->refreshView();
    EXPECT_EQ(c->getPositionY(), 130);
    lv->removeLastItem();
    EXPECT_EQ(lv->getItems(), std::vector<ui::Widget*>{b});
    lv->removeAllItems();
    EXPECT_TRUE(lv->getItems().empty());
    // An empty list falls back to an inner container of the view's own size, not zero.
    EXPECT_EQ(lv->getInnerContainerSize(), Size(200, 300));
}

TEST_F(ListViewTest, HorizontalListRunsLeftToRight) {
    ui::ListView* lv = list();
    lv->setDirection(ui::ScrollView::Direction::HORIZONTAL);
    lv->setGravity(ui::ListView::Gravity::TOP);
    lv->setItemsMargin(5);
    for (int i = 0; i < 3; ++i) lv->pushBackCustomItem(row(90, 40));
    // Item 1 starts after one width and one margin, 90 + 5 = 95. Gravity TOP puts it at 300 - 40 =
    // 260.
    EXPECT_EQ(lv->getItem(1)->getPosition(), Vec2(95, 260));
    // 3 x 90 + 2 x 5 = 280 is wider than the 200 shown, so the inner container grows along the
    // scrolling direction only.
    EXPECT_EQ(lv->getInnerContainerSize(), Size(280, 300));
}

TEST_F(ListViewTest, DragScrollsWithinBoundsAndBouncesBackOnTheClock) {
    ui::ListView* lv = list();
    for (int i = 0; i < 10; ++i) lv->pushBackCustomItem(row(200, 60));  // 600 tall, 300 shown
    ASSERT_EQ(lv->getInnerContainerPosition().y, -300);
    drag({200, 200}, {200, 300});  // finger up: content up, towards the bottom items
    EXPECT_EQ(lv->getInnerContainerPosition().y, -200 - ui::ScrollView::kDragThreshold + 10);
    // The drag is 240 long, more than what is left to scroll, so the offset has to be held at 0.
    drag({200, 150}, {200, 390});
    EXPECT_EQ(lv->getInnerContainerPosition().y, 0) << "no bounce: stops at the bottom edge";

    lv->setBounceEnabled(true);
    // The list already rests at its bottom edge, so this drag goes entirely past it.
    drag({200, 150}, {200, 250});
    const float over = lv->getInnerContainerPosition().y;
    EXPECT_GT(over, 0);
    EXPECT_LT(over, 100) << "past the edge it follows at half speed";
    // After 0.2 s the content is still on its way back; at 0.35 s in all it must rest exactly on
    // the edge.
    clock().advance(0.2);
    EXPECT_GT(lv->getInnerContainerPosition().y, 0);
    clock().advance(0.15);
    EXPECT_EQ(lv->getInnerContainerPosition().y, 0);
}

TEST_F(ListViewTest, DraggingOverAButtonScrollsAndCancelsIt) {
    writeSolidPng("btn.png", 100, 40, WHITE);
    ui::ListView* lv = list();
    std::vector<ui::ListView::EventType> selections;
    lv->addEventListener([&](Ref*, ui::ListView::EventType t) { selections.push_back(t); });
    std::vector<TouchType> seen;
    ui::Button* target = nullptr;
    for (int i = 0; i < 8; ++i) {
        ui::Layout* r = row(200, 60);
        ui::Button* b = ui::Button::create("btn.png");
        b->setPosition(100, 30);
        r->addChild(b);
        lv->pushBackCustomItem(r);
        // The button in the second row is the one under test; being below the first row, it can be
        // dragged upwards inside the view.
        if (i == 1) target = b;
    }
    target->addTouchEventListener([&](Ref*, TouchType t) { seen.push_back(t); });
    // Item 1 spans y 180..240 inside the inner container at -180: world y 100+180-180 .. = 100..160.
    const Vec2 onButton = target->convertToWorldSpaceAR(Vec2::ZERO);
    ASSERT_TRUE(target->hitTest(onButton));
    // The touch starts on the button and then travels 60 up. The list takes the gesture over, so
    // the button must see CANCELED and never ENDED, or a scroll would count as a click.
    drag(onButton, onButton + Vec2(0, 60));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), TouchType::BEGAN);
    EXPECT_EQ(seen.back(), TouchType::CANCELED);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), TouchType::ENDED), 0);
    EXPECT_GT(lv->getInnerContainerPosition().y, -180);

    seen.clear();
    // The drag has moved the row, so the button's place is asked for again before tapping.
    const Vec2 now = target->convertToWorldSpaceAR(Vec2::ZERO);
    tap(now);
    EXPECT_EQ(seen, (std::vector<TouchType>{TouchType::BEGAN, TouchType::ENDED}));
    // The tap lands on the button inside the row, yet the list also selects the row that holds it.
    EXPECT_EQ(lv->getCurSelectedIndex(), 1);
    EXPECT_EQ(selections.back(), ui::ListView::EventType::ON_SELECTED_ITEM_END);
}

class PageViewTest : public ListViewTest {
  protected:
    // Three 200 x 100 pages at (100, 100).
    ui::PageView* pages(std::vector<ssize_t>* turns = nullptr) {
        ui::PageView* pv = ui::PageView::create();
        pv->setContentSize(Size(200, 100));
        pv->setPosition(100, 100);
        // The 10 x 10 given here does not last: a page takes the view's size when it is added.
        for (int i = 0; i < 3; ++i) pv->addPage(row(10, 10, "page" + std::to_string(i)));
        if (turns)
            pv->addEventListener([pv, turns](Ref*, ui::PageView::EventType t) {
                // The index is read inside the event, so the view has to update it before it
                // reports TURNING. Only the TURNING type is recorded.
                if (t == ui::PageView::EventType::TURNING) turns->push_back(pv->getCurrentPageIndex());
            });
        scene_->addChild(pv);
        return pv;
    }
};

TEST_F(PageViewTest, PagesFillTheViewSideBySide) {
    ui::PageView* pv = pages();
    ASSERT_EQ(pv->getPages().size(), 3u);
    EXPECT_EQ(pv->getPage(2)->getContentSize(), Size(200, 100));
    // Pages stand side by side, one view width apart, so page 2 starts at 2 x 200 = 400.
    EXPECT_EQ(pv->getPage(2)->getPosition(), Vec2(400, 0));
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);
    pv->setCurrentPageIndex(2);
    EXPECT_EQ(pv->getInnerContainerPosition(), Vec2(-400, 0));
    // An index past the end is brought back to the last page, 2.
    pv->setCurrentPageIndex(9);
    EXPECT_EQ(pv->getCurrentPageIndex(), 2);
    // The current page is the one removed, so the view falls back to page 1 and its offset to
    // -200.
    pv->removePageAtIndex(2);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    EXPECT_EQ(pv->getInnerContainerPosition(), Vec2(-200, 0));
}

TEST_F(PageViewTest, ScrollToPageAnimatesOnTheVirtualClock) {
    std::vector<ssize_t> turns;
    ui::PageView* pv = pages(&turns);
    pv->scrollToPage(1);
    // The index changes at once, while the container only follows as the clock runs: it is between
    // the pages at 0.15 s and there at 0.31 s.
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    clock().advance(0.15);
    const float mid = pv->getInnerContainerPosition().x;
    EXPECT_LT(mid, 0);
    EXPECT_GT(mid, -200);
    clock().advance(0.16);
    EXPECT_EQ(pv->getInnerContainerPosition().x, -200);
    EXPECT_TRUE(turns.empty()) << "turns made in code are not reported";
}

TEST_F(PageViewTest, SwipeTurnsOnePageAndShortDragSettlesBack) {
    std::vector<ssize_t> turns;
    ui::PageView* pv = pages(&turns);
    // A quarter of a page is 200 / 4 = 50. The index turns when the finger lifts, and the clock
    // then has to run for the container to settle.
    drag({250, 150}, {170, 150});  // 80 to the left: more than a quarter page
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    clock().advance(0.4);
    EXPECT_EQ(pv->getInnerContainerPosition().x, -200);
    drag({250, 150}, {220, 150});  // 30: not enough
    clock().advance(0.4);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    EXPECT_EQ(pv->getInnerContainerPosition().x, -200);
    drag({150, 150}, {280, 150});  // back to the first page
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);
    // No clock time passes after the swipe before, so this one begins while the view may still be
    // settling.
    drag({150, 150}, {280, 150});  // nothing before the first page
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);
    // Only the two real turns are reported; the drag that settled back and the swipe before the
    // first page add nothing.
    EXPECT_EQ(turns, (std::vector<ssize_t>{1, 0}));
}

// A scroll view that closes itself on a tap lets go of its last reference inside its own touch
// handler; the rest of that handler (the scroll's release) must still find it alive.
TEST_F(ListViewTest, AScrollViewClosingItselfOnATapOutlivesItsOwnHandler) {
    ui::ScrollView* sv = ui::ScrollView::create();
    sv->setContentSize(Size(200, 300));
    sv->setPosition(100, 100);
    sv->setTouchEnabled(true);
    scene_->addChild(sv);
    // As after a frame: the scene holds the only reference.
    AutoreleasePool::getInstance().clear();
    int ended = 0;
    sv->addTouchEventListener([&](Ref* sender, TouchType type) {
        // BEGAN arrives here first and must leave the view in place; only the lift closes it.
        if (type != TouchType::ENDED) return;
        ++ended;
        static_cast<Node*>(sender)->removeFromParent();
    });
    events()->touchBegan(0, {150, 150});
    events()->touchEnded(0, {150, 150});
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(scene_->getChildren().empty());
    // The next touch reaches nothing that is gone.
    events()->touchBegan(0, {150, 150});
    events()->touchEnded(0, {150, 150});
    EXPECT_EQ(ended, 1);
}
