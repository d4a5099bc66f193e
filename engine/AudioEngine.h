#pragma once
// Music and sound effects. Every call is recorded (tests and the headless runner read
// the record); a playback backend, when installed, makes the sound. Missing sound files
// play nothing: the call is recorded with found = false and returns an id all the same.
//
// The levels a backend is told are the user's volumes with two things applied on the
// engine's clock: music fades (in when a track starts, out before it stops) and ducking,
// which turns the music and the effects down while a voice message is heard. Voice
// messages themselves are never ducked and do not follow the effects volume: they are
// another player speaking, not a game sound.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class SoundKind {
    Effect,        // a game sound: follows the effects volume and is ducked
    VoiceMessage,  // a recorded message from a player: full volume, never ducked
};

// Plays sounds for real (SDL_mixer on a desktop). Optional. Volumes are the levels to play
// at now (0..1), everything applied; the engine calls again whenever a level changes.
class AudioBackend {
  public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop, float volume) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void preloadMusic(const std::string& path) { (void)path; }
    virtual void playEffect(int id, const std::string& path, bool loop, float volume) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void pauseEffect(int id) = 0;
    virtual void resumeEffect(int id) = 0;
    virtual void setEffectVolume(int id, float v) = 0;
    // False once a one-shot effect has played to its end (or never started).
    virtual bool isEffectPlaying(int id) const = 0;
    virtual void preloadEffect(const std::string& path) { (void)path; }
    virtual void unloadEffect(const std::string& path) { (void)path; }
};

class AudioEngine {
  public:
    struct Call {
        std::string op;    // "playMusic", "playEffect", "stopMusic", "fadeOutMusic", "beginDucking", ...
        std::string file;  // as asked
        bool found = false;
        bool loop = false;
        int id = 0;         // effect id, or ducking hold
        float volume = 0;   // the user's volume at the time (the duck level for ducking)
        float seconds = 0;  // fade length, where the call has one
        SoundKind kind = SoundKind::Effect;
    };

    // Ducking defaults: the level music and effects drop to, and how fast they go and come back.
    static constexpr float kDuckLevel = 0.1f;
    static constexpr float kDuckFadeSeconds = 0.25f;

    static AudioEngine* getInstance();
    static void destroyInstance();

    // A fade of 0 starts at full level at once; otherwise the track rises from silence.
    void playBackgroundMusic(const std::string& file, bool loop = true, float fadeInSeconds = 0);
    // At once (a running fade-out is cut short).
    void stopBackgroundMusic(bool release = false);
    // Lowers the music to silence over `seconds`, then stops it; 0 stops at once.
    void fadeOutBackgroundMusic(float seconds);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True from the start of a track until it is stopped (or its fade-out has ended).
    bool isBackgroundMusicPlaying() const { return musicPlaying_; }
    const std::string& currentMusic() const { return music_; }
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void preloadBackgroundMusic(const std::string& file);

    int playEffect(const std::string& file, bool loop = false, SoundKind kind = SoundKind::Effect);
    void stopEffect(int id);
    void pauseEffect(int id);
    void resumeEffect(int id);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void setEffectsVolume(float v);
    float getEffectsVolume() const { return effectsVolume_; }
    void preloadEffect(const std::string& file);
    void unloadEffect(const std::string& file);

    // Ducking for voice messages: from beginDucking the music and the game effects (also those
    // started meanwhile) go down to `level` of their volumes over `fadeSeconds`; they come back
    // over endDucking's `fadeSeconds` once every hold has ended. Holds nest: with several, the
    // lowest level counts. The user's volumes are not touched, so a switch turned off meanwhile
    // stays off. Returns the hold to end (ending an unknown or ended hold does nothing).
    int beginDucking(float level = kDuckLevel, float fadeSeconds = kDuckFadeSeconds);
    void endDucking(int hold, float fadeSeconds = kDuckFadeSeconds);
    bool isDucking() const { return !ducks_.empty(); }
    // The factor now applied to music and game effects (1 when not ducked).
    float currentDuckFactor() const { return duck_.value; }
    // The factor of the music's fade (1 outside fades).
    float currentMusicFade() const { return fade_.value; }
    // Levels a backend is told now.
    float musicLevel() const;
    float effectLevel(SoundKind kind) const;

    void setBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend* backend() const { return backend_.get(); }
    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Called with every call as it is recorded (a journal of the sounds asked for).
    void setCallListener(std::function<void(const Call&)> listener) { listener_ = std::move(listener); }
    // Effects started and not stopped: loops, and one-shots a backend still plays.
    std::vector<int> activeEffects() const;

    // Advances fades and ducking by dt seconds. The director's scheduler calls it every frame
    // while a level is moving; without a director, levels arrive at once.
    void update(float dt);

  private:
    // A level that moves towards its target at a fixed rate.
    struct Ramp {
        float value = 1, target = 1, rate = 0;  // rate in level per second; 0: reached
        bool moving() const { return value != target; }
        void to(float t, float seconds);
        void step(float dt);
    };
    struct Effect {
        bool loop = false;
        SoundKind kind = SoundKind::Effect;
    };

    AudioEngine() = default;
    ~AudioEngine();
    void record(Call c);
    void applyMusicLevel();
    void applyEffectLevels();
    void pruneFinished();
    void startTicking();
    void stopTicking();
    float duckTarget() const;

    std::unique_ptr<AudioBackend> backend_;
    std::function<void(const Call&)> listener_;
    std::vector<Call> calls_;
    std::map<int, Effect> effects_;
    std::map<int, float> ducks_;  // hold -> level
    std::string music_;
    bool musicPlaying_ = false;
    bool stopAfterFade_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    Ramp fade_, duck_;
    int nextId_ = 1;
    int nextHold_ = 1;
    bool ticking_ = false;
};

}  // namespace eng
