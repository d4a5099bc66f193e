#include "engine/AudioEngine.h"

#include <algorithm>

#include "engine/FileUtils.h"

namespace eng {

namespace {
AudioEngine* g_audio = nullptr;
// The record is for inspection; a long session must not grow it without bound.
constexpr size_t kMaxCalls = 10000;
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!g_audio) g_audio = new AudioEngine;
    return g_audio;
}

void AudioEngine::destroyInstance() {
    delete g_audio;
    g_audio = nullptr;
}

void AudioEngine::record(const std::string& op, const std::string& file, bool found, bool loop, int id,
                         float vol) {
    if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
    calls_.push_back({op, file, found, loop, id, vol});
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    record("playMusic", file, !path.empty(), loop, 0, musicVolume_);
    music_ = file;
    musicPlaying_ = !path.empty();
    if (backend_ && !path.empty()) backend_->playMusic(path, loop, musicVolume_);
}

void AudioEngine::stopBackgroundMusic(bool) {
    record("stopMusic", music_, true, false, 0, musicVolume_);
    musicPlaying_ = false;
    if (backend_) backend_->stopMusic();
}

void AudioEngine::pauseBackgroundMusic() {
    record("pauseMusic", music_, true, false, 0, musicVolume_);
    if (backend_) backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    record("resumeMusic", music_, true, false, 0, musicVolume_);
    if (backend_) backend_->resumeMusic();
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    record("setMusicVolume", "", true, false, 0, musicVolume_);
    if (backend_) backend_->setMusicVolume(musicVolume_);
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    record("preloadMusic", file, !FileUtils::getInstance()->fullPathForFilename(file).empty(), false, 0, 0);
}

int AudioEngine::playEffect(const std::string& file, bool loop) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    const int id = nextId_++;
    record("playEffect", file, !path.empty(), loop, id, effectsVolume_);
    if (!path.empty()) {
        if (loop) active_.push_back(id);
        if (backend_) backend_->playEffect(id, path, loop, effectsVolume_);
    }
    return id;
}

void AudioEngine::stopEffect(int id) {
    record("stopEffect", "", true, false, id, effectsVolume_);
    active_.erase(std::remove(active_.begin(), active_.end(), id), active_.end());
    if (backend_) backend_->stopEffect(id);
}

void AudioEngine::pauseEffect(int id) {
    record("pauseEffect", "", true, false, id, effectsVolume_);
    if (backend_) backend_->pauseEffect(id);
}

void AudioEngine::resumeEffect(int id) {
    record("resumeEffect", "", true, false, id, effectsVolume_);
    if (backend_) backend_->resumeEffect(id);
}

void AudioEngine::stopAllEffects() {
    record("stopAllEffects", "", true, false, 0, effectsVolume_);
    if (backend_)
        for (int id : active_) backend_->stopEffect(id);
    active_.clear();
}

void AudioEngine::pauseAllEffects() {
    record("pauseAllEffects", "", true, false, 0, effectsVolume_);
    if (backend_)
        for (int id : active_) backend_->pauseEffect(id);
}

void AudioEngine::resumeAllEffects() {
    record("resumeAllEffects", "", true, false, 0, effectsVolume_);
    if (backend_)
        for (int id : active_) backend_->resumeEffect(id);
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    record("setEffectsVolume", "", true, false, 0, effectsVolume_);
    if (backend_) backend_->setEffectsVolume(effectsVolume_);
}

void AudioEngine::preloadEffect(const std::string& file) {
    record("preloadEffect", file, !FileUtils::getInstance()->fullPathForFilename(file).empty(), false, 0, 0);
}

void AudioEngine::unloadEffect(const std::string& file) { record("unloadEffect", file, true, false, 0, 0); }

std::vector<int> AudioEngine::activeEffects() const { return active_; }

}  // namespace eng
