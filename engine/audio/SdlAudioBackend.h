#pragma once
// Real playback for the audio engine through SDL_mixer: one music stream and any number of
// effect channels, mp3 and WAV alike (the decoder is chosen by content, whatever the file is
// called). Where no sound device exists the mixer runs on SDL's dummy driver: everything is
// decoded and mixed in real time and nothing is heard, so a headless run plays the same way
// as a desktop one. Headless runs that only need the record do not install it.
//
// One mixer per process: a second open() while one is open returns null.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioEngine.h"

namespace eng {

// A whole sound decoded to the mixer's format (16-bit interleaved), for checks.
struct DecodedSound {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;

    double seconds() const;
    // 0..1 of full scale.
    double peak() const;
    double rms() const;
};

class SdlAudioBackend : public AudioBackend {
  public:
    // What the mixer did with what it was given.
    struct Stats {
        int musicStarted = 0;
        int effectsStarted = 0;
        int undecodable = 0;  // files that could not be decoded (each request counts)
        int dropped = 0;      // effects not started because every channel was busy
    };

    // The sound device, or SDL's dummy driver when there is none (or when SDL_AUDIODRIVER
    // says "dummy"). Null only when SDL's audio cannot start at all, or a mixer is open already.
    static std::unique_ptr<SdlAudioBackend> open();
    ~SdlAudioBackend() override;

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", ...).
    const std::string& driver() const;
    Stats stats() const;
    // Decodes a file through the mixer's decoders; nullopt when it cannot be decoded.
    std::optional<DecodedSound> decode(const std::string& path) const;

    void playMusic(const std::string& path, bool loop, float volume) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void setMusicVolume(float v) override;
    void preloadMusic(const std::string& path) override;
    void playEffect(int id, const std::string& path, bool loop, float volume) override;
    void stopEffect(int id) override;
    void pauseEffect(int id) override;
    void resumeEffect(int id) override;
    void setEffectVolume(int id, float v) override;
    bool isEffectPlaying(int id) const override;
    void preloadEffect(const std::string& path) override;
    void unloadEffect(const std::string& path) override;

    // The music stream is playing (not paused, not stopped) now.
    bool isMusicPlaying() const;
    int musicVolumeNow() const;         // the mixer's music volume, 0..128
    int effectVolumeNow(int id) const;  // the channel volume of a playing effect, -1 if none

    struct Impl;

  private:
    explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// True when the command line has "--sound" or MJ_SOUND=1 is set.
bool audioPlaybackRequested(int argc, char** argv);
// Installs the SDL_mixer backend in the audio engine when `wanted` (a command-line flag or a
// setting). Returns the backend (owned by the audio engine) or null when playback stays off.
SdlAudioBackend* enableAudioPlayback(bool wanted);

}  // namespace eng
