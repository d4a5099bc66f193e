/*
 * Brings the application up in a set order and passes background and foreground changes on to the
 * engine, the key manager and the analytics kit. Each launch stage adds its name to steps_ when it
 * is done; the build label and analytics stages run only if the configuration asks for them. The
 * launch can leave two repeating callbacks on the engine's scheduler, the voice pump and the
 * analytics timer, and the destructor takes both off again while there is still a director.
 */
#include "app/startup/AppDelegate.h"

#include <cstdlib>

#include "account/LB_AccoutManager.h"
#include "account/LB_User.h"
#include "app/config/LB_GameCfg.h"
#include "app/host/HostEntries.h"
#include "app/startup/LB_KeyManager.h"
#include "app/startup/LB_LoadingScene.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "engine/UserDefault.h"
#include "engine/ui/Label.h"
#include "platform/Kits.h"
#include "platform/SettingsFile.h"

namespace {

constexpr const char* kAnalyticsTimer = "analyticsPeriodic";

std::string kit(const char* name) {
    return platform::KitSettings::getInstance()->get(name);
}

}  // namespace

AppDelegate::~AppDelegate() {
    if (voicePump_) {
        // Taken off the scheduler before the release, so the scheduler is not left with a pointer
        // to a freed node. The director can be gone by now, hence the null test.
        if (eng::Director* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleUpdate(voicePump_);
        voicePump_->release();
        voicePump_ = nullptr;
        // Reached only when a pump exists, and startVoiceKit makes one only on its way to initSDK,
        // so the pump also marks that the kit was started.
        if (platform::VoiceKit* voice = platform::Kits::voiceKit()) voice->releaseSDK();
    }
    // Removes the analytics timer, which startAnalytics registers with this object as its target;
    // its callback must not outlive the delegate's registration.
    if (eng::Director* d = eng::Director::peekInstance()) d->getScheduler()->unscheduleAllForTarget(this);
}

const std::vector<std::string>& AppDelegate::resourceSearchPaths() {
    static const std::vector<std::string> paths{
        "sound",
        "res",
        "res/BQTF_Login",
        "res/BQTF_BigImage",
        "res/BQT",
        "res/BQT/Animation",
        "res/BQT/Card",
        "res/BQT/Game",
        "res/BQT/GameOperate",
        "res/BQT/Head",
        "res/BQT/res",
        "res/BQT/Replay",
        "res/BQT/CardPic",
        "res/HistoryScore",
        "res/HistoryScoreDetail",
        "res/BQT/SoundEffect_PUTONG",
        "res/BQT/SoundEffect_Varnel",
        "res/ORBA_DeskLayer",
        "res/ORBA_Emoji",
        "res/ORBA_QuYu",
        "res/ORBA_NumberFnt",
        "res/ORBA_JoinGame",
        "res/ORBA_TotalEnd",
        "res/ORBA_AlertLayer",
        "res/ORBA_CreateRoom",
        "res/ORBA_SignleEnd",
        "res/ORBA_JieSan",
        "res/ORBA_Lobby",
        "res/ORBA_Recharge",
        "res/ORBA_RuleLayer",
        "res/ORBA_Setting",
        "res/ORBA_Share",
        "res/ORBA_QuitJieSan",
        "res/ORBA_SelectLayer",
        "res/ORBA_AwardRoom",
    };
    return paths;
}

std::string AppDelegate::buildLabelText() {
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    // Reads the configuration at the moment of the call, so the launch shows the label only after
    // readCfg.
    return "build:" + cfg->getBuildTime() + "\nsever:" + cfg->getServer() + "\nweb:" + cfg->getUrl() +
           "\nAndroidUpdateUrl:" + cfg->getAndroidUpdateUrl();
}

bool AppDelegate::applicationDidFinishLaunching() {
    eng::Director* director = eng::Director::getInstance();
    LB_GameCfg* cfg = LB_GameCfg::getInstance();
    LB_User* user = LB_User::getInstance();
    // The host's native entries have somewhere to go from the start.
    AppNativeListener::install();

    startVoiceKit();
    // Recorded even when no voice kit is installed: a step name says that the stage was passed,
    // not that the kit is running.
    steps_.push_back("voice");

    initShareSDKConfig();
    steps_.push_back("share");

    // startAnalytics reads this id back later and hands it to the analytics kit with the app key.
    cfg->setUmengID(LB_GameCfg::kNoAnalytics);
    user->setisRechargeSuc(false);
    steps_.push_back("analyticsChannel");

    platform::Kits::crashReport()->initCrashReport(kit("CrashReportAppId"), false);
    steps_.push_back("crashReport");

    // No window system here: the frame size stands for the desktop window.
    director->setFrameSize(kWindowWidth, kWindowHeight);
    director->setDesignResolutionSize(kDesignWidth, kDesignHeight);
    steps_.push_back("window");

    eng::FileUtils* files = eng::FileUtils::getInstance();
    // Added before the loading scene is created, so that files it asks for by bare name can be
    // found.
    for (const auto& p : resourceSearchPaths()) files->addSearchPath(p);
    steps_.push_back("searchPaths");

    LB_AccoutManager::getInstance()->initAccount(kAccountGameType);
    steps_.push_back("accounts");

    eng::UserDefault* ud = eng::UserDefault::getInstance();
    // Written at each launch, not just the first, so values stored by an earlier run are
    // overwritten.
    ud->setBoolForKey("SystemUpdateFirst", true);
    ud->setBoolForKey("LOBBY_ANIMA_FIRST_PLAY", false);
    ud->flush();
    steps_.push_back("startupKeys");

    // The scene is created before the readCfg call below, so nothing it does during creation can
    // count on the values of that read.
    director->runWithScene(LB_LoadingScene::createScene());
    steps_.push_back("loadingScene");

    cfg->readCfg();
    steps_.push_back("readCfg");

    // This switch and isAnalyticsOn are asked only now, after readCfg, so that they reflect the
    // configuration it read.
    if (cfg->getShowBuild()) {
        showBuildLabel();
        steps_.push_back("buildLabel");
    }

    user->setIsWeChatLogin(false);
    steps_.push_back("weChatLoginFlag");

    if (cfg->isAnalyticsOn()) {
        startAnalytics();
        steps_.push_back("analytics");
    }
    return true;
}

void AppDelegate::startVoiceKit() {
    // The kit is optional. Returning before the pump is made keeps voicePump_ null, and the
    // destructor then skips the voice clean-up.
    if (!platform::Kits::voiceKit()) {
        ENG_LOGW("no voice kit installed: voice messages are off");
        return;
    }
    // A second call reuses the pump, so messages are not dispatched twice per frame.
    if (!voicePump_) {
        voicePump_ = eng::Node::create();
        // No parent node holds the pump, so this reference keeps it alive; the release in the
        // destructor balances it.
        voicePump_->retain();
        voicePump_->setName("VoicePump");
        // Off the scene graph, so it is scheduled on the scheduler directly.
        eng::Director::getInstance()->getScheduler()->scheduleUpdate(
            voicePump_, 0, false, [](float dt) {
                // Looked up at each tick instead of being captured, so a kit that has been removed
                // is skipped.
                if (platform::VoiceKit* voice = platform::Kits::voiceKit()) voice->dispatchMsg(dt);
            });
    }
    // strtoul gives 0 for empty or non-numeric text, and that 0 is then passed on as the id.
    const unsigned long appId = std::strtoul(kit("VoiceAppId").c_str(), nullptr, 10);
    platform::Kits::voiceKit()->initSDK(appId, eng::FileUtils::getInstance()->getWritablePath(), false, false);
}

void AppDelegate::initShareSDKConfig() {
    std::map<std::string, platform::ShareKit::Fields> platforms;
    // The map is keyed by the platform number written as text, with the field names of each
    // platform inside.
    platforms[std::to_string(platform::ShareKit::kWeChatConfig)] = {{"app_id", kit("WeChatAppId")},
                                                                    {"app_secret", kit("WeChatAppSecret")}};
    platforms[std::to_string(platform::ShareKit::kQQConfig)] = {{"app_id", kit("QQAppId")},
                                                                {"app_key", kit("QQAppKey")}};
    platform::Kits::shareKit()->registerApp(kit("ShareKitAppKey"), platforms);
}

void AppDelegate::showBuildLabel() {
    eng::Director* director = eng::Director::getInstance();
    eng::Node* top = director->getNotificationNode();
    // A notification node that is already set is reused, so whatever hangs on it stays; a new one
    // is made only when there is none.
    if (!top) {
        top = eng::Node::create();
        director->setNotificationNode(top);
    }
    auto* label = eng::Label::createWithSystemFont(buildLabelText(), "Helvetica", 30);
    label->setName(kBuildLabelName);
    label->setTextColor(eng::Color4B(255, 0, 0, 255));
    // The anchor is the label's top left corner. With a window height of 720 that corner sits at
    // (80, 640), 80 units in from the left and from the top.
    label->setAnchorPoint(eng::Vec2(0, 1));
    label->setPosition(80, director->getWinSize().height - 80);
    top->addChild(label);
}

void AppDelegate::startAnalytics() {
    platform::Analytics* a = platform::Kits::analytics();
    a->setSeesionAdapt(true);
    // Called once a second. Giving this object as the target is what lets the destructor remove
    // the timer without naming it.
    eng::Director::getInstance()->getScheduler()->schedule(
        [](float dt) { platform::Kits::analytics()->periodic(dt); }, this, 1.0f, false, kAnalyticsTimer);
    a->startWithAppkey(kit("AnalyticsAppKey"), LB_GameCfg::getInstance()->getUmengID());
    LB_User::getInstance()->setisRechargeSuc(false);
    a->updateOnlineConfig();
}

void AppDelegate::applicationDidEnterBackground() {
    // Analytics is told first, before the animation stops, and only while the configuration has it
    // on.
    if (LB_GameCfg::getInstance()->isAnalyticsOn())
        platform::Kits::analytics()->applicationDidEnterBackground();
    eng::Director::getInstance()->stopAnimation();
    LB_KeyManager::getInstance()->applicationDidEnterBackground();
}

void AppDelegate::applicationWillEnterForeground() {
    // The animation restarts first, so the key manager and analytics do their return work with the
    // engine running again.
    eng::Director::getInstance()->startAnimation();
    LB_KeyManager::getInstance()->applicationWillEnterForeground();
    if (LB_GameCfg::getInstance()->isAnalyticsOn())
        platform::Kits::analytics()->applicationWillEnterForeground();
}
