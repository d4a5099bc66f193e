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
    uint32_t userId = 0;
    std::string passwordFile;           // the secret is never given on the command line
    std::optional<ClientRule> create;   // create a room with this rule
    uint32_t joinRoom = 0;              // or join this room
    std::string joinFile;               // or join the room whose number appears in this file
    std::string roomFile;               // the creator writes the room number here
    std::vector<ClientServer> servers;  // kind-106 room servers
    std::string writableDir;
    std::string resRoot;
    std::string logFile;
    std::string eventsFile;   // one line per table event
    std::string summaryFile;  // the match as JSON at the end
    std::string captureDir;   // screen captures of the table, results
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
};

// Parses argv; on error returns false and sets *error (the usage text is in usage()).
bool parseClientOptions(int argc, char** argv, ClientOptions* out, std::string* error);
const char* clientUsage();
// "ci=0,hands=4,honour=1,gang=1,cibase=10,zimo=3" (any subset; the rest default). Only values the
// create screen offers are taken; otherwise *error (when given) says which one is off.
bool parseClientRule(const std::string& text, ClientRule* out, std::string* error = nullptr);
// "1:127.0.0.1:7610,2:127.0.0.1:7611".
bool parseClientServers(const std::string& text, std::vector<ClientServer>* out);
