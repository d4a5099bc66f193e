#pragma once
// The player after his last match, back in the lobby: he opens the history from the lobby's
// record button, the newest match's rounds, and replays one round to its end by the replay's
// forward arrow; or he types a playback code another player shared into the history's code
// entry. He may also share the round's code (written to a file for the other player). The
// replay's last picture is checked against what his own table showed at the end of that hand.
// Everything goes through touches on the screens' own nodes.

#include <string>

#include "tools/client/ClientOptions.h"
#include "tools/client/TableJournal.h"

class BQT_Replay;
namespace eng {
class Node;
}

class RecordsBot {
  public:
    RecordsBot(const ClientOptions& options, TableJournal& journal);
    // Once per frame, with the frame's virtual time, from the lobby on until done().
    void tick(double now);
    bool done() const { return step_ == Step::Done || step_ == Step::Failed; }
    bool failed() const { return step_ == Step::Failed; }

  private:
    enum class Step {
        OpenHistory, History, Rounds, Share, Play, CodeEntry, Typing, Replay, Closing, Done, Failed
    };
    void fail(const std::string& why);
    void tap(const eng::Node* n);
    void capture(const std::string& what);
    // The replay's picture against the journal's hand; "" when they agree, else what differs.
    std::string compare(const BQT_Replay* r) const;
    static BQT_Replay* replay();

    const ClientOptions& options_;
    TableJournal& journal_;
    Step step_ = Step::OpenHistory;
    double nextAt_ = 0;
    double stepSince_ = -1;  // when the current step began
    int touchId_ = 9000;
    std::string code_;
    size_t typed_ = 0;
    bool opened_ = false;
    bool shared_ = false;
    bool shareAsked_ = false;
    double endSeenAt_ = -1;
};
