#pragma once
// The engine fixture plus a resource folder for pictures and layouts that a test writes,
// and helpers to make small pictures without committing binaries.

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/EventDispatcher.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/TextureCache.h"
#include "engine/ui/Font.h"
#include "tests/engine/EngineFixture.h"

class UiTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        res_ = dir_ + "/res/";
        std::filesystem::create_directories(res_);
        eng::FileUtils::getInstance()->addSearchPath(res_, true);
    }
    void TearDown() override {
        EngineTest::TearDown();
    }

    // A PNG of w x h whose pixel (x, y from the top) is color(x, y) as 0xAABBGGRR.
    std::string writePng(const std::string& name, int w, int h,
                         const std::function<uint32_t(int, int)>& color) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] = color(x, y);
        const std::string path = res_ + name;
        EXPECT_EQ(IMG_SavePNG(s, path.c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(s);
        return path;
    }
    std::string writeSolidPng(const std::string& name, int w, int h, uint32_t abgr) {
        return writePng(name, w, h, [abgr](int, int) { return abgr; });
    }
    std::string writeFile(const std::string& name, const std::string& content) {
        const std::string path = res_ + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    eng::EventDispatcher* events() { return eng::Director::getInstance()->getEventDispatcher(); }
    void tap(const eng::Vec2& p) {
        events()->touchBegan(0, p);
        events()->touchEnded(0, p);
    }

    static constexpr uint32_t RED = 0xff0000ff, GREEN = 0xff00ff00, BLUE = 0xffff0000, WHITE = 0xffffffff,
                              CLEAR = 0x00000000;
    std::string res_;
};
