/*
 * Sends music and effects to an optional backend, records the requests and works out the volumes.
 * The music level is the product of the set volume, a fade ramp and a duck ramp. The ramps move
 * only while a timer on the director's scheduler calls update(); a timed fade or duck starts it,
 * and it is unscheduled once both ramps rest. Without a backend the bookkeeping goes on but
 * nothing is played.
 */
#include "engine/AudioEngine.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Scheduler.h"

namespace eng {

namespace {
AudioEngine* g_audio = nullptr;
// The record is for inspection; a long session must not grow it without bound.
constexpr size_t kMaxCalls = 10000;
constexpr const char* kTickKey = "AudioEngine.levels";
}  // namespace

AudioEngine* AudioEngine::getInstance() {
    if (!g_audio) g_audio = new AudioEngine;
    return g_audio;
}

void AudioEngine::destroyInstance() {
    delete g_audio;
    g_audio = nullptr;
}

AudioEngine::~AudioEngine() {
    stopTicking();
}

void AudioEngine::Ramp::to(float t, float seconds) {
    target = t;
    if (seconds <= 0) {
        value = t;
        rate = 0;
        return;
    }
    rate = std::fabs(target - value) / seconds;
    if (rate == 0) value = target;
}

void AudioEngine::Ramp::step(float dt) {
    if (!moving()) return;
    const float d = rate * dt;
    // Lands on the target when the next move would reach or pass it, so the value does not swing
    // around it.
    if (std::fabs(target - value) <= d || rate <= 0)
        value = target;
    else
        value += target > value ? d : -d;
    if (!moving()) rate = 0;
}

void AudioEngine::record(Call c) {
    // At the limit the oldest half goes in one erase, so the shifting is not repeated on every
    // call.
    if (calls_.size() >= kMaxCalls) calls_.erase(calls_.begin(), calls_.begin() + kMaxCalls / 2);
    calls_.push_back(std::move(c));
    if (listener_) listener_(calls_.back());
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> backend) {
    backend_ = std::move(backend);
    // Whatever the previous backend played is gone with it; loops restart on the new one only
    // when asked again.
    effects_.clear();
}

// For example, volume 0.8, fade 0.5 and duck 0.25 give 0.1.
float AudioEngine::musicLevel() const {
    return musicVolume_ * fade_.value * duck_.value;
}

// Voice messages stay at full level, untouched by the effects volume and by ducking.
float AudioEngine::effectLevel(SoundKind kind) const {
    return kind == SoundKind::VoiceMessage ? 1.0f : effectsVolume_ * duck_.value;
}

void AudioEngine::applyMusicLevel() {
    if (backend_) backend_->setMusicVolume(musicLevel());
}

void AudioEngine::applyEffectLevels() {
    if (!backend_) return;
    for (const auto& [id, e] : effects_) backend_->setEffectVolume(id, effectLevel(e.kind));
}

// Forgets effects that ended by themselves. Only the backend knows that, so without one the
// entries stay until they are stopped.
void AudioEngine::pruneFinished() {
    if (!backend_) return;
    for (auto it = effects_.begin(); it != effects_.end();)
        it = backend_->isEffectPlaying(it->first) ? std::next(it) : effects_.erase(it);
}

// --- Levels on the engine's clock ---

void AudioEngine::startTicking() {
    Director* d = Director::peekInstance();
    if (!d) {
        // Nothing drives time: the levels arrive at once.
        update(1e9f);
        return;
    }
    Scheduler* s = d->getScheduler();
    // One timer serves both ramps, so a second fade must not schedule another.
    if (!s->isScheduled(kTickKey, this))
        s->schedule([this](float dt) { update(dt); }, this, 0, false, kTickKey);
}

// Also called by the destructor, because the scheduled callback captures this.
void AudioEngine::stopTicking() {
    if (Director* d = Director::peekInstance()) d->getScheduler()->unschedule(kTickKey, this);
}

void AudioEngine::update(float dt) {
    // Read before the steps: the step that reaches the target ends the movement, and its level
    // must still be applied.
    const bool moved = fade_.moving() || duck_.moving();
    fade_.step(dt);
    duck_.step(dt);
    if (moved) {
        applyMusicLevel();
        pruneFinished();
        applyEffectLevels();
    }
    if (stopAfterFade_ && !fade_.moving()) {
        stopAfterFade_ = false;
        musicPlaying_ = false;
        // Back to full, so the next volume change or track does not inherit the 0 the fade-out
        // ended on.
        fade_.to(1, 0);
        if (backend_) backend_->stopMusic();
    }
    if (!fade_.moving() && !duck_.moving()) stopTicking();
}

// --- Music ---

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop, float fadeInSeconds) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    record({"playMusic", file, !path.empty(), loop, 0, musicVolume_, std::max(0.0f, fadeInSeconds)});
    music_ = file;
    musicPlaying_ = !path.empty();
    // Cancels a pending fade-out, which would otherwise stop the new track when its ramp ended.
    stopAfterFade_ = false;
    // Set before musicLevel() is read below, so a track that fades in starts silent. The second
    // to() then ramps it up.
    fade_.to(fadeInSeconds > 0 ? 0.0f : 1.0f, 0);
    if (backend_ && !path.empty()) backend_->playMusic(path, loop, musicLevel());
    if (fadeInSeconds > 0) {
        fade_.to(1, fadeInSeconds);
        startTicking();
    }
}

void AudioEngine::stopBackgroundMusic(bool) {
    record({"stopMusic", music_, true, false, 0, musicVolume_});
    musicPlaying_ = false;
    stopAfterFade_ = false;
    fade_.to(1, 0);
    if (backend_) backend_->stopMusic();
}

// Only starts the ramp; update() stops the music once it reaches 0. With nothing playing, the
// request is recorded and that is all.
void AudioEngine::fadeOutBackgroundMusic(float seconds) {
    if (seconds <= 0) {
        stopBackgroundMusic();
        return;
    }
    record({"fadeOutMusic", music_, true, false, 0, musicVolume_, seconds});
    if (!musicPlaying_) return;
    stopAfterFade_ = true;
    fade_.to(0, seconds);
    startTicking();
}

void AudioEngine::pauseBackgroundMusic() {
    record({"pauseMusic", music_, true, false, 0, musicVolume_});
    if (backend_) backend_->pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    record({"resumeMusic", music_, true, false, 0, musicVolume_});
    if (backend_) backend_->resumeMusic();
}

void AudioEngine::setBackgroundMusicVolume(float v) {
    musicVolume_ = std::clamp(v, 0.0f, 1.0f);
    record({"setMusicVolume", "", true, false, 0, musicVolume_});
    applyMusicLevel();
}

void AudioEngine::preloadBackgroundMusic(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    record({"preloadMusic", file, !path.empty(), false, 0, 0});
    if (backend_ && !path.empty()) backend_->preloadMusic(path);
}

// --- Effects ---

int AudioEngine::playEffect(const std::string& file, bool loop, SoundKind kind) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    const int id = nextId_++;
    Call c{"playEffect", file, !path.empty(), loop, id, effectsVolume_};
    c.kind = kind;
    record(std::move(c));
    if (path.empty()) return id;
    pruneFinished();
    // Without a backend nothing says when a one-shot ends, so only loops are followed.
    if (loop || backend_) effects_[id] = Effect{loop, kind};
    if (backend_) backend_->playEffect(id, path, loop, effectLevel(kind));
    return id;
}

void AudioEngine::stopEffect(int id) {
    record({"stopEffect", "", true, false, id, effectsVolume_});
    effects_.erase(id);
    if (backend_) backend_->stopEffect(id);
}

void AudioEngine::pauseEffect(int id) {
    record({"pauseEffect", "", true, false, id, effectsVolume_});
    if (backend_) backend_->pauseEffect(id);
}

void AudioEngine::resumeEffect(int id) {
    record({"resumeEffect", "", true, false, id, effectsVolume_});
    if (backend_) backend_->resumeEffect(id);
}

void AudioEngine::stopAllEffects() {
    record({"stopAllEffects", "", true, false, 0, effectsVolume_});
    if (backend_)
        for (const auto& e : effects_) backend_->stopEffect(e.first);
    effects_.clear();
}

void AudioEngine::pauseAllEffects() {
    record({"pauseAllEffects", "", true, false, 0, effectsVolume_});
    if (backend_)
        for (const auto& e : effects_) backend_->pauseEffect(e.first);
}

void AudioEngine::resumeAllEffects() {
    record({"resumeAllEffects", "", true, false, 0, effectsVolume_});
    if (backend_)
        for (const auto& e : effects_) backend_->resumeEffect(e.first);
}

void AudioEngine::setEffectsVolume(float v) {
    effectsVolume_ = std::clamp(v, 0.0f, 1.0f);
    record({"setEffectsVolume", "", true, false, 0, effectsVolume_});
    pruneFinished();
    applyEffectLevels();
}

void AudioEngine::preloadEffect(const std::string& file) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    record({"preloadEffect", file, !path.empty(), false, 0, 0});
    if (backend_ && !path.empty()) backend_->preloadEffect(path);
}

void AudioEngine::unloadEffect(const std::string& file) {
    record({"unloadEffect", file, true, false, 0, 0});
    const std::string path = FileUtils::getInstance()->fullPathForFilename(file);
    if (backend_ && !path.empty()) backend_->unloadEffect(path);
}

// Asks the backend instead of pruning, as this is const. Without a backend the tracked loops count
// as active.
std::vector<int> AudioEngine::activeEffects() const {
    std::vector<int> out;
    for (const auto& [id, e] : effects_)
        if (!backend_ || backend_->isEffectPlaying(id)) out.push_back(id);
    return out;
}

// --- Ducking ---

float AudioEngine::duckTarget() const {
    float level = 1.0f;
    for (const auto& h : ducks_) level = std::min(level, h.second);
    return level;
}

// Returns the hold that endDucking() needs to lift this duck. With no fade time the timer is not
// started, so the levels are applied here.
int AudioEngine::beginDucking(float level, float fadeSeconds) {
    const int hold = nextHold_++;
    const float l = std::clamp(level, 0.0f, 1.0f);
    record({"beginDucking", "", true, false, hold, l, std::max(0.0f, fadeSeconds)});
    ducks_[hold] = l;
    duck_.to(duckTarget(), fadeSeconds);
    if (fadeSeconds > 0) {
        startTicking();
    } else {
        applyMusicLevel();
        pruneFinished();
        applyEffectLevels();
    }
    return hold;
}

void AudioEngine::endDucking(int hold, float fadeSeconds) {
    auto it = ducks_.find(hold);
    // A hold that is unknown or already ended is ignored and not recorded.
    if (it == ducks_.end()) return;
    record({"endDucking", "", true, false, hold, it->second, std::max(0.0f, fadeSeconds)});
    // Erased after its level was recorded and before duckTarget() runs, so the new target comes
    // from the remaining holds.
    ducks_.erase(it);
    duck_.to(duckTarget(), fadeSeconds);
    if (fadeSeconds > 0) {
        startTicking();
    } else {
        applyMusicLevel();
        pruneFinished();
        applyEffectLevels();
    }
}

}  // namespace eng
