#pragma once
// Where the core finds the host activity and the outside kits. Each is created on first use as
// its desktop stand-in unless something else was installed (an Android build, a test). Main
// thread only.

#include <memory>

#include "platform/Analytics.h"
#include "platform/CrashReport.h"
#include "platform/HostActivity.h"
#include "platform/ShareKit.h"
#include "platform/VoiceKit.h"

namespace platform {

class Kits {
  public:
    static HostActivity* host();
    static ShareKit* shareKit();
    static Analytics* analytics();
    static CrashReport* crashReport();
    // Null until the voice layer installs its kit: there is no stand-in at this level.
    static VoiceKit* voiceKit();

    // Installs a replacement and takes ownership; null goes back to the stand-in on next use.
    static void setHost(std::unique_ptr<HostActivity> host);
    static void setShareKit(std::unique_ptr<ShareKit> kit);
    static void setAnalytics(std::unique_ptr<Analytics> kit);
    static void setCrashReport(std::unique_ptr<CrashReport> kit);
    static void setVoiceKit(std::unique_ptr<VoiceKit> kit);
    // Drops everything (tests; the end of the process).
    static void reset();
};

}  // namespace platform
