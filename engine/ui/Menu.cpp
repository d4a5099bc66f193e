/*
 * Provides menu items with interchangeable state images and a menu that turns touches into item
 * activations. The menu's touch listener uses itemAt to find the item under the finger, keeps it
 * in selected_ while the finger moves, and on release unselects it and runs its callback. Image
 * items react to selected, unselected and enabled changes by switching which of their child nodes
 * is visible. The align functions spread the menu's children around its origin.
 */
#include "engine/ui/Menu.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/ui/Clipper.h"
#include "engine/ui/Sprite.h"

namespace eng {

// --- Items ---

bool MenuItem::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item or replace its callback, so both the item and the function
    // are held until the call returns.
    RefPtr<MenuItem> keep(this);
    auto cb = callback_;
    cb(this);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, ccMenuCallback cb) {
    auto* item = new MenuItemSprite;
    item->init();
    item->autorelease();
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->setCallback(std::move(cb));
    return item;
}

void MenuItemSprite::replace(Node*& slot, Node* n) {
    // Setting the same node again must not remove it from the item and add it back.
    if (slot == n) return;
    if (slot) removeChild(slot, true);
    slot = n;
    if (n) {
        // Anchored at the bottom left and placed at zero, the image covers the item's own
        // rectangle.
        n->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        n->setPosition(0, 0);
        addChild(n);
    }
    updateImages();
}

void MenuItemSprite::setNormalImage(Node* n) {
    replace(normal_, n);
    // Only the normal image sets the content size, so the area touches are tested against stays
    // the same while other images show.
    if (normal_) setContentSize(normal_->getContentSize());
}
void MenuItemSprite::setSelectedImage(Node* n) {
    replace(selectedImg_, n);
}
void MenuItemSprite::setDisabledImage(Node* n) {
    replace(disabled_, n);
}

// Shows one image and hides the rest, with the normal one as fallback. A disabled item without a
// disabled image shows the normal one, even if it is still marked selected.
void MenuItemSprite::updateImages() {
    Node* shown = normal_;
    if (!enabled_ && disabled_)
        shown = disabled_;
    else if (enabled_ && selected_ && selectedImg_)
        shown = selectedImg_;
    for (Node* n : {normal_, selectedImg_, disabled_})
        if (n) n->setVisible(n == shown);
}

void MenuItemSprite::selected() {
    MenuItem::selected();
    updateImages();
}
void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}
void MenuItemSprite::setEnabled(bool on) {
    MenuItem::setEnabled(on);
    updateImages();
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     ccMenuCallback cb) {
    return create(normal, selected, "", std::move(cb));
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, ccMenuCallback cb) {
    auto* item = new MenuItemImage;
    item->init();
    if (!item->setNormalImage(normal)) {
        // Deleting directly is possible because the item has not been given to the autorelease
        // pool yet; that happens only once the normal image has loaded.
        delete item;
        return nullptr;
    }
    item->autorelease();
    if (!selected.empty()) item->setSelectedImage(selected);
    if (!disabled.empty()) item->setDisabledImage(disabled);
    item->setCallback(std::move(cb));
    return item;
}

bool MenuItemImage::setNormalImage(const std::string& file) {
    Sprite* s = Sprite::create(file);
    // A file that fails to load leaves the current image in place and is reported by the return
    // value.
    if (s) MenuItemSprite::setNormalImage(s);
    return s != nullptr;
}
bool MenuItemImage::setSelectedImage(const std::string& file) {
    Sprite* s = Sprite::create(file);
    if (s) MenuItemSprite::setSelectedImage(s);
    return s != nullptr;
}
bool MenuItemImage::setDisabledImage(const std::string& file) {
    Sprite* s = Sprite::create(file);
    if (s) MenuItemSprite::setDisabledImage(s);
    return s != nullptr;
}

// --- Menu ---

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    Menu* m = create();
    for (MenuItem* i : items)
        if (i) m->addChild(i);
    return m;
}

Menu::~Menu() {
    if (listener_) {
        // The listener's callbacks capture this menu, so it has to be unregistered before the menu
        // is gone. The director may already have been destroyed, hence the null check.
        if (Director* d = Director::peekInstance()) d->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

bool Menu::init() {
    Layer::init();
    listener_ = EventListenerTouchOneByOne::create();
    // Keeps the listener valid for the destructor, which releases this reference.
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event*) {
        if (!enabled_ || !isVisibleInTree(this)) return false;
        selected_ = itemAt(t->getLocation());
        // Declining the touch when no item is hit leaves it to other listeners; a claimed one is
        // swallowed.
        if (!selected_) return false;
        selected_->selected();
        return true;
    };
    listener_->onTouchMoved = [this](Touch* t, Event*) {
        // The finger may slide from item to item: the old one is unselected and the new one
        // selected. Off all items selected_ becomes null, and releasing there activates nothing.
        MenuItem* now = itemAt(t->getLocation());
        if (now == selected_) return;
        if (selected_) selected_->unselected();
        selected_ = now;
        if (selected_) selected_->selected();
    };
    listener_->onTouchEnded = [this](Touch*, Event*) {
        // The callback run by activate may drop the last other reference to the menu.
        RefPtr<Menu> keep(this);
        MenuItem* item = selected_;
        // Cleared before the callback runs, so code called from it finds no item still in
        // progress.
        selected_ = nullptr;
        if (!item) return;
        item->unselected();
        item->activate();
    };
    // Restores the item's look without activating it.
    listener_->onTouchCancelled = [this](Touch*, Event*) {
        if (selected_) selected_->unselected();
        selected_ = nullptr;
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
    return true;
}

// Returns the last matching child. An item must be enabled, visible along with its ancestors,
// under the point, and not cut away there by a clipping ancestor.
MenuItem* Menu::itemAt(const Vec2& world) const {
    const auto& kids = getChildren();
    // Top-most first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isEnabled() || !isVisibleInTree(item)) continue;
        if (nodeContainsWorldPoint(item, world) && isVisibleThroughClippers(item, world)) return item;
    }
    return nullptr;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at minus one padding cancels the extra one the loop adds. Widths 40 and 60 with
    // padding 10 total 110, which puts the centres at -35 and 25.
    float width = -padding;
    for (Node* c : getChildren()) width += c->getContentSize().width * c->getScaleX() + padding;
    float x = -width / 2;
    for (Node* c : getChildren()) {
        const float w = c->getContentSize().width * c->getScaleX();
        // Places centres, which relies on the middle anchor set in MenuItem::init.
        c->setPosition(x + w / 2, 0);
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* c : getChildren()) height += c->getContentSize().height * c->getScaleY() + padding;
    // Starts at the top edge and goes down, so the first child ends up highest: two of height 20
    // with padding 10 are centred at 15 and -15.
    float y = height / 2;
    for (Node* c : getChildren()) {
        const float h = c->getContentSize().height * c->getScaleY();
        c->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

}  // namespace eng
