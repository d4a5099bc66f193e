/*
 * Loads armature descriptions from JSON into a shared manager and plays their movements on nodes.
 * Armature::create looks up its description by name; play picks a movement in it, and the node's
 * scheduled update advances the time, swaps the shown picture through showFrame and reports
 * progress through fire. Armatures and their animations hold plain pointers into the manager's
 * data, so a description has to stay registered and unchanged while an armature uses it.
 */
#include "engine/layout/Armature.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/image/SpriteFrameCache.h"
#include "engine/ui/Sprite.h"

namespace eng {

namespace {
ArmatureDataManager* g_armatures = nullptr;
}

// The result points into the movements vector and holds only while that vector is unchanged. With
// duplicate names the first one wins.
const MovementData* ArmatureData::find(const std::string& movement) const {
    for (const auto& m : movements)
        if (m.name == movement) return &m;
    return nullptr;
}

// --- Data ---

ArmatureDataManager* ArmatureDataManager::getInstance() {
    if (!g_armatures) g_armatures = new ArmatureDataManager;
    return g_armatures;
}

void ArmatureDataManager::destroyInstance() {
    delete g_armatures;
    g_armatures = nullptr;
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& file) {
    bool ok = false;
    const std::string text = FileUtils::getInstance()->getStringFromFile(file, &ok);
    if (!ok) {
        ENG_LOGE("armature file %s: not found", file.c_str());
        return false;
    }
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("armatures") ||
        !doc["armatures"].IsArray()) {
        ENG_LOGE("armature file %s: needs an \"armatures\" list", file.c_str());
        return false;
    }
    for (auto& a : doc["armatures"].GetArray()) {
        if (!a.IsObject() || !a.HasMember("name") || !a["name"].IsString()) {
            ENG_LOGE("armature file %s: an armature without a name", file.c_str());
            // Armatures earlier in the list are already registered by now and stay so, even though
            // the call reports failure.
            return false;
        }
        ArmatureData data;
        data.name = a["name"].GetString();
        if (a.HasMember("size") && a["size"].IsArray() && a["size"].Size() == 2 && a["size"][0].IsNumber() &&
            a["size"][1].IsNumber())
            data.size = Size(a["size"][0].GetFloat(), a["size"][1].GetFloat());
        if (a.HasMember("movements") && a["movements"].IsArray()) {
            for (auto& m : a["movements"].GetArray()) {
                // An unnamed movement is skipped without failing the file, which shifts the
                // indices that playWithIndex uses for those after it.
                if (!m.IsObject() || !m.HasMember("name") || !m["name"].IsString()) continue;
                MovementData md;
                md.name = m["name"].GetString();
                if (m.HasMember("loop") && m["loop"].IsBool()) md.loop = m["loop"].GetBool();
                if (m.HasMember("frames") && m["frames"].IsArray())
                    for (auto& f : m["frames"].GetArray())
                        if (f.IsString()) md.frames.push_back(f.GetString());
                // The frames must be read before this, because the fps form counts them: 12 frames
                // at 24 fps last 0.5 s. With neither value the duration stays 0 and the movement
                // completes at its first update.
                if (m.HasMember("duration") && m["duration"].IsNumber())
                    md.duration = m["duration"].GetFloat();
                else if (m.HasMember("fps") && m["fps"].IsNumber() && m["fps"].GetFloat() > 0)
                    md.duration = float(md.frames.size()) / m["fps"].GetFloat();
                data.movements.push_back(std::move(md));
            }
        }
        addArmatureData(data);
    }
    return true;
}

const ArmatureData* ArmatureDataManager::getArmatureData(const std::string& name) const {
    auto it = armatures_.find(name);
    return it == armatures_.end() ? nullptr : &it->second;
}

// --- Animation ---

int ArmatureAnimation::getMovementCount() const {
    return owner_->data_ ? int(owner_->data_->movements.size()) : 0;
}

void ArmatureAnimation::fire(MovementEventType t) {
    if (!callback_) return;
    // The callback may drop the last outside reference to the armature, which owns this object.
    // Once this reference goes too, members may be gone, so callers fire as their last step.
    RefPtr<Armature> keep(owner_);
    auto cb = callback_;
    // A copy, because a callback that calls play overwrites movement_ while the name is still in
    // use.
    const std::string id = movement_;
    cb(owner_, t, id);
}

void ArmatureAnimation::play(const std::string& movement, int, int loop) {
    movement_ = movement;
    elapsed_ = 0;
    paused_ = false;
    shownFrame_ = -1;
    data_ = owner_->data_ ? owner_->data_->find(movement) : nullptr;
    if (!data_) {
        ENG_LOGE("armature %s: no movement named %s", owner_->name_.c_str(), movement.c_str());
        // Left playing so that the next update reports COMPLETE; code waiting for the end of the
        // movement then still goes on. No START is sent.
        playing_ = true;
        unknownPending_ = true;
        return;
    }
    unknownPending_ = false;
    loop_ = loop < 0 ? data_->loop : loop > 0;
    playing_ = true;
    if (!data_->frames.empty()) {
        shownFrame_ = 0;
        // The first picture is shown at once and not at the next update, and before START is
        // reported.
        owner_->showFrame(data_->frames[0]);
    }
    fire(MovementEventType::START);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    const ArmatureData* d = owner_->data_;
    if (!d || index < 0 || index >= int(d->movements.size())) {
        // An invalid index becomes a name such as "#7", so it takes the same path as an unknown
        // movement and still completes.
        play("#" + std::to_string(index), durationTo, loop);
        return;
    }
    play(d->movements[size_t(index)].name, durationTo, loop);
}

// Sends no event, and also cancels the COMPLETE that an unknown movement would have sent.
void ArmatureAnimation::stop() {
    playing_ = false;
    unknownPending_ = false;
}

void ArmatureAnimation::update(float dt) {
    if (!playing_ || paused_) return;
    if (unknownPending_) {
        unknownPending_ = false;
        playing_ = false;
        fire(MovementEventType::COMPLETE);
        return;
    }
    if (!data_) return;
    elapsed_ += dt * speed_;
    const float d = data_->duration;
    if (!data_->frames.empty() && d > 0) {
        const int n = int(data_->frames.size());
        const float t = loop_ ? std::fmod(elapsed_, d) : std::min(elapsed_, d);
        // Four frames over 0.8 s at t = 0.5 give 2.5, so frame 2. The min matters when a single
        // pass reaches t = d, where the division gives n, one past the last frame.
        const int f = std::min(n - 1, int(t / d * float(n)));
        if (f != shownFrame_) {
            shownFrame_ = f;
            owner_->showFrame(data_->frames[size_t(f)]);
        }
    }
    if (elapsed_ + 1e-6f < d) return;
    if (loop_ && d > 0) {
        // The remainder carries into the next pass. A tick that spans several passes reports only
        // one: duration 0.5 with 1.2 s elapsed leaves 0.2 and sends a single LOOP_COMPLETE.
        elapsed_ = std::fmod(elapsed_, d);
        fire(MovementEventType::LOOP_COMPLETE);
        return;
    }
    // Cleared before firing, so a callback that starts the next movement with play is not undone
    // here.
    playing_ = false;
    fire(MovementEventType::COMPLETE);
}

// --- Node ---

Armature* Armature::create(const std::string& name) {
    Armature* a = create();
    if (!a) return nullptr;
    a->name_ = name;
    a->data_ = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!a->data_)
        ENG_LOGE("armature %s: no description loaded", name.c_str());
    else
        a->setContentSize(a->data_->size);
    return a;
}

// The picture is not a child node; this releases the reference that showFrame took.
Armature::~Armature() {
    if (picture_) picture_->release();
}

bool Armature::init() {
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    scheduleUpdate();
    return true;
}

void Armature::showFrame(const std::string& frame) {
    // A name in the frame cache wins; any other is taken as a picture file. If neither gives a
    // sprite, the old picture is still dropped and nothing is drawn.
    Sprite* s = SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)
                    ? Sprite::createWithSpriteFrameName(frame)
                    : Sprite::create(frame);
    if (picture_) picture_->release();
    picture_ = s;
    if (!picture_) return;
    picture_->retain();
    // Without a described size the first picture sets the box, and later pictures are stretched to
    // it.
    if (contentSize_.width <= 0 || contentSize_.height <= 0) setContentSize(picture_->getContentSize());
}

void Armature::draw(Renderer* renderer, const AffineTransform& world, uint8_t opacity) {
    if (!renderer || !picture_) return;
    // The picture fills the armature's box.
    const Size ps = picture_->getContentSize();
    if (ps.width <= 0 || ps.height <= 0) return;
    // A 40 by 20 picture in an 80 by 80 box is scaled by 2 across and 4 down. The check above
    // keeps these divisions from dividing by zero.
    const AffineTransform fit{contentSize_.width / ps.width, 0, 0, contentSize_.height / ps.height, 0, 0};
    // The tint is passed on at each draw, so a color set on the armature also reaches pictures
    // swapped in later.
    picture_->setColor(color_);
    picture_->draw(renderer, world.concat(fit), opacity);
}

}  // namespace eng
