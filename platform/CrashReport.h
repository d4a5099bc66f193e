#pragma once
// Crash reporting: initialised once at start-up with its application id.

#include <string>

namespace platform {

class CrashReport {
  public:
    virtual ~CrashReport() = default;
    virtual void initCrashReport(const std::string& appId, bool debug) = 0;
};

// Records the initialisation in "crashreport.jsonl" (the id redacted).
class FileCrashReport : public CrashReport {
  public:
    static constexpr const char* kRecordFile = "crashreport.jsonl";
    void initCrashReport(const std::string& appId, bool debug) override;
};

}  // namespace platform
