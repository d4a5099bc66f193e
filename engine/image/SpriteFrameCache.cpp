/*
 * Keeps sprite frames by name for the whole program, filled from JSON atlas files or by cutting a
 * picture into a regular grid. An atlas names one picture and may list single frames, grids or
 * both; grids go through addSpriteFramesWithGrid, and every frame ends in addSpriteFrame. The
 * names of loaded atlas files are remembered, so asking for one again costs only a lookup.
 */
#include "engine/image/SpriteFrameCache.h"

#include <rapidjson/document.h>

#include <algorithm>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/image/SpriteFrame.h"
#include "engine/image/TextureCache.h"

namespace eng {

namespace {
SpriteFrameCache* g_frames = nullptr;

// Writes a and b only when both numbers are valid, so on failure the caller's values stay as they
// were.
bool readPair(const rapidjson::Value& v, float& a, float& b) {
    if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) return false;
    a = v[0].GetFloat();
    b = v[1].GetFloat();
    return true;
}
// Far more frames than any picture is cut into.
constexpr int kMaxGridFrames = 4096;
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!g_frames) g_frames = new SpriteFrameCache;
    return g_frames;
}

// Drops the cache's hold on its frames; the next getInstance() starts an empty cache.
void SpriteFrameCache::destroyInstance() {
    delete g_frames;
    g_frames = nullptr;
}

// Fails as a whole only when the file, its \"texture\" entry or the picture is unusable. A
// malformed frame or grid is skipped and the rest still loads.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& atlasFile) {
    if (isSpriteFramesWithFileLoaded(atlasFile)) return true;
    bool ok = false;
    const std::string text = FileUtils::getInstance()->getStringFromFile(atlasFile, &ok);
    if (!ok) {
        ENG_LOGE("atlas %s: file not found", atlasFile.c_str());
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("texture") || !doc["texture"].IsString()) {
        ENG_LOGE("atlas %s: not an atlas description (needs a \"texture\")", atlasFile.c_str());
        return false;
    }
    const std::string picture = doc["texture"].GetString();
    Texture2D* tex = TextureCache::getInstance()->addImage(picture);
    if (!tex) {
        ENG_LOGE("atlas %s: picture %s cannot be loaded", atlasFile.c_str(), picture.c_str());
        return false;
    }
    if (doc.HasMember("frames") && doc["frames"].IsObject()) {
        for (auto& m : doc["frames"].GetObject()) {
            const auto& r = m.value;
            if (!r.IsArray() || r.Size() != 4 || !r[0].IsNumber() || !r[1].IsNumber() || !r[2].IsNumber() ||
                !r[3].IsNumber()) {
                ENG_LOGW("atlas %s: frame %s needs [x, y, w, h]", atlasFile.c_str(), m.name.GetString());
                continue;
            }
            Rect rect(r[0].GetFloat(), r[1].GetFloat(), r[2].GetFloat(), r[3].GetFloat());
            addSpriteFrame(SpriteFrame::createWithTexture(tex, rect), m.name.GetString());
        }
    }
    if (doc.HasMember("grids") && doc["grids"].IsArray()) {
        for (auto& g : doc["grids"].GetArray()) {
            if (!g.IsObject()) continue;
            Size cell;
            Vec2 step, origin;
            if (!g.HasMember("cell") || !readPair(g["cell"], cell.width, cell.height)) {
                ENG_LOGW("atlas %s: grid without \"cell\"", atlasFile.c_str());
                continue;
            }
            // Step and origin are optional: a missing or malformed pair leaves the default in
            // place.
            if (g.HasMember("step")) readPair(g["step"], step.x, step.y);
            if (g.HasMember("origin")) readPair(g["origin"], origin.x, origin.y);
            const std::string prefix =
                g.HasMember("prefix") && g["prefix"].IsString() ? g["prefix"].GetString() : "";
            // Without a whole-number count the grid gets 0 and adds no frames.
            const int count = g.HasMember("count") && g["count"].IsInt() ? g["count"].GetInt() : 0;
            const int columns = g.HasMember("columns") && g["columns"].IsInt() ? g["columns"].GetInt() : 0;
            addSpriteFramesWithGrid(picture, prefix, cell, step, count, columns, origin);
        }
    }
    // Recorded only at the end, so an atlas that failed earlier can be tried again.
    loadedFiles_.push_back(atlasFile);
    return true;
}

// Names frames prefix0, prefix1 and so on, row by row, and returns the names. An unusable picture,
// count or cell gives an empty list.
std::vector<std::string> SpriteFrameCache::addSpriteFramesWithGrid(const std::string& picture,
                                                                   const std::string& prefix,
                                                                   const Size& cell, const Vec2& step,
                                                                   int count, int columns,
                                                                   const Vec2& origin) {
    std::vector<std::string> names;
    Texture2D* tex = TextureCache::getInstance()->addImage(picture);
    if (!tex || count <= 0 || cell.width <= 0 || cell.height <= 0) return names;
    // A broken atlas must not make the cache name frames without end.
    if (count > kMaxGridFrames) {
        ENG_LOGW("grid %s in %s: %d frames, only the first %d kept", prefix.c_str(), picture.c_str(), count,
                 kMaxGridFrames);
        count = kMaxGridFrames;
    }
    // A step that is not positive falls back to the cell size, so the cells touch.
    const float sx = step.x > 0 ? step.x : cell.width;
    const float sy = step.y > 0 ? step.y : cell.height;
    // Without columns everything lies in one row. count is above 0 here, so the modulo and
    // division below are valid.
    const int cols = columns > 0 ? columns : count;
    for (int i = 0; i < count; ++i) {
        // With 32 x 32 cells, no step, 4 columns and origin 0,0, frame 5 is column 1, row 1, at
        // 32,32.
        Rect r(origin.x + float(i % cols) * sx, origin.y + float(i / cols) * sy, cell.width, cell.height);
        std::string name = prefix + std::to_string(i);
        addSpriteFrame(SpriteFrame::createWithTexture(tex, r), name);
        names.push_back(std::move(name));
    }
    return names;
}

// A name already present is replaced, so the last atlas to define it wins. Null frames and empty
// names are ignored.
void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame && !name.empty()) frames_[name] = RefPtr<SpriteFrame>(frame);
}

// The pointer is not retained for the caller; one kept past a removal needs its own retain.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

// Compares the name exactly as it was passed, so two spellings of one path count as two files.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& atlasFile) const {
    return std::find(loadedFiles_.begin(), loadedFiles_.end(), atlasFile) != loadedFiles_.end();
}

// The atlas stays marked as loaded, so adding its file again does not bring this frame back.
void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    // Cleared together with the frames; otherwise an atlas would count as loaded with none of its
    // frames present.
    loadedFiles_.clear();
}

}  // namespace eng
