#pragma once
// Real playback for the audio engine through an SDL audio device: one music track and any
// number of effects mixed in the device callback. Sounds are decoded with SDL's WAV
// loader (by content, whatever the file is called); anything else is logged once and
// plays nothing. Headless runs do not install it: the audio engine then only records.

#include <memory>
#include <string>

#include "engine/AudioEngine.h"

namespace eng {

class SdlAudioBackend : public AudioBackend {
  public:
    // Null when no audio device can be opened.
    static std::unique_ptr<SdlAudioBackend> open();
    ~SdlAudioBackend() override;

    void playMusic(const std::string& path, bool loop, float volume) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    void playEffect(int id, const std::string& path, bool loop, float volume) override;
    void stopEffect(int id) override;
    void pauseEffect(int id) override;
    void resumeEffect(int id) override;
    void setEffectsVolume(float v) override;

    struct Impl;

  private:
    explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// True when the command line has "--sound" or MJ_SOUND=1 is set.
bool audioPlaybackRequested(int argc, char** argv);
// Installs the SDL backend in the audio engine when `wanted` (a command-line flag or a
// setting) and a device exists. Returns whether real playback is on.
bool enableAudioPlayback(bool wanted);

}  // namespace eng
