/*
 * Opens the match history from the lobby, replays one round to its end and checks the final
 * picture against what the journal recorded at the table. tick() drives a state machine held in
 * step_: from the history it goes either through the rounds list, with an optional stop to share
 * the playback code, or through the code entry, where a code read from a file is typed. Both ways
 * meet in the replay step, which files its result in journal_.replays, and the closing step then
 * backs out to the lobby. Steps that cannot go on call fail(), which also files a result and stops
 * the machine.
 */
#include "tools/client/RecordsBot.h"

#include <algorithm>
#include <fstream>

#include "app/ui/WaitingLayer.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/FileUtils.h"
#include "engine/Scene.h"
#include "engine/render/Capture.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Menu.h"
#include "platform/RecordFile.h"
#include "platform/ShareKit.h"
#include "replay/BQT_Replay.h"
#include "screens/room/WeChatBQT_HistoryScoreLayer.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "screens/room/WeChatBQT_ScoreDetailLayer.h"
#include "screens/room/WeChatBQT_ViewPlayTipsLayer.h"
#include "tools/client/LobbyBot.h"

namespace {
constexpr double kActDelay = 0.4;     // virtual seconds between two taps
constexpr double kSettleDelay = 0.8;  // a screen that just opened is looked at first
constexpr double kWaitLimit = 30.0;   // at most this long for a screen or an answer

// Accepts a null lobby, so tick() can ask for the history whatever scene is running.
WeChatBQT_HistoryScoreLayer* history(WeChatBQT_LobbyScene* lobby) {
    return lobby ? dynamic_cast<WeChatBQT_HistoryScoreLayer*>(
                       lobby->getChildByName(WeChatBQT_HistoryScoreLayer::kName))
                 : nullptr;
}

// Finds a screen by the name its class declares and checks the type as well. A null parent, a
// missing child and a child of another class all give null, which the steps read as "not open".
template <class T>
T* childOf(eng::Node* parent) {
    return parent ? dynamic_cast<T*>(parent->getChildByName(T::kName)) : nullptr;
}

// The row's button with this tag (1 plays the round, 2 shares its code).
eng::ui::Button* roundButton(WeChatBQT_ScoreDetailLayer* d, size_t row, int tag) {
    eng::ui::ListView* list = d->getListView();
    // A row beyond the list gives null, which the Rounds step reports as a round without a replay.
    if (!list || row >= list->itemCount()) return nullptr;
    for (eng::Node* n : list->getItem(ssize_t(row))->getChildren())
        if (auto* b = dynamic_cast<eng::ui::Button*>(n); b && b->getTag() == tag) return b;
    return nullptr;
}

// Writes tiles as two-digit hex for the journal: 0x05 and 0x21 become [05 21], and an empty list
// becomes [].
std::string tiles(const std::vector<uint8_t>& v) {
    std::string s;
    char buf[8];
    for (uint8_t t : v) {
        snprintf(buf, sizeof buf, "%s%02x", s.empty() ? "" : " ", t);
        s += buf;
    }
    return "[" + s + "]";
}

// A missing file and an empty first line both give an empty string, so the caller can simply ask
// again until the code has been written.
std::string firstLine(const std::string& path) {
    std::ifstream f(path);
    std::string s;
    if (!f || !std::getline(f, s)) return "";
    return s;
}
}  // namespace

RecordsBot::RecordsBot(const ClientOptions& options, TableJournal& journal)
    : options_(options), journal_(journal) {}

BQT_Replay* RecordsBot::replay() {
    eng::Scene* s = eng::Director::getInstance()->getRunningScene();
    return s ? dynamic_cast<BQT_Replay*>(s->getChildByName(BQT_Replay::kName)) : nullptr;
}

// A null node is ignored, so a seekByName() result can be passed straight in; a tap that opened
// nothing shows up in the step that follows. The touch begins and ends at one point under the same
// id.
void RecordsBot::tap(const eng::Node* n) {
    if (!n) return;
    const eng::Size s = n->getContentSize();
    const eng::Vec2 p = n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    const int id = ++touchId_;
    d->touchBegan(id, p);
    d->touchEnded(id, p);
}

void RecordsBot::capture(const std::string& what) {
    if (!options_.captures(what)) return;
    eng::captureScreen(options_.captureDir + "/" + options_.name + "-" + what + ".png");
}

// Files a result even though no comparison was made, so the journal has an entry for the round.
// The word none in the share file is deliberately no number: a bot that reads it as its code stops
// in the Typing step at the letter n instead of waiting on. shared_ keeps a code already handed
// out from being overwritten.
void RecordsBot::fail(const std::string& why) {
    journal_.event("records: %s", why.c_str());
    // The player waiting for the code hears that none comes.
    if (!options_.shareCodeFile.empty() && !shared_) std::ofstream(options_.shareCodeFile) << "none\n";
    JournalReplay r;
    r.round = options_.replayRound;
    r.via = options_.replayCodeFile.empty() ? "list" : "code";
    r.detail = why;
    journal_.replays.push_back(r);
    step_ = Step::Failed;
}

// Returns the differences as text; an empty string means that none was found.
std::string RecordsBot::compare(const BQT_Replay* r) const {
    const JournalHand* seen = nullptr;
    // The loop does not stop at the first hit, so if a hand number occurs more than once the last
    // one in the journal counts.
    for (const JournalHand& h : journal_.hands)
        if (h.number == options_.replayRound) seen = &h;
    if (!seen) return "the table never showed hand " + std::to_string(options_.replayRound);
    const BQT_ReplayView v = r->view();
    std::string diff;
    if (v.tilesLeft != seen->tilesLeft)
        diff += "tiles left " + std::to_string(v.tilesLeft) + " against " + std::to_string(seen->tilesLeft) + "; ";
    // A hand won on a discard: the table leaves the winning tile at the end of its giver's
    // discards, the replay's last picture does not show it. That one tile is the only
    // difference allowed.
    bool winningDiscardSkipped = false;
    for (size_t c = 0; c < 4; ++c) {
        const auto& shown = seen->discards[c];
        // With 11 12 13 on the table and 11 12 in the replay, 2 + 1 equals 3 and the first two
        // agree, so 13 passes as the winning discard. The chair must not be the winner's own, and
        // a winner of 0xFFFF turns the allowance off. Once it is used, a second chair that is one
        // tile short counts as a difference.
        if (!winningDiscardSkipped && seen->winner != 0xFFFF && c != seen->winner && !shown.empty() &&
            v.byChair[c].discards.size() + 1 == shown.size() &&
            std::equal(v.byChair[c].discards.begin(), v.byChair[c].discards.end(), shown.begin())) {
            winningDiscardSkipped = true;
            journal_.event("records: the replay ends without the winning discard %02x of chair %zu that the table shows",
                           shown.back(), c);
            continue;
        }
        if (v.byChair[c].discards != seen->discards[c])
            diff += "chair " + std::to_string(c) + " discards " + tiles(v.byChair[c].discards) + " against " +
                    tiles(seen->discards[c]) + "; ";
        if (v.byChair[c].melds != seen->melds[c])
            diff += "chair " + std::to_string(c) + " melds " + tiles(v.byChair[c].melds) + " against " +
                    tiles(seen->melds[c]) + "; ";
    }
    return diff;
}

void RecordsBot::tick(double now) {
    if (done() || now < nextAt_) return;
    // A negative value means that no step has been timed yet, so the first step's clock starts at
    // the first tick that gets here.
    if (stepSince_ < 0) stepSince_ = now;
    // A change of step through here restarts the clock, so kWaitLimit counts per step. Setting
    // nextAt_ alone, as the retries below do, puts off the next look but leaves the clock running.
    const auto next = [&](Step s, double delay) {
        step_ = s;
        stepSince_ = now;
        nextAt_ = now + delay;
    };
    const bool late = now - stepSince_ > kWaitLimit;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // Taps would be lost under the overlay, so the steps wait until it has gone, up to 30 seconds
    // from the start of the step. Replay is exempt and keeps limits of its own.
    if (step_ != Step::Replay && scene && scene->getChildByName(WaitingLayer::kName)) {
        if (late) fail("a request never came back");
        return;
    }
    WeChatBQT_LobbyScene* lobby = LobbyBot::lobby();
    WeChatBQT_HistoryScoreLayer* h = history(lobby);
    // Round 1 is row 0. A round number of 0 would wrap round to the largest size_t, for which
    // roundButton() finds no row.
    const size_t row = size_t(options_.replayRound - 1);
    switch (step_) {
    case Step::OpenHistory:
        // An open history is tested for first, so one that appears late still counts. Until then
        // the button is tapped again every 0.8 seconds.
        if (h) return next(Step::History, kSettleDelay);
        if (late) return fail("the lobby never opened the history");
        if (!lobby || !lobby->isEntranceDone()) return;
        if (eng::Node* button = lobby->getLayoutRoot()->seekByName("RecordBtn")) {
            journal_.event("records: I open the history");
            tap(button);
        }
        nextAt_ = now + kSettleDelay;
        return;
    case Step::History:
        if (!h) return fail("the history closed by itself");
        // The list may fill some time after the screen opens, so an empty one is a failure only
        // after the limit.
        if (h->getListView()->itemCount() == 0) {
            if (late) fail("the history lists no match");
            return;
        }
        capture("history");
        journal_.event("records: the history lists %zu matches", h->getListView()->itemCount());
        if (!options_.replayCodeFile.empty()) {
            journal_.event("records: I open the code entry");
            tap(h->getLayoutRoot()->seekByName("btn_hs_lookotherback"));
            return next(Step::CodeEntry, kSettleDelay);
        }
        // If the row has no such button the step still moves on, and Rounds reports after its own
        // 30 seconds that nothing showed.
        if (eng::Node* open = h->getListView()->getItem(0)->seekByName("scoreList_0")) {
            journal_.event("records: I open the newest match's rounds");
            tap(open);
        }
        return next(Step::Rounds, kSettleDelay);
    case Step::Rounds: {
        auto* d = childOf<WeChatBQT_ScoreDetailLayer>(h);
        if (!d || d->getListView()->itemCount() == 0) {
            if (late) fail("the match's rounds never showed");
            return;
        }
        capture("rounds");
        journal_.event("records: the match has %zu rounds", d->getListView()->itemCount());
        // Checked before sharing or playing, because tap() ignores a null button and the run would
        // otherwise fail later with a less telling reason.
        if (!roundButton(d, row, 1)) return fail("round " + std::to_string(options_.replayRound) + " has no replay");
        // Both tests belong to the condition: with no file to share to, or with the code already
        // out, the round is played directly.
        return next(options_.shareCodeFile.empty() || shared_ ? Step::Play : Step::Share, kActDelay);
    }
    case Step::Share: {
        auto* d = childOf<WeChatBQT_ScoreDetailLayer>(h);
        if (!d) return fail("the rounds closed by themselves");
        // The records are read again each time this step runs. One counts when its content is a
        // map of type "1" with a content of its own; if several do, the last one wins.
        for (const auto& rec : platform::readRecords(platform::FileShareKit::kRecordFile)) {
            auto it = rec.find("content");
            if (it == rec.end() || it->second.getType() != eng::Value::Type::Map) continue;
            const auto& c = it->second.asValueMap();
            if (c.count("type") && c.at("type").asString() == "1" && c.count("content"))
                code_ = c.at("content").asString();
        }
        if (!code_.empty()) {
            // The code is written under another name and renamed when complete, so a player
            // polling for the file does not pick up half a code. The temporary stream is destroyed
            // at the end of its statement, which flushes and closes the file before the rename.
            const std::string tmp = options_.shareCodeFile + ".part";
            std::ofstream(tmp) << code_ << "\n";
            std::rename(tmp.c_str(), options_.shareCodeFile.c_str());
            journal_.event("records: I shared round %d by the playback code %s", options_.replayRound,
                           code_.c_str());
            shared_ = true;
            return next(Step::Play, kActDelay);
        }
        if (late) return fail("sharing the round gave no playback code");
        // The share button is tapped once; the later passes through this step just look for the
        // record.
        if (!shareAsked_) {
            shareAsked_ = true;
            journal_.event("records: I share round %d", options_.replayRound);
            tap(roundButton(d, row, 2));
            nextAt_ = now + kActDelay;
        }
        return;
    }
    case Step::Play: {
        auto* d = childOf<WeChatBQT_ScoreDetailLayer>(h);
        if (!d) return fail("the rounds closed by themselves");
        journal_.event("records: I replay round %d", options_.replayRound);
        tap(roundButton(d, row, 1));
        return next(Step::Replay, kSettleDelay);
    }
    case Step::CodeEntry: {
        auto* entry = childOf<WeChatBQT_ViewPlayTipsLayer>(h);
        // The 30 seconds bound the opening of the screen, not the wait for the other player's file
        // further down.
        if (!entry) {
            if (late) fail("the code entry never opened");
            return;
        }
        code_ = firstLine(options_.replayCodeFile);
        if (code_.empty()) return;  // not shared yet (the overall time limit bounds this)
        journal_.event("records: I type the playback code %s", code_.c_str());
        typed_ = 0;
        return next(Step::Typing, kActDelay);
    }
    case Step::Typing: {
        auto* entry = childOf<WeChatBQT_ViewPlayTipsLayer>(h);
        if (!entry) return fail("the code entry closed by itself");
        if (typed_ < code_.size()) {
            const char c = code_[typed_++];
            if (c < '0' || c > '9') return fail("the shared code is not all digits");
            // The key names end in their digit, so 7 is vt_btn_num7. One key is tapped per pass,
            // 0.2 seconds apart.
            tap(entry->getLayoutRoot()->seekByName(std::string("vt_btn_num") + c));
            nextAt_ = now + kActDelay / 2;
            return;
        }
        capture("code");
        // The shown code is compared before it is confirmed, so a lost or doubled digit is
        // reported here and not as a replay of some other round.
        if (entry->getCode() != code_) return fail("the code entry shows " + entry->getCode());
        tap(entry->getLayoutRoot()->seekByName("vt_btn_ok"));
        return next(Step::Replay, kSettleDelay);
    }
    case Step::Replay: {
        BQT_Replay* r = replay();
        if (!r) {
            if (late) fail("the replay never opened");
            return;
        }
        if (!opened_) {
            journal_.event("records: the replay of round %d opened (%zu steps); I step it by the arrow",
                           r->getInfo().roundNumber, r->getOrders().size());
            if (r->getInfo().roundNumber != options_.replayRound)
                return fail("the replay shows round " + std::to_string(r->getInfo().roundNumber));
            opened_ = true;
            // The clock starts again at the opening, so the limit below measures the stepping and
            // not the loading.
            stepSince_ = now;
            return;
        }
        // The arrow runs the next order at once whenever the last one has finished showing (the
        // replay also goes on by itself meanwhile).
        if (r->getIndex() < r->getOrders().size()) {
            // The limit grows with the length of the round: 40 orders are allowed 30 + 3 * 40 =
            // 150 seconds.
            if (now - stepSince_ > kWaitLimit + 3.0 * double(r->getOrders().size()))
                return fail("the replay stopped at step " + std::to_string(r->getIndex()));
            if (r->isReadyForStep()) tap(r->getForwardItem());
            return;
        }
        // Remembers when all the orders had been run. Another 0.8 seconds let the last one finish
        // showing before the picture and the comparison are taken.
        if (endSeenAt_ < 0) endSeenAt_ = now;
        if (now - endSeenAt_ < kSettleDelay) return;
        capture(options_.replayCodeFile.empty() ? "replay" : "codereplay");
        JournalReplay result;
        result.round = options_.replayRound;
        result.via = options_.replayCodeFile.empty() ? "list" : "code";
        result.steps = int(r->getOrders().size());
        result.endMarker = r->isEndMarkerShown();
        result.detail = compare(r);
        // A match needs both an empty difference and the end marker. The marker's text is added
        // afterwards, so a failed check has a reason in detail even when the tiles agree.
        result.matches = result.detail.empty() && result.endMarker;
        if (!result.endMarker) result.detail += "no end marker; ";
        journal_.replays.push_back(result);
        if (result.matches)
            journal_.event("records: replay of round %d (%s) ran %d steps to its end and matches my table",
                           result.round, result.via.c_str(), result.steps);
        else
            journal_.event("records: replay of round %d (%s) differs from my table: %s", result.round,
                           result.via.c_str(), result.detail.c_str());
        tap(r->getCloseItem());
        return next(Step::Closing, kSettleDelay);
    }
    case Step::Closing: {
        if (replay()) {
            if (late) fail("the replay would not close");
            return;
        }
        // The comparison is already filed by now, so a screen that stays open does not change the
        // outcome. back() has an element because Closing is entered only from Replay, right after
        // the result was pushed.
        if (late) {
            journal_.event("records: the history did not close; leaving it open");
            step_ = journal_.replays.back().matches ? Step::Done : Step::Failed;
            return;
        }
        // Backs out one screen per pass, innermost first: the rounds or the code entry, then the
        // history, until the bare lobby is left. The clock is not restarted in between, so the
        // whole way back shares the 30 seconds.
        if (auto* d = childOf<WeChatBQT_ScoreDetailLayer>(h)) {
            tap(d->getLayoutRoot()->seekByName("btn_hisdetail_back"));
        } else if (auto* entry = childOf<WeChatBQT_ViewPlayTipsLayer>(h)) {
            tap(entry->getLayoutRoot()->seekByName("vt_btn_close"));
        } else if (h) {
            tap(h->getLayoutRoot()->seekByName("btn_hs_back"));
        } else if (lobby) {
            journal_.event("records: back in the lobby");
            step_ = journal_.replays.back().matches ? Step::Done : Step::Failed;
            return;
        }
        nextAt_ = now + kSettleDelay;
        return;
    }
    case Step::Done:
    case Step::Failed:
        return;
    }
}
