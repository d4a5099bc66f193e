/*
 * Lets the player pick one of three table colours and one of three tile-back colours. init() marks
 * the stored choices, a click recolours the current table at once, and the choice reaches
 * UserDefault only when close() runs. Both select methods work alike: they reject a bad index,
 * remember the choice, move the mark and call the table only when told to apply.
 */
#include "screens/room/WeChatBQT_SelectColorLayer.h"

#include <algorithm>
#include <string>

#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/ui/Widget.h"
#include "table/BQT_TableColorTarget.h"

namespace {

int storedColor(const char* key) {
    // A stored 7 becomes 2 and a stored -1 becomes 0. Unclamped, the select methods would reject
    // such a value and no mark would be set.
    const int v = eng::UserDefault::getInstance()->getIntegerForKey(key, 0);
    return std::clamp(v, 0, WeChatBQT_SelectColorLayer::kColors - 1);
}

// Only swatch `chosen` shows its mark.
void showMark(const std::array<eng::ui::Widget*, WeChatBQT_SelectColorLayer::kColors>& swatches,
              const char* markName, int chosen) {
    for (int i = 0; i < WeChatBQT_SelectColorLayer::kColors; ++i)
        if (swatches[i])
            if (eng::Node* mark = swatches[i]->getChildByName(markName)) mark->setVisible(i == chosen);
}

BQT_TableColorTarget* table() {
    BQT_TableColorTarget* t = BQT_TableColorTarget::current();
    if (!t) ENG_LOGW("colours: no table to recolour");
    return t;
}

}  // namespace

bool WeChatBQT_SelectColorLayer::init() {
    if (!initWithLayout(kLayout, kName)) return false;
    if (eng::Node* exit = bind<eng::Node>("ExitPanel")) exit->setVisible(false);
    for (int i = 0; i < kColors; ++i) {
        desks_[i] = bind<eng::ui::Widget>("Image_Small" + std::to_string(i));
        cards_[i] = bind<eng::ui::Widget>("Image_Card_Slect" + std::to_string(i));
        if (desks_[i]) {
            // The tag carries the swatch index to the handler: the third table swatch gets 161120,
            // which turns back into 2.
            desks_[i]->setTag(kDeskTagBase + i);
            eng::ui::Widget* w = desks_[i];
            dialog::bindButton(
                w, [this, w] { selectDesk(w->getTag() - kDeskTagBase, true); }, dialog::Feel::Click);
        }
        if (cards_[i]) {
            cards_[i]->setTag(kCardTagBase + i);
            eng::ui::Widget* w = cards_[i];
            dialog::bindButton(
                w, [this, w] { selectCard(w->getTag() - kCardTagBase, true); }, dialog::Feel::Click);
        }
    }
    dialog::bindButton(bind<eng::ui::Widget>("CloseButton"), [this] { close(); });
    dialog::bindButton(bind<eng::ui::Widget>("TouchPanel"), nullptr, dialog::Feel::None);

    // Without apply only the marks and the remembered indices are set, so closing without a click
    // writes back what was shown.
    selectDesk(storedColor(kDeskKey), false);
    selectCard(storedColor(kCardKey), false);
    return true;
}

void WeChatBQT_SelectColorLayer::selectDesk(int i, bool apply) {
    if (i < 0 || i >= kColors) return;
    desk_ = i;
    showMark(desks_, "Image_Select", i);
    if (!apply) return;
    if (BQT_TableColorTarget* t = table()) t->ChangeTableCardCorlor(i, -1);
}

void WeChatBQT_SelectColorLayer::selectCard(int i, bool apply) {
    if (i < 0 || i >= kColors) return;
    card_ = i;
    showMark(cards_, "Image_Card", i);
    if (!apply) return;
    if (BQT_TableColorTarget* t = table()) {
        t->ChangeTableCardCorlor(-1, i);
        t->changeCiColor(i);
    }
}

void WeChatBQT_SelectColorLayer::close() {
    // A second click while the exit is under way neither stores again nor restarts it.
    if (isLeaving()) return;
    eng::UserDefault* ud = eng::UserDefault::getInstance();
    ud->setIntegerForKey(kCardKey, card_);
    ud->setIntegerForKey(kDeskKey, desk_);
    ud->flush();
    playExit();
}
