/*
 * Plays a parsed chat plan at the table step by step, without blocking. tick waits until the table
 * is in play and then, once nextAt_ has passed, hands the current step to advance. advance does
 * one phase and either finishes the step or calls later(), which raises phase_ and sets the next
 * time; tick puts phase_ back to 0 between steps. tick returns true while the panel is open or the
 * talk button is held.
 */
#include "tools/client/ChatScript.h"

#include <cstdlib>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Node.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "engine/ui/TextInput.h"
#include "room/BQT_RoomClientRequest.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/TableChatPanel.h"
#include "tools/client/TableJournal.h"

namespace {
constexpr double kFirstDelay = 1.0;  // after the deal, before the first step
constexpr double kTapDelay = 0.3;    // between the taps of one step
// Between two steps: slower than the room server's chat limit of one a second.
constexpr double kStepGap = 1.4;
// How long a voice step waits for the push-to-talk button (the voice kit's login).
constexpr double kButtonWait = 10.0;

// One hidden ancestor is enough to hide the node. A null node counts as shown, so test for null
// first.
bool shownOnScreen(const eng::Node* n) {
    for (; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}
}  // namespace

bool ChatScript::parse(const std::string& plan, std::vector<Step>* out, std::string* error) {
    std::vector<Step> steps;
    size_t at = 0;
    while (at <= plan.size()) {
        const size_t end = plan.find(';', at);
        const std::string item = plan.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // After the last item the position becomes size + 1, which ends the loop. An empty plan
        // gives one empty item, which is skipped, and so parses to no steps.
        at = end == std::string::npos ? plan.size() + 1 : end + 1;
        if (item.empty()) continue;
        const size_t colon = item.find(':');
        if (colon == std::string::npos) {
            *error = "chat step without a value: " + item;
            return false;
        }
        Step s;
        // Only the first colon splits, so a text or voice address may hold more of them. A ';'
        // cannot be part of a value, because it has already ended the step.
        s.kind = item.substr(0, colon);
        s.text = item.substr(colon + 1);
        s.number = std::strtod(s.text.c_str(), nullptr);
        const bool numeric = s.kind == "phrase" || s.kind == "emoji" || s.kind == "longtext" ||
                             s.kind == "voice" || s.kind == "flood" || s.kind == "wait";
        if (!numeric && s.kind != "text" && s.kind != "badvoice") {
            *error = "unknown chat step: " + s.kind;
            return false;
        }
        // The negated form refuses NaN as well. A value that is no number reads as 0 and fails
        // here too.
        if (numeric && !(s.number > 0)) {
            *error = "chat step needs a number above 0: " + item;
            return false;
        }
        steps.push_back(std::move(s));
    }
    *out = std::move(steps);
    return true;
}

eng::Vec2 ChatScript::centreOf(const eng::Node* n) {
    const eng::Size s = n->getContentSize();
    return n->convertToWorldSpace(eng::Vec2(s.width / 2, s.height / 2));
}

void ChatScript::tap(const eng::Node* n) {
    if (!n) return;
    eng::EventDispatcher* d = eng::Director::getInstance()->getEventDispatcher();
    // Each tap gets a new id, and began and ended must carry the same one to form a single touch.
    const int id = ++touchId_;
    d->touchBegan(id, centreOf(n));
    d->touchEnded(id, centreOf(n));
}

bool ChatScript::tick(BQT_NetwrokProcessCenter* table, double now, bool mayStart) {
    if (done() || !table || !table->getChatPanel()) return false;
    // A negative startAt_ means that no table in play has been seen yet. It is set once and is
    // also the start of the button wait in voice steps.
    if (startAt_ < 0) {
        if (!table->isInPlay()) return false;
        startAt_ = now + kFirstDelay;
        nextAt_ = startAt_;
    }
    // mayStart holds back only phase 0; a step under way goes on without it, so the panel or
    // button is not left half used.
    if (now < nextAt_ || (phase_ == 0 && !mayStart)) return holding_ || table->getChatPanel()->isOpen();
    if (advance(table, steps_[next_], now)) {
        ++next_;
        phase_ = 0;
        nextAt_ = now + kStepGap;
    }
    return holding_ || table->getChatPanel()->isOpen();
}

bool ChatScript::advance(BQT_NetwrokProcessCenter* table, const Step& step, double now) {
    TableChatPanel* panel = table->getChatPanel();
    eng::Node* desk = table->getDeskRoot();
    // Returns false so that advance can pass it straight on as "not over". For wait:2, phase 0
    // sets the next call 2 s ahead, phase 1 ends the step, and tick adds the 1.4 s gap, about 3.4
    // s in all.
    auto later = [&](double seconds) {
        ++phase_;
        nextAt_ = now + seconds;
        return false;
    };
    const std::string& k = step.kind;
    if (k == "wait") {
        if (phase_ == 0) return later(step.number);
        return true;
    }
    if (k == "badvoice") {
        journal_.event("I send the voice address %s directly", step.text.c_str());
        BQT_RoomClientRequest::GetInstance()->OnSendVoiceChat(step.text);
        return true;
    }
    if (k == "flood") {
        journal_.event("I send %d phrases at once", int(step.number));
        // The codes run from 204 to 209 and then start over, so flood:7 sends 204 twice.
        for (int i = 0; i < int(step.number); ++i)
            // Phrases 4 to 9 only: what a test hears of phrases 1 to 3 is then the others' alone.
            BQT_RoomClientRequest::GetInstance()->sendChatMessage(uint8_t(204 + i % 6));
        return true;
    }
    if (k == "voice") {
        eng::Node* button = desk ? desk->seekByName("YuYinButton") : nullptr;
        if (phase_ == 0) {
            if (!button || !shownOnScreen(button)) {
                // The wait counts from startAt_, not from this step, so a voice step reached later
                // than that is skipped at once if the button is absent. Until then phase_ stays 0
                // and the button is looked for again on the next tick.
                if (now - startAt_ > kButtonWait) {
                    journal_.event("no push-to-talk button: voice step skipped");
                    return true;
                }
                return false;
            }
            journal_.event("I hold the talk button for %.1f s", step.number);
            // touchId_ keeps this id for the release in the next phase. Steps run one at a time,
            // so no tap can raise it in between.
            eng::Director::getInstance()->getEventDispatcher()->touchBegan(++touchId_, centreOf(button));
            holding_ = true;
            return later(step.number);
        }
        eng::Director::getInstance()->getEventDispatcher()->touchEnded(touchId_, centreOf(button));
        holding_ = false;
        journal_.event("I let go of the talk button");
        return true;
    }
    // Through the chat panel: open it, then the list or the field.
    if (phase_ == 0) {
        // A panel that is already open is left as it is. The phase goes up either way, so the
        // phases below count from 1.
        if (!panel->isOpen()) tap(desk ? desk->seekByName("QuYuButton") : nullptr);
        return later(kTapDelay);
    }
    if (k == "phrase") {
        journal_.event("I say phrase %d", int(step.number));
        tap(panel->phraseItem(int(step.number)));
        return true;
    }
    if (k == "emoji") {
        const int n = int(step.number);
        if (phase_ == 1) {
            tap(desk->seekByName("BiaoQingBtn"));
            return later(kTapDelay);
        }
        if (phase_ == 2) {
            // Scroll the emoji's row into the list's view.
            if (auto* list = dynamic_cast<eng::ui::ListView*>(desk->seekByName("WiseckBiaoView"))) {
                // Emoji count from 1 and rows from 0, so emoji 1 scrolls to 0 percent and the last
                // row to 100.
                const int row = (n - 1) / TableChatPanel::kEmojiPerRow;
                list->jumpToPercentVertical(100.0f * float(row) / float(TableChatPanel::kEmojiRows - 1));
            }
            return later(kTapDelay);
        }
        journal_.event("I send emoji %d", n);
        tap(panel->emojiButton(n));
        return true;
    }
    // A text, typed into the field and sent.
    if (phase_ == 1) {
        tap(panel->textField());
        return later(kTapDelay);
    }
    if (phase_ == 2) {
        std::string text = step.text;
        if (k == "longtext") {
            text.clear();
            for (int i = 0; i < int(step.number); ++i) text += "中";
        }
        // The tap of the phase before is what attaches the field; with no field attached, nothing
        // is inserted. The journal counts bytes, not characters: in UTF-8 longtext:10 is 30 bytes.
        if (eng::ui::ImeTarget* ime = eng::ui::ImeTarget::getAttached()) ime->insertText(text);
        journal_.event("I type %zu bytes", text.size());
        return later(kTapDelay);
    }
    tap(desk->seekByName("SendButton"));
    return true;
}
