#pragma once
// Layout timelines: frame-keyed properties of named nodes, played between two frames at
// the layout's frame rate, with frame events and a last-frame callback.
//
// Timing: playing frames a..b shows frame a at once and frame a + n once n / fps seconds
// have passed. The last-frame callback runs on the first frame tick at or after
// (b - a) / fps seconds, once per pass; a non-looping timeline then stops on frame b, a
// looping one shows b for one frame and starts over at a. A frame event runs once each
// time the playhead reaches its frame (frames skipped by a long tick still fire, in order).
//
// A timeline is an action: run it on the node the layout was loaded into; track targets
// are looked up by name from that node (the node itself included).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Node.h"

namespace eng {

struct TimelineKey {
    int frame = 0;
    bool linear = true;  // false: hold the value until the next key
    float v[3] = {0, 0, 0};
    std::string text;  // pictures
};

struct TimelineTrack {
    enum class Property { Position, Scale, Rotation, Opacity, Visible, Color, Texture };
    std::string target;  // node name; "" for the node the timeline runs on
    Property property = Property::Position;
    std::vector<TimelineKey> keys;  // sorted by frame
};

struct TimelineData {
    struct Event {
        int frame = 0;
        std::string name;
        std::string target;
    };
    struct Animation {
        std::string name;
        int start = 0, end = 0;
    };
    float fps = 60;
    int duration = 0;  // the last frame
    std::vector<TimelineTrack> tracks;
    std::vector<Event> events;
    std::vector<Animation> animations;
};

// What a frame-event callback receives.
class EventFrame : public Ref {
  public:
    EventFrame(std::string event, int frame, Node* node)
        : event_(std::move(event)), frame_(frame), node_(node) {}
    const std::string& getEvent() const { return event_; }
    int getFrameIndex() const { return frame_; }
    // The event's target node, or the node the timeline runs on.
    Node* getNode() const { return node_; }

  private:
    std::string event_;
    int frame_;
    Node* node_;
};

class ActionTimeline : public Action {
  public:
    static ActionTimeline* create(std::shared_ptr<const TimelineData> data);
    ActionTimeline* clone() const;

    // Loops from `start` to the last frame.
    void gotoFrameAndPlay(int start) { gotoFrameAndPlay(start, true); }
    void gotoFrameAndPlay(int start, bool loop) { gotoFrameAndPlay(start, getDuration(), start, loop); }
    void gotoFrameAndPlay(int start, int end, bool loop) { gotoFrameAndPlay(start, end, start, loop); }
    void gotoFrameAndPlay(int start, int end, int current, bool loop);
    void gotoFrameAndPause(int frame);
    // Plays a named range of the layout's animation list; false when there is none.
    bool play(const std::string& animationName, bool loop);
    bool IsAnimationInfoExists(const std::string& name) const;
    void pause() { playing_ = false; }
    void resume();
    bool isPlaying() const { return playing_; }

    void setTimeSpeed(float s) { speed_ = s; }
    float getTimeSpeed() const { return speed_; }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    int getCurrentFrame() const { return current_; }
    void setCurrentFrame(int frame) { gotoFrameAndPause(frame); }
    int getDuration() const { return data_ ? data_->duration : 0; }
    float getFrameRate() const { return data_ ? data_->fps : 60; }

    void setFrameEventCallFunc(std::function<void(EventFrame*)> cb) { onEvent_ = std::move(cb); }
    void clearFrameEventCallFunc() { onEvent_ = nullptr; }
    void setLastFrameCallFunc(std::function<void()> cb) { onLast_ = std::move(cb); }
    void clearLastFrameCallFunc() { onLast_ = nullptr; }

    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return false; }

  private:
    ActionTimeline() = default;
    Node* resolve(const std::string& name);
    void apply(int frame);
    // Applies `frame` and fires the events up to it; false when a callback restarted us.
    bool advanceTo(int frame);

    std::shared_ptr<const TimelineData> data_;
    std::vector<RefPtr<Node>> trackNodes_;
    int start_ = 0, end_ = 0, current_ = 0, lastFired_ = -1;
    double elapsed_ = 0;
    float speed_ = 1;
    bool playing_ = false, loop_ = false, endNotified_ = false;
    unsigned generation_ = 0;
    std::function<void(EventFrame*)> onEvent_;
    std::function<void()> onLast_;
};

}  // namespace eng
