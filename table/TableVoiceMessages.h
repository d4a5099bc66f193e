#pragma once
// Voice messages at the table through the voice kit: a finished recording is uploaded, played
// back once to its speaker and its address sent to the room server; messages of the others are
// downloaded and played one at a time in the order they arrived, each with its speaker's chair as
// the kit's extension. While a message plays the music and the game sounds are ducked to a tenth
// (the engine's ducking), and for another player the table is told so that his horn shows
// ("NIMSDK_EVENT_BEGIN_PLAY_AUDIO" / "NIMSDK_EVENT_FINISH_PLAY_AUDIO" with his chair).

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace YVSDK {
struct DownloadVoiceRespond;
struct RecordStopNotify;
struct StartPlayVoiceRespond;
struct UpLoadFileRespond;
}  // namespace YVSDK

class TableVoiceMessages {
  public:
    static constexpr float kDuckLevel = 0.1f;

    struct Pending {
        uint16_t chair = 0;
        std::string address;
    };

    // `send` takes an uploaded file's address to the room server; `recording` tells whether the
    // local player holds the push-to-talk button (nothing plays meanwhile).
    TableVoiceMessages(std::function<void(const std::string& address)> send, std::function<bool()> recording)
        : send_(std::move(send)), recording_(std::move(recording)) {}

    void setOwnChair(int chair) { ownChair_ = chair; }

    // A message of another player (main 100, sub 133); `enabled`: voice is permitted and the kit
    // logged in.
    void onUserVoiceChat(uint16_t chair, const std::string& address, bool enabled);

    // Kit reports.
    void onStopRecord(const YVSDK::RecordStopNotify& r);
    void onUpLoadFile(const YVSDK::UpLoadFileRespond& r);
    void onDownloadVoice(const YVSDK::DownloadVoiceRespond& r);
    void onFinishPlay(const YVSDK::StartPlayVoiceRespond& r);

    // A recording ended without being sent: what waited may play now.
    void onRecordingDropped() { playNextIfIdle(); }
    // Music and game sounds down while a message plays, back afterwards.
    void duck(bool down);
    // The table goes: the playback stops and the sounds come back.
    void shutdown();

    const std::deque<Pending>& pending() const { return pending_; }
    bool isDucked() const { return duckHold_ != 0; }

  private:
    void play(const Pending& p);
    void playNextIfIdle();
    // The chair a report's extension names; -1 when it names none.
    static int chairOf(const std::string& ext);

    std::function<void(const std::string&)> send_;
    std::function<bool()> recording_;
    int ownChair_ = 0;
    std::deque<Pending> pending_;
    int duckHold_ = 0;
};
