#pragma once
// Sources of recorded sound for the stand-in kit: the microphone when the machine has one, else
// a generated tone whose loudness rises and falls like speech.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace YVSDK {

class VoiceRecorder {
  public:
    virtual ~VoiceRecorder() = default;
    // False when this source cannot record here.
    virtual bool start(unsigned sampleRate) = 0;
    // Called with the kit's time; generated sources make their samples here.
    virtual void advance(float dt) = 0;
    // Loudness of the latest sound, 0..100.
    virtual int level() const = 0;
    // Ends the recording and hands over its samples.
    virtual std::vector<int16_t> stop() = 0;
};

class ToneRecorder : public VoiceRecorder {
  public:
    bool start(unsigned sampleRate) override;
    void advance(float dt) override;
    int level() const override { return level_; }
    std::vector<int16_t> stop() override;

  private:
    unsigned rate_ = 8000;
    double time_ = 0;
    double pending_ = 0;  // fractional samples carried to the next advance
    int level_ = 0;
    std::vector<int16_t> samples_;
};

// Records from the default capture device through SDL.
class MicrophoneRecorder : public VoiceRecorder {
  public:
    ~MicrophoneRecorder() override;
    bool start(unsigned sampleRate) override;
    void advance(float) override {}
    int level() const override;
    std::vector<int16_t> stop() override;

  private:
    static void onAudio(void* self, uint8_t* stream, int len);
    void close();

    uint32_t device_ = 0;
    bool subsystem_ = false;
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    int level_ = 0;
};

}  // namespace YVSDK
