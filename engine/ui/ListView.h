#pragma once
// A scroll view whose children are items laid out in a row or a column: vertical lists
// stack items from the top down, horizontal ones from the left, `margin` apart, aligned by
// the gravity across the list. The inner container grows to hold them. Items are laid
// out at once on every change and again when drawn if an item changed its size;
// refreshView() does it on demand.

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace eng::ui {

class ListView : public ScrollView {
  public:
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
    enum class EventType { ON_SELECTED_ITEM_START, ON_SELECTED_ITEM_END };
    using ccListViewCallback = std::function<void(Ref*, EventType)>;

    ENG_CREATE_FUNC(ListView)
    ~ListView() override;
    bool init() override;

    // Cloned by the default-item calls.
    void setItemModel(Widget* model);
    Widget* getItemModel() const { return model_; }
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, ssize_t index);
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();
    Widget* getItem(ssize_t index) const;
    std::vector<Widget*> getItems() const;
    ssize_t getIndex(const Widget* item) const;
    size_t itemCount() const { return items_.size(); }

    void setGravity(Gravity g);
    Gravity getGravity() const { return gravity_; }
    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setDirection(Direction d) override;
    void refreshView() { doLayout(); }
    // The item last touched (-1 before any).
    ssize_t getCurSelectedIndex() const { return selected_; }

    using ScrollView::addEventListener;
    void addEventListener(ccListViewCallback cb) { listCallback_ = std::move(cb); }

    // Widgets added as children become items (layout files list items as children).
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void setContentSize(const Size& s) override;
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;
    void visit(Renderer* renderer, const AffineTransform& parentWorld, bool parentDirty,
               uint8_t parentOpacity) override;

  protected:
    virtual void doLayout();
    bool itemSizesChanged() const;
    Widget* createCloneInstance() const override { return ListView::create(); }
    void copySpecialProperties(const Widget* model) override;
    void copyClonedWidgetChildren(const Widget* model) override;

    std::vector<RefPtr<Widget>> items_;
    std::vector<Size> laidOutSizes_;
    Widget* model_ = nullptr;
    Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
    float margin_ = 0;
    ssize_t selected_ = -1;
    ccListViewCallback listCallback_;
};

}  // namespace eng::ui
