// Software rendering of a synthetic mahjong table at 1280 x 720 (engine only; bench_table_render
// draws the live table as the client builds it): a felt background, 136 tile
// sprites (bodies with rounded, translucent corners and a face on the face-up ones; side
// seats rotated, smaller kinds scaled) and the table's labels. BM_SoftwareFrame is a whole
// frame drawn; BM_TreeUpdateOnly the same frame without drawing (actions, schedules and
// transforms). Times are per frame, in milliseconds. MJ_BENCH_CAPTURE=file.png also writes the table once to
// look at.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"
#include "engine/render/Capture.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

using namespace eng;

namespace {

uint32_t rgba(int r, int g, int b, int a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

Texture2D* felt() {
    std::vector<uint32_t> px(1280 * 720);
    for (int y = 0; y < 720; ++y)
        for (int x = 0; x < 1280; ++x) {
            const float d = std::hypot(float(x - 640) / 640, float(y - 360) / 360);
            const float k = 1.25f - 0.45f * std::min(1.0f, d);
            px[size_t(y) * 1280 + size_t(x)] = rgba(int(0x1F * k), int(0x5E * k), int(0x3B * k), 255);
        }
    return Texture2D::createWithPixels(1280, 720, px);
}

// An ivory tile body, 70 x 100, rounded corners with soft edges.
Texture2D* tileBody() {
    const int w = 70, h = 100, r = 8;
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float cx = float(std::clamp(x, r, w - 1 - r)), cy = float(std::clamp(y, r, h - 1 - r));
            const float d = std::hypot(float(x) - cx, float(y) - cy);
            const int a = d > r ? 0 : d > r - 1.5f ? int(255 * (r - d) / 1.5f) : 255;
            const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2 || d > r - 2.5f;
            px[size_t(y) * w + size_t(x)] = border ? rgba(120, 110, 90, a) : rgba(250, 246, 232, a);
        }
    return Texture2D::createWithPixels(w, h, px);
}

// 34 faces in one picture, 56 x 80 each, as named frames "face_0" ...
void faces() {
    const int fw = 56, fh = 80, n = 34;
    std::vector<uint32_t> px(size_t(fw) * n * fh, 0);
    for (int i = 0; i < n; ++i)
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x) {
                const bool mark =
                    ((x / 8 + y / 8 + i) % 3) == 0 && x > 6 && x < fw - 6 && y > 8 && y < fh - 8;
                if (mark)
                    px[size_t(y) * fw * n + size_t(i * fw + x)] = rgba(200 - i * 4, 30 + i * 5, 40, 255);
            }
    Texture2D* tex = Texture2D::createWithPixels(fw * n, fh, px);
    TextureCache::getInstance()->addTexture("faces", tex);
    SpriteFrameCache::getInstance()->addSpriteFramesWithGrid("faces", "face_", Size(float(fw), float(fh)),
                                                             Vec2(0, 0), n);
}

Sprite* tile(Texture2D* body, int face, const Vec2& pos, float scale, float rotation) {
    Sprite* t = Sprite::createWithTexture(body);
    t->setPosition(pos);
    t->setScale(scale);
    t->setRotation(rotation);
    if (face >= 0) {
        Sprite* f = Sprite::createWithSpriteFrameName("face_" + std::to_string(face));
        f->setPosition(35, 50);
        t->addChild(f);
    }
    return t;
}

Scene* buildTable() {
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    d->runWithScene(scene);
    d->applyPendingScene();
    Sprite* bg = Sprite::createWithTexture(felt());
    bg->setPosition(640, 360);
    scene->addChild(bg, -1);
    Texture2D* body = tileBody();
    faces();
    int made = 0, face = 0;
    auto add = [&](Sprite* s) {
        scene->addChild(s);
        ++made;
    };
    // Own hand: 14 face-up tiles at full size, the drawn one set apart and bobbing.
    for (int i = 0; i < 14; ++i) {
        Sprite* s = tile(body, face++ % 34, Vec2(float(200 + i * 70 + (i == 13 ? 20 : 0)), 60), 1, 0);
        if (i == 13)
            s->runAction(RepeatForever::create(
                Sequence::create({MoveBy::create(0.5f, Vec2(0, 15)), MoveBy::create(0.5f, Vec2(0, -15))})));
        add(s);
    }
    // Other hands: backs, sides rotated stacks of 30 x 45, the top row 40 x 58.
    for (int i = 0; i < 13; ++i) add(tile(body, -1, Vec2(1180, float(170 + i * 30)), 30.0f / 70, 90));
    for (int i = 0; i < 13; ++i) add(tile(body, -1, Vec2(100, float(170 + i * 30)), 30.0f / 70, -90));
    for (int i = 0; i < 13; ++i) add(tile(body, -1, Vec2(float(380 + i * 40), 660), 40.0f / 70, 180));
    // Discards: rows of 11 in front of each seat, faces up, 40 x 58.
    const int discards = 136 - made;
    for (int i = 0; i < discards; ++i) {
        const int seat = i % 4, k = i / 4, row = k / 11, col = k % 11;
        const float s = 40.0f / 70;
        Vec2 p;
        float rot = 0;
        switch (seat) {
            case 0:
                p = Vec2(float(430 + col * 40), float(190 + row * 58));
                break;
            case 1:
                p = Vec2(float(960 + row * 58), float(230 + col * 40));
                rot = -90;
                break;
            case 2:
                p = Vec2(float(830 - col * 40), float(540 - row * 58));
                rot = 180;
                break;
            default:
                p = Vec2(float(320 - row * 58), float(630 - col * 40));
                rot = 90;
                break;
        }
        add(tile(body, face++ % 34, p, s, rot));
    }
    // Labels: seat names and scores, the wall counter, the room line.
    const char* names[] = {"玩家一", "Player 2", "玩家三", "Player 4"};
    const Vec2 seats[] = {{80, 150}, {1200, 640}, {980, 690}, {80, 640}};
    for (int i = 0; i < 4; ++i) {
        Label* n = Label::createWithSystemFont(names[i], "Helvetica", 22);
        n->setPosition(seats[i]);
        scene->addChild(n);
        Label* sc = Label::createWithSystemFont(std::to_string(100 - i * 35), "Helvetica", 22);
        sc->setTextColor(Color4B(255, 210, 80, 255));
        sc->setPosition(seats[i] - Vec2(0, 28));
        scene->addChild(sc);
    }
    Label* wall = Label::createWithSystemFont("剩余 83 张", "Helvetica", 26);
    wall->setPosition(640, 400);
    scene->addChild(wall);
    Label* room = Label::createWithSystemFont("房间号:123456  局数: 2/8", "Helvetica", 24);
    room->setPosition(640, 700);
    scene->addChild(room);
    return scene;
}

void BM_SoftwareFrame(benchmark::State& state) {
    buildTable();
    Director* d = Director::getInstance();
    SoftwareRenderer r(1280, 720);
    d->setRenderer(&r);
    for (int i = 0; i < 3; ++i) d->mainLoop(1.0f / 60);  // warm up: label pictures, caches
    if (const char* shot = getenv("MJ_BENCH_CAPTURE")) captureScreen(shot);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    state.counters["draws_per_frame"] = r.drawCount();
    d->setRenderer(nullptr);
    Director::destroyInstance();
}

void BM_TreeUpdateOnly(benchmark::State& state) {
    buildTable();
    Director* d = Director::getInstance();
    for (int i = 0; i < 3; ++i) d->mainLoop(1.0f / 60);
    for (auto _ : state) d->mainLoop(1.0f / 60);
    Director::destroyInstance();
}

}  // namespace

BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeUpdateOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
