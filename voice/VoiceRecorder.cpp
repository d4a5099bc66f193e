/*
 * Collects 16-bit mono samples from a synthesized tone or an SDL capture device and tracks the
 * loudness of the latest block. The tone grows only when advance is called; the microphone fills
 * its buffer from SDL's audio thread, so a mutex guards its samples and level. In both, start
 * comes first and stop empties the buffer into the caller's hands.
 */
#include "voice/VoiceRecorder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace YVSDK {

namespace {
constexpr double kPi = 3.14159265358979323846;

// The factor 1.414 makes a full-scale sine, whose RMS is about 0.707, read 100; a full-scale
// square wave would give 141 and is clamped.
int levelOf(const int16_t* s, size_t n) {
    if (n == 0) return 0;
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
    const double rms = std::sqrt(sum / n) / 32768.0;
    return std::clamp(static_cast<int>(rms * 100 * 1.414 + 0.5), 0, 100);
}
}  // namespace

// --- ToneRecorder ---

bool ToneRecorder::start(unsigned sampleRate) {
    rate_ = sampleRate ? sampleRate : 8000;
    time_ = pending_ = 0;
    level_ = 0;
    samples_.clear();
    return true;
}

void ToneRecorder::advance(float dt) {
    if (dt <= 0) return;
    // At 8000 Hz a frame of 1/60 s is worth 133.33 samples: 133 are made now and the third left
    // over goes into the next call, so short frames lose no sound.
    pending_ += dt * rate_;
    const auto n = static_cast<size_t>(pending_);
    pending_ -= static_cast<double>(n);
    const size_t first = samples_.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = time_ + double(i) / rate_;
        // A 300 Hz voice under a 2 Hz swell.
        const double envelope = 0.5 + 0.5 * std::sin(2 * kPi * 2 * t);
        samples_.push_back(static_cast<int16_t>(12000 * envelope * std::sin(2 * kPi * 300 * t)));
    }
    time_ += double(n) / rate_;
    // A frame too short for one sample keeps the previous level rather than dropping to 0.
    if (n) level_ = levelOf(samples_.data() + first, n);
}

std::vector<int16_t> ToneRecorder::stop() {
    level_ = 0;
    return std::exchange(samples_, {});
}

// --- MicrophoneRecorder ---

MicrophoneRecorder::~MicrophoneRecorder() {
    close();
}

bool MicrophoneRecorder::start(unsigned sampleRate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    subsystem_ = true;
    // The dummy driver's capture device hears nothing in wall-clock time: no microphone at all.
    const char* driver = SDL_GetCurrentAudioDriver();
    if ((driver && std::string(driver) == "dummy") || SDL_GetNumAudioDevices(1) <= 0) {
        close();
        return false;
    }
    SDL_AudioSpec want{};
    SDL_AudioSpec have{};
    want.freq = static_cast<int>(sampleRate);
    want.format = AUDIO_S16LSB;
    want.channels = 1;
    want.samples = 512;
    want.callback = &MicrophoneRecorder::onAudio;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (device_ == 0) {
        close();
        return false;
    }
    // SDL opens devices paused, so onAudio starts running only after this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void MicrophoneRecorder::onAudio(void* self, uint8_t* stream, int len) {
    auto* r = static_cast<MicrophoneRecorder*>(self);
    const size_t n = static_cast<size_t>(len) / 2;
    // Decoding into a local chunk first keeps the lock short; bytes FF FF combine to 65535 and
    // become -1.
    std::vector<int16_t> chunk(n);
    for (size_t i = 0; i < n; ++i) chunk[i] = static_cast<int16_t>(stream[2 * i] | stream[2 * i + 1] << 8);
    std::lock_guard<std::mutex> lock(r->mutex_);
    r->samples_.insert(r->samples_.end(), chunk.begin(), chunk.end());
    r->level_ = levelOf(chunk.data(), n);
}

int MicrophoneRecorder::level() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return level_;
}

std::vector<int16_t> MicrophoneRecorder::stop() {
    // Closing must come before the lock: it waits for onAudio, which may itself be waiting for
    // mutex_.
    close();
    std::lock_guard<std::mutex> lock(mutex_);
    level_ = 0;
    return std::exchange(samples_, {});
}

void MicrophoneRecorder::close() {
    if (device_) {
        SDL_CloseAudioDevice(device_);  // waits for the callback to finish
        device_ = 0;
    }
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

}  // namespace YVSDK
