// The headless client runner: the real client core, signed in with a user id and secret,
// creates a room with a rule or joins one by number, and plays through the table's own
// nodes with touches until the match ends.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "account/LB_User.h"
#include "app/startup/AppDelegate.h"
#include "app/startup/LB_LoadingScene.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/render/Capture.h"
#include "platform/SettingsFile.h"
#include "plaza/records/GameServerInfo.h"
#include "room/BQT_RoomClientRequest.h"
#include "screens/room/TableScreens.h"
#include "session/BQT_AppData.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_SceneLoader.h"
#include "tools/client/ChatScript.h"
#include "tools/client/ClientLobby.h"
#include "tools/client/ClientOptions.h"
#include "tools/client/ReplayExport.h"
#include "tools/client/TableBot.h"
#include "tools/client/TableJournal.h"
#include "voice/VoiceKitBinding.h"

#ifndef MJ_DEFAULT_RES_ROOT
#define MJ_DEFAULT_RES_ROOT "."
#endif

namespace {

bool readSecret(const std::string& path, std::string* out) {
    std::ifstream f(path);
    std::string s;
    if (!f || !std::getline(f, s)) return false;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    *out = s;
    return !s.empty();
}

uint32_t readRoomFile(const std::string& path) {
    std::ifstream f(path);
    unsigned long n = 0;
    if (f >> n && n >= 100000 && n <= 999999) return static_cast<uint32_t>(n);
    return 0;
}

// The file of match k: the given one for the first, "<path>.k" after.
std::string matchFile(const std::string& path, int k) {
    return path.empty() || k == 1 ? path : path + "." + std::to_string(k);
}

long maxRssKb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Prepares the private-room state the lobby would have left, then opens the loader.
bool startRoomEntry(const ClientOptions& o, uint32_t joinRoom) {
    BQT_AppData* app = BQT_AppData::getInstance();
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    app->privateRoom = 1;
    app->reconnect = 0;
    if (o.create) {
        const ClientRule& r = *o.create;
        gc->setCreateTableRule(r.ciKind, r.hands, r.honour, r.gangBase, r.ciBase, r.selfDraw);
        app->entryMode = 1;
        gc->searchRoom(SCENE_WECHAT_CREATE);
    } else {
        gc->setJoinGameTableId(joinRoom);
        app->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;
        app->entryMode = 2;
        gc->searchRoom(SCENE_WECHAT_JOIN);
    }
    return true;
}

// The player enters his room again from the lobby, by its number (the lobby's join), whether
// he created it or joined it.
void reenterRoom(uint32_t room) {
    BQT_AppData* app = BQT_AppData::getInstance();
    WeChatBQT_GameControl* gc = WeChatBQT_GameControl::getInstance();
    app->privateRoom = 1;
    app->reconnect = 0;
    gc->setJoinGameTableId(room);
    app->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;
    app->entryMode = 2;
    gc->searchRoom(SCENE_WECHAT_JOIN);
}

}  // namespace

int main(int argc, char** argv) {
    if (isReplayExport(argc, argv)) return runReplayExport(argc, argv);
    ClientOptions o;
    std::string error;
    if (!parseClientOptions(argc, argv, &o, &error)) {
        fprintf(stderr, "mj_client: %s\n%s", error.c_str(), clientUsage());
        return 2;
    }
    {
        std::vector<ChatScript::Step> steps;
        if (!ChatScript::parse(o.chatPlan, &steps, &error)) {
            fprintf(stderr, "mj_client: %s\n", error.c_str());
            return 2;
        }
    }
    std::string secret;
    if (!readSecret(o.passwordFile, &secret)) {
        fprintf(stderr, "mj_client: cannot read the secret from %s\n", o.passwordFile.c_str());
        return 2;
    }

    eng::Log::setTag(o.name);
    if (!o.logFile.empty()) {
        eng::Log::setFile(o.logFile);
        eng::Log::setConsole(false);
    }
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setDefaultResourceRootPath(o.resRoot.empty() ? MJ_DEFAULT_RES_ROOT : o.resRoot);
    if (!o.writableDir.empty()) files->setWritablePath(o.writableDir);

    // Virtual time that runs `speed` times as fast as the wall clock.
    eng::VirtualClock clock;
    eng::Director* director = eng::Director::getInstance();
    director->setClock(&clock);

    TableJournal journal;
    if (!journal.open(o.eventsFile, o.name)) {
        fprintf(stderr, "mj_client: cannot write %s\n", o.eventsFile.c_str());
        return 2;
    }
    // One player per match; its choices come from the seed and the match's number only.
    ClientOptions matchOptions = o;  // the bot keeps a reference to its options
    auto bot = std::make_unique<TableBot>(matchOptions, journal);
    int match = 1;

    // Every sound the client asks for goes into the journal; with --sound it is also mixed.
    eng::AudioEngine* audio = eng::AudioEngine::getInstance();
    audio->setCallListener([&journal](const eng::AudioEngine::Call& c) {
        if (c.op == "playMusic" || c.op == "playEffect") journal.sound(c.op, c.file, c.found);
        if (c.op == "playEffect" && c.kind == eng::SoundKind::VoiceMessage)
            journal.event("voice played %s", c.file.c_str());
    });
    eng::SdlAudioBackend* mixer =
        eng::enableAudioPlayback(o.sound || eng::audioPlaybackRequested(argc, argv));
    if (o.voiceLanguage >= 0) eng::UserDefault::getInstance()->setIntegerForKey("SiteID", o.voiceLanguage);

    // The voice kit reads its file store's address when the launch starts it.
    if (!o.voiceUrl.empty()) platform::KitSettings::getInstance()->set("VoiceFileUrl", o.voiceUrl);

    // The stand-in voice kit, as an application build installs its kit before the launch.
    voice::bindToPlatform();
    AppDelegate app;
    const auto launched = std::chrono::steady_clock::now();
    // What the lobby's create or join does for match k.
    auto enterRoom = [&o, launched](int k) {
        return [&o, launched, k]() {
            using Seconds = std::chrono::duration<double>;
            const double waited = Seconds(std::chrono::steady_clock::now() - launched).count();
            if (waited < o.startDelay) return false;
            uint32_t room = k == 1 ? o.joinRoom : 0;
            if (!o.create && !room) {
                room = readRoomFile(matchFile(o.joinFile, k));
                if (!room) return false;  // the creator has not written it yet
            }
            return startRoomEntry(o, room);
        };
    };
    LB_LoadingScene::setNextSceneFactory([&enterRoom]() { return ClientLobby::createScene(enterRoom(1)); });
    if (!app.applicationDidFinishLaunching()) {
        fprintf(stderr, "mj_client: launch failed\n");
        return 1;
    }
    // Standing in for the lobby, which installs these when it is built.
    BQT_SceneLoader::installOpeners();
    installTableScreens();
    WeChatBQT_GameControl::getInstance()->initGame();
    // What the plaza's switch would have said.
    WeChatBQT_GameControl::getInstance()->voicePermission = o.voice;

    std::vector<GameServerInfo*> servers;
    for (const ClientServer& s : o.servers) {
        GameServerInfo* info = GameServerInfo::create();
        info->serverId = s.id;
        info->kindId = WeChatBQT_GameControl::kPrivateRoomKind;
        info->domain = s.host;
        info->port = s.port;
        // As a plaza list with room to spare would say: the first server listed is tried first.
        info->wireValues[5] = 0xFFFF;
        servers.push_back(info);
    }
    WeChatBQT_GameControl::getInstance()->setServerList(servers);
    LB_User* user = LB_User::getInstance();
    user->setUserID(o.userId);
    user->setPassword(secret);
    BQT_AppData::getInstance()->gameKind = WeChatBQT_GameControl::kPrivateRoomKind;

    using SteadyClock = std::chrono::steady_clock;
    const auto start = SteadyClock::now();
    auto last = start;
    bool roomWritten = false;
    bool capturedTable = false, capturedRound = false, capturedMatch = false;
    double finishedAt = -1;
    double roundSeenAt = -1, matchSeenAt = -1;
    int exitCode = 0;
    const auto writeSummary = [&]() {
        journal.realSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
        journal.maxRssKb = maxRssKb();
        const std::string path = matchFile(o.summaryFile, match);
        if (!journal.writeSummary(path)) fprintf(stderr, "mj_client: cannot write %s\n", path.c_str());
        if (journal.outcome != "finished" && journal.outcome != "dissolved") exitCode = 1;
    };
    int reentries = 0;
    int lobbyEntriesSeen = 1;  // the start
    double backInLobbyAt = -1;
    while (true) {
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
        const auto nowReal = SteadyClock::now();
        const double realDt = std::chrono::duration<double>(nowReal - last).count();
        last = nowReal;
        const double dt = std::min(realDt, 0.1) * o.speed;
        clock.advance(dt);
        director->mainLoop(static_cast<float>(dt));
        bot->tick(clock.now());

        if (!roomWritten && bot->roomNumber() && !o.roomFile.empty()) {
            std::ofstream(matchFile(o.roomFile, match)) << bot->roomNumber() << "\n";
            roomWritten = true;
        }
        if (!o.captureDir.empty()) {
            BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance();
            eng::Scene* scene = director->getRunningScene();
            if (!capturedTable && table && table->isInPlay() && journal.plays >= 6)
                capturedTable = !eng::captureScreen(o.captureDir + "/" + o.name + "-table.png").empty();
            if (!capturedRound && scene && scene->seekByName(BQT_NetwrokProcessCenter::kRoundResultName)) {
                // Once its entrance has played.
                if (roundSeenAt < 0) roundSeenAt = clock.now();
                if (clock.now() - roundSeenAt > 0.5)
                    capturedRound = !eng::captureScreen(o.captureDir + "/" + o.name + "-round.png").empty();
            }
            if (!capturedMatch && bot->matchResultShown() && scene && scene->seekByName("WeChatBQT_GameEndLayer")) {
                if (matchSeenAt < 0) matchSeenAt = clock.now();
                if (clock.now() - matchSeenAt > 0.5)
                    capturedMatch = !eng::captureScreen(o.captureDir + "/" + o.name + "-match.png").empty();
            }
        }
        if (bot->matchFinished() && finishedAt < 0) finishedAt = clock.now();
        // Back in the lobby after the match: the next one, or done.
        if (finishedAt >= 0 && ClientLobby::current() && ClientLobby::current()->timesEntered() > match) {
            if (match == o.matches) break;
            writeSummary();
            journal.event("match %d done, back in the lobby; match %d next", match, match + 1);
            ++match;
            journal.newMatch();
            ClientOptions next = o;
            next.seed = o.seed + 1000 * static_cast<uint64_t>(match - 1);
            matchOptions = next;
            bot = std::make_unique<TableBot>(matchOptions, journal);
            roomWritten = false;
            finishedAt = -1;
            roundSeenAt = matchSeenAt = -1;
            lobbyEntriesSeen = ClientLobby::current()->timesEntered();
            ClientLobby::current()->restart(enterRoom(match));
            continue;
        }
        if (finishedAt >= 0 && clock.now() - finishedAt > 10.0) {
            journal.outcome = "failed: the match result did not lead back to the lobby";
            break;
        }
        // Back in the lobby before the match is over: the player goes in again, a little later
        // (the server may need a moment), while he has tries left.
        ClientLobby* lobby = ClientLobby::current();
        const bool inLobby = lobby && director->getRunningScene() == lobby->getParent();
        if (finishedAt < 0 && lobby && bot->roomNumber() != 0 && inLobby &&
            lobby->timesEntered() > lobbyEntriesSeen && reentries < o.reenter) {
            if (backInLobbyAt < 0) backInLobbyAt = clock.now();
            if (clock.now() - backInLobbyAt >= 2.0) {
                lobbyEntriesSeen = lobby->timesEntered();
                backInLobbyAt = -1;
                ++reentries;
                journal.event("back in the lobby (%s): entering room %u again", journal.outcome.c_str(),
                              bot->roomNumber());
                journal.outcome = "running";
                reenterRoom(bot->roomNumber());
            }
            continue;
        }
        if (journal.outcome.rfind("left", 0) == 0 && ClientLobby::current() &&
            ClientLobby::current()->timesEntered() > match) {
            exitCode = 1;
            break;
        }
        if (std::chrono::duration<double>(nowReal - start).count() > o.timeLimit) {
            journal.outcome = "failed: time limit";
            journal.event("giving up after %.0f s", o.timeLimit);
            exitCode = 1;
            break;
        }
    }
    if (mixer) {
        const auto a = mixer->stats();
        journal.event("audio on the %s driver: %d music and %d effects started, %d undecodable, %d dropped",
                      mixer->driver().c_str(), a.musicStarted, a.effectsStarted, a.undecodable, a.dropped);
    }
    writeSummary();
    journal.event("outcome %s, %zu hands, %.1f s, max rss %ld KB", journal.outcome.c_str(), journal.hands.size(),
                  journal.realSeconds, journal.maxRssKb);

    BQT_RoomClientRequest::destroyInstance();
    eng::HttpClient::destroyInstance();
    eng::Director::destroyInstance();
    audio->setCallListener(nullptr);
    eng::AudioEngine::destroyInstance();
    return exitCode;
}
