/*
 * Declares a widget that keeps its look in five Picture members and its state in a single flag.
 * The loaders take the file names for those pictures, draw() paints the box, and releaseUpEvent()
 * is the Widget hook for a released touch. Cloning takes two hooks: one makes an empty box, the
 * other receives the model to copy from.
 */
#pragma once
// A check box: background and cross pictures (with optional pressed / disabled
// variants). A tap released inside toggles it and reports SELECTED or UNSELECTED.

#include <functional>
#include <string>

#include "engine/ui/Picture.h"
#include "engine/ui/Widget.h"

namespace eng::ui {

class CheckBox : public Widget {
  public:
    enum class EventType { SELECTED, UNSELECTED };
    using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

    ENG_CREATE_FUNC(CheckBox)
    static CheckBox* create(const std::string& background, const std::string& cross,
                            TextureResType type = TextureResType::LOCAL);
    static CheckBox* create(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
    bool init() override;

    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& backgroundDisabled,
                      const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
    bool loadTextureBackGround(const std::string& file, TextureResType type = TextureResType::LOCAL);
    bool loadTextureFrontCross(const std::string& file, TextureResType type = TextureResType::LOCAL);

    // Setting the state in code reports nothing.
    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    // There is one callback slot: a second call replaces the earlier listener, and an empty
    // function removes it.
    void addEventListener(ccCheckBoxCallback cb) { checkCallback_ = std::move(cb); }

    // The natural size comes from the normal background alone, so a larger cross or pressed
    // picture does not enlarge the box.
    Size getVirtualRendererSize() const override { return bg_.size(); }
    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  protected:
    void releaseUpEvent() override;
    // Returns a bare box without pictures; what makes it look like the model has to come through
    // copySpecialProperties().
    Widget* createCloneInstance() const override { return CheckBox::create(); }
    void copySpecialProperties(const Widget* model) override;

    Picture bg_, bgSelected_, cross_, bgDisabled_, crossDisabled_;
    bool selected_ = false;
    ccCheckBoxCallback checkCallback_;
};

}  // namespace eng::ui
