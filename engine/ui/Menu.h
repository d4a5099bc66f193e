#pragma once
// Menus of image items. A menu is a full-window layer (origin at its position) that
// takes a touch starting on one of its enabled, visible items: the item shows its
// selected picture while the finger is on it and runs its callback when released on it.

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/ui/Layer.h"

namespace eng {

class Sprite;
class EventListenerTouchOneByOne;

class MenuItem : public Node {
  public:
    using ccMenuCallback = std::function<void(Ref*)>;
    void setCallback(ccMenuCallback cb) { callback_ = std::move(cb); }
    virtual void activate();
    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }

  protected:
    MenuItem() = default;
    bool init() override;
    ccMenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// Shows one of three nodes (normal, selected, disabled; the missing ones fall back to normal).
class MenuItemSprite : public MenuItem {
  public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  ccMenuCallback cb = nullptr);
    void setNormalImage(Node* n);
    void setSelectedImage(Node* n);
    void setDisabledImage(Node* n);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImg_; }
    Node* getDisabledImage() const { return disabled_; }
    void selected() override;
    void unselected() override;
    void setEnabled(bool on) override;

  protected:
    MenuItemSprite() = default;
    void replace(Node*& slot, Node* n);
    void updateImages();
    Node* normal_ = nullptr;
    Node* selectedImg_ = nullptr;
    Node* disabled_ = nullptr;
};

class MenuItemImage : public MenuItemSprite {
  public:
    // Null when the normal picture cannot be loaded; missing other pictures are logged.
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 ccMenuCallback cb = nullptr);
    static MenuItemImage* create(const std::string& normal, const std::string& selected,
                                 const std::string& disabled, ccMenuCallback cb = nullptr);
    bool setNormalImage(const std::string& file);
    bool setSelectedImage(const std::string& file);
    bool setDisabledImage(const std::string& file);

  protected:
    MenuItemImage() = default;
};

class Menu : public Layer {
  public:
    ENG_CREATE_FUNC(Menu)
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    ~Menu() override;
    bool init() override;

    void setEnabled(bool on) { enabled_ = on; }
    bool isEnabled() const { return enabled_; }
    // Places the items in a row / column centred on the menu's origin.
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVerticallyWithPadding(float padding);
    MenuItem* getSelectedItem() const { return selected_; }

  protected:
    MenuItem* itemAt(const Vec2& world) const;
    EventListenerTouchOneByOne* listener_ = nullptr;
    MenuItem* selected_ = nullptr;
    bool enabled_ = true;
};

}  // namespace eng
