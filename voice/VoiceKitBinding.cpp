#include "voice/VoiceKitBinding.h"

#include <memory>

#include "platform/Kits.h"
#include "voice/YVTool.h"

namespace voice {
namespace {

// Forwards to whichever kit is installed at the time of the call, so a kit replaced later
// (tests) is the one the shell talks to.
class InstalledKit : public platform::VoiceKit {
  public:
    bool initSDK(unsigned long appId, const std::string& path, bool isTest, bool oversea) override {
        return YVSDK::YVTool::getInstance()->initSDK(appId, path, isTest, oversea);
    }
    void dispatchMsg(float dt) override { YVSDK::YVTool::getInstance()->dispatchMsg(dt); }
    void releaseSDK() override { YVSDK::YVTool::getInstance()->releaseSDK(); }
};

}  // namespace

void bindToPlatform() {
    platform::Kits::setVoiceKit(std::make_unique<InstalledKit>());
}

}  // namespace voice
