#pragma once
// A picture on screen: a texture, the rectangle of it that is shown (its size becomes the
// content size), flips, and the node's colour as a tint. Creating from a file that is
// missing or does not decode yields null.

#include <string>

#include "engine/Node.h"

namespace eng {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
  public:
    static Sprite* create();
    static Sprite* create(const std::string& file);
    static Sprite* create(const std::string& file, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* tex);
    static Sprite* createWithTexture(Texture2D* tex, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithSpriteFrameName(const std::string& name);
    ~Sprite() override;

    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithTexture(Texture2D* tex, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    // Replaces the picture and shows all of it. False when it cannot be loaded (the
    // sprite keeps its old picture).
    bool setTexture(const std::string& file);
    void setTexture(Texture2D* tex);
    Texture2D* getTexture() const { return tex_; }
    // Pixels of the texture, origin top-left; also sets the content size.
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    void setSpriteFrame(SpriteFrame* frame);
    // False when the frame cache has no such frame.
    bool setSpriteFrame(const std::string& frameName);
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    void setFlippedX(bool f) { flipX_ = f; }
    void setFlippedY(bool f) { flipY_ = f; }
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;
    void displayAnimationFrame(Ref* frame) override;

  protected:
    Sprite() = default;
    Texture2D* tex_ = nullptr;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
};

}  // namespace eng
