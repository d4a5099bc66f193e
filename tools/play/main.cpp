// mj_play: the real client in an SDL window, for a person at the desk (./mj play starts it beside
// the servers). From the loading scene on: sign-in, lobby, create a room; a room server started
// with --bots fills the empty chairs.
//
//   mj_play --plaza HOST:PORT --web URL [--writable DIR] [--res DIR] [--log FILE] [--shots DIR]
//           [--fps N] [--scale F] [--wechat-id ID --wechat-name NAME] [--measure-idle SECONDS]
//           [--guide FILE] [--time-limit SECONDS]
//
// The mouse is the touch, Escape the back key, F12 (or P) writes a screenshot into --shots
// (default out/). Sound plays through SDL where there is a device, silently otherwise.
//
// --measure-idle runs the window untouched for SECONDS and prints the process's CPU use over
// them (user + system time, from getrusage), then ends.
// --guide is for tests that drive the window with real input: a player (the headless runner's)
// decides what to tap next, and instead of touching the screen it writes each tap into FILE as
// "tap N X Y" in screen pixels (and "window X Y W H", "shot PATH" lines), for the test to perform
// with the X server's input.

#include <sys/resource.h>

#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <SDL.h>

#include "app/config/LB_GameCfg.h"
#include "app/startup/AppDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/render/DesktopWindow.h"
#include "platform/DesktopHost.h"
#include "platform/Kits.h"
#include "plaza/LB_PlazaClientRequest.h"
#include "room/BQT_RoomClientRequest.h"
#include "screens/account/AccountScreens.h"
#include "table/BQT_NetwrokProcessCenter.h"
#include "tools/client/ClientOptions.h"
#include "tools/client/LobbyBot.h"
#include "tools/client/TableBot.h"
#include "tools/client/TableJournal.h"
#include "tools/client/TapSink.h"
#include "voice/VoiceKitBinding.h"
#include "web/wire/SoapEnvelope.h"

#ifndef MJ_DEFAULT_RES_ROOT
#define MJ_DEFAULT_RES_ROOT "."
#endif

namespace {

struct PlayOptions {
    std::string plazaHost;
    uint16_t plazaPort = 0;
    std::string webBase;
    std::string writableDir;
    std::string resRoot;
    std::string logFile;
    std::string shotDir = "out";
    std::string weChatId, weChatName;
    std::string guideFile;
    double fps = 30;
    float scale = 1.0f;
    double measureIdle = 0;
    double timeLimit = 0;  // 0: until the window closes
};

int usage() {
    fprintf(stderr,
            "usage: mj_play --plaza HOST:PORT --web URL [--writable DIR] [--res DIR] [--log FILE]\n"
            "               [--shots DIR] [--fps N] [--scale F] [--wechat-id ID --wechat-name NAME]\n"
            "               [--measure-idle SECONDS] [--guide FILE] [--time-limit SECONDS]\n");
    return 2;
}

bool parse(int argc, char** argv, PlayOptions* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--window" || a == "--sound") continue;  // always a window; sound where a device is
        if (i + 1 >= argc) return false;
        const std::string v = argv[++i];
        char* end = nullptr;
        if (a == "--plaza") {
            const auto colon = v.rfind(':');
            if (colon == std::string::npos) return false;
            o->plazaHost = v.substr(0, colon);
            const long port = strtol(v.c_str() + colon + 1, &end, 10);
            if (*end || port <= 0 || port > 65535) return false;
            o->plazaPort = static_cast<uint16_t>(port);
        } else if (a == "--web") {
            o->webBase = v;
        } else if (a == "--writable") {
            o->writableDir = v;
        } else if (a == "--res") {
            o->resRoot = v;
        } else if (a == "--log") {
            o->logFile = v;
        } else if (a == "--shots") {
            o->shotDir = v;
        } else if (a == "--wechat-id") {
            o->weChatId = v;
        } else if (a == "--wechat-name") {
            o->weChatName = v;
        } else if (a == "--guide") {
            o->guideFile = v;
        } else if (a == "--fps") {
            o->fps = strtod(v.c_str(), &end);
            if (*end || o->fps < 1 || o->fps > 240) return false;
        } else if (a == "--scale") {
            o->scale = strtof(v.c_str(), &end);
            if (*end || o->scale < 0.25f || o->scale > 4) return false;
        } else if (a == "--measure-idle") {
            o->measureIdle = strtod(v.c_str(), &end);
            if (*end || o->measureIdle <= 0 || o->measureIdle > 3600) return false;
        } else if (a == "--time-limit") {
            o->timeLimit = strtod(v.c_str(), &end);
            if (*end || o->timeLimit <= 0) return false;
        } else {
            return false;
        }
    }
    return !o->plazaHost.empty() && !o->webBase.empty();
}

double cpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

// The lines a driving test reads: flushed one by one.
class Guide {
  public:
    bool open(const std::string& path) {
        f_ = fopen(path.c_str(), "w");
        return f_ != nullptr;
    }
    ~Guide() {
        if (f_) fclose(f_);
    }
    void line(const char* fmt, ...) __attribute__((format(printf, 2, 3))) {
        if (!f_) return;
        va_list ap;
        va_start(ap, fmt);
        vfprintf(f_, fmt, ap);
        va_end(ap);
        fputc('\n', f_);
        fflush(f_);
    }
    explicit operator bool() const { return f_ != nullptr; }

  private:
    FILE* f_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    PlayOptions o;
    if (!parse(argc, argv, &o)) return usage();

    eng::Log::setTag("play");
    if (!o.logFile.empty()) eng::Log::setFile(o.logFile);
    eng::FileUtils* files = eng::FileUtils::getInstance();
    files->setDefaultResourceRootPath(o.resRoot.empty() ? MJ_DEFAULT_RES_ROOT : o.resRoot);
    if (!o.writableDir.empty()) {
        files->createDirectory(o.writableDir);
        files->setWritablePath(o.writableDir);
    }
    eng::Director* director = eng::Director::getInstance();
    director->setAnimationInterval(1.0 / o.fps);

    // Sound through SDL_mixer: the device, or SDL's silent dummy driver where there is none.
    eng::SdlAudioBackend* mixer = eng::enableAudioPlayback(true);
    if (!mixer) ENG_LOGW("play: no sound (SDL audio cannot start)");

    platform::DesktopHostConfig hostConfig = platform::DesktopHostConfig::load();
    if (!o.weChatId.empty()) hostConfig.weChatOpenId = o.weChatId;
    if (!o.weChatName.empty()) hostConfig.weChatNickname = o.weChatName;
    auto ownedHost = std::make_unique<platform::DesktopHost>(hostConfig);
    platform::DesktopHost* host = ownedHost.get();
    platform::Kits::setHost(std::move(ownedHost));
    voice::bindToPlatform();
    installAccountScreens();

    AppDelegate app;
    if (!app.applicationDidFinishLaunching()) {
        fprintf(stderr, "mj_play: launch failed\n");
        return 1;
    }
    LB_GameCfg::getInstance()->readCfgText("<GameCfg><Android_Server>" + webwire::escapeText(o.plazaHost) +
                                           "</Android_Server><DevPlaza_Server>" + webwire::escapeText(o.plazaHost) +
                                           "</DevPlaza_Server><Android_Url>" + webwire::escapeText(o.webBase) +
                                           "/MahjongService.asmx</Android_Url><WeChatHeadUrl>" + webwire::escapeText(o.webBase) +
                                           "/avatar/</WeChatHeadUrl></GameCfg>");
    LB_PlazaClientRequest::setPlazaPort(o.plazaPort);
    host->deliverStartupInfo();

    eng::DesktopWindow window;
    if (!window.open("Mahjong", o.scale)) {
        fprintf(stderr, "mj_play: no window (is there a display?)\n");
        return 1;
    }
    files->createDirectory(o.shotDir);
    Guide guide;
    if (!o.guideFile.empty() && !guide.open(o.guideFile)) {
        fprintf(stderr, "mj_play: cannot write %s\n", o.guideFile.c_str());
        return 2;
    }
    window.setScreenshots(o.shotDir, [&guide](const std::string& path) {
        if (!path.empty()) guide.line("shot %s", path.c_str());
    });

    // The guided player: the runner's own, its taps written out instead of touched.
    ClientOptions player;
    player.name = "play";
    player.create = ClientRule{};
    player.seed = 1;
    TableJournal journal;
    std::unique_ptr<LobbyBot> lobbyBot;
    std::unique_ptr<TableBot> tableBot;
    int taps = 0;
    if (guide) {
        journal.open(o.guideFile + ".events", player.name);
        lobbyBot = std::make_unique<LobbyBot>(player, journal, [](int) { return 0u; });
        tableBot = std::make_unique<TableBot>(player, journal);
        setTapSink([&](const eng::Vec2& p) {
            int wx = 0, wy = 0, x = 0, y = 0;
            if (!window.toWindow(p.x, p.y, wx, wy)) return;
            SDL_GetWindowPosition(window.sdlWindow(), &x, &y);
            guide.line("tap %d %d %d", ++taps, x + wx, y + wy);
        });
    }

    const auto started = std::chrono::steady_clock::now();
    const double cpuAtStart = cpuSeconds();
    bool roomAsked = false;
    int lastW = 0, lastH = 0, lastX = -1, lastY = -1;
    int frames = 0;
    window.run([&]() {
        ++frames;
        const double real = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (o.measureIdle > 0 && real >= o.measureIdle) {
            const double cpu = cpuSeconds() - cpuAtStart;
            printf("idle: %.1f s, %d frames (%.1f per second), cpu %.2f s = %.1f%% of one core\n", real, frames,
                   frames / real, cpu, 100.0 * cpu / real);
            return false;
        }
        if (o.timeLimit > 0 && real >= o.timeLimit) {
            ENG_LOGW("play: time limit of %.0f s reached", o.timeLimit);
            return false;
        }
        if (guide) {
            int x = 0, y = 0, w = 0, h = 0;
            SDL_GetWindowPosition(window.sdlWindow(), &x, &y);
            SDL_GetWindowSize(window.sdlWindow(), &w, &h);
            if (w != lastW || h != lastH || x != lastX || y != lastY) {
                guide.line("window %d %d %d %d", x, y, w, h);
                lastW = w, lastH = h, lastX = x, lastY = y;
            }
            const double now = director->getClock()->now();
            if (BQT_NetwrokProcessCenter::GetInstance()) {
                tableBot->tick(now);
            } else {
                if (!roomAsked && lobbyBot->signedIn()) {
                    roomAsked = true;
                    lobbyBot->enterRoom(1);
                }
                lobbyBot->tick(now);
            }
        }
        return true;
    });
    setTapSink({});
    if (mixer) {
        const auto a = mixer->stats();
        ENG_LOGI("play: audio on the %s driver: %d music and %d effects started", mixer->driver().c_str(),
                 a.musicStarted, a.effectsStarted);
    }
    tableBot.reset();
    lobbyBot.reset();
    BQT_RoomClientRequest::destroyInstance();
    LB_PlazaClientRequest::destroyInstance();
    eng::HttpClient::destroyInstance();
    eng::Director::destroyInstance();
    eng::AudioEngine::destroyInstance();
    return 0;
}
