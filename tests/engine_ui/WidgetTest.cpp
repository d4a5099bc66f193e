/*
 * Puts widgets into a scene, feeds touches or typed text through the engine's own entry points,
 * and checks what the listeners recorded and what state the widgets show. Touches are given in
 * scene coordinates, so the expected hits follow from position, anchor, scale and clipping.
 * Counters and event lists are locals that the listeners capture by reference, and the tests
 * compare them after the whole gesture. Where looks matter, a frame is drawn in software and one
 * pixel is read back.
 */
#include "UiFixture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ClippingNode.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Menu.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextInput.h"

using namespace eng;
using TouchType = ui::Widget::TouchEventType;

class WidgetTest : public UiTest {
  protected:
    // A touchable 100 x 50 panel that counts completed taps.
    ui::Layout* panel(int& taps) {
        ui::Layout* w = ui::Layout::create();
        w->setContentSize(Size(100, 50));
        w->setTouchEnabled(true);
        // The listener holds a reference, so the caller's counter must outlive any tap on the
        // panel.
        w->addClickEventListener([&taps](Ref*) { ++taps; });
        return w;
    }
};

TEST_F(WidgetTest, HitTestHonoursAnchorScaleRotationAndParents) {
    // The inside points lie near an edge, so a small error in the transform shows. With the anchor
    // at the bottom left, the panel at (100, 100) covers x 100 to 200 and y 100 to 150: (199, 149)
    // hits and (99, 125) misses by one. The middle anchor shifts that to 50 to 150 and 75 to 125,
    // and scaling by two widens it to 0 to 200 and 50 to 150.
    const struct {
        const char* what;
        Vec2 anchor;
        float scale, rotation;
        Vec2 parentPos;
        float parentScale;
        Vec2 inside, outside;
    } cases[] = {
        {"bottom-left anchor", {0, 0}, 1, 0, {0, 0}, 1, {199, 149}, {99, 125}},
        {"middle anchor", {0.5f, 0.5f}, 1, 0, {0, 0}, 1, {55, 80}, {155, 100}},
        {"scaled twice", {0.5f, 0.5f}, 2, 0, {0, 0}, 1, {195, 145}, {205, 100}},
        {"rotated 90: tall and narrow", {0.5f, 0.5f}, 1, 90, {0, 0}, 1, {100, 145}, {140, 100}},
        {"rotated 45: long side points down-right", {0.5f, 0.5f}, 1, 45, {0, 0}, 1, {130, 70}, {130, 130}},
        {"parent moved and halved", {0, 0}, 1, 0, {300, 300}, 0.5f, {399, 374}, {355, 380}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the previous case's panel, whose listener refers to a counter that no longer
        // exists, before anything is tapped again.
        scene_->removeAllChildren();
        int taps = 0;
        Node* parent = Node::create();
        // For the last case the panel's (100, 100) is halved and added to 300, so it starts at
        // (350, 350) and measures 50 x 25. (399, 374) is inside; (355, 380) is above the top edge
        // at 375.
        parent->setPosition(c.parentPos);
        parent->setScale(c.parentScale);
        scene_->addChild(parent);
        ui::Layout* w = panel(taps);
        w->setAnchorPoint(c.anchor);
        w->setPosition(100, 100);
        w->setScale(c.scale);
        // Positive angles turn clockwise. At 45 degrees, (130, 70) is about 42 from the centre
        // along the long side, within its half length of 50. (130, 130) is equally far across it,
        // beyond the half height of 25.
        w->setRotation(c.rotation);
        parent->addChild(w);
        tap(c.inside);
        EXPECT_EQ(taps, 1);
        // The count has to stay at 1, so this shows both that the inside tap hit once and that
        // this one missed.
        tap(c.outside);
        EXPECT_EQ(taps, 1);
    }
}

TEST_F(WidgetTest, HiddenDisabledOrClippedAwayWidgetsTakeNoTouch) {
    int taps = 0;
    Node* holder = Node::create();
    scene_->addChild(holder);
    ui::Layout* w = panel(taps);
    holder->addChild(w);
    const Vec2 p(50, 25);
    tap(p);
    ASSERT_EQ(taps, 1);
    // The panel itself stays visible; hiding its parent must be enough.
    holder->setVisible(false);
    tap(p);
    EXPECT_EQ(taps, 1) << "ancestor hidden";
    holder->setVisible(true);
    w->setEnabled(false);
    tap(p);
    EXPECT_EQ(taps, 1) << "disabled";
    w->setEnabled(true);
    // Taken out because it covers the same spot and could take the taps meant for the clipped
    // panel.
    w->removeFromParent();

    // Inside a clipping panel that shows only its left 30 units.
    ui::Layout* clip = ui::Layout::create();
    clip->setContentSize(Size(30, 50));
    clip->setClippingEnabled(true);
    int clipped = 0;
    ui::Layout* inner = panel(clipped);
    clip->addChild(inner);
    scene_->addChild(clip);
    tap(Vec2(20, 25));
    // This point is on the 100 wide panel but past the clip's width of 30, so only the first tap
    // counts.
    tap(Vec2(60, 25));
    EXPECT_EQ(clipped, 1);

    // And behind a clipping node's stencil.
    auto* stencil = DrawNode::create();
    // With the node at (500, 500) the stencil opens 500 to 510 on both axes. (505, 505) goes
    // through, while (550, 520) is on the panel but outside the opening.
    stencil->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4B::WHITE);
    ClippingNode* cn = ClippingNode::create(stencil);
    cn->setPosition(500, 500);
    int behind = 0;
    cn->addChild(panel(behind));
    scene_->addChild(cn);
    tap(Vec2(505, 505));
    tap(Vec2(550, 520));
    EXPECT_EQ(behind, 1);
}

TEST_F(WidgetTest, TouchEventsCarryPositionsAndReleaseOutsideCancels) {
    std::vector<TouchType> seen;
    ui::Layout* w = ui::Layout::create();
    w->setContentSize(Size(100, 100));
    w->setTouchEnabled(true);
    int clicks = 0;
    w->addTouchEventListener([&](Ref* sender, TouchType t) {
        EXPECT_EQ(sender, w);
        seen.push_back(t);
    });
    w->addClickEventListener([&](Ref*) { ++clicks; });
    scene_->addChild(w);

    events()->touchBegan(0, {10, 10});
    events()->touchMoved(0, {20, 30});
    // Still inside the 100 x 100 widget, so the touch finishes with ENDED and counts as a click.
    events()->touchEnded(0, {40, 50});
    EXPECT_EQ(seen, (std::vector<TouchType>{TouchType::BEGAN, TouchType::MOVED, TouchType::ENDED}));
    EXPECT_EQ(w->getTouchBeganPosition(), Vec2(10, 10));
    EXPECT_EQ(w->getTouchMovePosition(), Vec2(20, 30));
    EXPECT_EQ(w->getTouchEndPosition(), Vec2(40, 50));
    EXPECT_EQ(clicks, 1);

    seen.clear();
    events()->touchBegan(0, {10, 10});
    // Leaving the widget does not end its touch: it still gets MOVED, then CANCELED in place of
    // ENDED. The highlight is gone and the click count stays at 1.
    events()->touchMoved(0, {300, 300});
    events()->touchEnded(0, {300, 300});
    EXPECT_EQ(seen, (std::vector<TouchType>{TouchType::BEGAN, TouchType::MOVED, TouchType::CANCELED}));
    EXPECT_FALSE(w->isHighlighted());
    EXPECT_EQ(clicks, 1);

    seen.clear();
    events()->touchBegan(0, {10, 10});
    // A touch cancelled from outside reports CANCELED even though the point is still over the
    // widget.
    events()->touchCancelled(0, {10, 10});
    EXPECT_EQ(seen, (std::vector<TouchType>{TouchType::BEGAN, TouchType::CANCELED}));
}

TEST_F(WidgetTest, TopWidgetSwallowsUnlessToldNot) {
    int low = 0, high = 0;
    ui::Layout* a = panel(low);
    ui::Layout* b = panel(high);
    scene_->addChild(a, 1);
    // Both panels cover the same area, so the higher z-order alone decides that b is asked first.
    scene_->addChild(b, 2);
    tap({50, 25});
    EXPECT_EQ(high, 1);
    EXPECT_EQ(low, 0);
    // b still receives the tap, but now lets it travel on to a, so both counters go up.
    b->setSwallowTouches(false);
    tap({50, 25});
    EXPECT_EQ(high, 2);
    EXPECT_EQ(low, 1);
}

TEST_F(WidgetTest, WidgetRemovedByItsOwnCallbackIsSafe) {
    int taps = 0;
    ui::Layout* w = panel(taps);
    // The widget leaves the scene while its own touch is still being delivered. The click listener
    // must nevertheless run exactly once.
    w->addTouchEventListener([w](Ref*, TouchType t) {
        if (t == TouchType::ENDED) w->removeFromParent();
    });
    scene_->addChild(w);
    tap({50, 25});
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    // Runs one more frame, where a leftover use of the removed widget would show.
    clock().step();
}

TEST_F(WidgetTest, ButtonShowsPressedAndDisabledPicturesAndSizesToThem) {
    // One pure colour per state, so a single colour channel of the drawn pixel tells which picture
    // is up.
    writeSolidPng("n.png", 40, 20, RED);
    writeSolidPng("p.png", 40, 20, GREEN);
    writeSolidPng("d.png", 40, 20, BLUE);
    ui::Button* b = ui::Button::create("n.png", "p.png", "d.png");
    EXPECT_EQ(b->getContentSize(), Size(40, 20));
    b->setPosition(100, 100);
    scene_->addChild(b);
    SoftwareRenderer r(1280, 720);
    // Draws a fresh frame on every call, since a state change can only be seen in the pixels after
    // the next draw.
    auto colorNow = [&] {
        Director::getInstance()->drawScene(&r);
        return r.colorAt(100, 100);
    };
    EXPECT_EQ(colorNow().r, 255);
    events()->touchBegan(0, {100, 100});
    EXPECT_EQ(colorNow().g, 255);
    events()->touchEnded(0, {100, 100});
    b->setEnabled(false);
    EXPECT_EQ(colorNow().b, 255);
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    tap({100, 100});
    EXPECT_EQ(clicks, 0);
    b->setEnabled(true);
    // This brings up the same blue picture as setEnabled(false), so the pixel cannot tell the two
    // states apart; the click count can.
    b->setBright(false);
    EXPECT_EQ(colorNow().b, 255);
    tap({100, 100});
    EXPECT_EQ(clicks, 1) << "not bright still takes touches";
    b->setTitleText("确定");
    EXPECT_EQ(b->getTitleText(), "确定");
}

TEST_F(WidgetTest, CheckBoxTogglesOnReleaseInside) {
    writeSolidPng("bg.png", 30, 30, WHITE);
    writeSolidPng("x.png", 30, 30, RED);
    ui::CheckBox* box = ui::CheckBox::create("bg.png", "x.png");
    box->setPosition(50, 50);
    scene_->addChild(box);
    std::vector<ui::CheckBox::EventType> seen;
    box->addEventListener([&](Ref*, ui::CheckBox::EventType t) { seen.push_back(t); });
    tap({50, 50});
    EXPECT_TRUE(box->isSelected());
    tap({50, 50});
    EXPECT_FALSE(box->isSelected());
    // Pressing on the box and letting go elsewhere must neither toggle it nor add an event, so the
    // list below holds just the two taps.
    events()->touchBegan(0, {50, 50});
    events()->touchEnded(0, {200, 200});  // released outside
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(seen, (std::vector<ui::CheckBox::EventType>{ui::CheckBox::EventType::SELECTED,
                                                          ui::CheckBox::EventType::UNSELECTED}));
    box->setSelected(true);
    EXPECT_EQ(seen.size(), 2u) << "setting in code reports nothing";
}

TEST_F(WidgetTest, TextFieldPlaceholderMaxLengthAndImeEvents) {
    ui::TextField* f = ui::TextField::create("请输入", "Arial", 24);
    f->setPosition(200, 200);
    scene_->addChild(f);
    std::vector<ui::TextField::EventType> seen;
    f->addEventListener([&](Ref*, ui::TextField::EventType t) { seen.push_back(t); });
    EXPECT_EQ(f->getString(), "");
    EXPECT_EQ(f->getPlaceHolder(), "请输入");
    EXPECT_GT(f->getContentSize().width, 0) << "sized by the placeholder";
    f->setMaxLengthEnabled(true);
    // The limit counts characters, not bytes. The first insert is two characters in six bytes of
    // UTF-8, which leaves room for "ab"; the "c" is dropped.
    f->setMaxLength(4);
    // A tap is what attaches the field to the input method; the text then goes in through the
    // attached target, as typing would.
    tap({200, 200});
    ASSERT_EQ(ui::ImeTarget::getAttached(), f);
    ui::ImeTarget::getAttached()->insertText("你好");
    ui::ImeTarget::getAttached()->insertText("abc");
    EXPECT_EQ(f->getString(), "你好ab");
    ui::ImeTarget::getAttached()->deleteBackward();
    EXPECT_EQ(f->getString(), "你好a");
    f->detachWithIME();
    EXPECT_EQ(ui::ImeTarget::getAttached(), nullptr);
    using E = ui::TextField::EventType;
    // The insert that was cut short still reports one INSERT_TEXT, the same as the one that
    // fitted.
    EXPECT_EQ(seen, (std::vector<E>{E::ATTACH_WITH_IME, E::INSERT_TEXT, E::INSERT_TEXT, E::DELETE_BACKWARD,
                                    E::DETACH_WITH_IME}));
}

TEST_F(WidgetTest, EditBoxReportsToItsDelegate) {
    struct Recorder : ui::EditBoxDelegate {
        std::vector<std::string> log;
        void editBoxEditingDidBegin(ui::EditBox*) override { log.push_back("begin"); }
        void editBoxTextChanged(ui::EditBox*, const std::string& t) override {
            log.push_back("changed " + t);
        }
        void editBoxEditingDidEnd(ui::EditBox*) override { log.push_back("end"); }
        void editBoxReturn(ui::EditBox* e) override { log.push_back("return " + e->getText()); }
    } rec;
    ui::EditBox* e = ui::EditBox::create(Size(200, 40), "");
    e->setMaxLength(3);
    e->setDelegate(&rec);
    e->setPosition(300, 300);
    scene_->addChild(e);
    tap({300, 300});
    ui::ImeTarget::getAttached()->insertText("1234");
    // A line break ends the editing instead of becoming text: there is no second "changed", and
    // "end" comes before "return". The text was already cut to "123" by the limit of 3.
    ui::ImeTarget::getAttached()->insertText("\n");
    EXPECT_EQ(rec.log, (std::vector<std::string>{"begin", "changed 123", "end", "return 123"}));
}

TEST_F(WidgetTest, MenuImageItemsSelectWhilePressedAndRunOnRelease) {
    writeSolidPng("n.png", 40, 40, RED);
    writeSolidPng("s.png", 40, 40, GREEN);
    int ran = 0;
    MenuItemImage* item = MenuItemImage::create("n.png", "s.png", [&](Ref*) { ++ran; });
    ASSERT_NE(item, nullptr);
    item->setPosition(100, 100);
    Menu* menu = Menu::create({item});
    scene_->addChild(menu);
    events()->touchBegan(0, {100, 100});
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    // Dragging off the item deselects it before the release, so letting go there runs nothing.
    events()->touchMoved(0, {300, 300});
    EXPECT_FALSE(item->isSelected());
    events()->touchEnded(0, {300, 300});
    EXPECT_EQ(ran, 0);
    tap({100, 100});
    EXPECT_EQ(ran, 1);
    item->setEnabled(false);
    tap({100, 100});
    EXPECT_EQ(ran, 1);
    // A missing normal picture makes create() return null, so callers have to check the result.
    EXPECT_EQ(MenuItemImage::create("missing.png", "s.png"), nullptr);
}

TEST_F(WidgetTest, SeekFindsWidgetsAnywhereInTheSubtree) {
    ui::Layout* root = ui::Layout::create();
    // A node that is no widget sits between root and the panel, so the search has to descend
    // through plain nodes as well.
    Node* plain = Node::create();
    ui::Layout* anima = ui::Layout::create();
    anima->setName("AnimaPanel");
    ui::Text* tips = ui::Text::create("", "Arial", 20);
    tips->setName("TipsText");
    tips->setTag(7);
    anima->addChild(tips);
    plain->addChild(anima);
    root->addChild(plain);
    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "TipsText"), tips);
    EXPECT_EQ(ui::Helper::seekWidgetByTag(root, 7), tips);
    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "AnimaPanel"), anima);
    EXPECT_EQ(ui::Helper::seekWidgetByName(root, "Nope"), nullptr);
    // Start and length count characters: skipping two and taking two gives the third and fourth.
    // Byte offsets would cut into the first character, which takes three bytes.
    EXPECT_EQ(ui::Helper::getSubStringOfUTF8String("游戏已经开始", 2, 2), "已经");
}

TEST_F(WidgetTest, ImageViewReportsPicturesThatDoNotLoad) {
    writeSolidPng("face.png", 96, 96, WHITE);
    // Text under a picture's name: the file exists, but it cannot be decoded.
    writeFile("bad.jpg", "<html>");
    ui::ImageView* v = ui::ImageView::create();
    EXPECT_TRUE(v->loadTexture("face.png"));
    EXPECT_EQ(v->getContentSize(), Size(96, 96));
    EXPECT_FALSE(v->loadTexture("bad.jpg"));
    // A failed load also drops the picture shown before, so the old face does not stay up.
    EXPECT_FALSE(v->hasPicture());
    // Until a size is set, the view takes the picture's 96 x 96; from here on, loading leaves the
    // size alone.
    v->setContentSize(Size(50, 50));
    EXPECT_TRUE(v->loadTexture("face.png"));
    EXPECT_EQ(v->getContentSize(), Size(50, 50)) << "a set size stretches the picture";
}
