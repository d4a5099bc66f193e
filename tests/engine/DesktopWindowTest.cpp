// The desktop window on SDL's dummy video driver (no display needed): the letterboxed mapping
// between window pixels and design coordinates at any window size, the mouse as touches, Escape
// as the back key and the screenshot keys.

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "EngineFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/render/DesktopWindow.h"
#include "engine/ui/Layer.h"

using namespace eng;

class DesktopWindowTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        window_ = std::make_unique<DesktopWindow>();
        if (!window_->open("test")) GTEST_SKIP() << "SDL's dummy video driver cannot open a window here";
    }
    void TearDown() override {
        window_.reset();
        unsetenv("SDL_VIDEODRIVER");
        EngineTest::TearDown();
    }
    void push(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        SDL_PushEvent(&e);
    }
    void pushKey(SDL_Keycode k) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = k;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<DesktopWindow> window_;
};

struct SizeCase {
    int w, h;
    int barX, barY;  // the bars' widths (left, top)
    float scale;
};

// The picture keeps its aspect: bars on the sides of a wide window, above and below a tall one;
// window pixels and design points map both ways.
TEST_F(DesktopWindowTest, ResizeKeepsTheDesignAspectWithBars) {
    const SizeCase cases[] = {
        {1280, 720, 0, 0, 1.0f}, {2560, 720, 640, 0, 1.0f}, {640, 720, 0, 180, 0.5f}, {1920, 1080, 0, 0, 1.5f},
        {1000, 1000, 0, 219, 0.78125f},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        SDL_SetWindowSize(window_->sdlWindow(), c.w, c.h);
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_->sdlWindow(), &ww, &wh);
        if (ww != c.w || wh != c.h) GTEST_SKIP() << "the dummy driver does not resize";
        int x = 0, y = 0;
        // The design's top-left corner sits where the bars end.
        ASSERT_TRUE(window_->toWindow(0, 720, x, y));
        EXPECT_NEAR(x, c.barX, 1);
        EXPECT_NEAR(y, c.barY, 1);
        ASSERT_TRUE(window_->toWindow(1280, 0, x, y));
        EXPECT_NEAR(x, c.w - c.barX, 1);
        EXPECT_NEAR(y, c.h - c.barY, 1);
        float dx = 0, dy = 0;
        ASSERT_TRUE(window_->toWindow(300, 200, x, y));
        ASSERT_TRUE(window_->toDesign(x, y, dx, dy));
        EXPECT_NEAR(dx, 300, 1.0 / c.scale);
        EXPECT_NEAR(dy, 200, 1.0 / c.scale);
    }
}

// Press, move and release of the left button are one touch in design coordinates (origin
// bottom-left), also in a window twice the design's width.
TEST_F(DesktopWindowTest, TheMouseIsTheTouch) {
    SDL_SetWindowSize(window_->sdlWindow(), 2560, 720);
    int ww = 0;
    SDL_GetWindowSize(window_->sdlWindow(), &ww, nullptr);
    if (ww != 2560) GTEST_SKIP() << "the dummy driver does not resize";
    std::vector<std::string> log;
    auto* l = EventListenerTouchOneByOne::create();
    auto where = [](Touch* t) {
        return std::to_string(int(t->getLocation().x + 0.5f)) + "," + std::to_string(int(t->getLocation().y + 0.5f));
    };
    l->onTouchBegan = [&](Touch* t, Event*) {
        log.push_back("began " + where(t));
        return true;
    };
    l->onTouchMoved = [&](Touch* t, Event*) { log.push_back("moved " + where(t)); };
    l->onTouchEnded = [&](Touch* t, Event*) { log.push_back("ended " + where(t)); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(l, 1);
    push(SDL_MOUSEMOTION, 700, 100);  // no button down: nothing
    push(SDL_MOUSEBUTTONDOWN, 740, 20);
    push(SDL_MOUSEMOTION, 840, 120);
    push(SDL_MOUSEBUTTONUP, 940, 700);
    EXPECT_TRUE(window_->pumpEvents());
    EXPECT_EQ(log, (std::vector<std::string>{"began 100,700", "moved 200,600", "ended 300,20"}));
}

TEST_F(DesktopWindowTest, EscapeIsTheBackKeyAndF12OrPWritesAScreenshot) {
    KeyCode got = KeyCode::KEY_NONE;
    auto* k = EventListenerKeyboard::create();
    k->onKeyReleased = [&](KeyCode c, Event*) { got = c; };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(k, 1);
    std::vector<std::string> shots;
    window_->setScreenshots(dir_ + "/shots", [&](const std::string& p) { shots.push_back(p); });
    std::filesystem::create_directories(dir_ + "/shots");
    pushKey(SDLK_ESCAPE);
    pushKey(SDLK_F12);
    pushKey(SDLK_p);
    EXPECT_TRUE(window_->pumpEvents());
    EXPECT_EQ(got, KeyCode::KEY_BACK);
    ASSERT_EQ(shots.size(), 2u);
    for (const auto& p : shots) {
        EXPECT_TRUE(std::filesystem::exists(p)) << p;
        EXPECT_GT(std::filesystem::file_size(p), 100u) << p;
    }
    EXPECT_NE(shots[0], shots[1]);
}

// The same frame is not sent again; a new one is.
TEST_F(DesktopWindowTest, OnlyAChangedFrameIsPresented) {
    Director::getInstance()->mainLoop(0.016f);
    EXPECT_TRUE(window_->present());
    EXPECT_FALSE(window_->present());
    scene_->addChild(Node::create());  // an empty node draws nothing: still the same
    Director::getInstance()->mainLoop(0.016f);
    EXPECT_FALSE(window_->present());
    scene_->addChild(LayerColor::create(Color4B(0, 0, 255, 255), 400, 300));
    Director::getInstance()->mainLoop(0.016f);
    EXPECT_TRUE(window_->present());
    EXPECT_FALSE(window_->present());
}
