#pragma once
// The player before and between the tables: on the first-login screen it accepts the
// disclaimer, ticks the agreement and taps the WeChat or the guest button; in the lobby it
// opens the create screen and picks the rule on its widgets, or opens the join screen and types
// the room number on the keypad (a deep-link start needs neither: the lobby joins by itself).
// Everything goes through touches on the screens' own nodes. Alerts outside the table are read
// into the journal and confirmed.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/Types.h"
#include "tools/client/ClientOptions.h"
#include "tools/client/TableJournal.h"

class WeChatBQT_LobbyScene;
namespace eng {
class Node;
}

class LobbyBot {
  public:
    // `roomToJoin` gives the number to type for match k (0: not known yet, ask again later).
    LobbyBot(const ClientOptions& options, TableJournal& journal, std::function<uint32_t(int)> roomToJoin);
    ~LobbyBot();
    LobbyBot(const LobbyBot&) = delete;
    LobbyBot& operator=(const LobbyBot&) = delete;
    // Once per frame, with the frame's virtual time, while no table is open.
    void tick(double now);
    // Go into the room of match `match` from the lobby (the first one, or after a match).
    void enterRoom(int match);
    // The lobby on the running scene, if any.
    static WeChatBQT_LobbyScene* lobby();
    bool signedIn() const { return signedIn_; }
    // The room cards the lobby showed last (after the web service answered), -1 before.
    int lobbyCards() const { return lobbyCards_; }
    // What the lobby showed on its k-th entering (1: after the sign-in), -1 when not yet.
    int cardsOnEntry(int k) const;

  private:
    bool handleAlert();
    void firstLogin(eng::Node* screen, double now);
    void inLobby(WeChatBQT_LobbyScene* lobby, double now);
    bool chooseRule(eng::Node* create);
    bool typeNumber(eng::Node* join);
    void tap(eng::Node* n);
    void capture(const std::string& what);
    static bool shownOnScreen(const eng::Node* n);

    const ClientOptions& options_;
    TableJournal& journal_;
    std::function<uint32_t(int)> roomToJoin_;
    double nextAct_ = 0;
    double lastTapAt_ = -100;
    int touchId_ = 5000;
    bool signedIn_ = false;
    int match_ = 0;  // the match whose room is being entered (0: none)
    bool entering_ = false;
    uint32_t typing_ = 0;  // the number being typed
    int lobbyCards_ = -1;
    double lobbySince_ = -1;
    int lobbyEntry_ = 0;  // the lobby's entering that lobbySince_ belongs to
    std::map<int, int> cardsByEntry_;
    bool capturedLogin_ = false, capturedLobby_ = false, capturedCreate_ = false, capturedJoin_ = false;
};
