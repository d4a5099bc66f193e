#pragma once
// The voice messaging kit as the program uses it: log on, record, upload, fetch and play short
// voice files. Operations are called on the main thread; their reports are queued (from any
// thread) and delivered to the registered listeners only inside dispatchMsg, which the
// application calls every frame.

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "voice/YVListern.h"

namespace YVSDK {

class YVTool {
  public:
    // The installed kit; the stand-in kit unless another was installed.
    static YVTool* getInstance();
    static void setInstance(std::unique_ptr<YVTool> kit);
    static void destroyInstance();

    virtual ~YVTool() = default;

    virtual bool initSDK(unsigned long appId, const std::string& path, bool isTest, bool oversea) = 0;
    virtual void releaseSDK() = 0;
    // Advances the kit's own time and delivers every queued report.
    virtual void dispatchMsg(float dt);

    virtual void cpLogin(const std::string& userId, const std::string& identity) = 0;
    virtual void cpLogout() = 0;
    // Longest recording in seconds, and whether input levels are reported while recording.
    virtual void setRecord(unsigned maxSeconds, bool volumeReports) = 0;
    virtual bool startRecord(const std::string& path, int speechType, const std::string& ext) = 0;
    virtual void stopRecord() = 0;
    virtual void cancelRecord() = 0;
    virtual void upLoadFile(const std::string& path, const std::string& ext) = 0;
    // Own recording: empty url and the local path. Another player's: the url, empty path.
    virtual bool playRecord(const std::string& url, const std::string& path, const std::string& ext) = 0;
    virtual void stopPlay() = 0;

    virtual bool isLoginSuccess() const = 0;
    virtual bool isPlaying() const = 0;
    // Set by cancelRecord, cleared by the next startRecord.
    virtual bool isRecordCancelled() const = 0;

    // One object may implement several listener interfaces; it is registered once.
    void addListern(YVListern* l);
    void delListern(YVListern* l);
    size_t listernCount() const;
    size_t pendingReports() const;

    using Report = std::variant<LoginResponse, RecordVoiceNotify, RecordStopNotify, UpLoadFileRespond,
                                DownloadVoiceRespond, StartPlayVoiceRespond, ReconnectionNotify,
                                YunvaflowRespond, SpeechStopRespond, DownLoadFileRespond>;

  protected:
    // Thread-safe.
    void postReport(Report r);
    void clearReports();

  private:
    void deliver(Report& r);

    mutable std::mutex mutex_;
    std::deque<Report> reports_;
    std::vector<YVListern*> listeners_;
    int dispatching_ = 0;
};

}  // namespace YVSDK
