#pragma once
// Skeletal-animation stand-in: an armature plays named movements from an animation
// description file, each lasting a given time and optionally showing a sequence of
// pictures, and reports START, COMPLETE and LOOP_COMPLETE. Playing a movement the
// armature does not have is logged and completes at the next frame.
//
// Description file (JSON, any name, e.g. "BQT_Dice.ExportJson"):
//   { "armatures": [ { "name": "BQT_Dice", "size": [80, 80],
//       "movements": [ { "name": "BQT_DiceA1", "duration": 0.8, "loop": false,
//                        "frames": ["dice_1.png", "dice_2.png"] } ] } ] }
// "frames" name sprite frames of the frame cache or picture files, shown evenly over the
// duration; with "fps" and no "duration" the duration is frames / fps.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Node.h"

namespace eng {

class Sprite;

struct MovementData {
    std::string name;
    float duration = 0;
    bool loop = false;
    std::vector<std::string> frames;
};

struct ArmatureData {
    std::string name;
    Size size;
    std::vector<MovementData> movements;
    const MovementData* find(const std::string& movement) const;
};

class ArmatureDataManager {
  public:
    static ArmatureDataManager* getInstance();
    static void destroyInstance();
    // False (logged) when the file is missing or malformed.
    bool addArmatureFileInfo(const std::string& file);
    void addArmatureData(const ArmatureData& data) { armatures_[data.name] = data; }
    const ArmatureData* getArmatureData(const std::string& name) const;
    void removeArmatureData(const std::string& name) { armatures_.erase(name); }

  private:
    ArmatureDataManager() = default;
    std::unordered_map<std::string, ArmatureData> armatures_;
};

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

class Armature;

class ArmatureAnimation {
  public:
    using MovementCallback = std::function<void(Armature*, MovementEventType, const std::string&)>;

    // loop: -1 as described, 0 once, 1 looping. durationTo (blending) is accepted and unused.
    void play(const std::string& movement, int durationTo = -1, int loop = -1);
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    void stop();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPlaying() const { return playing_ && !paused_; }
    bool isComplete() const { return !playing_; }
    const std::string& getCurrentMovementID() const { return movement_; }
    int getMovementCount() const;
    void setSpeedScale(float s) { speed_ = s; }
    float getSpeedScale() const { return speed_; }
    void setMovementEventCallFunc(MovementCallback cb) { callback_ = std::move(cb); }
    // Seconds into the current movement.
    float getElapsed() const { return elapsed_; }

  private:
    friend class Armature;
    explicit ArmatureAnimation(Armature* owner) : owner_(owner) {}
    void update(float dt);
    void fire(MovementEventType t);

    Armature* owner_;
    const MovementData* data_ = nullptr;
    std::string movement_;
    bool playing_ = false, paused_ = false, loop_ = false, unknownPending_ = false;
    float elapsed_ = 0, speed_ = 1;
    int shownFrame_ = -1;
    MovementCallback callback_;
};

class Armature : public Node {
  public:
    // An armature without a description plays nothing: every movement is unknown.
    static Armature* create(const std::string& name);
    ENG_CREATE_FUNC(Armature)
    ~Armature() override;
    bool init() override;

    ArmatureAnimation* getAnimation() { return &animation_; }
    const std::string& getArmatureName() const { return name_; }
    const ArmatureData* getArmatureData() const { return data_; }

    void update(float dt) override { animation_.update(dt); }
    void draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) override;

  private:
    friend class ArmatureAnimation;
    Armature() : animation_(this) {}
    void showFrame(const std::string& frame);

    ArmatureAnimation animation_;
    std::string name_;
    const ArmatureData* data_ = nullptr;
    Sprite* picture_ = nullptr;
};

}  // namespace eng
