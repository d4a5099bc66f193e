// The headless client runner: the real client core from its launch on. It signs in on the
// first-login screen (WeChat through the desktop host, a stored account, or as a guest), creates
// a room on the lobby's create screen or joins one on its keypad (or by a deep link), and plays
// through the table's own nodes with touches until the match ends, back to the lobby between
// matches. Everything is done by touches on the screens, as a person would.

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>

#include "account/AccountKeys.h"
#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/startup/AppDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/UserDefault.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/render/Capture.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "platform/SettingsFile.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "room/BQT_RoomClientRequest.h"
#include "screens/account/AccountScreens.h"
#include "screens/room/WeChatBQT_LobbyScene.h"
#include "session/BQT_AppData.h"
#include "session/WeChatBQT_GameControl.h"
#include "table/BQT_SceneLoader.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "table/BQT_SceneLoader.h"
#include "tools/client/ChatScript.h"
#include "tools/client/ClientOptions.h"
#include "tools/client/LobbyBot.h"
#include "tools/client/RecordsBot.h"
#include "tools/client/ReplayExport.h"
#include "tools/client/TableBot.h"
#include "tools/client/TableJournal.h"
#include "voice/VoiceKitBinding.h"
#include "web/wire/SoapEnvelope.h"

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

// The servers of this run instead of the configuration's (read during the launch).
void pointAtServers(const ClientOptions& o) {
    std::string cfg;
    if (!o.plazaHost.empty()) cfg += "<Android_Server>" + webwire::escapeText(o.plazaHost) + "</Android_Server>";
    if (!o.webBase.empty())
        cfg += "<Android_Url>" + webwire::escapeText(o.webBase) + "/MahjongService.asmx</Android_Url><WeChatHeadUrl>" +
               webwire::escapeText(o.webBase) + "/avatar/</WeChatHeadUrl>";
    if (!cfg.empty()) LB_GameCfg::getInstance()->readCfgText("<GameCfg>" + cfg + "</GameCfg>");
    if (o.plazaPort) LB_PlazaClientRequest::setPlazaPort(o.plazaPort);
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
    if (!o.passwordFile.empty() && !readSecret(o.passwordFile, &secret)) {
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

    // The desktop host: its settings, with this run's WeChat identity and deep link.
    platform::DesktopHostConfig hostConfig = platform::DesktopHostConfig::load();
    if (!o.weChatId.empty()) hostConfig.weChatOpenId = o.weChatId;
    if (!o.weChatName.empty()) hostConfig.weChatNickname = o.weChatName;
    hostConfig.deepLinkRoom = o.deepLinkRoom;
    auto ownedHost = std::make_unique<platform::DesktopHost>(hostConfig);
    platform::DesktopHost* host = ownedHost.get();
    platform::Kits::setHost(std::move(ownedHost));
    // An account made elsewhere signs in as a returning WeChat player with its secret.
    if (o.userId) {
        eng::UserDefault::getInstance()->setIntegerForKey(accountkeys::kWeChatLoginUserId,
                                                          static_cast<int>(o.userId));
        eng::SecureStore::getInstance()->setString(accountkeys::kWeChatLoginPassword, secret);
        eng::UserDefault::getInstance()->flush();
        eng::SecureStore::getInstance()->flush();
    }

    // The voice kit reads its file store's address when the launch starts it.
    if (!o.voiceUrl.empty()) platform::KitSettings::getInstance()->set("VoiceFileUrl", o.voiceUrl);

    // The stand-in voice kit, as an application build installs its kit before the launch.
    voice::bindToPlatform();
    installAccountScreens();
    AppDelegate app;
    const auto launched = std::chrono::steady_clock::now();
    if (!app.applicationDidFinishLaunching()) {
        fprintf(stderr, "mj_client: launch failed\n");
        return 1;
    }
    pointAtServers(o);
    host->deliverStartupInfo();
    // Voice messages at the table: the plaza's switch turns them on; --voice says so beforehand.
    if (o.voice) WeChatBQT_GameControl::getInstance()->voicePermission = true;

    // The number to type for match k: the given one, or the one the creator wrote.
    auto roomToJoin = [&o](int k) -> uint32_t {
        if (k == 1 && o.joinRoom) return o.joinRoom;
        return readRoomFile(matchFile(o.joinFile, k));
    };
    LobbyBot lobbyBot(o, journal, roomToJoin);
    bool firstEntryAsked = false;
    bool serversReplaced = false;
    // After the last match: the history and a replay, when asked for.
    std::unique_ptr<RecordsBot> records;

    using SteadyClock = std::chrono::steady_clock;
    const auto start = SteadyClock::now();
    auto last = start;
    bool roomWritten = false;
    bool capturedTable = false, capturedRound = false, capturedMatch = false;
    bool capturedLoading = false, capturedChat = false;
    double chatSeenAt = -1;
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
        if (!firstEntryAsked && std::chrono::duration<double>(nowReal - launched).count() >= o.startDelay) {
            firstEntryAsked = true;
            lobbyBot.enterRoom(1);
        }
        // Tests that name the room servers: their list replaces the plaza's once the lobby shows
        // (the plaza's list has come by then), first listed tried first.
        if (!o.servers.empty() && !serversReplaced && LobbyBot::lobby()) {
            serversReplaced = true;
            std::vector<GameServerInfo*> servers;
            for (const ClientServer& s : o.servers) {
                GameServerInfo* info = GameServerInfo::create();
                info->serverId = s.id;
                info->kindId = WeChatBQT_GameControl::kPrivateRoomKind;
                info->domain = s.host;
                info->port = s.port;
                info->wireValues[5] = 0xFFFF;  // room to spare, as a plaza list would say
                servers.push_back(info);
            }
            WeChatBQT_GameControl::getInstance()->setServerList(servers);
        }
        if (BQT_NetwrokProcessCenter::GetInstance())
            bot->tick(clock.now());
        else
            lobbyBot.tick(clock.now());
        if (records) {
            records->tick(clock.now());
            if (records->done()) {
                if (records->failed()) exitCode = 1;
                break;
            }
            if (std::chrono::duration<double>(nowReal - start).count() > o.timeLimit) {
                journal.event("giving up on the records after %.0f s", o.timeLimit);
                exitCode = 1;
                break;
            }
            continue;
        }
        WeChatBQT_LobbyScene* lobby = LobbyBot::lobby();
        if (journal.cardsBefore < 0 && BQT_NetwrokProcessCenter::GetInstance())
            journal.cardsBefore = lobbyBot.cardsOnEntry(match);

        if (!roomWritten && bot->roomNumber() && !o.roomFile.empty()) {
            std::ofstream(matchFile(o.roomFile, match)) << bot->roomNumber() << "\n";
            roomWritten = true;
        }
        if (!o.captureDir.empty()) {
            BQT_NetwrokProcessCenter* table = BQT_NetwrokProcessCenter::GetInstance();
            eng::Scene* scene = director->getRunningScene();
            if (!o.captures("table")) capturedTable = true;
            if (!o.captures("round")) capturedRound = true;
            if (!o.captures("match")) capturedMatch = true;
            if (!o.captures("loading")) capturedLoading = true;
            if (!o.captures("chat")) capturedChat = true;
            // The launch's first picture.
            if (!capturedLoading && scene)
                capturedLoading = !eng::captureScreen(o.captureDir + "/" + o.name + "-loading.png").empty();
            // The first chat bubble once it has been up a moment.
            if (!capturedChat && table && journal.bubbles > 0) {
                if (chatSeenAt < 0) chatSeenAt = clock.now();
                if (clock.now() - chatSeenAt > 0.3)
                    capturedChat = !eng::captureScreen(o.captureDir + "/" + o.name + "-chat.png").empty();
            }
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
        // Back in the lobby after the match (once it showed the room cards): the next one, or done.
        if (finishedAt >= 0 && lobby && lobby->timesEntered() > match) {
            if (lobbyBot.cardsOnEntry(match + 1) < 0 && clock.now() - finishedAt < 10.0) continue;
            journal.cardsAfter = lobbyBot.cardsOnEntry(match + 1);
            journal.event("back in the lobby after match %d", match);
            if (match == o.matches && o.replayRound > 0) {
                journal.event("now the history");
                records = std::make_unique<RecordsBot>(o, journal);
                continue;
            }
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
            journal.cardsBefore = lobbyBot.cardsOnEntry(match);
            lobbyBot.enterRoom(match);
            lobbyEntriesSeen = lobby->timesEntered();
            continue;
        }
        if (finishedAt >= 0 && clock.now() - finishedAt > 12.0) {
            journal.outcome = "failed: the match result did not lead back to the lobby";
            break;
        }
        // Back in the lobby before the match is over: the player goes in again, a little later
        // (the server may need a moment), while he has tries left.
        if (finishedAt < 0 && lobby && bot->roomNumber() != 0 && lobby->timesEntered() > lobbyEntriesSeen &&
            reentries < o.reenter) {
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
        if (journal.outcome.rfind("left", 0) == 0 && lobby && lobby->timesEntered() > match) {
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
    LB_PlazaClientRequest::destroyInstance();
    eng::HttpClient::destroyInstance();
    eng::Director::destroyInstance();
    audio->setCallListener(nullptr);
    eng::AudioEngine::destroyInstance();
    return exitCode;
}
