#pragma once
// Bitmap-digit text: glyphs are cells of one picture, `itemWidth` x `itemHeight` each,
// read left to right and top to bottom, the first cell being `startChar`. Characters
// outside the picture are skipped. The content size is (characters x item width, item
// height).

#include <string>

#include "engine/Node.h"

namespace eng {

class Texture2D;

class LabelAtlas : public Node {
  public:
    // Null when the picture cannot be loaded.
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startChar);
    ~LabelAtlas() override;
    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int startChar);

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    Texture2D* getTexture() const { return tex_; }
    int getItemWidth() const { return itemW_; }
    int getItemHeight() const { return itemH_; }
    int getStartChar() const { return start_; }
    const std::string& getCharMapFile() const { return file_; }

    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  protected:
    LabelAtlas() = default;

  private:
    std::string text_, file_;
    Texture2D* tex_ = nullptr;
    int itemW_ = 0, itemH_ = 0, start_ = '0';
};

}  // namespace eng
