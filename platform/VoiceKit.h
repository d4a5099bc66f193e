#pragma once
// What the application shell asks of the voice messaging kit: start it with its application id
// and a working folder, pump its reports once a frame, release it at the end. The voice layer
// installs the real kit here; until it does, the shell runs without voice.

#include <string>

namespace platform {

class VoiceKit {
  public:
    virtual ~VoiceKit() = default;
    virtual bool initSDK(unsigned long appId, const std::string& path, bool isTest, bool oversea) = 0;
    virtual void dispatchMsg(float dt) = 0;
    virtual void releaseSDK() = 0;
};

}  // namespace platform
