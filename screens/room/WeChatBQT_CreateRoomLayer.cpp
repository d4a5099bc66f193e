/*
 * Builds the form for a room rule, keeps the six choices in members in step with the check boxes
 * and page views, and hands them over on confirm. Arrow presses and swipes both end in applyRule,
 * which gets the value and the arrow states for a page from createroom::ruleAt. A new gang base
 * passes through setGangBase, which may move the self-draw multiplier as well. The stored settings
 * seed the members when the view is built and are written back only by confirm. Confirm and close
 * share closed_, so whichever comes first wins.
 */
#include "screens/room/WeChatBQT_CreateRoomLayer.h"

#include "app/sound/PlaySound.h"
#include "app/ui/DialogKit.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Label.h"
#include "engine/ui/PageView.h"
#include "session/BQT_AppData.h"
#include "session/DialogPresenter.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_SceneLoader.h"

using createroom::Group;

namespace {

const eng::Color3B kLabelColour(204, 119, 14);
const eng::Color3B kChosenColour(25, 121, 16);
// Gang base comes first because applyRule passes gangBase_ to ruleAt for the other groups too, so
// it has to be settled before they are worked out.
constexpr Group kPageGroups[] = {Group::GangBase, Group::CiBase, Group::SelfDraw};

eng::UserDefault* settings() {
    return eng::UserDefault::getInstance();
}

}  // namespace

const char* WeChatBQT_CreateRoomLayer::radioGroupName(RadioGroup g) {
    switch (g) {
        case kCiKind:
            return "FengDing";
        case kRounds:
            return "JuShu";
        case kHonour:
            return "WanFa";
    }
    return "";
}

// The group indexes the table directly, so the rows must keep the order of the RadioGroup values.
// Tag 0 picks the first label and any other tag the second: kRounds with tag 1 gives "8局".
const char* WeChatBQT_CreateRoomLayer::radioLabel(RadioGroup g, int tag) {
    static const char* const labels[3][2] = {{"软次", "硬次"}, {"4局", "8局"}, {"带字牌", "不带字牌"}};
    return labels[g][tag == 0 ? 0 : 1];
}

const char* WeChatBQT_CreateRoomLayer::pageGroupName(Group g) {
    switch (g) {
        case Group::GangBase:
            return "GangDi";
        case Group::CiBase:
            return "CiDi";
        case Group::SelfDraw:
            return "ZiMo";
    }
    return "";
}

bool WeChatBQT_CreateRoomLayer::init() {
    if (!eng::Layer::init()) return false;
    setName(kName);
    buildView();
    return root_ != nullptr;
}

// The screen can enter more than once, for instance when it is put under a parent again; entered_
// keeps the opening frames to the first time.
void WeChatBQT_CreateRoomLayer::onEnter() {
    eng::Layer::onEnter();
    if (entered_) return;
    entered_ = true;
    dialog::playFrames(root_, kLayout, dialog::kEnterFirst, dialog::kEnterLast);
}

// Searched by name on each call instead of being cached. The result can be null when the layout
// lacks the node, so callers test it before use.
eng::ui::PageView* WeChatBQT_CreateRoomLayer::pageView(Group g) const {
    eng::Node* group = panel_ ? panel_->seekByName(pageGroupName(g)) : nullptr;
    return dialog::find<eng::ui::PageView>(group, "PageView");
}

eng::ui::Widget* WeChatBQT_CreateRoomLayer::arrow(Group g, bool next) const {
    eng::Node* group = panel_ ? panel_->seekByName(pageGroupName(g)) : nullptr;
    return dialog::find<eng::ui::Widget>(group, next ? "Next_Fan" : "Up_Fan");
}

eng::ui::CheckBox* WeChatBQT_CreateRoomLayer::box(RadioGroup g, int tag) const {
    eng::Node* group = panel_ ? panel_->seekByName(radioGroupName(g)) : nullptr;
    return dialog::find<eng::ui::CheckBox>(group, "CheckBox" + std::to_string(tag));
}

// Returns a reference so that applyRule can write through it. Self-draw leaves the switch and
// shares the final return, which gives every path a member to refer to.
uint16_t& WeChatBQT_CreateRoomLayer::valueOf(Group g) {
    switch (g) {
        case Group::GangBase:
            return gangBase_;
        case Group::CiBase:
            return ciBase_;
        case Group::SelfDraw:
            break;
    }
    return selfDraw_;
}

void WeChatBQT_CreateRoomLayer::buildView() {
    root_ = dialog::loadLayout(kLayout);
    if (!root_) return;
    root_->setName(kRootName);
    addChild(root_);
    panel_ = root_->seekByName("AnimaPanel");
    // The dark background swallows the touches meant for the lobby.
    if (auto* exit = dialog::find<eng::ui::Widget>(root_, "ExitPanel")) exit->setTouchEnabled(true);

    for (RadioGroup g : {kCiKind, kRounds, kHonour}) {
        for (int tag = 0; tag < 2; ++tag) {
            eng::ui::CheckBox* b = box(g, tag);
            if (!b) continue;
            b->setTag(tag);
            b->setTouchEnabled(true);
            b->addEventListener(
                [this, g, tag](eng::Ref*, eng::ui::CheckBox::EventType) { radioTouched(g, tag); });
            const eng::Size s = b->getContentSize();
            eng::Label* label = eng::Label::createWithSystemFont(radioLabel(g, tag), "Helvetica", 30);
            // colourLabel finds the label again by this name, so both must use the same constant.
            label->setName(kLabelName);
            label->setAnchorPoint(eng::Vec2(0, 0.5f));
            label->setPosition(s.width * 0.5f - 24, s.height * 0.5f);
            label->setTextColor(eng::Color4B(kLabelColour.r, kLabelColour.g, kLabelColour.b, 255));
            b->addChild(label);
        }
    }
    for (Group g : kPageGroups) {
        dialog::bindButton(arrow(g, true), [this, g] { pressNext(g); });
        dialog::bindButton(arrow(g, false), [this, g] { pressUp(g); });
        if (eng::ui::PageView* view = pageView(g))
            view->addEventListener([this, g](eng::Ref* sender, eng::ui::PageView::EventType) {
                pageTurned(g,
                           static_cast<int>(static_cast<eng::ui::PageView*>(sender)->getCurrentPageIndex()));
            });
    }
    dialog::bindButton(dialog::find<eng::ui::Widget>(panel_, "SureButton"), [this] { confirm(); });
    dialog::bindButton(dialog::find<eng::ui::Widget>(panel_, "CloseButton"), [this] { close(); });

    eng::UserDefault* ud = settings();
    // The second argument is the value used when nothing is stored yet: soft ci, 4 rounds, with
    // honour tiles, gang base 1, ci base 10, self-draw 3. All six go through startingChoice before
    // they reach the members.
    const createroom::Choice c = createroom::startingChoice(
        ud->getIntegerForKey(kCiKindKey, 0), ud->getIntegerForKey(kRoundsKey, 4),
        ud->getIntegerForKey(kHonourKey, 1), ud->getIntegerForKey(kGangKey, 1),
        ud->getIntegerForKey(kCiBaseKey, 10), ud->getIntegerForKey(kSelfDrawKey, 3));
    ciKind_ = c.ciKind;
    // Settings hold rule values while the members hold box tags. 8 rounds becomes tag 1 and
    // anything else tag 0; honour runs the other way, with 1 becoming tag 0. rounds() and honour()
    // reverse this.
    roundsTag_ = c.rounds == 8 ? 1 : 0;
    honourTag_ = c.honour == 1 ? 0 : 1;
    gangBase_ = c.gangBase;
    ciBase_ = c.ciBase;
    selfDraw_ = c.selfDraw;
    for (Group g : kPageGroups) {
        // Pages count from 0 and values from 1, so a ci base of 10 opens page 9. applyRule then
        // sets the arrows to suit that page.
        const int page = valueOf(g) - 1;
        if (eng::ui::PageView* view = pageView(g)) view->setCurrentPageIndex(page);
        applyRule(g, page);
    }
    selectRadio(kCiKind, ciKind_);
    selectRadio(kRounds, roundsTag_);
    selectRadio(kHonour, honourTag_);
    applyCiKindLayout();
}

// Accepts a null box, so callers can pass on what box() returned without testing it.
void WeChatBQT_CreateRoomLayer::colourLabel(eng::ui::CheckBox* b, bool chosen) {
    if (!b) return;
    if (auto* label = dynamic_cast<eng::Label*>(b->getChildByName(kLabelName))) {
        const eng::Color3B c = chosen ? kChosenColour : kLabelColour;
        label->setTextColor(eng::Color4B(c.r, c.g, c.b, 255));
    }
}

void WeChatBQT_CreateRoomLayer::selectRadio(RadioGroup g, int tag) {
    for (int t = 0; t < 2; ++t) {
        eng::ui::CheckBox* b = box(g, t);
        if (!b) continue;
        b->setSelected(t == tag);
        colourLabel(b, t == tag);
    }
}

void WeChatBQT_CreateRoomLayer::radioTouched(RadioGroup g, int tag) {
    // The reference lets one body serve all three groups. With 4 rounds chosen, a tap on tag 1
    // sets roundsTag_ to 1, clears box 0 through 1 - tag, and rounds() returns 8 from then on.
    uint16_t& value = g == kCiKind ? ciKind_ : g == kRounds ? roundsTag_ : honourTag_;
    eng::ui::CheckBox* tapped = box(g, tag);
    if (value == tag) {
        // The chosen box stays chosen: a group cannot be emptied.
        if (tapped) tapped->setSelected(true);
        colourLabel(tapped, true);
        return;
    }
    value = static_cast<uint16_t>(tag);
    eng::ui::CheckBox* other = box(g, 1 - tag);
    if (other) other->setSelected(false);
    colourLabel(other, false);
    playButtonEffect(1);
    if (tapped) tapped->setSelected(true);
    colourLabel(tapped, true);
    if (g == kCiKind) applyCiKindLayout();
}

void WeChatBQT_CreateRoomLayer::applyCiKindLayout() {
    eng::Node* zimo = panel_ ? panel_->seekByName(pageGroupName(Group::SelfDraw)) : nullptr;
    eng::Node* ci = panel_ ? panel_->seekByName(pageGroupName(Group::CiBase)) : nullptr;
    eng::Node* marker = panel_ ? panel_->seekByName("POS_Node") : nullptr;
    // Both groups are needed, since one takes the place of the other; without either the layout
    // stays as it is.
    if (!zimo || !ci) return;
    if (ciKind_ == 1) {
        // Hard ci has no self-draw win: the multiplier hides (it is still sent).
        zimo->setVisible(false);
        ci->setPosition(zimo->getPosition());
    } else {
        zimo->setVisible(true);
        // The ci group may have been moved to the self-draw position, so its own place is read
        // back from the marker node.
        if (marker) ci->setPosition(marker->getPosition());
    }
}

// Turns a page into a value and sets both arrows. Gang base goes through setGangBase, which calls
// back here for self-draw; that call takes the other branch, so the nesting ends there.
void WeChatBQT_CreateRoomLayer::applyRule(Group g, int page) {
    const createroom::PageRule r = createroom::ruleAt(g, page, gangBase_);
    if (g == Group::GangBase) {
        setGangBase(r.value);
    } else {
        valueOf(g) = r.value;
    }
    if (eng::ui::Widget* up = arrow(g, false)) up->setEnabled(r.upEnabled);
    if (eng::ui::Widget* next = arrow(g, true)) next->setEnabled(r.nextEnabled);
}

void WeChatBQT_CreateRoomLayer::setGangBase(uint16_t value) {
    // The old value is kept because coupledSelfDraw needs both the old and the new base. When they
    // are equal nothing is coupled, so a restored self-draw choice is not disturbed by an
    // unchanged base.
    const uint16_t from = gangBase_;
    gangBase_ = value;
    if (from == value) return;
    const uint16_t z = createroom::coupledSelfDraw(from, value, selfDraw_);
    if (z != selfDraw_) {
        selfDraw_ = z;
        if (eng::ui::PageView* view = pageView(Group::SelfDraw)) view->scrollToPage(z - 1);
    }
    // Needed even when the multiplier did not change: ruleAt also takes the gang base, so the
    // self-draw arrows may differ under the new one. gangBase_ must already hold the new value
    // here.
    applyRule(Group::SelfDraw, selfDraw_ - 1);
}

void WeChatBQT_CreateRoomLayer::pressNext(Group g) {
    eng::ui::PageView* view = pageView(g);
    eng::ui::Widget* next = arrow(g, true);
    if (!view) return;
    const int page = static_cast<int>(view->getCurrentPageIndex());
    // Two limits apply, the group's own upper stop and the last existing page. With a page count
    // of 3, page 2 is refused because 2 + 1 reaches 3.
    if (page >= createroom::upperStop(g) || page + 1 >= createroom::pageCount(g)) {
        if (next) next->setEnabled(false);
        return;
    }
    view->scrollToPage(page + 1);
    // The value is updated at once, without waiting for the page view to report the turn. If
    // pageTurned then reports the same page, the rule is simply applied again.
    applyRule(g, page + 1);
}

void WeChatBQT_CreateRoomLayer::pressUp(Group g) {
    eng::ui::PageView* view = pageView(g);
    eng::ui::Widget* up = arrow(g, false);
    if (!view) return;
    const int page = static_cast<int>(view->getCurrentPageIndex());
    // At or below the group's lower stop the press only disables the arrow; the value and page
    // stay unchanged.
    if (page <= createroom::lowerStop(g)) {
        if (up) up->setEnabled(false);
        return;
    }
    view->scrollToPage(page - 1);
    applyRule(g, page - 1);
}

void WeChatBQT_CreateRoomLayer::pageTurned(Group g, int page) {
    // A swipe does not pass the arrows' checks and can land below the lowest allowed ci base. If
    // the stop were page 4, a swipe to page 2 would scroll back to 4 and take the value from
    // there.
    if (g == Group::CiBase && page < createroom::lowerStop(g)) {
        page = createroom::lowerStop(g);
        if (eng::ui::PageView* view = pageView(g)) view->scrollToPage(page);
    }
    applyRule(g, page);
}

void WeChatBQT_CreateRoomLayer::confirm() {
    if (closed_) return;
    BQT_AppData* app = BQT_AppData::getInstance();
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    app->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;
    gc->setCreateTableRule(ciKind_, rounds(), honour(), gangBase_, ciBase_, selfDraw_);
    app->privateRoom = 1;
    app->entryMode = 1;
    app->reconnect = 0;
    eng::UserDefault* ud = settings();
    // Stored as rule values, not box tags, because buildView reads them back that way: rounds as 4
    // or 8, honour as 1 or 0.
    ud->setIntegerForKey(kCiKindKey, ciKind_);
    ud->setIntegerForKey(kRoundsKey, rounds());
    ud->setIntegerForKey(kHonourKey, honour());
    ud->setIntegerForKey(kGangKey, gangBase_);
    ud->setIntegerForKey(kCiBaseKey, ciBase_);
    ud->setIntegerForKey(kSelfDrawKey, selfDraw_);
    ud->flush();
    ENG_LOGD("Rule=%s,%d局,%s,%d杠底,%d次底,%d自摸番", radioLabel(kCiKind, ciKind_), rounds(),
             radioLabel(kHonour, honourTag_), gangBase_, ciBase_, selfDraw_);
    closed_ = true;
    // Removal from the parent can drop the last reference while this method is still running from
    // the screen's own button listener. The extra reference keeps the screen alive until the
    // method returns.
    eng::RefPtr<WeChatBQT_CreateRoomLayer> keep(this);
    if (getParent()) removeFromParentAndCleanup(true);
    // Checked after the rule is saved and the screen removed, so with no server the player sees
    // the alert but finds the same choices next time.
    if (gc->getServerList().empty()) {
        session::showAlert(kRoomNotOpenText);
        return;
    }
    gc->searchRoom(SCENE_WECHAT_CREATE);
}

void WeChatBQT_CreateRoomLayer::close() {
    if (closed_) return;
    closed_ = true;
    auto remove = [this] {
        if (getParent()) removeFromParentAndCleanup(true);
    };
    // When playFrames returns false the screen is removed directly, so it closes without the leave
    // frames too. The choices are not saved on this path.
    if (!dialog::playFrames(root_, kLayout, dialog::kLeaveFirst, dialog::kLeaveLast, remove)) remove();
}
