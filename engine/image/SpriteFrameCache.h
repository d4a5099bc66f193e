#pragma once
// Sprite frames by name, loaded from atlas files or cut as a grid from one picture.
//
// Atlas file (any name, e.g. "Lobby.plist"; the content is JSON):
//   { "texture": "Lobby.png",
//     "frames": { "LB_ActiveTittle.png": [x, y, w, h], ... },
//     "grids": [ { "prefix": "dsic_icon_", "cell": [35, 33], "step": [36, 0],
//                  "origin": [0, 0], "count": 6, "columns": 6 } ] }
// Rectangles are in pixels from the picture's top-left. A grid names its frames
// prefix + index ("dsic_icon_0" ...), walking `columns` cells along a row (x += step x)
// before starting the next row (y += step y, or the cell height when step y is 0).

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
  public:
    static SpriteFrameCache* getInstance();
    static void destroyInstance();

    // False (logged) when the atlas or its picture cannot be read.
    bool addSpriteFramesWithFile(const std::string& atlasFile);
    // Cuts `count` frames of `cell` size from `picture`; returns their names in order.
    std::vector<std::string> addSpriteFramesWithGrid(const std::string& picture, const std::string& prefix,
                                                     const Size& cell, const Vec2& step, int count,
                                                     int columns = 0, const Vec2& origin = Vec2::ZERO);
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool isSpriteFramesWithFileLoaded(const std::string& atlasFile) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();

  private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::vector<std::string> loadedFiles_;
};

}  // namespace eng
