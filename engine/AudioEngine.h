#pragma once
// Music and sound effects. Every call is recorded (tests and the headless runner read
// the record); a playback backend, when installed, makes the sound. Missing sound files
// play nothing: the call is recorded with found = false and returns an id all the same.

#include <memory>
#include <string>
#include <vector>

namespace eng {

// Plays sounds for real (SDL on a desktop with a device). Optional.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop, float volume) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void setMusicVolume(float v) = 0;
    virtual void playEffect(int id, const std::string& path, bool loop, float volume) = 0;
    virtual void stopEffect(int id) = 0;
    virtual void pauseEffect(int id) = 0;
    virtual void resumeEffect(int id) = 0;
    virtual void setEffectsVolume(float v) = 0;
};

class AudioEngine {
public:
    struct Call {
        std::string op;    // "playMusic", "playEffect", "stopMusic", ...
        std::string file;  // as asked
        bool found = false;
        bool loop = false;
        int id = 0;
        float volume = 0;
    };

    static AudioEngine* getInstance();
    static void destroyInstance();

    void playBackgroundMusic(const std::string& file, bool loop = true);
    void stopBackgroundMusic(bool release = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return musicPlaying_; }
    const std::string& currentMusic() const { return music_; }
    void setBackgroundMusicVolume(float v);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void preloadBackgroundMusic(const std::string& file);

    int playEffect(const std::string& file, bool loop = false);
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

    void setBackend(std::unique_ptr<AudioBackend> backend);
    const std::vector<Call>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }
    // Effects started and not stopped (loops, or one-shots still considered playing).
    std::vector<int> activeEffects() const;

private:
    AudioEngine() = default;
    void record(const std::string& op, const std::string& file, bool found, bool loop, int id, float vol);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Call> calls_;
    std::vector<int> active_;
    std::string music_;
    bool musicPlaying_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    int nextId_ = 1;
};

}  // namespace eng
