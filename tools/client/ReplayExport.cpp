/*
 * Turns one recorded round into a JSON file. parse() accepts the command line, then
 * runReplayExport() starts just enough of the engine around an empty scene, fills in the config
 * and the user from the options, and sends one of two web requests. The answer arrives through the
 * notification centre while the frame driver runs, and becomes a BQT_ReplayInfo and from that a
 * BQT_Replay. exportJson() steps this replay forward and writes through state() and tiles() as it
 * goes, so it needs a replay that has not been stepped yet.
 */
#include "tools/client/ReplayExport.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/startup/AppDelegate.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/FrameDriver.h"
#include "engine/NotificationCenter.h"
#include "engine/Scene.h"
#include "engine/Value.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "replay/BQT_Replay.h"
#include "replay/BQT_ReplayInfo.h"
#include "web/LB_WebService.h"
#include "web/WebNames.h"

#ifndef MJ_DEFAULT_RES_ROOT
#define MJ_DEFAULT_RES_ROOT "."
#endif

namespace {

constexpr const char* kFormat = "mj-replay-1";
// The longest wait for either notification. When it runs out the answer is still empty and the
// export ends with code 1.
constexpr double kAnswerSeconds = 20;

struct ExportOptions {
    std::string out, webUrl, passwordFile, gameNum, roomNum, round, shareCode, writable;
    std::string resRoot = MJ_DEFAULT_RES_ROOT;
    unsigned long userId = 0;
};

const char* kUsage =
    "usage: mj_client --export-replay OUT.json --web-url http://HOST:PORT/MahjongService.asmx\n"
    "                 --user-id N --password-file FILE\n"
    "                 (--game-num G --room-num R --round K | --share-code CODE)\n"
    "                 [--writable DIR] [--res-root DIR]\n";

// Reads strict pairs of option and value, so an unknown option or one without a value refuses the
// whole line. A repeated option keeps its last value. Text that is no number leaves the user id at
// 0, which the final check refuses.
bool parse(int argc, char** argv, ExportOptions* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        if (a == "--export-replay")
            o->out = v;
        else if (a == "--web-url")
            o->webUrl = v;
        else if (a == "--user-id")
            o->userId = std::strtoul(v.c_str(), nullptr, 10);
        else if (a == "--password-file")
            o->passwordFile = v;
        else if (a == "--game-num")
            o->gameNum = v;
        else if (a == "--room-num")
            o->roomNum = v;
        else if (a == "--round")
            o->round = v;
        else if (a == "--share-code")
            o->shareCode = v;
        else if (a == "--writable")
            o->writable = v;
        else if (a == "--res-root")
            o->resRoot = v;
        else
            return false;
    }
    // Exactly one way to name the round must be complete. All three numbers together with a code
    // give true != true and are refused, and neither gives false != false. An incomplete set of
    // numbers beside a code passes, and the code is used.
    const bool byNumbers = !o->gameNum.empty() && !o->roomNum.empty() && !o->round.empty();
    return !o->out.empty() && !o->webUrl.empty() && o->userId != 0 && !o->passwordFile.empty() &&
           (byNumbers != !o->shareCode.empty());
}

using Writer = rapidjson::PrettyWriter<rapidjson::StringBuffer>;

// Tiles go out as decimal numbers in the order held, so a tile 0x11 is written as 17.
void tiles(Writer& w, const char* key, const std::vector<uint8_t>& v) {
    w.Key(key);
    w.StartArray();
    for (uint8_t t : v) w.Uint(t);
    w.EndArray();
}

// Writes the table as it stands at the moment of the call. Seats are indexed by chair number, so
// "chair" equals the position in the array.
void state(Writer& w, const BQT_ReplayView& v) {
    w.StartObject();
    w.Key("tilesLeft");
    w.Int(v.tilesLeft);
    w.Key("turn");
    w.Int(v.turnChair);
    w.Key("seats");
    w.StartArray();
    for (size_t c = 0; c < 4; ++c) {
        const BQT_ReplaySeatView& s = v.byChair[c];
        w.StartObject();
        w.Key("chair");
        w.Uint(unsigned(c));
        tiles(w, "hand", s.hand);
        w.Key("drawn");
        w.Uint(s.drawn);
        tiles(w, "discards", s.discards);
        tiles(w, "melds", s.melds);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
}

// Moves the replay as a side effect: on return it stands behind its last order. Every Key() here
// must be followed by one value and every Start closed by its End, or the JSON is malformed.
std::string exportJson(BQT_Replay* r) {
    const BQT_ReplayInfo& info = r->getInfo();
    rapidjson::StringBuffer b;
    Writer w(b);
    w.StartObject();
    w.Key("format");
    w.String(kFormat);
    w.Key("gameNumber");
    w.String(info.gameNumber.c_str());
    w.Key("roomNumber");
    w.Int(info.roomNumber);
    w.Key("round");
    w.Int(info.roundNumber);
    w.Key("rule");
    w.StartObject();
    w.Key("hardCi");
    w.Bool(info.winValue == 1);
    w.Key("honourTiles");
    w.Bool(info.playType == 1);
    w.Key("gangBase");
    w.Int(info.gangBase);
    w.Key("ciBase");
    w.Int(info.ciBase);
    w.Key("selfDraw");
    w.Int(info.selfDraw);
    w.Key("ciTile");
    w.Int(info.ciCard);
    w.EndObject();
    w.Key("viewedFrom");
    w.Int(r->getOwnChair());
    w.Key("players");
    w.StartArray();
    for (const BQT_ReplayPlayer& p : info.players) {
        w.StartObject();
        w.Key("chair");
        w.Int(p.chairId);
        w.Key("userId");
        w.Int(p.userId);
        w.Key("nickname");
        w.String(p.nickname.c_str());
        w.Key("winScore");
        w.Int(p.winScore);
        w.EndObject();
    }
    w.EndArray();
    w.Key("handText");
    w.String(info.handText.c_str());
    w.Key("playRecord");
    w.String(info.playRecord.c_str());
    w.Key("gangs");
    w.Int(r->getGangCount());
    w.Key("start");
    // Has to come before the loop, which changes the table. Three orders give this start state and
    // three steps, so four pictures in all.
    state(w, r->view());
    w.Key("steps");
    w.StartArray();
    for (const replaytext::Order& o : r->getOrders()) {
        w.StartObject();
        w.Key("order");
        w.StartObject();
        w.Key("chair");
        w.Int(o.chair);
        w.Key("letter");
        // String() takes zero-terminated text, so the single letter gets a terminator of its own.
        const char letter[2] = {o.letter, 0};
        w.String(letter);
        w.Key("kind");
        w.Int(o.kind);
        w.Key("tile");
        w.Uint(o.tile);
        w.EndObject();
        // Advances the replay by one order. The order itself is written before this call and the
        // table after it, so each step pairs an order with its result.
        r->Processing(true);
        w.Key("baoCi");
        w.Bool(r->isBaoCiShown());
        w.Key("state");
        state(w, r->view());
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(b.GetString(), b.GetSize()) + "\n";
}

}  // namespace

// Looks at every argument because the option may stand anywhere in the line; checking the rest is
// left to parse().
bool isReplayExport(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--export-replay") == 0) return true;
    return false;
}

int runReplayExport(int argc, char** argv) {
    ExportOptions o;
    if (!parse(argc, argv, &o)) {
        fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::string secret;
    {
        // Only the first line counts, without its newline. An unreadable file or an empty first
        // line ends the run before any engine part is started.
        std::ifstream f(o.passwordFile);
        if (!f || !std::getline(f, secret) || secret.empty()) {
            fprintf(stderr, "mj_client: cannot read the secret from %s\n", o.passwordFile.c_str());
            return 2;
        }
    }
    std::string writable = o.writable;
    if (writable.empty()) {
        // mkdtemp() replaces the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/mj-export-XXXXXX";
        if (!mkdtemp(tmpl)) return 2;
        writable = tmpl;
    }
    eng::FileUtils* fu = eng::FileUtils::getInstance();
    fu->setWritablePath(writable + "/");
    fu->setDefaultResourceRootPath(o.resRoot);
    fu->setSearchPaths(AppDelegate::resourceSearchPaths());
    eng::FrameDriver driver;
    eng::Director::getInstance()->runWithScene(eng::Scene::create());
    driver.step();
    platform::Kits::setHost(std::make_unique<platform::DesktopHost>());
    LB_GameCfg::getInstance()->readCfgText("<GameCfg><Android_Url>" + o.webUrl +
                                           "</Android_Url><DefaultNamespace>http://tempuri.org/"
                                           "</DefaultNamespace></GameCfg>");
    LB_User::getInstance()->setUserID(static_cast<uint32_t>(o.userId));
    LB_User::getInstance()->setPassword(secret);

    const bool byCode = !o.shareCode.empty();
    const char* answerName = byCode ? webnames::kOthersReplay : webnames::kReplay;
    const char* failName = byCode ? webnames::kOthersReplayFail : webnames::kReplayFail;
    bool answered = false;
    eng::ValueMap answer;
    int tag = 0;
    eng::NotificationCenter* nc = eng::NotificationCenter::getInstance();
    // Both observers are in place before the request goes out, so even an immediate answer finds
    // them. The address of tag is their common key for removal.
    nc->addObserver(
        &tag,
        [&](eng::Ref* object) {
            answered = true;
            // An object of another type still ends the wait but leaves the answer empty, which
            // counts as a failure below.
            if (auto* d = dynamic_cast<eng::Dictionary*>(object)) answer = d->map();
        },
        answerName);
    nc->addObserver(
        &tag, [&](eng::Ref*) { answered = true; }, failName);
    if (byCode)
        LB_WebService::getInstance()->requestOthersReplay(o.shareCode);
    else
        LB_WebService::getInstance()->requestReplay(o.gameNum, o.roomNum, o.round);
    driver.runUntil([&] { return answered; }, kAnswerSeconds);
    // The callbacks hold references to locals of this function, so they must be gone before any of
    // the returns below.
    nc->removeAllObservers(&tag);
    // The answer is empty after a timeout, a failure notification or an unfit object. Any Retcode
    // other than 1 is a refusal, whose text is under the key "Messagee", spelled just so.
    if (answer.empty() || answer["Retcode"].asInt() != 1) {
        fprintf(stderr, "mj_client: no replay: %s\n",
                answer.count("Messagee") ? answer["Messagee"].asString().c_str() : "the request failed");
        return 1;
    }
    // Two refusals share exit code 3: the answer gives no info, or no replay can be created from
    // it.
    const auto info = BQT_ReplayInfo::fromAnswer(answer);
    BQT_Replay* replay = info ? BQT_Replay::create(*info) : nullptr;
    if (!replay) {
        fprintf(stderr, "mj_client: the record of this round does not read\n");
        return 3;
    }
    // Keeps a reference until the function returns, since the closing message still reads the
    // replay's orders.
    eng::RefPtr<BQT_Replay> keep(replay);
    const std::string json = exportJson(replay);
    std::ofstream out(o.out, std::ios::binary);
    out << json;
    // A file that could not be opened shows up here too, because writing to it puts the stream in
    // its error state.
    if (!out) {
        fprintf(stderr, "mj_client: cannot write %s\n", o.out.c_str());
        return 2;
    }
    printf("replay of round %d of %s written to %s (%zu orders)\n", info->roundNumber,
           info->gameNumber.c_str(), o.out.c_str(), replay->getOrders().size());
    return 0;
}
