#pragma once
// The configuration read at start-up from "res/GameCfg/GameCfg.xml": server addresses, web
// URLs, the analytics channel, the build label switch and the update URLs. Main thread, except
// the current update URL, which the host may ask for from its own thread.

#include <mutex>
#include <string>

class LB_GameCfg {
  public:
    static constexpr const char* kFile = "res/GameCfg/GameCfg.xml";
    // The analytics channel meaning "analytics off".
    static constexpr const char* kNoAnalytics = "nothing";

    static LB_GameCfg* getInstance();
    static void destroyInstance();

    // Reads the file; an empty or malformed file is logged and changes nothing. False then.
    bool readCfg();
    // The same from text (the file's content).
    bool readCfgText(const std::string& xml);

    std::string getServer() const;  // logs the address
    const std::string& getUrl() const { return url_; }
    const std::string& getIosServer() const { return iosServer_; }
    const std::string& getIosUrl() const { return iosUrl_; }
    const std::string& getCurrentIosUrl() const { return currentIosUrl_; }
    const std::string& getAliCarllBackUrl() const { return aliCallBackUrl_; }
    const std::string& getDefaultNamespace() const { return defaultNamespace_; }
    const std::string& getBuildTime() const { return buildTime_; }
    bool getShowBuild() const { return showBuild_; }
    const std::string& getUmengID() const { return umengId_; }
    void setUmengID(const std::string& id) { umengId_ = id; }
    bool isAnalyticsOn() const { return umengId_ != kNoAnalytics; }
    const std::string& getWechatHeadUrl() const { return wechatHeadUrl_; }
    const std::string& getMainUpdateUrl() const { return updateUrl_; }
    const std::string& getReserveUpdateUrl() const { return reserveUpdateUrl_; }
    const std::string& getIosWebUpdateUrl() const { return iosReserveUrl_; }
    const std::string& getShareImg() const { return shareImg_; }
    const std::string& getShareURL() const { return shareUrl_; }
    // "DevPlaza_Server": the plaza host on which the first-login screen offers guest sign-in.
    const std::string& getDevServer() const { return devServer_; }

    // The current update URL. Thread-safe.
    std::string getAndroidUpdateUrl() const;
    // true: the reserve update URL becomes current; false: the main one again. Thread-safe.
    void changeUrlServer(bool reserve);

  private:
    LB_GameCfg() = default;

    std::string server_, iosServer_, url_, iosUrl_, currentIosUrl_, aliCallBackUrl_, defaultNamespace_;
    std::string buildTime_, umengId_, wechatHeadUrl_, updateUrl_, reserveUpdateUrl_, iosReserveUrl_;
    std::string shareImg_, shareUrl_, devServer_;
    bool showBuild_ = false;
    mutable std::mutex updateMutex_;
    std::string currentUpdateUrl_;
};
