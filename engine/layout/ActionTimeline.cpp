/*
 * Plays keyed property tracks on a node tree. Starting the action resolves each track's target to
 * a node; after that, step turns elapsed seconds into a frame number, advanceTo writes that
 * frame's values to the nodes and fires the events passed on the way, and step handles the
 * last-frame callback and looping. Callbacks may restart or pause the timeline from inside a step,
 * so the goto methods change generation_, and the running step compares it after each callback and
 * gives up when it differs.
 */
#include "engine/layout/ActionTimeline.h"

#include <algorithm>
#include <cmath>

#include "engine/image/SpriteFrameCache.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Sprite.h"

namespace eng {

namespace {

void setPicture(Node* n, const std::string& file) {
    // A sprite frame wins over a picture file of the same name. Nodes that are neither an
    // ImageView nor a Sprite are left alone.
    const bool isFrame = SpriteFrameCache::getInstance()->getSpriteFrameByName(file) != nullptr;
    if (auto* iv = dynamic_cast<ui::ImageView*>(n))
        iv->loadTexture(file, isFrame ? ui::TextureResType::PLIST : ui::TextureResType::LOCAL);
    else if (auto* s = dynamic_cast<Sprite*>(n))
        isFrame ? (void)s->setSpriteFrame(file) : (void)s->setTexture(file);
}

void applyTrack(Node* n, const TimelineTrack& t, int frame) {
    const auto& keys = t.keys;
    if (keys.empty()) return;
    // The last key at or before the frame, and the one after it.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].frame <= frame) ++i;
    const TimelineKey& a = keys[i];
    float v[3] = {a.v[0], a.v[1], a.v[2]};
    // False before the first key, whose value then applies early, and after the last key, whose
    // value is held.
    const bool between = frame > a.frame && i + 1 < keys.size();
    if (between && a.linear) {
        const TimelineKey& b = keys[i + 1];
        // With keys at frames 10 and 20 holding 0 and 100, frame 15 gives k = 0.5 and the value
        // 50.
        const float k = float(frame - a.frame) / float(b.frame - a.frame);
        for (int c = 0; c < 3; ++c) v[c] = a.v[c] + (b.v[c] - a.v[c]) * k;
    }
    using P = TimelineTrack::Property;
    switch (t.property) {
        case P::Position:
            n->setPosition(v[0], v[1]);
            break;
        case P::Scale:
            n->setScaleX(v[0]);
            n->setScaleY(v[1]);
            break;
        case P::Rotation:
            n->setRotation(v[0]);
            break;
        case P::Opacity:
            n->setOpacity(uint8_t(std::clamp(std::lround(v[0]), 0L, 255L)));
            break;
        case P::Visible:
            // Reads the key and not the blended value, so a linear track from 1 to 0 stays visible
            // until the second key.
            n->setVisible(a.v[0] != 0);
            break;
        case P::Color:
            n->setColor(Color3B(uint8_t(std::clamp(std::lround(v[0]), 0L, 255L)),
                                uint8_t(std::clamp(std::lround(v[1]), 0L, 255L)),
                                uint8_t(std::clamp(std::lround(v[2]), 0L, 255L))));
            break;
        case P::Texture:
            if (!a.text.empty()) setPicture(n, a.text);
            break;
    }
}

}  // namespace

ActionTimeline* ActionTimeline::create(std::shared_ptr<const TimelineData> data) {
    auto* t = new ActionTimeline;
    t->data_ = std::move(data);
    t->end_ = t->getDuration();
    t->autorelease();
    return t;
}

// The copy shares the immutable data but starts with default speed and range, no target and no
// callbacks.
ActionTimeline* ActionTimeline::clone() const {
    return create(data_);
}

Node* ActionTimeline::resolve(const std::string& name) {
    if (!target_) return nullptr;
    if (name.empty() || target_->getName() == name) return target_;
    return target_->seekByName(name);
}

void ActionTimeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    // Kept in the same order as data_->tracks, because apply pairs the two lists by index.
    trackNodes_.clear();
    if (!data_) return;
    for (const TimelineTrack& t : data_->tracks) trackNodes_.emplace_back(resolve(t.target));
}

void ActionTimeline::apply(int frame) {
    current_ = frame;
    if (!data_) return;
    for (size_t i = 0; i < data_->tracks.size(); ++i) {
        // A target that was not found earlier is looked up again on each frame, so nodes added
        // after the start are picked up.
        if (i < trackNodes_.size() && !trackNodes_[i]) trackNodes_[i] = makeRef(resolve(data_->tracks[i].target));
        if (i < trackNodes_.size() && trackNodes_[i])
            applyTrack(trackNodes_[i].get(), data_->tracks[i], frame);
    }
}

void ActionTimeline::gotoFrameAndPlay(int start, int end, int current, bool loop) {
    ++generation_;
    start_ = std::max(0, start);
    end_ = std::max(start_, end);
    current = std::clamp(current, start_, end_);
    loop_ = loop;
    playing_ = true;
    endNotified_ = false;
    // Seeded as if playback had begun at start_: start 10 and current 16 at 60 fps give 0.1 s,
    // which step turns back into frame 16.
    elapsed_ = double(current - start_) / getFrameRate();
    // One before the current frame, so that frame's own events still fire, at the next step.
    lastFired_ = current - 1;
    apply(current);
}

void ActionTimeline::gotoFrameAndPause(int frame) {
    ++generation_;
    playing_ = false;
    apply(std::max(0, frame));
}

void ActionTimeline::resume() {
    // A frame outside the playing range, as gotoFrameAndPause can set, does not resume.
    if (current_ >= start_ && current_ <= end_) playing_ = true;
}

bool ActionTimeline::IsAnimationInfoExists(const std::string& name) const {
    if (!data_) return false;
    for (const auto& a : data_->animations)
        if (a.name == name) return true;
    return false;
}

bool ActionTimeline::play(const std::string& animationName, bool loop) {
    if (!data_) return false;
    for (const auto& a : data_->animations) {
        if (a.name == animationName) {
            gotoFrameAndPlay(a.start, a.end, loop);
            return true;
        }
    }
    return false;
}

bool ActionTimeline::advanceTo(int frame) {
    const unsigned gen = generation_;
    apply(frame);
    if (!data_) return true;
    for (int f = lastFired_ + 1; f <= frame; ++f) {
        // Recorded before the callbacks run, so a later step does not fire this frame's events
        // twice.
        lastFired_ = f;
        for (const auto& e : data_->events) {
            if (e.frame != f || !onEvent_) continue;
            Node* n = e.target.empty() ? target_ : resolve(e.target);
            RefPtr<EventFrame> ev = RefPtr<EventFrame>::adopt(new EventFrame(e.name, f, n ? n : target_));
            // Called through a copy, since the callback may replace or clear onEvent_ while it
            // runs.
            auto cb = onEvent_;
            cb(ev.get());
            if (gen != generation_) return false;
        }
    }
    return true;
}

void ActionTimeline::step(float dt) {
    if (!playing_) return;
    RefPtr<ActionTimeline> keep(this);  // a callback may stop the action
    const unsigned gen = generation_;
    elapsed_ += double(dt) * speed_;
    const double fps = getFrameRate();
    const int period = end_ - start_ + 1;
    while (playing_ && gen == generation_) {
        // The small addition absorbs rounding in the summed ticks, so 5.99999 counts as frame 6
        // and not 5.
        const int steps = int(std::floor(elapsed_ * fps + 1e-4));
        const int frame = start_ + steps;
        if (frame < end_) {
            advanceTo(frame);
            return;
        }
        if (!advanceTo(end_)) return;
        if (!endNotified_) {
            endNotified_ = true;
            if (onLast_) {
                auto cb = onLast_;
                cb();
                if (gen != generation_) return;
            }
        }
        if (!loop_) {
            playing_ = false;
            return;
        }
        if (steps < period) return;  // still showing the last frame
        // Subtracting one whole pass keeps the leftover time. For frames 0 to 9 at 10 fps the
        // period is 1 s, so a tick reaching 2.5 s finishes two passes, each with its events and
        // last-frame callback, and ends on frame 5.
        elapsed_ -= double(period) / fps;
        lastFired_ = start_ - 1;
        endNotified_ = false;
    }
}

}  // namespace eng
