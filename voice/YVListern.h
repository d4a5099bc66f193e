#pragma once
// The reports of the voice kit and the listener interfaces that receive them. A listener object
// may implement any number of the ten interfaces; the kit calls them only inside dispatchMsg,
// on the main thread.

#include <string>

namespace YVSDK {

struct LoginResponse {
    int result = 0;  // 0 = success
    std::string msg;
    std::string userId;
};
struct RecordVoiceNotify {
    int volume = 0;  // input level 0..100
};
struct RecordStopNotify {
    std::string strfilepath;
    unsigned time = 0;  // recorded milliseconds
};
struct UpLoadFileRespond {
    int result = 0;  // 0 = success
    std::string msg;
    std::string fileurl;  // the address other players download from
    int percent = 0;
};
struct DownloadVoiceRespond {
    int result = 0;
    std::string msg;
    std::string filePath;
    std::string ext;  // as given to playRecord
};
struct StartPlayVoiceRespond {
    int result = 0;  // 0: played to the end or stopped; non-zero: nothing could be played
    std::string msg;
    std::string ext;  // as given to playRecord
};
struct ReconnectionNotify {
    std::string userId;
};
struct YunvaflowRespond {
    unsigned long upBytes = 0;
    unsigned long downBytes = 0;
};
struct SpeechStopRespond {
    int result = 0;
    std::string msg;
    std::string text;
};
struct DownLoadFileRespond {
    int result = 0;
    std::string msg;
    std::string filename;
    int percent = 0;
};

class YVListern {
  public:
    virtual ~YVListern() = default;
};

class YVLoginListern : public virtual YVListern {
  public:
    virtual void onLoginListern(LoginResponse* r) = 0;
};
class YVRecordVoiceListern : public virtual YVListern {
  public:
    virtual void onRecordVoiceListern(RecordVoiceNotify* r) = 0;
};
class YVStopRecordListern : public virtual YVListern {
  public:
    virtual void onStopRecordListern(RecordStopNotify* r) = 0;
};
class YVUpLoadFileListern : public virtual YVListern {
  public:
    virtual void onUpLoadFileListern(UpLoadFileRespond* r) = 0;
};
class YVDownloadVoiceListern : public virtual YVListern {
  public:
    virtual void onDownloadVoiceListern(DownloadVoiceRespond* r) = 0;
};
class YVFinishPlayListern : public virtual YVListern {
  public:
    virtual void onFinishPlayListern(StartPlayVoiceRespond* r) = 0;
};
class YVReConnectListern : public virtual YVListern {
  public:
    virtual void onReConnectListern(ReconnectionNotify* r) = 0;
};
class YVFlowListern : public virtual YVListern {
  public:
    virtual void onFlowListern(YunvaflowRespond* r) = 0;
};
class YVFinishSpeechListern : public virtual YVListern {
  public:
    virtual void onFinishSpeechListern(SpeechStopRespond* r) = 0;
};
class YVDownLoadFileListern : public virtual YVListern {
  public:
    virtual void onDownLoadFileListern(DownLoadFileRespond* r) = 0;
};

}  // namespace YVSDK
