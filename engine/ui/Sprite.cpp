/*
 * Builds sprites from files, textures or sprite frames and draws the chosen texture rectangle. The
 * create functions run an init method through make, and the paths with a picture meet in
 * initWithTexture, which sets the texture and then its rectangle. The sprite holds one reference
 * on its texture, taken and exchanged in setTexture and given back in the destructor.
 */
#include "engine/ui/Sprite.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/image/SpriteFrame.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"

namespace eng {

namespace {
// Takes ownership of s: on success it is handed to the autorelease pool, so a caller that wants to
// keep it must retain it or add it to a parent. On failure it is deleted and the caller gets null.
template <class F>
Sprite* make(F&& init, Sprite* s) {
    if (init(s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}
}  // namespace

Sprite* Sprite::create() {
    return make([](Sprite* s) { return s->init(); }, new Sprite);
}
Sprite* Sprite::create(const std::string& file) {
    return make([&](Sprite* s) { return s->initWithFile(file); }, new Sprite);
}
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return make(
        [&](Sprite* s) { return s->initWithTexture(TextureCache::getInstance()->addImage(file), rect); },
        new Sprite);
}
Sprite* Sprite::createWithTexture(Texture2D* tex) {
    // The null test must come first, since the size is read from the texture.
    return make(
        [&](Sprite* s) { return tex && s->initWithTexture(tex, Rect(Vec2::ZERO, tex->getContentSize())); },
        new Sprite);
}
Sprite* Sprite::createWithTexture(Texture2D* tex, const Rect& rect) {
    return make([&](Sprite* s) { return s->initWithTexture(tex, rect); }, new Sprite);
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return make([&](Sprite* s) { return s->initWithSpriteFrame(frame); }, new Sprite);
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) ENG_LOGE("sprite: no sprite frame named %s", name.c_str());
    return f ? createWithSpriteFrame(f) : nullptr;
}

Sprite::~Sprite() {
    if (tex_) tex_->release();
}

bool Sprite::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    return initWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()));
}

bool Sprite::initWithTexture(Texture2D* tex, const Rect& rect) {
    if (!tex || !init()) return false;
    setTexture(tex);
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    return initWithTexture(frame->getTexture(), frame->getRect());
}

bool Sprite::setTexture(const std::string& file) {
    // The new picture is looked up before anything changes, so a failure leaves texture and
    // rectangle as they were.
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    setTexture(t);
    setTextureRect(Rect(Vec2::ZERO, t->getContentSize()));
    return true;
}

void Sprite::setTexture(Texture2D* tex) {
    // Setting the same texture again leaves the reference count alone. Null is accepted and drops
    // the picture, after which draw does nothing. The rectangle is not touched here, so callers
    // set it separately.
    if (tex == tex_) return;
    if (tex) tex->retain();
    if (tex_) tex_->release();
    tex_ = tex;
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Null keeps the current picture rather than clearing it.
    if (!frame) return;
    setTexture(frame->getTexture());
    setTextureRect(frame->getRect());
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!f) {
        ENG_LOGE("sprite: no sprite frame named %s", frameName.c_str());
        return false;
    }
    setSpriteFrame(f);
    return true;
}

bool Sprite::isFrameDisplayed(const SpriteFrame* frame) const {
    // Compares the texture pointer and rectangle, so two different frame objects describing the
    // same area both count as displayed.
    return frame && frame->getTexture() == tex_ && frame->getRect() == rect_;
}

void Sprite::displayAnimationFrame(Ref* frame) {
    // An object that is not a SpriteFrame is ignored and the picture stays.
    if (auto* f = dynamic_cast<SpriteFrame*>(frame)) setSpriteFrame(f);
}

void Sprite::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!tex_ || !renderer) return;
    // The rectangle is stretched over the content size, so calling setContentSize after
    // setTextureRect scales the picture instead of cropping it.
    renderer->drawTexture(world, tex_, rect_, Rect(Vec2::ZERO, contentSize_), Color4B(color_, opacity),
                          flipX_, flipY_);
}

}  // namespace eng
