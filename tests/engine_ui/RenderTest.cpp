/*
 * Draws small scenes with the software renderer and compares single pixels with expected colours.
 * Most tests build nodes under scene_, call render() for a new 1280 x 720 surface and probe it in
 * coordinates that start at the bottom-left; one goes through captureScreen() and a PNG file
 * instead. The screen is cleared to opaque black, so black at a probe means that nothing was drawn
 * there. Probes sit on either side of an edge, which makes a wrong position, clip or flip show up
 * as a wrong colour.
 */
#include "UiFixture.h"
#include "engine/image/Image.h"
#include "engine/render/Capture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/ClippingNode.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Layer.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Sprite.h"

using namespace eng;

class RenderTest : public UiTest {
  protected:
    // Draws the running scene into a fresh surface.
    SoftwareRenderer& render() {
        // Each call replaces the previous renderer, so a reference returned by an earlier render()
        // is no longer valid afterwards.
        r_ = std::make_unique<SoftwareRenderer>(1280, 720);
        Director::getInstance()->setClearColor(Color4B(0, 0, 0, 255));
        Director::getInstance()->drawScene(r_.get());
        return *r_;
    }
    static bool near(const Color4B& a, const Color4B& b, int tol = 2) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol &&
               std::abs(a.a - b.a) <= tol;
    }
    std::unique_ptr<SoftwareRenderer> r_;
};

::testing::AssertionResult colorIs(const Color4B& got, const Color4B& want) {
    // Each channel may be off by 2, which allows for rounding in blending. Alpha is not compared.
    if (std::abs(got.r - want.r) <= 2 && std::abs(got.g - want.g) <= 2 && std::abs(got.b - want.b) <= 2)
        return ::testing::AssertionSuccess();
    // The casts to int make byte-sized components print as numbers instead of characters.
    return ::testing::AssertionFailure()
           << "got (" << int(got.r) << "," << int(got.g) << "," << int(got.b) << ") want (" << int(want.r)
           << "," << int(want.g) << "," << int(want.b) << ")";
}

const Color4B kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255),
    kWhite(255, 255, 255, 255);

// The scene a dialog is made of, captured to PNG and read back.
TEST_F(RenderTest, CapturedSceneHasLayerSpriteLabelAndClippedChild) {
    writeSolidPng("red.png", 100, 50, RED);
    writeSolidPng("blue.png", 200, 200, BLUE);
    // The panel covers x 0..399 and y 0..299, so the probe at (399, 299) is its last pixel and
    // (401, 301) lies outside.
    scene_->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 400, 300));  // blue panel at the origin
    Sprite* s = Sprite::create("red.png");
    s->setPosition(600, 400);  // centred: covers x 550..650, y 375..425
    scene_->addChild(s);
    Label* label = Label::createWithSystemFont("确定 OK", "Helvetica", 40);
    // Checked first, because without a font there would be no glyphs and the count of green pixels
    // below would fail for no clear reason.
    ASSERT_TRUE(label->hasFont());
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(900, 100);
    label->setTextColor(Color4B(0, 255, 0, 255));
    scene_->addChild(label);
    auto* stencil = DrawNode::create();
    // The square is relative to the clip, which is moved to (1000, 500), so the child can show
    // only in x 1000..1050 and y 500..550.
    stencil->drawSolidRect(Vec2(0, 0), Vec2(50, 50), Color4B::WHITE);
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->setPosition(1000, 500);
    Sprite* big = Sprite::create("blue.png");  // 200 x 200 centred on the clip origin
    clip->addChild(big);
    scene_->addChild(clip);

    const std::string path = captureScreen("shot.png");
    ASSERT_FALSE(path.empty());
    Image* shot = Image::create();
    ASSERT_TRUE(shot->initWithImageFile(path));
    ASSERT_EQ(shot->getWidth(), 1280);
    auto at = [&](int x, int y) {  // design coordinates, origin bottom-left
        // Image rows count from the top, so y is turned over: design y 10 is row 709.
        const uint32_t p = shot->pixelAt(x, 719 - y);
        return Color4B(Image::red(p), Image::green(p), Image::blue(p), Image::alpha(p));
    };
    EXPECT_TRUE(colorIs(at(10, 10), kBlue));
    EXPECT_TRUE(colorIs(at(399, 299), kBlue));
    EXPECT_TRUE(colorIs(at(401, 301), kBlack));
    EXPECT_TRUE(colorIs(at(600, 400), kRed));
    EXPECT_TRUE(colorIs(at(551, 376), kRed));
    EXPECT_TRUE(colorIs(at(548, 400), kBlack));
    EXPECT_TRUE(colorIs(at(1025, 525), kBlue));  // inside the stencil
    // The blue sprite covers 900..1100 by 400..600, so it does reach this point; only the stencil
    // keeps it from showing.
    EXPECT_TRUE(colorIs(at(995, 495), kBlack));  // sprite there, stencil not
    EXPECT_TRUE(colorIs(at(1060, 525), kBlack));
    int green = 0;
    for (int y = 100; y < 100 + int(label->getContentSize().height); ++y)
        for (int x = 900; x < 900 + int(label->getContentSize().width); ++x) green += at(x, y).g > 200;
    EXPECT_GT(green, 100);  // the glyphs are there, in the text colour
    EXPECT_TRUE(colorIs(at(899, 90), kBlack));
}

// A 2 x 1 picture, left texel red, right green, blown up 100 times.
TEST_F(RenderTest, TransformsFlipsOpacityAndTint) {
    writePng("rg.png", 2, 1, [](int x, int) { return x == 0 ? RED : GREEN; });
    // Expected colours follow from blending over black. Opacity 128 turns 255 into 128. A tint
    // multiplies channel by channel, so blue leaves 0 of both red and green and the two halves
    // turn black.
    const struct {
        const char* what;
        float rotation;
        bool flipX;
        uint8_t opacity;
        Color3B tint;
        Vec2 probeLeft;  // world points probing the picture's left and right halves as drawn
        Color4B left, right;
    } cases[] = {
        {"plain", 0, false, 255, Color3B::WHITE, {560, 360}, kRed, kGreen},
        {"flipped", 0, true, 255, Color3B::WHITE, {560, 360}, kGreen, kRed},
        {"rotated 90 clockwise: left half goes up", 90, false, 255, Color3B::WHITE, {640, 440}, kRed, kGreen},
        {"rotated 180", 180, false, 255, Color3B::WHITE, {560, 360}, kGreen, kRed},
        {"half opacity",
         0,
         false,
         128,
         Color3B::WHITE,
         {560, 360},
         Color4B(128, 0, 0, 255),
         Color4B(0, 128, 0, 255)},
        {"tinted blue kills red", 0, false, 255, Color3B(0, 0, 255), {560, 360}, kBlack, kBlack},
    };
    Sprite* s = Sprite::create("rg.png");
    s->setScale(100);
    s->setPosition(640, 360);  // covers 540..740 x 310..410 unrotated
    scene_->addChild(s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One sprite serves every case, so each property is set every time; one left out would
        // carry over from the case before.
        s->setRotation(c.rotation);
        s->setFlippedX(c.flipX);
        s->setOpacity(c.opacity);
        s->setColor(c.tint);
        SoftwareRenderer& r = render();
        // Subtracting from (1280, 720) reflects the probe through the sprite's centre at (640,
        // 360): (560, 360) becomes (720, 360), and (640, 440) becomes (640, 280). That is the same
        // spot in the other half, whatever the rotation.
        const Vec2 mirrored = Vec2(1280, 720) - c.probeLeft;
        EXPECT_TRUE(colorIs(r.colorAt(int(c.probeLeft.x), int(c.probeLeft.y)), c.left));
        EXPECT_TRUE(colorIs(r.colorAt(int(mirrored.x), int(mirrored.y)), c.right));
    }
}

TEST_F(RenderTest, InvisibleNodesAndTheirChildrenDoNotDraw) {
    writeSolidPng("red.png", 10, 10, RED);
    Node* parent = Node::create();
    Sprite* s = Sprite::create("red.png");
    s->setPosition(100, 100);
    parent->addChild(s);
    scene_->addChild(parent);
    EXPECT_TRUE(colorIs(render().colorAt(100, 100), kRed));
    // Only the parent is hidden; the sprite's own flag is untouched, so drawing has to stop at the
    // parent for its whole subtree.
    parent->setVisible(false);
    EXPECT_TRUE(colorIs(render().colorAt(100, 100), kBlack));
}

// Stencil picture: opaque left half, 25 % alpha right half; child is a white square.
TEST_F(RenderTest, StencilInvertedAndAlphaThreshold) {
    // 0x40 is 64 of 255, about 0.25, so the right half passes when there is no alpha test and
    // fails at a threshold of 0.5.
    writePng("mask.png", 100, 100, [](int x, int) { return x < 50 ? 0xffffffffu : 0x40ffffffu; });
    writeSolidPng("white.png", 100, 100, WHITE);
    const struct {
        bool inverted;
        float threshold;
        bool leftShown, rightShown, outsideShown;
    } cases[] = {
        {false, 1.0f, true, true, false},   // geometry only
        {false, 0.5f, true, false, false},  // the faint half fails the alpha test
        {true, 1.0f, false, false, true},
        {true, 0.5f, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "inverted " << c.inverted << " threshold " << c.threshold);
        // Removes the clip of the previous case, which would otherwise still draw at the same
        // place.
        scene_->removeAllChildren();
        ClippingNode* clip = ClippingNode::create(Sprite::create("mask.png"));
        clip->setInverted(c.inverted);
        clip->setAlphaThreshold(c.threshold);
        // The mask then covers 250..350 and the child 200..400. The probes at x 275 and 325 lie in
        // the mask's two halves, and (380, 380) is on the child but outside the mask.
        clip->setPosition(300, 300);
        Sprite* child = Sprite::create("white.png");
        child->setScale(2);  // 200 x 200: reaches outside the stencil
        clip->addChild(child);
        scene_->addChild(clip);
        SoftwareRenderer& r = render();
        EXPECT_EQ(r.colorAt(275, 300).r > 200, c.leftShown);
        EXPECT_EQ(r.colorAt(325, 300).r > 200, c.rightShown);
        EXPECT_EQ(r.colorAt(380, 380).r > 200, c.outsideShown);
    }
}

TEST_F(RenderTest, NestedClipsIntersect) {
    writeSolidPng("white.png", 400, 400, WHITE);
    auto* outerStencil = DrawNode::create();
    outerStencil->drawSolidRect(Vec2(0, 0), Vec2(100, 100), Color4B::WHITE);
    auto* innerStencil = DrawNode::create();
    // The squares 0..100 and 50..150 overlap in 50..100, so 75 passes both clips, 25 fails the
    // inner one and 125 the outer one. The white sprite reaches 200, so the black probes are due
    // to clipping alone.
    innerStencil->drawSolidRect(Vec2(50, 50), Vec2(150, 150), Color4B::WHITE);
    ClippingNode* outer = ClippingNode::create(outerStencil);
    ClippingNode* inner = ClippingNode::create(innerStencil);
    Sprite* s = Sprite::create("white.png");
    inner->addChild(s);
    outer->addChild(inner);
    scene_->addChild(outer);
    SoftwareRenderer& r = render();
    EXPECT_TRUE(colorIs(r.colorAt(75, 75), kWhite));
    EXPECT_TRUE(colorIs(r.colorAt(25, 25), kBlack));
    EXPECT_TRUE(colorIs(r.colorAt(125, 125), kBlack));
}

TEST_F(RenderTest, BitmapDigitsPickTheirCells) {
    // Cells 10 x 10 in one row: '0' red, '1' green, '2' blue, ... ':' after '9' white.
    writePng("digits.png", 110, 10, [](int x, int) {
        // The picture has 11 cells. ':' comes right after '9' in the character set, so counted
        // from '0' it is cell 10, the last one.
        const int cell = x / 10;
        return cell == 0 ? RED : cell == 1 ? GREEN : cell == 2 ? BLUE : WHITE;
    });
    // The string runs against the order of the cells, so each place shows which cell its character
    // picked. Four characters of 10 give a width of 40.
    LabelAtlas* digits = LabelAtlas::create(":210", "digits.png", 10, 10, '0');
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(digits->getContentSize(), Size(40, 10));
    digits->setPosition(100, 100);
    scene_->addChild(digits);
    SoftwareRenderer& r = render();
    EXPECT_TRUE(colorIs(r.colorAt(105, 105), kWhite));
    EXPECT_TRUE(colorIs(r.colorAt(115, 105), kBlue));
    EXPECT_TRUE(colorIs(r.colorAt(125, 105), kGreen));
    EXPECT_TRUE(colorIs(r.colorAt(135, 105), kRed));
    // "nofont.png" is never written; the result is null, not an empty label.
    EXPECT_EQ(LabelAtlas::create("1", "nofont.png", 10, 10, '0'), nullptr);
}

TEST_F(RenderTest, LabelSizeFollowsTextAndWraps) {
    Label* l = Label::createWithSystemFont("一二三四五六七八九十", "微软雅黑", 20);
    ASSERT_TRUE(l->hasFont());
    const Size one = l->getContentSize();
    EXPECT_EQ(l->getStringNumLines(), 1);
    // Ten full-width characters at size 20 take about 20 each, so roughly 200 in all. The margin
    // allows for the font that is found.
    EXPECT_NEAR(one.width, 200, 20);
    // Half the width plus 5 has room for five characters, so the text breaks into two lines
    // without any spaces.
    l->setMaxLineWidth(one.width / 2 + 5);
    EXPECT_EQ(l->getStringNumLines(), 2);
    EXPECT_LE(l->getContentSize().width, one.width / 2 + 5);
    // Zero turns wrapping off, so the three lines below come from the newlines alone.
    l->setMaxLineWidth(0);
    l->setString("a\nb\nc");
    EXPECT_EQ(l->getStringNumLines(), 3);
    // The newlines count too: three letters and two breaks make 5.
    EXPECT_EQ(l->getStringLength(), 5u);
    // Fixed dimensions take over the content size, whatever the text needs.
    l->setDimensions(300, 100);
    EXPECT_EQ(l->getContentSize(), Size(300, 100));
}

TEST_F(RenderTest, MissingFontIsAnErrorNotACrash) {
    // The only fallback points to a file that does not exist, so the label ends up without a font.
    // It must still be created, with an empty size.
    FontManager::getInstance()->setFallbackFonts({"/nonexistent/font.ttf"});
    Label* l = Label::createWithSystemFont("确定", "Helvetica", 24);
    ASSERT_NE(l, nullptr);
    EXPECT_FALSE(l->hasFont());
    EXPECT_EQ(l->getContentSize(), Size::ZERO);
    scene_->addChild(l);
    // There is nothing to compare here: drawing a label without a font just has to come back.
    render();
}

// The stencil buffers are reused from frame to frame; a moved clip must not leave its old shape.
TEST_F(RenderTest, MovedClipLeavesNothingBehind) {
    writeSolidPng("white.png", 1280, 720, WHITE);
    auto* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(0, 0), Vec2(100, 100), Color4B::WHITE);
    ClippingNode* clip = ClippingNode::create(stencil);
    Sprite* s = Sprite::create("white.png");
    s->setAnchorPoint(Vec2::ZERO);
    clip->addChild(s);
    scene_->addChild(clip);
    // One renderer is kept for both draws. render() would make a new one each time, and a stencil
    // left from the first frame could not show.
    SoftwareRenderer r(1280, 720);
    Director::getInstance()->drawScene(&r);
    EXPECT_TRUE(colorIs(r.colorAt(50, 50), kWhite));
    clip->setPosition(500, 500);
    // Moving the sprite back by the same 500 keeps it over the whole screen. The point (50, 50) is
    // therefore still under the sprite, and it turns black only if the stencil really moved.
    s->setPosition(-500, -500);
    Director::getInstance()->drawScene(&r);
    EXPECT_TRUE(colorIs(r.colorAt(50, 50), kBlack));
    EXPECT_TRUE(colorIs(r.colorAt(550, 550), kWhite));
}

TEST_F(RenderTest, PanelFillsItsColourAndClipsItsChildren) {
    writeSolidPng("red.png", 300, 300, RED);
    ui::Layout* panel = ui::Layout::create();
    panel->setContentSize(Size(100, 100));
    panel->setPosition(200, 200);
    panel->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
    panel->setBackGroundColor(Color3B(0, 0, 255));
    // Applies to the background colour only: over black, blue comes out at 128, while the sprite
    // on top stays fully opaque.
    panel->setBackGroundColorOpacity(128);
    panel->setClippingEnabled(true);
    Sprite* s = Sprite::create("red.png");
    s->setAnchorPoint(Vec2::ZERO);
    s->setPosition(50, 0);  // covers the panel's right half and far beyond
    panel->addChild(s);
    scene_->addChild(panel);
    SoftwareRenderer& r = render();
    EXPECT_TRUE(colorIs(r.colorAt(210, 250), Color4B(0, 0, 128, 255)));  // half-transparent blue on black
    EXPECT_TRUE(colorIs(r.colorAt(290, 250), kRed));
    // The sprite spans x 250..550 and y 200..500, so this point and the one at (290, 310) are on
    // it; they are black because the panel ends at 300 both ways.
    EXPECT_TRUE(colorIs(r.colorAt(350, 250), kBlack));
    EXPECT_TRUE(colorIs(r.colorAt(290, 310), kBlack));
}
