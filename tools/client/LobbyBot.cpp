/*
 * Plays the part of a person from the first-login screen to the door of a room, by touches on the
 * widgets of whatever screen is open. tick() looks at the running scene and derives the next tap
 * from what it finds there, so little progress is stored: nextAct_ spaces the taps and entering_
 * says that a room is still to be opened. enterRoom() sets that flag, and inLobby() clears it once
 * the create button is tapped or typing is over. The card count arrives separately, by a
 * notification the constructor subscribes to, and inLobby() holds back for it.
 */
#include "tools/client/LobbyBot.h"

#include "tools/client/TapSink.h"

#include <cstdio>

#include "account/LB_User.h"
#include "app/ui/WaitingLayer.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/render/Capture.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Widget.h"
#include "screens/account/LB_FirstLoginScene.h"
#include "screens/room/WeChatBQT_AlertLayer.h"
#include "screens/room/WeChatBQT_CreateRoomLayer.h"
#include "screens/room/WeChatBQT_JoinGameLayer.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "web/WebNames.h"

namespace {
constexpr double kActDelay = 0.4;          // virtual seconds between two taps
constexpr double kRetryDelay = 3.0;        // before a sign-in button is tapped again
constexpr double kSettleDelay = 0.6;       // a screen that just opened is looked at first
constexpr double kNoticeInSeconds = 9.0;   // the lobby's notice text takes this long to come in
constexpr double kCardsWaitSeconds = 5.0;  // at most this long for the room cards to show
}  // namespace

// The options and the journal are kept by reference, so both must outlive the bot.
LobbyBot::LobbyBot(const ClientOptions& options, TableJournal& journal,
                   std::function<uint32_t(int)> roomToJoin)
    : options_(options), journal_(journal), roomToJoin_(std::move(roomToJoin)) {
    // The count the lobby shows once the web service has answered.
    eng::NotificationCenter::getInstance()->addObserver(
        this,
        [this](eng::Ref*) {
            // The answer can arrive while another scene runs; then there is no entering to file it
            // under and it is dropped.
            WeChatBQT_LobbyScene* l = lobby();
            if (!l) return;
            lobbyCards_ = LB_User::getInstance()->getRoomCardCount();
            cardsByEntry_[l->timesEntered()] = lobbyCards_;
            journal_.event("the lobby shows %d room cards", lobbyCards_);
        },
        webnames::kUserInfo);
}

LobbyBot::~LobbyBot() {
    // The observer's lambda captures this, so it has to go before the object does.
    eng::NotificationCenter::getInstance()->removeAllObservers(this);
}

// -1 stands for no answer yet, which keeps it apart from a lobby that showed 0 cards.
int LobbyBot::cardsOnEntry(int k) const {
    const auto it = cardsByEntry_.find(k);
    return it == cardsByEntry_.end() ? -1 : it->second;
}

WeChatBQT_LobbyScene* LobbyBot::lobby() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<WeChatBQT_LobbyScene*>(scene->getChildByName(WeChatBQT_LobbyScene::kName))
                 : nullptr;
}

// Taps nothing itself: it marks the wish, and the taps follow from tick() once the lobby is ready.
void LobbyBot::enterRoom(int match) {
    match_ = match;
    entering_ = true;
    typing_ = 0;
}

// A node's own flag says nothing about a hidden parent, so the whole chain up to the root has to
// be visible. A null node gives true, which is why firstLogin() tests the pointer first.
bool LobbyBot::shownOnScreen(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// Aims at the centre of the node: a 100 by 40 button is touched at its local (50, 20), converted
// to world coordinates. The id grows with each tap, so successive taps do not share one.
void LobbyBot::tap(eng::Node* n) {
    const eng::Size s = n->getContentSize();
    const eng::Vec2 p = n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    tapAt(p, ++touchId_);
}

void LobbyBot::capture(const std::string& what) {
    if (!options_.captures(what)) return;
    eng::captureScreen(options_.captureDir + "/" + options_.name + "-" + what + ".png");
}

bool LobbyBot::handleAlert() {
    WeChatBQT_AlertLayer* alert = WeChatBQT_AlertLayer::getInstance();
    if (!alert->isShowing()) return false;
    journal_.event("alert \"%s\" (%s)", alert->getText().c_str(),
                   alert->isTwoButton() ? "two buttons" : alert->getAction().c_str());
    alert->pressConfirm();
    return true;
}

void LobbyBot::tick(double now) {
    if (now < nextAct_) return;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // An alert is dealt with ahead of the overlay test and the screens, so one that shows during a
    // request is still confirmed.
    if (handleAlert()) {
        nextAct_ = now + kActDelay;
        return;
    }
    // A request is running: the overlay takes every touch.
    if (scene->getChildByName(WaitingLayer::kName)) return;
    if (eng::Node* login = scene->getChildByName(LB_FirstLoginScene::kName)) {
        firstLogin(login, now);
        return;
    }
    if (WeChatBQT_LobbyScene* l =
            dynamic_cast<WeChatBQT_LobbyScene*>(scene->getChildByName(WeChatBQT_LobbyScene::kName)))
        inLobby(l, now);
}

void LobbyBot::firstLogin(eng::Node* screen, double now) {
    auto* login = static_cast<LB_FirstLoginScene*>(screen);
    eng::Node* root = login->getLayoutRoot();
    if (!root) return;
    // While the disclaimer shows, the method returns even if its button is not found, so nothing
    // behind the panel is tapped.
    if (eng::Node* disclaimer = root->seekByName("MianZePanel"); disclaimer && disclaimer->isVisible()) {
        if (eng::Node* agree = disclaimer->seekByName("AgreeButton")) {
            journal_.event("I accept the disclaimer");
            tap(agree);
            nextAct_ = now + kActDelay;
        }
        return;
    }
    eng::Node* tick = root->seekByName("ImageCK");
    eng::Node* mark = tick ? tick->seekByName("SelectImage") : nullptr;
    // A hidden SelectImage means the box is not ticked yet. After the tap the method returns, and
    // a later tick sees whether the mark came on before it goes to the sign-in button.
    if (tick && mark && !mark->isVisible()) {
        journal_.event("I tick the agreement");
        tap(tick);
        nextAct_ = now + kActDelay;
        return;
    }
    const bool guest = options_.signIn == "guest";
    auto* button = dynamic_cast<eng::ui::Widget*>(root->seekByName(guest ? "TouristBtn" : "RegisteredBtn"));
    if (!button || !shownOnScreen(button) || !button->isEnabled() || login->isSignedIn()) return;
    // A sign-in tap without effect is repeated after 3 seconds. lastTapAt_ starts at -100, so a
    // first tap at time 0 sees a gap of 100 and is not held up.
    if (now - lastTapAt_ < kRetryDelay) return;
    if (!capturedLogin_) {
        capture("login");
        capturedLogin_ = true;
    }
    journal_.event("I sign in as %s", guest ? "a guest" : "a WeChat player");
    tap(button);
    lastTapAt_ = now;
    nextAct_ = now + kActDelay;
}

void LobbyBot::inLobby(WeChatBQT_LobbyScene* l, double now) {
    // Runs once and ahead of the entrance test, so signedIn() and the journal's user id are set as
    // soon as the lobby is found.
    if (!signedIn_) {
        signedIn_ = true;
        journal_.userId = LB_User::getInstance()->getUserID();
        journal_.event("signed in: user %u, game id %u, in the lobby", LB_User::getInstance()->getUserID(),
                       LB_User::getInstance()->getGameId());
    }
    if (!l->isEntranceDone()) return;
    // A new entering restarts the clock from which the waits below are counted.
    if (lobbyEntry_ != l->timesEntered()) {
        lobbyEntry_ = l->timesEntered();
        lobbySince_ = now;
    }
    // The player reads his room cards first (the web service's answer to this entering).
    if (cardsOnEntry(lobbyEntry_) < 0 && now - lobbySince_ < kCardsWaitSeconds) return;
    // Once the scrolling notice has run into its strip.
    // (The creator shows the lobby; the joiners do not wait for it.)
    const bool showsLobby = options_.create && options_.captures("lobby");
    if (showsLobby && !capturedLobby_) {
        // The picture needs both a card count and 9 seconds in this entering; until then the
        // creator does not go on to the room.
        if (lobbyCards_ < 0 || now - lobbySince_ < kNoticeInSeconds) return;
        capture("lobby");
        capturedLobby_ = true;
    }
    if (!entering_) return;
    // The deep link joins by itself once the entrance has played.
    if (!options_.deepLinkRoom.empty() && match_ == 1) return;
    // An open create or join screen is looked for before the lobby's buttons, so the tap that
    // opened it is not repeated while it is up. The bot opens the create screen only when
    // options_.create is set, which chooseRule() relies on when it dereferences it.
    if (eng::Node* create = l->getChildByName(WeChatBQT_CreateRoomLayer::kName)) {
        if (chooseRule(create)) {
            if (!capturedCreate_) {
                capture("create");
                capturedCreate_ = true;
            }
            journal_.event("I create the room");
            tap(static_cast<WeChatBQT_CreateRoomLayer*>(create)->getLayoutRoot()->seekByName("SureButton"));
            entering_ = false;
        }
        nextAct_ = now + kActDelay;
        return;
    }
    if (eng::Node* join = l->getChildByName(WeChatBQT_JoinGameLayer::kName)) {
        if (typeNumber(join)) entering_ = false;
        nextAct_ = now + kActDelay;
        return;
    }
    eng::Node* buttons = l->getLayoutRoot()->seekByName("ButtonNode");
    if (options_.create) {
        journal_.event("I open the create screen");
        tap(buttons->seekByName("CreateRoomBtn"));
    } else {
        typing_ = roomToJoin_(match_);
        // No delay is set on this way out, so roomToJoin_ is asked again on the next tick.
        if (!typing_) return;  // the creator has not told the number yet
        journal_.event("I open the join screen for room %06u", typing_);
        tap(buttons->seekByName("JoinRoomBtn"));
    }
    nextAct_ = now + kSettleDelay;
}

// One tap a frame until every option shows the wanted value; true when they all do.
bool LobbyBot::chooseRule(eng::Node* node) {
    auto* screen = static_cast<WeChatBQT_CreateRoomLayer*>(node);
    const ClientRule& want = *options_.create;
    using R = WeChatBQT_CreateRoomLayer;
    struct Radio {
        R::RadioGroup group;
        int tag;
        bool now;
    };
    // The tags are button positions, not rule values: 8 hands is tag 1 and any other count tag 0,
    // while honour runs the other way, value 1 being tag 0.
    const Radio radios[] = {
        {R::kCiKind, want.ciKind == 1 ? 1 : 0, screen->ciKind() == want.ciKind},
        {R::kRounds, want.hands == 8 ? 1 : 0, screen->rounds() == want.hands},
        {R::kHonour, want.honour == 1 ? 0 : 1, screen->honour() == want.honour},
    };
    for (const Radio& r : radios) {
        if (r.now) continue;
        journal_.event("create screen: I choose %s", R::radioLabel(r.group, r.tag));
        tap(screen->box(r.group, r.tag));
        return false;
    }
    // The gang base first: it moves the multiplier.
    struct Page {
        createroom::Group group;
        uint16_t want, now;
        const char* what;
    };
    const Page pages[] = {
        {createroom::Group::GangBase, want.gangBase, screen->gangBase(), "gang base"},
        {createroom::Group::CiBase, want.ciBase, screen->ciBase(), "ci base"},
        {createroom::Group::SelfDraw, want.selfDraw, screen->selfDraw(), "self-draw multiplier"},
    };
    for (const Page& p : pages) {
        if (p.now == p.want) continue;
        // The screen's value is read afresh on every call: with 1 shown and 3 wanted, the upward
        // arrow is tapped once per call until the two agree.
        eng::ui::Widget* arrow = screen->arrow(p.group, p.want > p.now);
        // An arrow that is missing or disabled ends the choosing with true, so inLobby() goes on
        // to create the room with what the screen shows.
        if (!arrow || !arrow->isEnabled()) {
            journal_.event("create screen: it cannot show %s %u", p.what, p.want);
            return true;
        }
        journal_.event("create screen: I turn the %s to %u", p.what, p.now + (p.want > p.now ? 1 : -1));
        tap(arrow);
        return false;
    }
    return true;
}

// Types one digit per call and returns true when typing is over. The position comes from the slots
// filled on the screen, not from a counter: room 4207 becomes 004207, and with two slots filled
// the next key is 4.
bool LobbyBot::typeNumber(eng::Node* node) {
    auto* screen = static_cast<WeChatBQT_JoinGameLayer*>(node);
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06u", typing_);
    int filled = 0;
    for (int s : screen->slots()) filled += s >= 0 ? 1 : 0;
    // Taken with one digit to go, because after the last one typing is over and this method is not
    // called again for the room.
    if (filled == WeChatBQT_JoinGameLayer::kDigits - 1 && !capturedJoin_) {
        capture("join");
        capturedJoin_ = true;
    }
    const int d = digits[filled] - '0';
    eng::ui::Widget* key = screen->key(d);
    if (!key) return true;
    tap(key);
    if (filled + 1 == WeChatBQT_JoinGameLayer::kDigits) {
        journal_.event("I typed room %s", digits);
        return true;
    }
    return false;
}
