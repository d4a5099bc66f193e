#pragma once
// What a runner says at the table, in order, once its first hand is under way: phrases, emoji,
// texts and voice messages through the table's own chat panel and push-to-talk button (real
// touches and typed text), and, for tests of the server, what a broken or hostile client would
// send directly (a voice address of its choosing, a burst of phrases).
//
// The plan: steps separated by ';', each "kind:value":
//   phrase:K  emoji:N  text:STRING  longtext:N (N times "中")  voice:SECONDS
//   badvoice:ADDRESS  flood:N  wait:SECONDS

#include <string>
#include <vector>

#include "engine/Types.h"

class BQT_NetwrokProcessCenter;
class TableJournal;
namespace eng {
class Node;
}

class ChatScript {
  public:
    struct Step {
        std::string kind;
        std::string text;
        double number = 0;
    };

    // False with *error for a plan it cannot read.
    static bool parse(const std::string& plan, std::vector<Step>* out, std::string* error);

    ChatScript(std::vector<Step> steps, TableJournal& journal)
        : steps_(std::move(steps)), journal_(journal) {}

    // One frame. True while a step holds the table (the panel open, the button held): the
    // player does nothing else meanwhile.
    // A new step starts only when `mayStart` (the player is not between two taps of his own).
    bool tick(BQT_NetwrokProcessCenter* table, double now, bool mayStart);
    bool done() const { return next_ >= steps_.size(); }

  private:
    // Runs the current step's next phase; true when the step is over.
    bool advance(BQT_NetwrokProcessCenter* table, const Step& step, double now);
    void tap(const eng::Node* n);
    static eng::Vec2 centreOf(const eng::Node* n);

    std::vector<Step> steps_;
    TableJournal& journal_;
    size_t next_ = 0;
    int phase_ = 0;
    double startAt_ = -1;
    double nextAt_ = 0;
    int touchId_ = 5000;
    bool holding_ = false;
};
