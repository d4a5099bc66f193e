/*
 * Resolves a file name or sprite frame name to a texture and source rectangle, which draw
 * stretches over a destination. Holding the texture through a RefPtr keeps it alive while the
 * picture shows it.
 */
#include "engine/ui/Picture.h"

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/image/SpriteFrame.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/image/Texture2D.h"
#include "engine/image/TextureCache.h"

namespace eng::ui {

bool Picture::load(const std::string& file, TextureResType type) {
    // The old picture is dropped first, so a failed load leaves nothing to draw, though file() and
    // type() still report what was asked for. An empty name fails without a log line.
    clear();
    file_ = file;
    type_ = type;
    if (file.empty()) return false;
    if (type == TextureResType::PLIST) {
        SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(file);
        if (!f) {
            ENG_LOGE("widget picture: no sprite frame named %s", file.c_str());
            return false;
        }
        tex_ = makeRef(f->getTexture());
        rect_ = f->getRect();
        return true;
    }
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    tex_ = makeRef(t);
    rect_ = Rect(Vec2::ZERO, t->getContentSize());
    return true;
}

void Picture::clear() {
    tex_.reset();
    rect_ = Rect::ZERO;
}

void Picture::draw(Renderer* r, const AffineTransform& world, const Rect& dst, const Color4B& color) const {
    if (r && tex_) r->drawTexture(world, tex_.get(), rect_, dst, color, false, false);
}

}  // namespace eng::ui
