#pragma once
// The analytics kit: started with an application key and a channel, told about the application
// going to the background and back, and given events, payments, the user level and the sign-off.

#include <string>

namespace platform {

class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void setSeesionAdapt(bool on) = 0;
    virtual void startWithAppkey(const std::string& appKey, const std::string& channel) = 0;
    virtual void updateOnlineConfig() = 0;
    // The periodic callback the application schedules once analytics runs.
    virtual void periodic(float dt) = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void event(const std::string& name) = 0;
    virtual void pay(double cash, int source, double coin) = 0;
    virtual void setUserLevel(const std::string& level) = 0;
    virtual void end() = 0;
};

// Records every call in "analytics.jsonl" (the application key redacted). The periodic
// callback is counted, not recorded.
class FileAnalytics : public Analytics {
  public:
    static constexpr const char* kRecordFile = "analytics.jsonl";
    void setSeesionAdapt(bool on) override;
    void startWithAppkey(const std::string& appKey, const std::string& channel) override;
    void updateOnlineConfig() override;
    void periodic(float dt) override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void event(const std::string& name) override;
    void pay(double cash, int source, double coin) override;
    void setUserLevel(const std::string& level) override;
    void end() override;
    unsigned periodicCalls() const { return periodic_; }

  private:
    unsigned periodic_ = 0;
};

}  // namespace platform
