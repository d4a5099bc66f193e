#pragma once
// The headless client runner's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct ClientServer {
    uint16_t id = 0;
    std::string host;
    uint16_t port = 0;
};

// What the create screen preselects on first use.
struct ClientRule {
    uint16_t ciKind = 0;  // 0 soft ci, 1 hard ci
    uint16_t hands = 4;
    uint16_t honour = 1;
    uint16_t gangBase = 1;
    uint16_t ciBase = 10;
    uint16_t selfDraw = 3;
};

struct ClientOptions {
    std::string name = "client";
    // The first-login screen's button the player taps: "wechat" or "guest".
    std::string signIn = "wechat";
    // An account made elsewhere (mj_users): stored as the WeChat login secret before the start,
    // so that the WeChat button logs on with it. Without one the desktop host authorises its
    // WeChat identity (--wechat-id, --wechat-name, or its settings).
    uint32_t userId = 0;
    std::string passwordFile;           // the secret is never given on the command line
    std::string weChatId, weChatName;
    std::optional<ClientRule> create;   // create a room with this rule on the create screen
    uint32_t joinRoom = 0;              // or type this room number on the keypad
    std::string joinFile;               // or the number that appears in this file
    std::string deepLinkRoom;           // or join from a deep link to this room (--room)
    std::string roomFile;               // the creator writes the room number here
    // Where the servers are (empty: the configuration's): the plaza as HOST:PORT, the web
    // service as its base URL ("http://127.0.0.1:7680").
    std::string plazaHost;
    uint16_t plazaPort = 0;
    std::string webBase;
    // Tests: the room servers to try, in this order, instead of the list the plaza sends.
    std::vector<ClientServer> servers;
    std::string writableDir;
    std::string resRoot;
    std::string logFile;
    std::string eventsFile;   // one line per table event
    std::string summaryFile;  // the match as JSON at the end
    std::string captureDir;   // screen captures of the screens and the table
    // Which screens are captured (loading, login, lobby, create, join, table, chat, round, match,
    // history, rounds, replay, code, codereplay); empty: all.
    std::vector<std::string> captureScreens;
    bool captures(const std::string& screen) const;
    double speed = 1.0;       // virtual seconds per real second
    double timeLimit = 900;   // real seconds before giving up
    uint64_t seed = 1;        // the player's choices
    bool sound = false;       // play the sounds through SDL_mixer (also MJ_SOUND=1); SDL's dummy driver without a device
    int voiceLanguage = -1;   // "SiteID" to store before start: 1 Mandarin, 0 dialect (-1: as stored)
    // Ask for a dissolve vote during this hand (0: never); answer votes with `voteAgree`.
    int dissolveInHand = 0;
    bool voteAgree = true;
    // Tests: close the connection from the client side at this hand, after this many plays.
    int dropAtHand = 0;
    int dropAfterPlays = 0;
    // Tests: at this hand, after `dropAfterPlays` plays, act as if nothing had been received
    // for 30 seconds (the silence watchdog's limit).
    int silenceAtHand = 0;
    // Tests: wait this many real seconds before going to the room (a slow machine).
    double startDelay = 0;
    // Matches to play one after another in this process, each in a new room, going back to the
    // lobby between them. Match k > 1 uses "<file>.k" for the room file, the join file and the
    // summary.
    int matches = 1;
    // Voice messages: permitted (as the plaza's switch would say) and the web file store's base
    // address the voice kit uploads to ("http://127.0.0.1:7680/voice").
    bool voice = false;
    std::string voiceUrl;
    // What to say at the table once the first hand is under way (ChatScript's plan).
    std::string chatPlan;
    // A player who finds himself back in the lobby before his match is over (the server went
    // away) enters his room again by its number, as often as this.
    int reenter = 0;
    // After the last match, back in the lobby: open the history and replay this round of the
    // newest match to its end, checking it against what the table showed (0: no replay).
    int replayRound = 0;
    // Also share that round's playback code and write it to this file.
    std::string shareCodeFile;
    // Or replay by the playback code another player wrote to this file, through the history's
    // code entry, instead of from the round list.
    std::string replayCodeFile;
};

// Parses argv; on error returns false and sets *error (the usage text is in usage()).
bool parseClientOptions(int argc, char** argv, ClientOptions* out, std::string* error);
const char* clientUsage();
// "ci=0,hands=4,honour=1,gang=1,cibase=10,zimo=3" (any subset; the rest default). Only values the
// create screen offers are taken; otherwise *error (when given) says which one is off.
bool parseClientRule(const std::string& text, ClientRule* out, std::string* error = nullptr);
// "127.0.0.1:7601".
bool parseHostPort(const std::string& text, std::string* host, uint16_t* port);
