#include "screens/room/WeChatBQT_RuleLayer.h"

#include "engine/ui/ListView.h"

bool WeChatBQT_RuleLayer::init() {
    if (!initWithLayout(kLayout, kName, kEnterFirst)) return false;
    // The layout's item holds the whole rule text; it also serves as the item model.
    auto* list = bind<eng::ui::ListView>("ListView_1");
    if (auto* item = bind<eng::ui::Widget>("Image_1"); list && item) list->setItemModel(item);
    dialog::bindButton(bind<eng::ui::Widget>("CloseButton"), [this] { playExit(); });
    dialog::bindButton(bind<eng::ui::Widget>("TouchPanel"), nullptr, dialog::Feel::None);
    return true;
}
